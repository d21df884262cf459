// Script events of a script zone: its "Initialize" right after it binds, and an actor entering
// or leaving it (with that actor as the current script element). The script sector derives from it.
#pragma once

#include <cstdint>
#include <string_view>

class MWElement;
class VMCore;

class IZoneScript {
public:
    static constexpr std::string_view kEnterZone = "EnterZone";
    static constexpr std::string_view kExitZone = "ExitZone";

    int32_t RaiseInitialize();
    int32_t RaiseEnterZone(const MWElement* actor);
    int32_t RaiseExitZone(const MWElement* actor);

    VMCore* script = nullptr;
};
