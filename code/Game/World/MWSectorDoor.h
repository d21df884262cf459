// The polygon of a door, pointing back to its connection; its active flag is saved. Owned by
// the geometry database.
#pragma once

#include "World/MWSector.h"

class MWConnection;
class VCFile;

class MWSectorDoor : public MWSector {
public:
    static constexpr uint32_t kKind = kKindDoor | kKindMotionHunk;

    MWConnection* connection = nullptr;

    MWSectorDoor() : MWSector(kKind) {}

    // The active flag, one byte.
    virtual bool Serialize(VCFile& file);
};
