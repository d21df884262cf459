// Script events of a waypoint: its "Initialize" right after it binds, and "ReachPoint" when an
// NPC or a mobile element arrives. The waypoint derives from it.
#pragma once

#include <cstdint>
#include <string_view>

class MWElement;
class VMCore;

class IWaypointScript {
public:
    static constexpr std::string_view kReachPoint = "ReachPoint";

    int32_t RaiseInitialize();
    int32_t RaiseReachPoint(const MWElement* element);

    VMCore* script = nullptr;
};
