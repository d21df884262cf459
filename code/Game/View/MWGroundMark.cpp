#include "View/MWGroundMark.h"

#include "Common/SerializePlaceholderTag.h"

bool MWGroundMark::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "GRND"); }
