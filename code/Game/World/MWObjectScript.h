// The script part of every scripted level object (zone, scripted point, scripted line): through
// it the script natives and the grid's script-object table reach them. Owned by its object.
// Scripts name it by its handle (a location handle).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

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

    explicit MWObjectScript(uint32_t kind) : objectKind(kind)
    {
        static uint32_t last = 0;
        m_handle = ++last;
        Registry()[m_handle] = this;
    }
    virtual ~MWObjectScript() { Registry().erase(m_handle); }
    uint32_t GetHandle() const { return m_handle; }
    static MWObjectScript* FromHandle(uint32_t handle)
    {
        auto found = Registry().find(handle);
        return found == Registry().end() ? nullptr : found->second;
    }

private:
    static std::unordered_map<uint32_t, MWObjectScript*>& Registry()
    {
        static std::unordered_map<uint32_t, MWObjectScript*> registry;
        return registry;
    }
    uint32_t m_handle = 0;

public:
};
