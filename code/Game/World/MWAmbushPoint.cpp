#include "World/MWAmbushPoint.h"

MWAmbushPoint::MWAmbushPoint(const MWLocation& where)
    : location(where),
      box(where.x - kHalfWidth, where.y - kHalfHeight, where.x + kHalfWidth, where.y + kHalfHeight)
{}

CursorList<MWAmbushPoint*>& MWAmbushPoint::GlobalList()
{
    static CursorList<MWAmbushPoint*> list;
    return list;
}
