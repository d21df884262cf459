// What the sequence-recording natives share: the sequence being recorded, its step level, where
// each recorded actor will stand after the steps so far, and the checks and step builders that
// every recording native goes through. Only the recording natives' own sources include it.
#pragma once

#include "Elements/MWLocation.h"
#include "ScriptAPI/ScriptHandles.h"
#include "ScriptAPI/ScriptReport.h"

#include <cstdint>

class MWElement;
class MWElementActor;
class MWSequence;
class MWSequenceElement;

namespace ScriptRecording {

// Where the natives' reports say they come from.
inline constexpr const char* kSource = kScriptSource;

// The level-check messages.
inline constexpr const char* kFireAtMessage =
    "Script Error: to declare a fire at sequence you must initialize the sequence at first";
inline constexpr const char* kPlayAnimMessage =
    "Script Error: to declare a play anim sequence you must initialize the sequence at first";
inline constexpr const char* kSequenceMessage =
    "Script Error: To create a sequence you must initialize the sequence at first";
inline constexpr const char* kIllegalMoveActor =
    "Script Error: You tried to create a move sequence with an illegal actor";
inline constexpr const char* kIllegalMoveLocation =
    "Script Error: You tried to create a move sequence with an illegal location type";
inline constexpr const char* kIllegalMoveStyle =
    "Script Error: You tried to create a move sequence with an illegal style";

// The "no action" code every step starts with.
inline constexpr int32_t kNoAction = 185;

// An error report (level 0) from the given source line.
void Error(int line, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The sequence being recorded; null while no recording is open.
MWSequence* Current();
// The step level: the index the next step is given.
uint16_t& Level();
// True while a recording is open; otherwise reports the message and answers false.
bool CheckOpen(int line, const char* message);

// The living element of a handle; null for 0 and for stale handles.
MWElement* ElementOf(MWElementHandle handle);
// The element of a handle when it is an actor (animal, horse or human); else null.
MWElementActor* ActorOf(MWElementHandle handle);
// Whether the handle names a living script location, whatever its kind.
bool HasLocation(MWLocationHandle handle);
// The place of a scripted point; false for 0, stale handles, lines and sectors.
bool PointOf(MWLocationHandle handle, MWLocation& out);

// A new step at the end of the current sequence, which owns it; the caller fills it.
MWSequenceElement* Append();
// SetCodes at the current level: command, acting element, parameter, flag, action, second flag.
MWSequenceElement* AppendCodes(int32_t command, MWElement* actor, int32_t parameter = 0,
                               uint8_t flag = 0, uint8_t secondFlag = 0);

// Where the actor will stand when its next step starts: its recorded place when it has one,
// else its current place. A new actor has `target` recorded; a recorded one has it written over
// its entry only when `overwrite` asks for it.
MWLocation RecordedStart(MWElement* actor, const MWLocation& target, bool overwrite);
// Whether the actor already has a recorded place.
bool IsRecorded(const MWElement* actor);

// Lowers the level by one after a walk, but never below the level the walk started at: a walk
// that appended nothing leaves the level as it was.
void LowerAfterWalk(uint16_t levelBefore);

} // namespace ScriptRecording
