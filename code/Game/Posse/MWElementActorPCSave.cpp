#include "Posse/MWElementActorPC.h"

bool MWElementActorPC::Serialize(VCFile& file) { return MWElementActorHuman::Serialize(file); }
