#include "View/MWTitBit.h"

#include "World/SerializePlaceholderTag.h"

bool MWTitBit::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "TITB"); }
