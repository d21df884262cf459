#include "Elements/MWElementObject.h"

void MWElementObject::Explode() {}

void MWElementObject::ScareAnimals() {}

void MWElementObject::ScareAffectedAnimals() {}
