// Script events of a non-player character. The NPC derives from it, keeps its bind's answer as
// its script flag and raises these only when the flag is set, with itself as the current
// script element for the call.
#pragma once

#include <cstdint>
#include <string_view>

class VMCore;

class IActorNPCScript {
public:
    static constexpr std::string_view kAIStateChange = "AIStateChange";
    static constexpr std::string_view kActionChange = "ActionChange";
    static constexpr std::string_view kFilterEvent = "FilterEvent";
    // Behaviour states that scripts know; others reach the script as 0.
    static constexpr int32_t kLastScriptState = 11;

    int32_t RaiseInitialize();
    int32_t RaiseAIStateChange(int32_t state, int32_t recordedState, int32_t value);
    int32_t RaiseActionChange(int32_t action, int32_t lastReported);
    // Non-zero: the script has taken the event.
    int32_t RaiseFilterEvent(int32_t parameter, int32_t eventCode);

    VMCore* script = nullptr;
};
