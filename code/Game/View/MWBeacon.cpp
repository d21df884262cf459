#include "View/MWBeacon.h"

#include "World/SerializePlaceholderTag.h"

bool MWBeacon::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "BEAC"); }
