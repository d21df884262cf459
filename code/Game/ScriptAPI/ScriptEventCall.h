// How every script event reaches its machine: the arguments pushed as 4-byte cells in order,
// the script function called by name, the result answered. Used by the five event interfaces.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

class MWElement;
class VMCore;

class ScriptEventCall {
public:
    // The event that waypoints, zones, NPCs and the level script share.
    static constexpr std::string_view kInitialize = "Initialize";

    // The function's result; 0 when no machine is given or the machine ran nothing (no such
    // function, or no class bound), so that a stale result never counts as an answer.
    static int32_t Raise(VMCore* machine, std::string_view function,
                         std::initializer_list<int32_t> cells = {});
    // The same for callers that must tell a result of 0 from no run: whether the function ran;
    // its result in result only then.
    static bool TryRaise(VMCore* machine, std::string_view function,
                         std::initializer_list<int32_t> cells, int32_t& result);
    // Elements travel as their handles; none as 0.
    static int32_t HandleOf(const MWElement* element);
};
