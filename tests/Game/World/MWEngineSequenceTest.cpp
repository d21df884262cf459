// Sequence steps carried out by the world: what each command changes and whether it releases
// its step, the cut-scene stash and the camera-travel step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AI/MWOrder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"
#include "World/MWEngine.h"
#include "support/TestElement.h"

namespace {

// The members are declared so that they are destroyed in reverse order: the engine goes first,
// then the sound it was built with, then the steps it may still point to. Keep the engine last in
// the list.
class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void Fresh()
    {
        // The old engine holds a raw pointer to the old sound, so it has to go before the next
        // line replaces that sound.
        engine.reset();
        sound = std::make_unique<MWSound>();
        engine = std::make_unique<MWEngine>(nullptr, sound.get());
        // The level's size bounds the camera; the rows for commands 6 and 7 below depend on it.
        engine->levelSize = VCGeoVector2D(4000, 3000);
    }
    // A running step of the command, owned by the test.
    MWSequenceElement* Step(uint32_t command)
    {
        // Each step has its own allocation, so the pointers handed out stay valid when the vector
        // grows. Fresh() leaves the vector alone, so steps also outlive the engine that ran them.
        steps.push_back(std::make_unique<MWSequenceElement>());
        MWSequenceElement* step = steps.back().get();
        step->command = command;
        // Starting as running means that a later kDone can only come from the command or from what
        // it sets off.
        step->state = MWSequenceElement::kRunning;
        return step;
    }
    static bool Released(const MWSequenceElement* step)
    {
        return step->state == MWSequenceElement::kDone;
    }
    template <typename T>
    T* Add()
    {
        // The typed pointer is returned so that callers can also store it in engine fields such as
        // brannock; the list keeps the same object.
        T* element = new T();
        engine->elementList.push_back(element);
        return element;
    }

    std::vector<std::unique_ptr<MWSequenceElement>> steps;
    std::unique_ptr<MWSound> sound;
    std::unique_ptr<MWEngine> engine;
};

TEST_F(SequenceTest, EachCommandsEffectAndWhetherItReleasesItsStep)
{
    // One row per command. prepare may be null and runs before the command; effect runs after it
    // and may itself drive the engine; released tells whether the step must be done by the end.
    struct Case {
        uint32_t command;
        std::function<void(MWEngine&, MWSequenceElement&)> prepare;
        std::function<bool(MWEngine&, MWSequenceElement&)> effect;
        bool released;
    };
    // The rows work on the engine passed to them because Fresh() replaces it for every row. Only
    // the sound row captures the fixture, and it reads the sound when it is called.
    const Case cases[] = {
        {6,
         [](MWEngine& e, MWSequenceElement& s) {
             // The flag starts at 1 so that the check can see the travel switch following off.
             e.followFlag = 1;
             s.point = VCGeoPoint2D(2000, 1500);
             s.valueA = 40;
         },
         [](MWEngine& e, MWSequenceElement& s) {
             // The travel end keeps the point itself, while the camera target is the point less
             // 512 across and 384 down: (2000, 1500) gives (1488, 1116). The engine keeps the
             // step, so it is not released yet.
             return e.cameraTravelStep == &s && e.followFlag == 0 && e.travelDuration == 40 &&
                    e.cameraSpeed == 2.0f && e.travelEnd == VCGeoPoint2D(2000, 1500) &&
                    e.cameraTarget == VCGeoPoint2D(2000 - 512, 1500 - 384);
         },
         false},
        {7,
         [](MWEngine& e, MWSequenceElement& s) {
             e.backgroundValid = 1;
             // Less the same 512 and 384, this point would put the camera at (-412, -284), outside
             // the level.
             s.point = VCGeoPoint2D(100, 100);
         },
         [](MWEngine& e, MWSequenceElement&) {
             // Clamped to the level's corner.
             return e.cameraPosition == VCGeoPoint2D(0, 0) && e.backgroundValid == 0;
         },
         true},
        {8, [](MWEngine&, MWSequenceElement& s) { s.amount = 0.5f; },
         [](MWEngine& e, MWSequenceElement&) { return e.targetZoom == 0.5f; }, true},
        {11, nullptr,
         [](MWEngine& e, MWSequenceElement& s) {
             // The wait list stores the step's address, and the step stays running while it is
             // listed.
             return e.waitList.GetCount() == 1 && *e.waitList.GetAt(0) == &s;
         },
         false},
        {12,
         [](MWEngine& e, MWSequenceElement& s) {
             s.count = 3;
             // The step asks for dialogue 3, so four entries are needed to make that index valid.
             e.dialogue.dialogues.resize(4);
             e.dialogue.dialogues[3] = {{1}, {10}, {MWDialogue::kNoVoice}};
         },
         [](MWEngine& e, MWSequenceElement& s) {
             // The dialogue remembers the step as the one waiting for it, which is why the command
             // does not release it.
             return e.dialogue.currentDialogue == 3 && e.dialogue.openCountdown == 2 &&
                    e.dialogue.waitingStep == &s;
         },
         false},
        {13, nullptr,
         [](MWEngine& e, MWSequenceElement&) {
             // The briefing save waits for the end of the sequence manager's loop.
             if (e.cutSceneFlag != 1 || e.savedCutSceneByte != 1 || e.normalPlay != 0 ||
                 e.briefingSavePending != 1 || e.briefingSaves != 0)
                 return false;
             // The first call makes the save and uses up the request; the second must add nothing,
             // so the count ends at 1 and not 2.
             e.RunPendingBriefingSave();
             e.RunPendingBriefingSave();
             return e.briefingSaves == 1;
         },
         true},
        {14, [](MWEngine& e, MWSequenceElement&) { e.cutSceneFlag = e.savedCutSceneByte = 1; },
         [](MWEngine& e, MWSequenceElement&) {
             return e.cutSceneFlag == 0 && e.savedCutSceneByte == 0 && e.normalPlay == 1 &&
                    e.backgroundValid == 0;
         },
         true},
        {15,
         [](MWEngine& e, MWSequenceElement& s) {
             // Brannock is the only element at this moment, so he is the front of the list.
             s.target = e.elementList.front();
             // Both icons sit on the same element. Only the focus mark may go when tracking
             // starts; the action icon with subtype 35 must survive.
             e.titBits.Add(MWVector3D(), 0, MWTitBit::kFocusMark, s.target, 0, nullptr, false, 0);
             e.titBits.Add(MWVector3D(), 0, MWTitBit::kActionIcon, s.target, 35, s.target, false,
                           0);
         },
         [](MWEngine& e, MWSequenceElement& s) {
             return e.trackedElement == s.target && e.followFlag == 1 &&
                    e.titBits.icons.size() == 1 && e.titBits.icons[0].subtype == 35;
         },
         true},
        {16, [](MWEngine& e, MWSequenceElement&) { e.followFlag = 1; },
         [](MWEngine& e, MWSequenceElement&) { return e.followFlag == 0; }, true},
        {86,
         [](MWEngine& e, MWSequenceElement& s) {
             s.actor = static_cast<MWElementActor*>(e.brannock);
             // valueA picks the ability and flagB gives its new availability, here 0 for ability
             // 5.
             s.valueA = 5;
             s.flagB = 0;
         },
         [](MWEngine& e, MWSequenceElement&) { return e.brannock->abilityAvailable[5] == 0; },
         true},
        {87,
         [](MWEngine& e, MWSequenceElement& s) {
             s.actor = static_cast<MWElementActor*>(e.brannock);
             s.flagB = 0;
         },
         [](MWEngine& e, MWSequenceElement&) { return e.brannock->actorActive == 0; }, true},
        {176, [](MWEngine& e, MWSequenceElement&) { e.eventLogSwitch = 1; },
         [this](MWEngine& e, MWSequenceElement&) {
             // A missing manager or an empty slot list becomes a null source, so a sound that was
             // not started fails the check instead of crashing the test.
             const MWSoundSource* source =
                 sound->sourceManager == nullptr || sound->sourceManager->GetSlotCount() == 0
                     ? nullptr
                     : sound->sourceManager->GetSource(0);
             return source != nullptr && source->soundId == 112 && source->kind == 3 &&
                    source->on == 1 && source->active == 1 && e.eventLog.GetCount() == 1 &&
                    e.eventLog.GetAt(0)->type == 19;
         },
         true},
        {9, nullptr, [](MWEngine&, MWSequenceElement&) { return true; }, false},
        {177, nullptr, [](MWEngine&, MWSequenceElement&) { return true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Fresh();
        engine->brannock = Add<MWBrannock>();
        PlaceAtWorldPoint(*engine->brannock, 3000, engine->brannock->sprite->worldPoint.y);
        MWSequenceElement* step = Step(c.command);
        if (c.prepare) c.prepare(*engine, *step);
        // The command is run directly, without the sequence manager's loop, which is why the row
        // for command 13 can still find its save pending.
        engine->ExecuteSequenceCommand(step);
        // For commands 9 and 177 this check is always true, so only the release check below says
        // anything about them.
        EXPECT_TRUE(c.effect(*engine, *step));
        EXPECT_EQ(Released(step), c.released);
    }
}

// A new world numbers its orders, sequences and steps from their first serials, whatever an
// earlier world made: what a mission saves does not depend on the missions played before it.
TEST_F(SequenceTest, ANewWorldNumbersOrdersSequencesAndStepsAfresh)
{
    // These short-lived objects move the counters on, so the first serials seen after Fresh() can
    // only come from a restart.
    for (int made = 0; made < 3; ++made) {
        MWOrder order;
        MWSequence sequence;
        MWSequenceElement step;
    }
    Fresh();
    MWOrder order;
    MWSequence sequence;
    MWSequenceElement step;
    EXPECT_EQ(order.serial, 0);
    EXPECT_EQ(sequence.serial, 1);
    EXPECT_EQ(step.serial, 1);
}

TEST_F(SequenceTest, CutSceneStashesOnceAndRestoresInFixedOrder)
{
    auto* brannock = Add<MWBrannock>();
    auto* parson = Add<MWParson>();
    auto* opal = Add<MWOpal>();
    auto* fenwu = Add<MWFenwu>();
    engine->brannock = brannock;
    engine->parson = parson;
    engine->opal = opal;
    engine->fenwu = fenwu;
    engine->hollis = Add<MWHollis>();
    // The members are added in another order than the one expected back, so a restore that merely
    // kept the selection order would fail.
    for (MWElementActorPC* member :
         {static_cast<MWElementActorPC*>(fenwu), static_cast<MWElementActorPC*>(opal),
          static_cast<MWElementActorPC*>(brannock), static_cast<MWElementActorPC*>(parson)})
        engine->selection.AddTail(member);

    MWSequenceElement* on = Step(4);
    engine->ExecuteSequenceCommand(on);
    EXPECT_TRUE(Released(on));
    EXPECT_TRUE(engine->selection.IsEmpty());
    // One bit stands for each selected member, 45 in total; Hollis is in the world but not
    // selected and adds none.
    EXPECT_EQ(engine->stashedSelection, 1 | 4 | 8 | 32);
    // A second start while one holds the selection changes nothing.
    engine->selection.AddTail(engine->hollis);
    engine->ExecuteSequenceCommand(Step(4));
    EXPECT_EQ(engine->stashedSelection, 1 | 4 | 8 | 32);
    // Hollis stays selected: the second start neither clears the selection nor adds his bit to the
    // stash.
    EXPECT_EQ(engine->selection.GetCount(), 1u);

    engine->ExecuteSequenceCommand(Step(5));
    EXPECT_EQ(engine->cutSceneFlag, 0);
    const MWElementActorPC* expected[] = {brannock, parson, opal, fenwu};
    // Four members, not five: the restore replaces the selection, so Hollis drops out. The
    // assertion also guards the indexing below.
    ASSERT_EQ(engine->selection.GetCount(), 4u);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(*engine->selection.GetAt(i), expected[i]) << i;
    // Restoring reads the mask without clearing it.
    EXPECT_EQ(engine->stashedSelection, 1 | 4 | 8 | 32);
}

TEST_F(SequenceTest, ANewCameraCommandReleasesTheRunningTravel)
{
    for (uint32_t next : {6u, 7u, 8u, 15u, 16u}) {
        SCOPED_TRACE(next);
        Fresh();
        engine->elementList.push_back(new TestElement());
        MWSequenceElement* first = Step(6);
        engine->ExecuteSequenceCommand(first);
        EXPECT_FALSE(Released(first));
        MWSequenceElement* second = Step(next);
        // Command 15 follows its step's target, so it is set for every round; the target is the
        // one element added above.
        second->target = engine->elementList.front();
        engine->ExecuteSequenceCommand(second);
        EXPECT_TRUE(Released(first));
        // Only another travel puts its own step in the slot; the other four commands leave it
        // empty.
        EXPECT_EQ(engine->cameraTravelStep, next == 6 ? second : nullptr);
    }
}

} // namespace
