// The script part of every scripted level object (zone, scripted point, scripted line): through
// it the script natives and the grid's script-object table reach them. Owned by its object.
// Scripts name it by its handle (a location handle).
#pragma once

#include <cstdint>
#include <string>

#include "Common/MWHandleRegistry.h"

class MWObjectScript : public MWHandled<MWObjectScript> {
public:
    static constexpr uint32_t kObjectPoint = 0;
    static constexpr uint32_t kObjectLine = 1;
    static constexpr uint32_t kObjectSector = 2;

    uint8_t hasScript = 0;
    uint32_t objectKind = kObjectPoint;
    // Empty until a record names a class.
    std::string className;

    explicit MWObjectScript(uint32_t kind) : objectKind(kind) {}
    virtual ~MWObjectScript() = default;
};
