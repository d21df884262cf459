#include "World/MWRallyPoint.h"

CursorList<MWRallyPoint*>& MWRallyPoint::GlobalList()
{
    static CursorList<MWRallyPoint*> list;
    return list;
}
