// One simulation tick: the level script's periodic calls, the mission's end, the early return
// of a pending zoom, ambient events, updates, drawing order, selection and wait steps.
#include "Elements/MWSprite.h"
#include "support/TestElement.h"
#include "support/World/EngineTestSupport.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOpal.h"
#include "UI/MWMinimap.h"

using namespace enginetest;

namespace {

// An element that counts its updates and answers what it is told.
class CountingElement : public TestElement {
public:
    bool Update() override
    {
        ++updates;
        return keep;
    }
    uint32_t updates = 0;
    bool keep = true;
};

class EngineTickTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        LoadLevelScript(true);
        GameSettings::Current().scriptOptions = 1;
        MakeEngine();
    }
    template <class T>
    T* Add()
    {
        T* element = new T;
        engine->elementList.push_back(element);
        return element;
    }
};

TEST_F(EngineTickTest, LevelScriptRhythm)
{
    std::vector<ScriptCall> expected;
    for (uint32_t tick = 0; tick <= 151; ++tick) {
        if (tick % 25 == 0) {
            expected.push_back({"HourGlass", int32_t(tick / 25)});
            if (tick % 75 == 0) expected.push_back({"CheckVictoryCondition", int32_t(tick / 25)});
        }
        ASSERT_EQ(engine->Tick(), MWEngine::kGoOn) << tick;
    }
    EXPECT_EQ(engine->tickCounter, 152u);
    EXPECT_EQ(ScriptCalls(), expected);
    // A request adds one check to the next period only.
    engine->victoryCheckRequest = 1;
    ScriptCalls().clear();
    for (uint32_t tick = 152; tick <= 200; ++tick) engine->Tick();
    EXPECT_EQ(ScriptCalls(),
              (std::vector<ScriptCall>{
                  {"HourGlass", 7}, {"CheckVictoryCondition", 7}, {"HourGlass", 8}}));
    EXPECT_EQ(engine->victoryCheckRequest, 0);
}

TEST_F(EngineTickTest, MissionEnds)
{
    MWMinimap minimap;
    struct Case {
        uint8_t won;
        int32_t answer;
        uint8_t result;
        bool scriptRan;
    };
    const Case cases[] = {
        {1, 2, MWEngine::kMissionWon, false}, // the won flag comes before any script call
        {0, 1, MWEngine::kMissionWon, true},
        {0, 2, MWEngine::kMissionFailed, true},
        {0, 5, MWEngine::kGoOn, true},
    };
    for (const Case& c : cases) {
        MakeEngine();
        ScriptCalls().clear();
        minimap.expanded = true;
        engine->scriptTextShown = 1;
        engine->wonFlag = c.won;
        VictoryAnswer() = c.answer;
        EXPECT_EQ(engine->Tick(), c.result) << c.answer;
        EXPECT_EQ(!ScriptCalls().empty(), c.scriptRan);
        const bool ended = c.result != MWEngine::kGoOn;
        EXPECT_EQ(engine->tickCounter, ended ? 0u : 1u);
        EXPECT_EQ(minimap.expanded, !(ended && c.scriptRan));
        EXPECT_EQ(engine->scriptTextShown, (ended && c.scriptRan) ? 0 : 1);
    }
}

TEST_F(EngineTickTest, PendingZoomCountsTheTickAndStops)
{
    auto* element = Add<CountingElement>();
    // A queued step that nobody carries out (command 9) shows whether the queue was run.
    auto* queued = new MWSequenceElement;
    queued->command = 9;
    engine->sequenceManager.AddSingleStep(queued);
    ASSERT_EQ(engine->sequenceManager.queue.size(), 1u);
    for (int which : {0, 1, 2}) {
        if (which < 2)
            engine->viewState.zoomPending[which] = 1;
        else
            engine->holdByte = 1;
        const uint32_t before = engine->tickCounter;
        EXPECT_EQ(engine->Tick(), MWEngine::kGoOn);
        EXPECT_EQ(engine->tickCounter, before + 1);
        EXPECT_EQ(element->updates, 0u);
        EXPECT_EQ(engine->sequenceManager.queue.size(), 1u);
        engine->viewState.zoomPending = {0, 0};
        engine->holdByte = 0;
    }
    engine->Tick();
    EXPECT_EQ(element->updates, 1u);
    EXPECT_TRUE(engine->sequenceManager.queue.empty());
}

TEST_F(EngineTickTest, FailureTests)
{
    MWMinimap minimap;
    struct Case {
        const char* name;
        uint16_t memberAction;
        int32_t civilianPosture;
        uint8_t marked;
        uint8_t skipTests;
        uint8_t result;
        int32_t defeatText; // the closing text the mission-end screen shows
    };
    const Case cases[] = {
        {"dying member", 210, 0, 0, 0, MWEngine::kMissionFailed, 3 + 1},
        {"dying member again", 239, 14, 0, 0, MWEngine::kMissionFailed, 3 + 1},
        {"dead civilian", 0, 14, 0, 0, MWEngine::kMissionFailed, 3 + 2},
        {"civilian run over", 0, 14, 1, 0, MWEngine::kGoOn, 0},
        {"tests skipped", 210, 14, 0, 1, MWEngine::kGoOn, 0},
    };
    for (const Case& c : cases) {
        MakeEngine();
        GameSettings::Current().skipFailureTests = c.skipTests;
        engine->dialogue.inGameFirstCount = 3;
        engine->tickCounter = 1; // off the script's periods
        auto* opal = Add<MWOpal>();
        engine->opal = opal;
        opal->actionCode = c.memberAction;
        auto* civilian = Add<MWElementActorNPCCivilian>();
        if (c.civilianPosture == MWPositionInterface::kPostureDead)
            civilian->SetPosture(c.civilianPosture);
        civilian->killedByMarkedHit = c.marked;
        EXPECT_EQ(engine->Tick(), c.result) << c.name;
        EXPECT_EQ(engine->defeatTextIndex, c.defeatText) << c.name;
    }
    GameSettings::Current().skipFailureTests = 0;
    // A dead member (posture 14) who is not dying only moves the camera.
    MakeEngine();
    engine->tickCounter = 1;
    engine->levelSize = VCGeoVector2D(5000, 5000);
    auto* brannock = Add<MWBrannock>();
    engine->brannock = brannock;
    brannock->SetPosture(MWPositionInterface::kPostureDead);
    PlaceAtWorldPoint(*brannock, 3000, 3000);
    EXPECT_EQ(engine->Tick(), MWEngine::kGoOn);
    EXPECT_EQ(engine->cameraPosition,
              VCGeoPoint2D(3000 - engine->viewSize.x / 2, 3000 - engine->viewSize.y / 2));
}

TEST_F(EngineTickTest, AmbientEventsUnderAFixedSeed)
{
    ShellSeedRandom(1234);
    const int32_t firstDraw = ShellRand();
    struct Case {
        uint16_t start, end;
        uint32_t counterBefore; // the tick increments it first
        bool fires;
    };
    // With start 100 and end 200: below 100 nothing can fire; at 200 q is 1, so only a draw of
    // 32767 would stop it; at 150 the draw decides.
    const bool halfFires = 0.5f * 32767.0f > float(firstDraw);
    const Case cases[] = {
        {100, 200, 98, false}, {100, 200, 199, true}, {100, 200, 149, halfFires},
        {100, 200, 500, true}, {100, 100, 98, false}, {100, 100, 99, true},
        {100, 50, 99, true},
    };
    for (const Case& c : cases) {
        MakeEngine();
        engine->tickCounter = 1;
        engine->ambientSwitch = 1;
        engine->ambientStart = c.start;
        engine->ambientEnd = c.end;
        engine->ambientCounter = c.counterBefore;
        ShellSeedRandom(1234);
        engine->Tick();
        const auto& sequences = engine->sequenceManager.sequences;
        ASSERT_EQ(sequences.size(), c.fires ? 1u : 0u) << c.counterBefore;
        if (!c.fires) {
            EXPECT_EQ(engine->ambientCounter, c.counterBefore + 1);
            continue;
        }
        EXPECT_EQ(engine->ambientCounter, 0u);
        EXPECT_EQ(engine->flashFlag, 1);
        EXPECT_GE(engine->firstFlashTick, 2u + 3u);
        EXPECT_LE(engine->firstFlashTick, 2u + 7u);
        EXPECT_GE(engine->secondFlashTick, engine->firstFlashTick + 1);
        EXPECT_LE(engine->secondFlashTick, engine->firstFlashTick + 3);
        const auto& steps = sequences[0]->elements;
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0]->command, 11);
        // The wait joined the engine's wait list on its dispatch and was counted down once.
        EXPECT_EQ(steps[0]->count, 39);
        EXPECT_EQ(steps[1]->command, 176);
        for (const auto& step : steps) {
            EXPECT_EQ(step->actionCode, 185);
            EXPECT_EQ(step->actor, nullptr);
        }
    }
}

TEST_F(EngineTickTest, UpdatesSortAndCleanUp)
{
    auto* late = Add<CountingElement>();
    auto* quitter = Add<CountingElement>();
    auto* early = Add<CountingElement>();
    late->sprite->displayLayer = 2;
    quitter->sprite->displayLayer = 1;
    quitter->sprite->depth = 5;
    quitter->keep = false;
    early->sprite->displayLayer = 1;
    early->sprite->depth = 5;
    auto* member = Add<MWBrannock>();
    member->sprite->displayLayer = 3;
    member->selected = 1;
    engine->selection.AddTail(member);
    // A lit trail of three dots: the fire moves one dot a tick.
    for (int i = 0; i < 3; ++i)
        engine->powderMarks.AddDot(MWVector3D(5.0f * i, 0, 0), nullptr, 0, true);
    engine->powderMarks.Ignite(0);
    engine->tickCounter = 1;
    engine->Tick();
    // Equal layer and depth: the older element first.
    EXPECT_EQ(engine->elementList, (std::vector<MWElement*>{quitter, early, late, member}));
    EXPECT_EQ(quitter->active, 0);
    EXPECT_EQ(engine->selection.GetCount(), 1u);
    member->health = 0;
    engine->Tick();
    // The quitter stays listed, inactive, and is still updated; a dead member leaves the
    // selection.
    EXPECT_EQ(engine->elementList.size(), 4u);
    EXPECT_EQ(quitter->active, 0);
    EXPECT_EQ(quitter->updates, 2u);
    EXPECT_EQ(early->updates, 2u);
    EXPECT_EQ(engine->selection.GetCount(), 0u);
    EXPECT_EQ(member->selected, 0);
    EXPECT_EQ(engine->powderMarks.GetDotAt(2)->state, 3);
    engine->powderMarks.Clear();
    EXPECT_EQ(engine->titBits.ageCount, 2u);
}

TEST_F(EngineTickTest, WaitStepsAreReleasedAfterTheirCountdown)
{
    // Engine waits (command 11) join the wait list on their dispatch, each with a second
    // group behind it that comes up when the wait is over.
    auto waitStep = [this](int32_t count) {
        auto* sequence = new MWSequence;
        auto* step = new MWSequenceElement;
        step->SetCodes(1, 11, nullptr, count, 0, 185, 0);
        step->AppendTo(*sequence);
        auto* after = new MWSequenceElement;
        after->SetCodes(2, 9, nullptr, 0, 0, 185, 0);
        after->AppendTo(*sequence);
        engine->sequenceManager.AddSequence(sequence);
        return step;
    };
    MWSequenceElement* wait = waitStep(40);
    MWSequenceElement* other = waitStep(100);
    // A step the sequence manager does not hold is dropped untouched.
    MWSequenceElement gone;
    gone.count = 0;
    engine->waitList.AddTail(&gone);
    ASSERT_EQ(engine->waitList.GetCount(), 3u);
    engine->tickCounter = 1;
    for (int pass = 1; pass <= 40; ++pass) engine->Tick();
    EXPECT_EQ(engine->waitList.GetCount(), 2u);
    EXPECT_EQ(wait->state, MWSequenceElement::kPending);
    EXPECT_EQ(gone.count, 0);
    engine->Tick();
    EXPECT_EQ(engine->waitList.GetCount(), 1u);
    EXPECT_EQ(*engine->waitList.GetAt(0), other);
    EXPECT_EQ(wait->state, MWSequenceElement::kDone);
    EXPECT_EQ(wait->sequence->nextIndex, 2);
    EXPECT_EQ(other->count, 59);
}

} // namespace
