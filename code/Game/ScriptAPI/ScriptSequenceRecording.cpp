// The sequence-recording state and the natives that open, level and close a recording. The
// step natives are in ScriptSequenceRecordingSteps.cpp, the walks in
// ScriptSequenceRecordingMoves.cpp.
#include "ScriptAPI/ScriptSequenceRecording.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "ScriptAPI/ScriptSequenceRecordingState.h"
#include "World/MWObjectScript.h"
#include "World/MWPointScript.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The one recording in progress. A non-null sequence means it is open; level is 0 while closed and
// starts at 1 when opened. places and actors are parallel arrays and must grow and clear together.
struct RecordingState {
    std::unique_ptr<MWSequence> sequence;
    uint16_t level = 0;
    // Entry i of places is where the actor of handle i will stand after the steps so far.
    // Handles, not pointers: an actor deleted meanwhile never matches a later one.
    std::vector<MWLocation> places;
    std::vector<MWElementHandle> actors;

    void ClearPlaces()
    {
        places.clear();
        actors.clear();
    }
};

RecordingState& State()
{
    static RecordingState state;
    return state;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared state and helpers

namespace ScriptRecording {

// Text beyond 511 characters is cut. The finished text goes on through "%s", so a percent sign in
// it is not read as a format again.
void Error(int line, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ReportMessage(0, kSource, line, "%s", text);
}

MWSequence* Current() { return State().sequence.get(); }

// A reference, so that BuildGoTo can move the level through its address and the natives can assign
// to it.
uint16_t& Level() { return State().level; }

bool CheckOpen(int line, const char* message)
{
    if (Current() != nullptr) return true;
    Error(line, "%s", message);
    return false;
}

MWElement* ElementOf(MWElementHandle handle) { return MWElement::FromHandle(handle); }

// Null for a handle without an element as well as for an element that is no actor, so callers need
// a single test.
MWElementActor* ActorOf(MWElementHandle handle)
{
    MWElement* element = ElementOf(handle);
    if (element == nullptr || !MWElementKind::IsActor(element->kind)) return nullptr;
    return dynamic_cast<MWElementActor*>(element);
}

bool HasLocation(MWLocationHandle handle) { return MWObjectScript::FromHandle(handle) != nullptr; }

// Writes out only when the handle names a point. HasLocation accepts an object of any kind, which
// lets a caller tell a missing location from one of the wrong kind.
bool PointOf(MWLocationHandle handle, MWLocation& out)
{
    MWObjectScript* location = MWObjectScript::FromHandle(handle);
    if (location == nullptr || location->objectKind != MWObjectScript::kObjectPoint) return false;
    const auto* point = dynamic_cast<const MWPointScript*>(location);
    if (point == nullptr) return false;
    out.x = point->x;
    out.y = point->y;
    out.area = point->area;
    out.layer = point->layer;
    return true;
}

// Dereferences the current sequence unchecked, so the caller must have passed CheckOpen first.
MWSequenceElement* Append()
{
    auto* step = new MWSequenceElement;
    step->AppendTo(*State().sequence);
    return step;
}

MWSequenceElement* AppendCodes(int32_t command, MWElement* actor, int32_t parameter, uint8_t flag,
                               uint8_t secondFlag)
{
    MWSequenceElement* step = Append();
    step->SetCodes(Level(), command, actor, parameter, flag, kNoAction, secondFlag);
    return step;
}

// Answers where the actor will stand before the new step. An actor at (10, 10) sent to P and then
// to Q with overwrite set gets (10, 10) the first time, leaving P stored, and P the second time,
// leaving Q. Without overwrite a stored place stays as it is, but an actor not yet listed is added
// with target either way.
MWLocation RecordedStart(MWElement* actor, const MWLocation& target, bool overwrite)
{
    RecordingState& state = State();
    const MWElementHandle handle = actor->GetHandle();
    for (size_t i = 0; i < state.actors.size(); ++i) {
        if (state.actors[i] != handle) continue;
        // Copied, because the next line may replace the entry.
        const MWLocation start = state.places[i];
        if (overwrite) state.places[i] = target;
        return start;
    }
    MWLocation start;
    actor->sprite->GetLocation(start);
    state.places.push_back(target);
    state.actors.push_back(handle);
    return start;
}

// Adds no entry itself. A caller that wants to know about earlier steps must ask before
// RecordedStart, which lists the actor.
bool IsRecorded(const MWElement* actor)
{
    const RecordingState& state = State();
    for (MWElementHandle handle : state.actors)
        if (handle == actor->GetHandle()) return true;
    return false;
}

// Takes back one level if the walk raised it: from 3 before and 5 after it becomes 4, while an
// unchanged 3 stays 3.
void LowerAfterWalk(uint16_t levelBefore)
{
    if (Level() > levelBefore) --Level();
}

} // namespace ScriptRecording

using namespace ScriptRecording;

uint16_t GetSequenceStepLevel() { return State().level; }

void ResetSequenceRecording()
{
    RecordingState& state = State();
    state.sequence.reset();
    state.level = 0;
    state.ClearPlaces();
}

namespace ScriptNatives {

// ---------------------------------------------------------------------------------------------
// Opening, levelling and closing a recording

bool StartSequence()
{
    RecordingState& state = State();
    // A recording the script never closed is dropped unplayed.
    state.sequence = std::make_unique<MWSequence>();
    // An open recording starts at 1, since 0 stands for none.
    state.level = 1;
    state.ClearPlaces();
    return true;
}

bool StartCutScene() { return StartSequence(); }

bool EndSequence()
{
    RecordingState& state = State();
    if (state.sequence == nullptr) {
        Error(__LINE__, "Script Error: End a sequence recording without ever started it.");
        return false;
    }
    // Taken out of the state first, so the recording is already closed when the manager gets the
    // sequence. The manager takes ownership through release(); on the other paths the sequence is
    // deleted on return.
    std::unique_ptr<MWSequence> finished = std::move(state.sequence);
    state.level = 0;
    state.ClearPlaces();
    // An empty recording is reported but still answers true; false means that none was open.
    if (finished->GetElementCount() == 0) {
        Error(__LINE__, "Script Error: Trying to launch an empty sequence.");
        return true;
    }
    // Without a running mission nobody could play it; it is dropped.
    if (MWSequenceManager* manager = MWSequenceManager::gInstance)
        manager->AddSequence(finished.release());
    return true;
}

bool TerminateSequence() { return EndSequence(); }

// Answers the new level. 0 can only mean the error, as an open recording has at least level 1.
int32_t IncrementSequenceLevel()
{
    RecordingState& state = State();
    if (state.sequence == nullptr) {
        Error(__LINE__, "Trying to increment the sequence level without starting a sequence");
        return 0;
    }
    // The level stays at its top rather than wrap round to the closed level 0.
    if (state.level < UINT16_MAX) ++state.level;
    return state.level;
}

} // namespace ScriptNatives
