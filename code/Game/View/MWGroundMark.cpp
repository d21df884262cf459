#include "View/MWGroundMark.h"

#include "World/SerializePlaceholderTag.h"

bool MWGroundMark::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "GRND"); }
