// MWEngine: one simulation step and what it runs on the way.
#include "World/MWEngine.h"

#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementCells.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellClock.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "ScriptAPI/ScriptSequenceRecording.h"
#include "UI/MWMinimap.h"
#include "World/MWEngineShared.h"

using MWEngineShared::kActionEngine;
using MWEngineShared::kCommandAmbientSound;
using MWEngineShared::kCommandWait;

namespace {

// Tick rhythm.
constexpr uint32_t kHourGlassPeriod = 25;
// Counted in hour glass periods: at 25 ticks to a period, the regular victory check comes every 75
// ticks.
constexpr uint32_t kVictoryEvery = 3;
constexpr int32_t kDyingSpriteState = 14;
// Ticks of the wait before an ambient sound.
constexpr int32_t kAmbientWait = 40;

} // namespace

// ---------------------------------------------------------------------------------------------
// Tick

uint8_t MWEngine::Tick()
{
    // After a win nothing below runs, so the counters, the script and the elements all stand
    // still.
    if (wonFlag == 1) return kMissionWon;

    PlayDialoguesThrough();

    // The unsigned difference stays right when the millisecond clock wraps round. A startTime of 0
    // means not yet started, and the first tick sets it. Division truncates: 1999 ms count as 1
    // second.
    const uint32_t now = static_cast<uint32_t>(TickCountMs());
    if (startTime != 0)
        playSeconds = (now - startTime) / 1000;
    else
        startTime = now;

    // Tested before the counter rises, so ticks 0, 25 and 50 run it. An ended mission returns with
    // the counter unchanged.
    if (tickCounter % kHourGlassPeriod == 0)
        if (const uint8_t ended = RunHourGlass(); ended != kGoOn) return ended;

    ++tickCounter;
    // The counter has already risen and the hour glass has had its turn, so script periods go on
    // while a zoom is pending or the hold is set; sequences, collisions and elements wait.
    if (viewState.zoomPending[0] == 1 || viewState.zoomPending[1] == 1 || holdByte == 1)
        return kGoOn;

    if (GameSettings::Current().skipFailureTests == 0 && HasMissionFailed()) return kMissionFailed;

    if ((tickCounter & 0xFF) == 0) sequenceManager.DeleteFinishedSequences();
    sequenceManager.RunQueuedCommands();
    RunPendingBriefingSave();

    // Turns screen pixels into level units: at zoom 2, a view 800 pixels wide covers 400 units.
    // The HUD's strip comes off the height before scaling.
    const float scale = 1.0f / zoom;
    const VCGeoPoint2D viewEnd(cameraPosition.x + viewSize.x * scale,
                               cameraPosition.y + (viewSize.y - kHudHeight) * scale);
    DeliverPaths(VCGeoBoundingBox2D(cameraPosition, viewEnd));

    if (ambientSwitch == 1) RunAmbientEvents();
    ApplyMobileCollisions();
    powderMarks.UpdateBurning();
    {
        // The list holds still through the update pass: walkers find their neighbours by cell.
        const MWElementCells::Steady steady(elementList);
        for (size_t i = 0; i < elementList.size(); ++i) {
            // Inactive elements are updated too: an actor that walked off the level or that
            // its building shut away still has to finish its step.
            MWElement* element = elementList[i];
            // A false answer switches the element off but does not take it out of the list.
            if (!element->Update()) element->active = 0;
        }
    }
    titBits.UpdateAll();
    SortElementsForDrawing();

    DropUnfitFromSelection();
    ReleaseWaitSteps();
    return kGoOn;
}

// The dialogue play-through: the next dialogue each time the window is idle.
void MWEngine::PlayDialoguesThrough()
{
    // With 3 dialogues, indices 0, 1 and 2 are played; the index then reaches 3, which switches
    // the play-through off and rewinds it.
    if (dialogue.IsIdle() && m_playThrough.on == 1) {
        dialogue.Play(m_playThrough.index);
        ++m_playThrough.index;
        if (m_playThrough.index >= dialogue.GetDialogueCount()) {
            m_playThrough.on = 0;
            m_playThrough.index = 0;
        }
    }
}

void MWEngine::StartDialoguePlayThrough()
{
    // Plays nothing itself: the next Tick that gets this far and finds the window idle starts
    // dialogue 0.
    m_playThrough.on = 1;
    m_playThrough.index = 0;
}

// The script's periodic calls; kGoOn unless the victory check ended the mission.
uint8_t MWEngine::RunHourGlass()
{
    frameHolder.WriteStatistics(m_statisticsFile);
    if (GameSettings::Current().scriptOptions == 1) {
        const int32_t period = static_cast<int32_t>(tickCounter / kHourGlassPeriod);
        RaiseHourGlass(period);
        // Period 0 passes too, so the first check comes on tick 0, then at periods 3 and 6. A
        // request waits for the next hour glass; it is cleared before the call, so one raised
        // during the check is kept.
        if (period % kVictoryEvery == 0 || victoryCheckRequest == 1) {
            victoryCheckRequest = 0;
            const int32_t answer = RaiseCheckVictoryCondition(period);
            if (answer == IEngineScript::kMissionWon) {
                HideScriptTextAndMinimap();
                return kMissionWon;
            }
            if (answer == IEngineScript::kMissionFailed) {
                HideScriptTextAndMinimap();
                return kMissionFailed;
            }
        }
    }
    return kGoOn;
}

// A dying member, or a dead civilian that took no marked hit, fails the mission.
bool MWEngine::HasMissionFailed()
{
    for (MWElementActorPC* member :
         std::initializer_list<MWElementActorPC*>{brannock, parson, hollis, opal, olmedo, fenwu}) {
        if (member == nullptr) continue;
        // The camera goes by the posture, the failure by IsDying, so the camera can move to a
        // member without the mission ending.
        if (member->sprite->posture == kDyingSpriteState) CenterCameraOnElement(member);
        if (member->IsDying()) {
            defeatTextIndex = static_cast<int32_t>(dialogue.inGameFirstCount + 1);
            HideScriptTextAndMinimap();
            return true;
        }
    }
    for (MWElementActorNPC* npc : npcList) {
        if (MWElementKind::IsCivilian(npc->kind) && npc->sprite->posture == kDyingSpriteState &&
            npc->killedByMarkedHit == 0) {
            defeatTextIndex = static_cast<int32_t>(dialogue.inGameFirstCount + 2);
            HideScriptTextAndMinimap();
            CenterCameraOnElement(npc);
            return true;
        }
    }
    return false;
}

// Dead or stunned members leave the selection.
void MWEngine::DropUnfitFromSelection()
{
    // Walks backwards because RemoveAt moves later entries down: those have been looked at
    // already, so none is skipped.
    for (int32_t i = static_cast<int32_t>(selection.GetCount()) - 1; i >= 0; --i) {
        MWElementActorPC* member = *selection.GetAt(i);
        if (member->health <= 0 || member->stunned != 0) {
            member->selected = 0;
            selection.RemoveAt(i);
        }
    }
}

void MWEngine::HideScriptTextAndMinimap()
{
    scriptTextShown = 0;
    if (MWMinimap* minimap = MWMinimap::Instance()) minimap->SetExpanded(false, true);
}

void MWEngine::RunAmbientEvents()
{
    ++ambientCounter;
    if (ambientCounter < ambientStart) return;
    bool fires;
    if (ambientEnd <= ambientStart) {
        // No span to grow over: the event is certain once the counter reaches the start.
        fires = true;
    } else {
        // The chance grows with each tick: with a start of 100 and an end of 300, a counter of 150
        // gives q = 0.25, about one in four. Past the end q exceeds 1 and beats even the largest
        // draw.
        const float q = static_cast<float>(ambientCounter - ambientStart) /
                        static_cast<float>(ambientEnd - ambientStart);
        fires = q * static_cast<float>(kShellRandMax) > static_cast<float>(ShellRand());
    }
    if (!fires) return;
    ambientCounter = 0;
    flashFlag = 1;
    // The draws are scaled by integer division, so the first flash comes 3 to 7 ticks from now and
    // the second 1 to 3 ticks after it. Both are over well before the 40 ticks of the wait below.
    firstFlashTick = tickCounter + 3 + (4 * ShellRand()) / kShellRandMax;
    secondFlashTick = firstFlashTick + 1 + (2 * ShellRand()) / kShellRandMax;
    auto* sequence = new MWSequence;
    auto* wait = new MWSequenceElement;
    wait->SetCodes(GetSequenceStepLevel(), kCommandWait, nullptr, kAmbientWait, 0, kActionEngine,
                   0);
    wait->AppendTo(*sequence);
    auto* ambientSound = new MWSequenceElement;
    ambientSound->SetCodes(GetSequenceStepLevel(), kCommandAmbientSound, nullptr, 0, 0,
                           kActionEngine, 0);
    ambientSound->AppendTo(*sequence);
    sequenceManager.AddSequence(sequence);
}

void MWEngine::ReleaseWaitSteps()
{
    // The index rises only when a step stays; after a removal the next step has moved into the
    // same place.
    for (int32_t i = 0; i < static_cast<int32_t>(waitList.GetCount());) {
        MWSequenceElement* step = *waitList.GetAt(i);
        // A step whose sequence is gone is dropped, never touched.
        if (!sequenceManager.ContainsElement(step)) {
            waitList.RemoveAt(i);
            continue;
        }
        // Counted down as unsigned, so the least value wraps without signed overflow. Release
        // comes below zero: a count of 2 goes to 1, 0 and -1, and the step is done on the third
        // pass.
        step->count = static_cast<int32_t>(static_cast<uint32_t>(step->count) - 1);
        if (step->count < 0) {
            step->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
            waitList.RemoveAt(i);
            continue;
        }
        ++i;
    }
}
