#include "Elements/MWElementProjectile.h"

// Until the projectile's own record is built: the object's record.
bool MWElementProjectile::Serialize(VCFile& file) { return MWElementObject::Serialize(file); }
