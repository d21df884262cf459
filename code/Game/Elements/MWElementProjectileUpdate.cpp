#include "Elements/MWElementProjectile.h"

// Until the flight step and the subtype effects are built: an object's update.
bool MWElementProjectile::Update() { return MWElementObject::Update(); }
