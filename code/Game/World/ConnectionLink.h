// An edge of the door graph: from one connection to a neighbour across the area both share.
// Every link lives in one global list that owns it; connections only refer to them.
#pragma once

#include "VCLIBNG/Containers/CursorList.h"

class MWConnection;
class MWSectorMotionArea;

class ConnectionLink {
public:
    MWConnection* neighbour = nullptr;
    MWConnection* owner = nullptr;
    MWSectorMotionArea* sharedArea = nullptr;
    float cost = 0.0f;

    // The owning list of every link of the mission.
    static CursorList<ConnectionLink*>& GlobalList();
    // Deletes every link and empties the list.
    static void DeleteAll();
};
