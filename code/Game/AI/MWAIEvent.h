// One behaviour event: what happened (the code), where it came from (the source kind and its
// payload) and, in the shared deferred queue, which NPC it is for. A plain value, copied into
// queues and handlers. The payload members are kept apart, so that an element and a place can
// travel together (source kinds 5 and 7).
#pragma once

#include <cstdint>

#include "Elements/MWLocation.h"

class MWElement;
class MWElementActorNPC;

struct MWAIEvent {
    // Source kinds.
    static constexpr int32_t kSourceNone = 0;
    static constexpr int32_t kSourceStimulus = 1;
    static constexpr int32_t kSourceLocation = 2;
    static constexpr int32_t kSourcePlayerCharacter = 3;
    static constexpr int32_t kSourceElement = 4;
    static constexpr int32_t kSourceLocationElementValue = 5;
    static constexpr int32_t kSourceElement6 = 6;
    static constexpr int32_t kSourceElementAtLocation = 7;
    static constexpr int32_t kSourceValue = 8;
    static constexpr int32_t kSourceElement9 = 9;
    // The index of a stimulus that names nobody.
    static constexpr uint16_t kNoIndex = 0xFFFF;

    // Event codes the behaviour base posts, recognises or relies on.
    static constexpr int32_t kNewlyNoticed = 0;
    static constexpr int32_t kAwarenessReached2 = 1;
    static constexpr int32_t kForgotten = 2;
    static constexpr int32_t kStimulus = 3;
    static constexpr int32_t kMovementDone = 4;
    static constexpr int32_t kMovementFailed = 5;
    static constexpr int32_t kStepEnded = 6;
    static constexpr int32_t kReactionTimer = 8;
    static constexpr int32_t kRecovered = 15;
    static constexpr int32_t kHitByBlow = 16;
    static constexpr int32_t kPostureSet = 17;
    static constexpr int32_t kPrisonerReleased = 18;
    static constexpr int32_t kWaitEnded = 19;
    static constexpr int32_t kWatchedActorChanged = 20;
    static constexpr int32_t kComradeAlarm = 22;
    static constexpr int32_t kObjectAlert = 23;
    static constexpr int32_t kScriptState11 = 26;
    static constexpr int32_t kDeferredPerception = 27;
    static constexpr int32_t kWorkOffQueue = 33;
    static constexpr int32_t kResumeRoutine = 34;
    static constexpr int32_t kGuardingCall = 38;
    static constexpr int32_t kComeToMe = 43;
    static constexpr int32_t kToldPlace = 44;
    static constexpr int32_t kLastCode = 47;

    // Payload: a place (stimulus, location and kinds 5 and 7), an element (kinds 3 to 7 and 9)
    // or a 16-bit value (kind 8).
    MWLocation location;
    MWElement* element = nullptr;
    uint16_t value = 0;
    // Stimulus (kind 1): the broadcast type 0 to 21, its range and intensity, the posse index
    // (types 0, 1, 10) or the NPC table index (types 2, 3), and whether the acting character's
    // visibility answer was other than -1.
    int32_t stimulusType = 0;
    uint16_t range = 0;
    uint16_t intensity = 0;
    uint16_t index = kNoIndex;
    uint8_t actorVisible = 0;
    // Kind 5 (a place one NPC tells another, event 44): the teller's stamp and reason word of
    // its last SetTargetsInRange; the teller travels as the element.
    int32_t stamp = 0;
    int32_t reason = 0;
    int32_t sourceKind = kSourceNone;
    int32_t code = 0;
    // The NPC a deferred event is for.
    MWElementActorNPC* recipient = nullptr;

    // A bare event: no source, nothing in the payload.
    static MWAIEvent Bare(int32_t code)
    {
        MWAIEvent event;
        event.code = code;
        return event;
    }
    // An event whose source is an element (kinds 3, 4, 6, 9).
    static MWAIEvent FromElement(int32_t code, int32_t sourceKind, MWElement* element)
    {
        MWAIEvent event = Bare(code);
        event.sourceKind = sourceKind;
        event.element = element;
        return event;
    }
};
