/*
 * Keeps the links in a function-local static, built on first use.
 */
#include "World/ConnectionLink.h"

CursorList<ConnectionLink*>& ConnectionLink::GlobalList()
{
    static CursorList<ConnectionLink*> list;
    return list;
}

void ConnectionLink::DeleteAll() { GlobalList().DeleteAll(); }
