// The natives of the level's placed sound sources and of its script zones.
#include "ScriptAPI/MWScriptMission.h"

#include "Elements/MWElement.h"
#include "Elements/MWElementKind.h"
#include "Platform/Shell.h"
#include "ScriptAPI/MWScriptLookup.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptBehaviourChecks.h"
#include "ScriptAPI/ScriptReport.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"
#include "World/MWEngine.h"
#include "World/MWSectorScript.h"

namespace {

// The source GetSoundSource fetched last, by handle: once destroyed it answers none.
MWSoundSourceHandle& LastFetchedSource()
{
    // Starts at 0 and lives on between calls. Holding a handle and not a pointer lets each use
    // look the source up again.
    static MWSoundSourceHandle handle = 0;
    return handle;
}

// The sound system while it is switched on; null otherwise.
MWSound* RunningSound()
{
    // Null stands for no engine, no sound system or sound switched off, and callers treat the
    // three alike.
    MWEngine* engine = MWEngine::Instance();
    MWSound* sound = engine != nullptr ? engine->sound : nullptr;
    return sound != nullptr && sound->soundEnabled != 0 ? sound : nullptr;
}

// A source handle's living source, and whether a native on it may act: false for none.
bool SourceCall(MWSoundSourceHandle handle, MWSound*& sound, MWSoundSource*& source)
{
    // The result depends on the source alone. With sound off it is still true while sound is null,
    // so each caller must test sound before using it.
    source = MWSoundSource::FromHandle(handle);
    sound = RunningSound();
    return source != nullptr;
}

// The script zone of a location; null when the location is none or another kind. Only a script
// zone is built with the sector kind, so the kind tells it.
MWSectorScript* ScriptZone(MWLocationHandle handle)
{
    MWObjectScript* location = ResolveScriptLocation(handle);
    if (location == nullptr || location->objectKind != MWObjectScript::kObjectSector)
        return nullptr;
    return static_cast<MWSectorScript*>(location);
}

// An actor of the script actor table itself: mobiles and other elements are refused.
MWElement* ZoneActor(MWElementHandle handle)
{
    MWElement* actor = ResolveScriptActor(handle);
    return actor != nullptr && MWElementKind::IsActor(actor->kind) ? actor : nullptr;
}

// The zone and the actor registered inside it, with the three reports of the native.
bool ZoneCall(MWElementHandle element, MWLocationHandle location, const char* const messages[3],
              MWSectorScript*& zone, MWElement*& actor)
{
    // The checks run in the order of the texts: zone, actor, membership. Only the first failure is
    // reported, and the out parameters are meant for use only after true.
    zone = ScriptZone(location);
    if (zone == nullptr) {
        ScriptError(messages[0]);
        return false;
    }
    actor = ZoneActor(element);
    if (actor == nullptr) {
        ScriptError(messages[1]);
        return false;
    }
    // Adding needs this as much as cleaning does: the zone must already find the actor before
    // OnActorEnter or OnActorLeave is called.
    if (!zone->FindActor(actor)) {
        ScriptError(messages[2]);
        return false;
    }
    return true;
}

} // namespace

namespace ScriptNatives {

// ---------------------------------------------------------------------------------------------
// Sound sources

MWSoundSourceHandle GetSoundSource(int32_t id)
{
    // With sound off no lookup takes place and the id is ignored, so the answer is the source
    // fetched last, if it still lives.
    MWSound* sound = RunningSound();
    if (sound != nullptr && sound->sourceManager != nullptr) {
        // Script ids start one below the manager's: id 0 asks for source 1. The sum is cut to 16
        // bits, so id 65535 would ask for 0.
        const MWSoundSource* source =
            sound->sourceManager->GetSource(static_cast<uint16_t>(id + 1));
        // A failed lookup overwrites the remembered handle with 0, so an earlier source is not
        // returned in place of the missing one.
        LastFetchedSource() = source != nullptr ? source->GetHandle() : 0;
        if (source == nullptr)
            ReportMessage(1, kScriptSource, __LINE__,
                          "Trying to get a sound source that has already been destroyed !");
    }
    // The handle is resolved afresh, since a remembered source may have gone since it was fetched.
    return MWSoundSource::FromHandle(LastFetchedSource()) != nullptr ? LastFetchedSource() : 0;
}

bool ActivateSoundSource(MWSoundSourceHandle handle)
{
    MWSound* sound = nullptr;
    MWSoundSource* source = nullptr;
    // False means only that the handle has no living source. With sound off the native still
    // returns true, though no play is requested.
    if (!SourceCall(handle, sound, source)) return false;
    if (sound != nullptr) source->RequestPlay();
    return true;
}

bool DeactivateSoundSource(MWSoundSourceHandle handle)
{
    MWSound* sound = nullptr;
    MWSoundSource* source = nullptr;
    if (!SourceCall(handle, sound, source)) return false;
    // Stopping goes through the sound system, whereas playing is requested from the source itself.
    if (sound != nullptr) sound->StopSoundSource(source);
    return true;
}

bool DestroySoundSource(MWSoundSourceHandle handle)
{
    MWSound* sound = nullptr;
    MWSoundSource* source = nullptr;
    if (!SourceCall(handle, sound, source)) return false;
    // With sound off the source is not removed, yet the result is true.
    if (sound != nullptr) sound->RemoveSoundSource(source);
    return true;
}

bool StopSoundSources()
{
    // With sound off there is nothing to do, and the script still gets true.
    if (MWSound* sound = RunningSound()) sound->SuspendSources();
    return true;
}

bool ResumeSoundSources()
{
    MWSound* sound = RunningSound();
    const MWEngine* engine = MWEngine::Instance();
    // The engine needs no null test of its own, because a non-null sound was reached through it.
    // Camera position and zoom are handed over as they are at this moment.
    if (sound != nullptr) sound->ResumeSources(engine->cameraPosition, engine->zoom);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Script zones

bool AddActorToScriptZone(MWElementHandle element, MWLocationHandle location)
{
    static constexpr const char* kMessages[3] = {
        "Script Error: You tried to add an actor to an illegal script zone",
        "Script Error: You tried to add an illegal actor to a script zone",
        "Script Error: You tried to add an actor to a script zone who wasn't inside"};
    MWSectorScript* zone = nullptr;
    MWElement* actor = nullptr;
    if (!ZoneCall(element, location, kMessages, zone, actor)) return false;
    // Runs the zone's entry handling for an actor that ZoneCall has just found inside it.
    zone->OnActorEnter(actor);
    return true;
}

bool CleanActorFromScriptZone(MWElementHandle element, MWLocationHandle location)
{
    static constexpr const char* kMessages[3] = {
        "Script Error: You tried to clean an actor from an illegal script zone",
        "Script Error: You tried to clean an illegal actor from a script zone",
        "Script Error: You tried to clean an actor from a script zone who wasn't inside"};
    MWSectorScript* zone = nullptr;
    MWElement* actor = nullptr;
    if (!ZoneCall(element, location, kMessages, zone, actor)) return false;
    // The counterpart of AddActorToScriptZone: the zone's leave handling runs, under the same
    // three checks.
    zone->OnActorLeave(actor);
    return true;
}

bool IsCharacterInside(MWElementHandle element, MWLocationHandle location)
{
    // Location 0 is answered quietly, while a non-zero location that is no script zone is
    // reported.
    if (location == 0) return false;
    const MWSectorScript* zone = ScriptZone(location);
    if (zone == nullptr) {
        ScriptError("Script Error: trying to check if a character is inside a location which is "
                    "not a sector.");
        return false;
    }
    // The table is asked directly instead of through ZoneActor, so objects may be tested as well
    // as actors.
    const MWElement* actor = ResolveScriptActor(element);
    if (actor == nullptr) return false;
    // An inactive object counts as outside wherever it lies. For other elements the active flag is
    // not looked at.
    if (MWElementKind::IsObject(actor->kind) && actor->active == 0) return false;
    return zone->ContainsActor(actor);
}

// Gives the handle of the first entry in the zone's list, or 0 when there is none. A bad location
// also gives 0, but with a report unless it is 0 itself.
MWElementHandle IsAnyCharacterInside(MWLocationHandle location)
{
    if (location == 0) return 0;
    MWSectorScript* zone = ScriptZone(location);
    if (zone == nullptr) {
        ScriptError("Script Error: trying to check if any character is inside a location which "
                    "is not a sector.");
        return 0;
    }
    // The count must be tested first, as the next line dereferences entry 0.
    if (zone->actorsInside.GetCount() == 0) return 0;
    const MWElement* first = *zone->actorsInside.GetAt(0);
    return first != nullptr ? first->GetHandle() : 0;
}

} // namespace ScriptNatives
