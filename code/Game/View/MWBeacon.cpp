#include "View/MWBeacon.h"

#include "Common/SerializePlaceholderTag.h"

bool MWBeacon::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "BEAC"); }
