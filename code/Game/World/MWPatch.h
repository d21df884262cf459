// A picture patch: a piece of the background that can be swapped at run time. Only what the
// grid and the connection reader touch today; the patch subsystem completes the class.
// Owned by the grid through its layer's patch list.
#pragma once

#include "World/SerializePlaceholderTag.h"

#include <cstdint>

class MWConnection;

class MWPatch {
public:
    MWPatch() = default;
    MWPatch(const MWPatch&) = delete;
    MWPatch& operator=(const MWPatch&) = delete;
    ~MWPatch() = default;

    // The layer the patch is registered on.
    uint16_t layer = 0;
    // The door whose picture this patch is; set by the connection reader.
    MWConnection* door = nullptr;
    // Locked for player characters, lock-pickable, closed to hostile NPCs, closed to civilians:
    // the lock state the door takes when the patch switches.
    uint8_t alternateDoorBytes[4] = {0, 0, 0, 0};

    // Its saved state (kept in order until the patch and zone records are built).
    // Back to the state the level made, before a save is read over it.
    void Restore() {}
    bool Serialize(VCFile& file) { return SerializePlaceholderTag(file, "PTCH"); }
};
