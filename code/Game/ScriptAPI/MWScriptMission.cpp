/*
 * Lets a mission script steer the level as a whole: objectives, hints, dialogue, player input,
 * camera and patches. Most natives pass a value or a request to the engine, menu, minimap or input
 * translator, and quietly do nothing when that object does not exist. The camera and patch natives
 * first turn their argument into a point or a patch through CameraPoint and PatchAt, and change
 * state only if that worked. SetCameraPosition and the two patch changes also clear
 * backgroundValid, since what was drawn before no longer fits.
 */
#include "ScriptAPI/MWScriptMission.h"

#include "Platform/Shell.h"
#include "Posse/MWGameInputTranslator.h"
#include "ScriptAPI/ComputeCameraOrigin.h"
#include "ScriptAPI/MWScriptLookup.h"
#include "ScriptAPI/ScriptBehaviourChecks.h"
#include "ScriptAPI/ScriptReport.h"
#include "ScriptAPI/ScriptStringTable.h"
#include "UI/MWMenu.h"
#include "UI/MWMinimap.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFileName.h"
#include "World/MWEngine.h"
#include "World/MWPatch.h"
#include "World/MWPointScript.h"
#include "World/MWSectorMotionArea.h"

namespace {

// The speed of a camera travel the script starts without one.
constexpr float kScriptTravelSpeed = 2.0f;
// The command state DisplayScreenNow gives the input translator.
constexpr uint32_t kShownScreenCommand = 8;
// Ends in a separator because SetSkipData appends the file name directly.
constexpr const char* kSkipDataFolder = "Data\\Levels\\Briefing\\";

// The camera natives' point; null after the report for none or another kind of location.
const MWPointScript* CameraPoint(MWLocationHandle location)
{
    const MWPointScript* point = ResolveScriptPoint(location);
    if (point == nullptr)
        ScriptError("Script Error: Trying to move the camera using a wrong location type.");
    return point;
}

// Null for no engine, an index past the end or an empty slot, without a report in any of these
// cases.
MWPatch* PatchAt(int32_t index)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return nullptr;
    auto& patches = engine->grid.GetPatchTable();
    // Only the low 16 bits count: -1 becomes 65535 and is then left to the size check.
    const auto slot = static_cast<uint16_t>(index);
    return slot < patches.size() ? patches[slot] : nullptr;
}

} // namespace

namespace ScriptNatives {

// ---------------------------------------------------------------------------------------------
// The mission's outcome, objectives, hints and dialogues

void ChooseDefeatText(int32_t text)
{
    if (MWEngine* engine = MWEngine::Instance()) engine->defeatTextIndex = text;
}

void ForceCheckVictoryCondition()
{
    // Only raises the request; the check does not run inside this call.
    if (MWEngine* engine = MWEngine::Instance()) engine->victoryCheckRequest = 1;
}

void AddObjective(int32_t objective)
{
    if (MWMenu* menu = MWMenu::Current()) menu->AddObjective(objective);
}

void CompleteObjective(int32_t objective)
{
    if (MWMenu* menu = MWMenu::Current()) menu->CompleteObjective(objective);
}

void DisplayHint(int32_t text)
{
    // Texts are passed on counted from 1, because 0 is what HideHint sends to clear the display.
    // Script text 0 goes out as 1, and -1 wraps to 0 and so hides the hint.
    if (MWEngine* engine = MWEngine::Instance())
        engine->ShowScriptText(static_cast<uint32_t>(text) + 1);
}

void HideHint()
{
    if (MWEngine* engine = MWEngine::Instance()) engine->ShowScriptText(0);
}

void StartDialogue(int32_t dialogue)
{
    if (MWEngine* engine = MWEngine::Instance())
        engine->dialogue.Play(static_cast<uint16_t>(dialogue));
}

void SetSkipData(int32_t string)
{
    MWEngine* engine = MWEngine::Instance();
    const auto& strings = ScriptStringTable::Strings();
    // A name that would lead out of the briefing folder is refused like a missing one.
    if (engine == nullptr || string < 0 || static_cast<size_t>(string) >= strings.size() ||
        !IsPlainFileName(strings[static_cast<size_t>(string)])) {
        // Each refusal ends in this one message and leaves skipSaveName as it was.
        ReportMessage(1, kScriptSource, __LINE__,
                      "Skip data cannot be generated. Auf Wiedersehen !");
        return;
    }
    engine->skipSaveName = kSkipDataFolder + strings[static_cast<size_t>(string)];
}

// ---------------------------------------------------------------------------------------------
// Input and display

bool GetInputEnabled()
{
    const MWGameInputTranslator* translator = MWGameInputTranslator::Current();
    // The stored flag has the opposite sense, and a missing translator counts as enabled input.
    return translator == nullptr || translator->inputDisabled == 0;
}

void SetInputEnabled(bool enabled)
{
    if (MWGameInputTranslator* translator = MWGameInputTranslator::Current())
        translator->inputDisabled = enabled ? 0 : 1;
}

bool DisplayMinimap(bool shown)
{
    if (MWMinimap* minimap = MWMinimap::Instance()) minimap->SetExpanded(shown, false);
    // True even when there is no minimap, so the result does not show whether anything changed.
    return true;
}

void DisplayScreenNow()
{
    MWEngine* engine = MWEngine::Instance();
    if (engine != nullptr && engine->drawManager != nullptr) {
        // The flag is set before the flip so that this flip already runs with it.
        engine->drawManager->SetBlankFlag(true);
        engine->drawManager->Flip();
    }
    // Kept apart from the drawing test, so the translator gets its state even when there is no
    // draw manager.
    if (MWGameInputTranslator* translator = MWGameInputTranslator::Current())
        translator->SetCommandState(kShownScreenCommand);
}

// ---------------------------------------------------------------------------------------------
// Camera

bool SetCameraPosition(MWLocationHandle location)
{
    MWEngine* engine = MWEngine::Instance();
    // Resolved before the engine is tested, so a wrong location is reported even without an
    // engine.
    const MWPointScript* point = CameraPoint(location);
    if (engine == nullptr || point == nullptr) return false;
    engine->cameraPosition = ComputeCameraOrigin(*point);
    engine->backgroundValid = 0;
    return true;
}

// Sets up a travel and leaves cameraPosition alone: the point itself is stored as travelEnd, and
// the camera origin worked out from it as cameraTarget.
bool SetCameraTargetSpeed(MWLocationHandle location, float speed)
{
    MWEngine* engine = MWEngine::Instance();
    const MWPointScript* point = CameraPoint(location);
    if (engine == nullptr || point == nullptr) return false;
    engine->travelEnd = *point;
    engine->cameraTarget = ComputeCameraOrigin(*point);
    // Replaces a duration left from an earlier travel, as this one is given by its speed.
    engine->travelDuration = 0;
    engine->cameraSpeed = speed;
    return true;
}

bool SetCameraTarget(MWLocationHandle location)
{
    return SetCameraTargetSpeed(location, kScriptTravelSpeed);
}

bool SetZoom(float zoom)
{
    // Exact comparison works because 0.5, 1 and 2 have exact binary forms. Anything else, such as
    // 0.75 or NaN, is refused.
    if (zoom != 0.5f && zoom != 1.0f && zoom != 2.0f) {
        ReportMessage(0, kScriptSource, __LINE__, "Wanted zoom level is incorrect");
        return false;
    }
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return false;
    engine->targetZoom = zoom;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Patches and the emergency box

bool ApplyPatch(int32_t index)
{
    MWPatch* patch = PatchAt(index);
    if (patch == nullptr) return false;
    patch->Update();
    // Needs no null test, since PatchAt finds a patch only when the engine exists.
    MWEngine::Instance()->backgroundValid = 0;
    return true;
}

bool RestorePatch(int32_t index)
{
    MWPatch* patch = PatchAt(index);
    if (patch == nullptr) return false;
    patch->Restore();
    MWEngine::Instance()->backgroundValid = 0;
    return true;
}

bool IsPatchActive(int32_t index)
{
    const MWPatch* patch = PatchAt(index);
    // An index that names no patch also answers false.
    return patch != nullptr && patch->applied != 0;
}

void ForceEmergencyBox(MWLocationHandle location)
{
    const MWPointScript* point = ResolveScriptPoint(location);
    if (point == nullptr) {
        ScriptError("Script Error: Trying to force emergency box using a wrong location type.");
        return;
    }
    // The cast gives null both for a point without an area and for an area of another class, so
    // one test below covers both.
    auto* area = dynamic_cast<MWSectorMotionArea*>(point->area);
    constexpr uint32_t kMotionBits = MWSector::kKindWalkable | MWSector::kKindRepulsiveEdges;
    // Comparing with the whole mask demands both bits; a sector that is merely walkable is
    // refused.
    if (area == nullptr || (area->kindBits & kMotionBits) != kMotionBits) {
        ScriptError("ICH GLAUB, ICH TRÄUM : Trying to force emergency box on a sector that "
                    "is not a motion area !");
        return;
    }
    area->emergencyBox = 1;
}

} // namespace ScriptNatives
