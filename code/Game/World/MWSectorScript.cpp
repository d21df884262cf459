/*
 * Loads a script zone, keeps the list of actors inside it and passes their coming and going to the
 * zone's script. Load reads the polygon and, if a script is named and the virtual machine is
 * loaded, binds the class and raises its initialisation. From then on hasScript decides whether
 * entering and leaving raise events, while the list is kept either way. Both events spread to the
 * actor's companions, and Serialize saves the list with the machine state behind it.
 */
#include "World/MWSectorScript.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"

#include <string>

#include "Common/GameSettings.h"
#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActorHorse.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "World/LevelPolygonReader.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

namespace {

constexpr const char* kSectorScriptSource = "..\\code\\Game\\World\\MWSectorScript";

} // namespace

uint32_t MWSectorScript::Load(VCFile& file)
{
    uint32_t polygon = 0;
    if (!ReadWholePolygon(*this, file, polygon)) return MWFastFindGrid::kHunkFailed;
    MWRecordReader reader(file);
    if (!reader.Read(layer) || !reader.Read(motionArea) || !reader.Read(hasScript))
        return MWFastFindGrid::kHunkFailed;
    // A zone without a script ends its record here: no name length follows.
    if (hasScript == 0) return polygon + reader.Consumed();
    uint16_t length = 0;
    // The length is held against the rest of the file before a string of that size is made.
    if (!reader.Read(length) || length > MWRecordReader::BytesLeft(file))
        return MWFastFindGrid::kHunkFailed;
    if (!VCSimpleVirtualMachine::IsLoaded()) {
        // Without level scripts the zone only keeps its actors.
        hasScript = 0;
        if (file.Seek(length, 1) != VCFileNoError) return MWFastFindGrid::kHunkFailed;
        // The name was stepped over without the reader, so its length is added to the count by
        // hand.
        return polygon + reader.Consumed() + length;
    }
    std::string name(length, '\0');
    if (length != 0 && file.Serialize(name.data(), length) != VCFileNoError)
        return MWFastFindGrid::kHunkFailed;
    className = name;
    // A failed bind is only reported: the load goes on, raises the initialisation and still
    // answers the bytes read.
    if (!Bind(className))
        ReportMessage(0, kSectorScriptSource, __LINE__,
                      "Structural error in MWD, a Sector has got a script reference that does "
                      "not exist !");
    // Set before the initialisation is raised, so that script code run by it already finds its
    // zone.
    IZoneScript::script = this;
    RaiseInitialize();
    return polygon + reader.Consumed() + length;
}

namespace {

constexpr const char* kEnteringTwice =
    "VERBOTEN : Actor entering a script sector twice (%3.2f,%3.2f) !";
constexpr const char* kLeavingUnentered =
    "VERBOTEN : Actor leaving a script sector he hadn't entered (%3.2f,%3.2f) !";

// Level scripts run: the zone's machine state is saved and read back only then, so that both
// directions ask the same question.
bool LevelScriptsInUse() { return GameSettings::Current().scriptOptions == 1; }

// The companions that go where the actor goes: a horse's rider, the element Brannock carries,
// the one or two elements Olmedo carries.
template <typename Visit>
void ForEachCompanion(MWElement* actor, Visit visit)
{
    // The kind picks the case and the cast confirms the class; an actor whose cast fails simply
    // has no companions.
    if (actor->kind == MWElementKind::kHorse) {
        if (auto* horse = dynamic_cast<MWElementActorHorse*>(actor))
            if (horse->rider != nullptr) visit(horse->rider);
    } else if (actor->kind == MWElementKind::kBrannock) {
        if (auto* brannock = dynamic_cast<MWBrannock*>(actor))
            if (brannock->heldActor != nullptr) visit(brannock->heldActor);
    } else if (actor->kind == MWElementKind::kOlmedo) {
        if (auto* olmedo = dynamic_cast<MWOlmedo*>(actor)) {
            if (olmedo->firstBody != nullptr) visit(olmedo->firstBody);
            if (olmedo->HasSecondCarried()) visit(olmedo->secondBody);
        }
    }
}

} // namespace

bool MWSectorScript::FindActor(MWElement* actor) { return actorsInside.IndexOf(actor, true) >= 0; }

void MWSectorScript::OnActorEnter(MWElement* actor)
{
    if (actor == nullptr) return;
    // A repeated entry is not added again, so one leave is enough to take the actor off the list,
    // but the event below is still raised.
    if (FindActor(actor))
        ReportMessage(0, kSectorScriptSource, __LINE__, kEnteringTwice,
                      double(actor->sprite->groundPoint.x), double(actor->sprite->groundPoint.y));
    else
        actorsInside.AddTail(actor);
    if (hasScript != 0) {
        CurrentScriptElement::Scope scope(actor);
        RaiseEnterZone(actor);
    }
    // Runs after the actor's own script scope has closed, so each companion is the current element
    // during its own event. The call recurses: if a horse's rider is Brannock carrying somebody,
    // that element enters too.
    ForEachCompanion(actor, [this](MWElement* companion) { OnActorEnter(companion); });
}

void MWSectorScript::OnActorLeave(MWElement* actor)
{
    if (actor == nullptr) return;
    const int32_t at = actorsInside.IndexOf(actor, true);
    if (at < 0)
        ReportMessage(0, kSectorScriptSource, __LINE__, kLeavingUnentered,
                      double(actor->sprite->groundPoint.x), double(actor->sprite->groundPoint.y));
    else
        actorsInside.RemoveAt(at);
    // Raised even for an actor that was not on the list, as on entry.
    if (hasScript != 0) {
        CurrentScriptElement::Scope scope(actor);
        RaiseExitZone(actor);
    }
    ForEachCompanion(actor, [this](MWElement* companion) { OnActorLeave(companion); });
}

bool MWSectorScript::ContainsActor(const MWElement* actor) const
{
    // Judged from the actor's present position alone; actorsInside is not consulted, so the answer
    // can differ from FindActor until enter or leave is called.
    if (actor == nullptr || actor->sprite->layer != layer) return false;
    const MWSector* area = actor->sprite->motionArea;
    if (area == nullptr || area->id != motionArea) return false;
    return Contains(actor->sprite->groundPoint);
}

bool MWSectorScript::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSectorScriptSource);
    if (!SerializeElementList(file, record, actorsInside)) return false;
    // The save holds no flag for whether the machine state is present, so reading under a
    // different script option would shift everything behind it.
    if (LevelScriptsInUse() && !VMCore::Serialize(file)) return false;
    uint16_t marker = MWSaveRecord::kMarker;
    record.Field(marker);
    if (!record.Ok()) return false;
    // On writing the marker still holds its preset value, so a mismatch can only come from
    // reading.
    if (marker != MWSaveRecord::kMarker) {
        // A shifted record is never read on as success: the rest of the save would be garbage.
        ReportMessage(0, kSectorScriptSource, __LINE__, MWSaveRecord::kShifted);
        return false;
    }
    return true;
}
