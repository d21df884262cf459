#include "Elements/MWElementObject.h"

bool MWElementObject::Serialize(VCFile& file)
{
    return MWElement::Serialize(file);
}
