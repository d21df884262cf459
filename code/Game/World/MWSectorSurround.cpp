#include "World/MWSectorSurround.h"

CursorList<MWSectorSurround*>& MWSectorSurround::GlobalList()
{
    static CursorList<MWSectorSurround*> list;
    return list;
}
