// The order dispatcher's passes with recording mode operations and a clock the test sets:
// which operation each mode runs for presses, holds, clicks, double clicks and cancels; mode
// changes, availability and blocking; the load reset; the cursor colour and gauge.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AI/MWSequenceElement.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "World/MWEngine.h"
#include "support/World/FullPosse.h"

namespace {

// Member bits for SelectByMask, also compared with the selection masks that the passes write out.
constexpr uint16_t kB = MWEngine::kBitBrannock, kL = MWEngine::kBitOlmedo, kF = MWEngine::kBitFenwu;
// One bit for each mouse event a pass can carry; 0 stands for a pass without one. The dispatcher
// may rewrite the record's value, for instance from kClick to kDouble, and the tests check that as
// well.
constexpr uint16_t kClick = 0x01, kRightClick = 0x02, kDouble = 0x08, kRightDouble = 0x10,
                   kHeld = 0x40;

// One call of a mode operation as the recorder saw it.
struct Call {
    // The values are copied at the moment of the call, because the dispatcher can lend an
    // operation another plan mode, point or event than the record holds before or after the pass.
    uint16_t mode;
    std::string kind;
    VCGeoPoint2D point;
    uint8_t planMode;
    uint16_t mouseEvents;
};

class OrdersTest : public ::testing::Test {
protected:
    // Also called by the tests themselves to get a fresh engine between cases. It doesn't reset
    // the clock, the record or the recorded calls, so a case that needs those clean sets them
    // itself or goes through Enter.
    void SetUp() override
    {
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        // The dispatcher reads its time from the fixture's field, so hold and double click limits
        // can be tested to the exact unit without waiting.
        engine->orderClock = [this] { return now; };
        fullposse::Stocks stocks;
        // The stocks are above zero so that the modes using them can be entered; a mode whose
        // supply is gone is ended by the next pass.
        stocks.parsonThrows = stocks.parsonRounds = 5;
        stocks.parsonHeals = 3;
        stocks.hollisThrows = stocks.opalCards = stocks.olmedoBottles = stocks.olmedoStones = 5;
        stocks.fenwuPeanuts = stocks.fenwuDoses = 5;
        fullposse::AddFullPosse(*engine, stocks);
        engine->SelectByMask(kB);
        InstallRecorders();
    }

    template <typename T>
    T* Add()
    {
        T* element = new T();
        engine->elementList.push_back(element);
        return element;
    }

    // Every operation the default table has becomes a recorder; the built-in leaves (none in
    // the table) stay the dispatcher's own.
    void InstallRecorders()
    {
        // The default table serves as a map of which operations exist. An operation missing there
        // gets no recorder, so the dispatcher still acts on its own for it.
        const MWEngine::ModeOperationTable defaults = MWEngine::DefaultModeOperations();
        for (uint16_t mode = 0; mode < MWEngine::kActionModeCount; ++mode) {
            const MWEngine::ModeOperations& from = defaults[mode];
            MWEngine::ModeOperations& to = engine->modeOperations[mode];
            Record(from.enter, to.enter, mode, "enter");
            Record(from.leave, to.leave, mode, "leave");
            Record(from.hover, to.hover, mode, "hover");
            Record(from.press, to.press, mode, "press");
            Record(from.planningPress, to.planningPress, mode, "planningPress");
            Record(from.holdFire, to.holdFire, mode, "holdFire");
            Record(from.planningHoldFire, to.planningHoldFire, mode, "planningHoldFire");
            Record(from.hold, to.hold, mode, "hold");
            Record(from.click, to.click, mode, "click");
            Record(from.doubleClick, to.doubleClick, mode, "doubleClick");
            Record(from.cancel, to.cancel, mode, "cancel");
        }
    }
    void Record(const MWEngine::ModeOperation& from, MWEngine::ModeOperation& to, uint16_t mode,
                const char* kind)
    {
        // An empty default leaves the target as it is; a recorder put there would hide what the
        // dispatcher does when a mode has no such operation.
        if (!from) return;
        // The recorder replaces the default operation and doesn't call it, so an effect seen while
        // recorders are in place is the dispatcher's own. The record here is the one handed to the
        // operation, which need not be the fixture's: a leave gets a separate one.
        to = [this, mode, kind](MWEngine&, GameInput& record, const VCGeoPoint2D& point) {
            calls.push_back({mode, kind, point, record.planMode, record.mouseEvents});
        };
    }

    // One pass at the clock's time; the record keeps its outputs for the next pass.
    bool Pass(uint16_t mouseEvents, uint32_t advance = 40)
    {
        // The clock moves before the pass, so advance is the time since the previous pass, not the
        // time until the next one.
        now += advance;
        record.mouseEvents = mouseEvents;
        return engine->ProcessOrders(record);
    }
    // Enters a mode quietly (the calls of entering are dropped).
    void Enter(uint16_t mode, uint8_t planMode = 0)
    {
        record.actionMode = mode;
        record.planMode = planMode;
        // The mode change happens in a pass without mouse events, so the calls recorded afterwards
        // belong to what the test does next.
        Pass(0);
        calls.clear();
    }
    // The calls of the mouse kinds (hovers, enters and leaves left out).
    std::vector<std::string> MouseCalls() const
    {
        // Gives each call as the mode number and the kind, such as "3 click", in the order they
        // ran, so one comparison checks the operation, its mode and the sequence.
        std::vector<std::string> out;
        for (const Call& call : calls)
            if (call.kind != "hover" && call.kind != "enter" && call.kind != "leave")
                out.push_back(std::to_string(call.mode) + " " + call.kind);
        return out;
    }
    std::vector<std::string> ModeCalls() const
    {
        std::vector<std::string> out;
        for (const Call& call : calls)
            if (call.kind == "enter" || call.kind == "leave")
                out.push_back(std::to_string(call.mode) + " " + call.kind);
        return out;
    }

    std::unique_ptr<MWEngine> engine;
    // It starts 4096 below the wrap. In the press and hold test a case takes 40 + 40 + 100 + 1 +
    // 1000 = 1181, so the fourth case crosses zero between its hold and its release, and elapsed
    // times must come out right by unsigned subtraction.
    uint32_t now = 0xFFFFF000u; // wraps during the tests
    GameInput record;
    std::vector<Call> calls;
};

using Calls = std::vector<std::string>;

TEST_F(OrdersTest, PressHoldAndClickByMode)
{
    struct Case {
        uint16_t mode;
        uint8_t planMode;
        // What is expected in four successive passes: the press, exactly 100 after it, 101 after
        // it, and the release.
        Calls press, at100, at101, release;
    };
    // Hold needs strictly more than 100, hence the empty third column and the hold in the fourth.
    // The firing modes act on the press instead: mode 1 unplanned fires once, while modes 29 and
    // 30 repeat their fire operation in each held pass. Those two unplanned rows run nothing on
    // release.
    const std::vector<Case> cases = {
        {3, 0, {}, {}, {"3 hold"}, {"3 click"}},
        {5, 0, {}, {}, {}, {"5 click"}},
        {6, 0, {}, {}, {}, {"6 click"}},
        {24, 0, {}, {}, {"24 hold"}, {"24 click"}},
        {1, 0, {"1 press", "1 holdFire"}, {}, {}, {}},
        {1, 1, {"1 planningPress"}, {}, {"1 hold"}, {"1 click"}},
        {10, 0, {}, {}, {}, {"10 click"}},
        {10, 1, {}, {}, {"10 hold"}, {"10 click"}},
        {19, 0, {}, {}, {"19 hold"}, {"19 click"}},
        {29, 0, {"29 press", "29 holdFire"}, {"29 holdFire"}, {"29 holdFire"}, {}},
        {30,
         1,
         {"30 planningPress", "30 planningHoldFire"},
         {"30 planningHoldFire"},
         {"30 planningHoldFire"},
         {"30 click"}},
        {2, 0, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " plan " << int(c.planMode));
        // A fresh engine for each row, so that the press and the remembered click of the row
        // before can't reach into this one.
        SetUp();
        Enter(c.mode, c.planMode);
        Pass(kHeld);
        EXPECT_EQ(MouseCalls(), c.press);
        calls.clear();
        Pass(kHeld, 100);
        EXPECT_EQ(MouseCalls(), c.at100);
        calls.clear();
        Pass(kHeld, 1);
        EXPECT_EQ(MouseCalls(), c.at101);
        calls.clear();
        Pass(kClick, 1000);
        EXPECT_EQ(MouseCalls(), c.release);
    }
}

TEST_F(OrdersTest, DoubleClickNeedsNearAndSoon)
{
    struct Case {
        float dx;
        uint32_t dt;
        // True when the second click stays a separate click, false when the pair becomes a double
        // click.
        bool twice;
    };
    // Both limits are strict: a distance below 10 and a time below 500. The first row passes both
    // by the smallest step of time; the second fails on distance alone, the third and fourth on
    // time alone.
    for (const Case& c : {Case{9.0f, 499, false}, Case{10.0f, 499, true}, Case{-9.5f, 500, true},
                          Case{0.0f, 500, true}}) {
        SCOPED_TRACE(testing::Message() << c.dx << " / " << c.dt);
        SetUp();
        Enter(3);
        record.mousePoint = VCGeoPoint2D(100.0f, 100.0f);
        Pass(kClick);
        record.mousePoint.y += c.dx; // either axis counts
        Pass(kClick, c.dt);
        EXPECT_EQ(MouseCalls(),
                  c.twice ? (Calls{"3 click", "3 click"}) : (Calls{"3 click", "3 doubleClick"}));
        // The dispatcher writes its verdict back into the record, so later readers see kDouble in
        // place of the plain click that came in.
        EXPECT_EQ(record.mouseEvents, c.twice ? kClick : kDouble);
    }
}

TEST_F(OrdersTest, DoubleClickTakesTheFirstClicksModePlanAndPoint)
{
    Enter(3, 1);
    record.mousePoint = VCGeoPoint2D(50.0f, 60.0f);
    Pass(kClick);
    // Between the clicks: another mode and planning off.
    record.actionMode = 7;
    // The second click is (5, 4) away and 300 later, inside both limits, so it pairs with the
    // first although the mode and planning have been changed meanwhile.
    record.planMode = 0;
    record.mousePoint = VCGeoPoint2D(55.0f, 64.0f);
    calls.clear();
    Pass(kClick, 300);
    ASSERT_FALSE(calls.empty());
    const Call& last = calls.back();
    EXPECT_EQ(last.mode, 3);
    EXPECT_EQ(last.kind, "doubleClick");
    EXPECT_EQ(last.planMode, 1);
    EXPECT_EQ(last.mouseEvents, kDouble);
    const VCGeoPoint2D& camera = engine->cameraPosition;
    // The point is the first click's (50, 60), not the second's (55, 64), moved by the camera.
    EXPECT_EQ(last.point, VCGeoPoint2D(camera.x + 50.0f, camera.y + 60.0f));
    // The first click's mode is also written back, so the change to mode 7 asked for in between is
    // dropped.
    EXPECT_EQ(record.actionMode, 3);
    EXPECT_EQ(engine->clickPending, 0);

    // The interface's own double click runs the double click too, with the memory used once.
    SetUp();
    Enter(9);
    Pass(kClick);
    Pass(kDouble, 100);
    // No click is remembered by now, the double click before having used it up. With nothing to
    // measure against, the interface's event is taken at its word.
    Pass(kDouble, 100);
    EXPECT_EQ(MouseCalls(), (Calls{"9 click", "9 doubleClick", "9 doubleClick"}));
}

// The interface reports any second release within its window as a double click; the passes make
// one of it only near and soon after the click before, and a click of it otherwise, with the
// selection or without.
TEST_F(OrdersTest, TheInterfacesDoubleClickFarOrLateIsAClickOfItsOwn)
{
    struct Case {
        float dx;
        uint32_t dt;
        Calls second;
    };
    // The same limits as for two plain clicks, applied to an event already marked as double: 9
    // away or 499 later still pairs, 10 away or 500 later doesn't.
    for (const Case& c : {Case{9.0f, 300, {"3 doubleClick"}}, Case{0.0f, 499, {"3 doubleClick"}},
                          Case{10.0f, 300, {"3 click"}}, Case{-150.0f, 120, {"3 click"}},
                          Case{0.0f, 500, {"3 click"}}}) {
        SCOPED_TRACE(testing::Message() << c.dx << " / " << c.dt);
        SetUp();
        Enter(3);
        record.mousePoint = VCGeoPoint2D(300.0f, 200.0f);
        Pass(kClick);
        calls.clear();
        record.mousePoint.x += c.dx;
        Pass(kDouble, c.dt);
        EXPECT_EQ(MouseCalls(), c.second);
        const bool click = c.second.front() == "3 click";
        // The downgrade is visible in the record too, so whatever reads the event after the pass
        // treats it as a click.
        EXPECT_EQ(record.mouseEvents, click ? kClick : kDouble);
        // A click of its own may be the first half of the next double click.
        EXPECT_EQ(engine->clickPending, click ? 1 : 0);
    }

    // Nobody selected: the far second release comes to the selecting click as a click.
    SetUp();
    // With an empty selection no mode operation is expected, so the rewritten event is what shows
    // that the far release was judged.
    engine->selection.RemoveAll();
    record.mousePoint = VCGeoPoint2D(300.0f, 200.0f);
    Pass(kClick);
    record.mousePoint.x += 150.0f;
    Pass(kDouble, 200);
    EXPECT_EQ(record.mouseEvents, kClick);
}

TEST_F(OrdersTest, HoldCommitSwallowsTheReleaseAndLaterPresses)
{
    Enter(7);
    // Stands in for a hold that has already carried out its order. Setting both flags tells the
    // dispatcher to leave the rest of this press alone, its release included.
    engine->modeOperations[7].hold = [this](MWEngine& e, GameInput&, const VCGeoPoint2D&) {
        calls.push_back({7, "hold", {}, 0, 0});
        e.swallowNextClick = 1;
        e.holdCommitted = 1;
    };
    Pass(kHeld);
    Pass(kHeld, 150);
    // Still held after the commit: the hold must not run a second time, and the release that
    // follows must not count as a click.
    Pass(kHeld, 40);
    Pass(kClick, 40);
    EXPECT_EQ(MouseCalls(), (Calls{"7 hold"}));
    EXPECT_EQ(engine->swallowNextClick + engine->holdCommitted, 0);
    // The next press holds again; its click goes through.
    calls.clear();
    Pass(kHeld, 40);
    Pass(kHeld, 150);
    // Clearing the flags by hand gives a hold that commits to nothing, after which the release is
    // an ordinary click again.
    engine->swallowNextClick = 0;
    engine->holdCommitted = 0;
    Pass(kClick, 40);
    EXPECT_EQ(MouseCalls(), (Calls{"7 hold", "7 click"}));

    // A swallowed interface double click clears the flags and runs nothing.
    calls.clear();
    engine->swallowNextClick = engine->holdCommitted = 1;
    Pass(kDouble, 40);
    EXPECT_TRUE(MouseCalls().empty());
    EXPECT_EQ(engine->swallowNextClick + engine->holdCommitted, 0);
    // Planning switched on clears them too.
    engine->swallowNextClick = engine->holdCommitted = 1;
    // The flags are cleared by the change from off to on, in a pass that carries no mouse event.
    record.planMode = 1;
    Pass(0);
    EXPECT_EQ(engine->swallowNextClick + engine->holdCommitted, 0);
}

TEST_F(OrdersTest, CancelsOfRightClicks)
{
    // A right double click cancels just as a single one does, so both events go through the same
    // modes.
    for (uint16_t events : {kRightClick, kRightDouble}) {
        for (uint16_t mode : {0, 3, 16, 28, 29}) {
            SetUp();
            Enter(mode);
            Pass(events);
            EXPECT_EQ(MouseCalls(), Calls{std::to_string(mode) + " cancel"}) << events;
        }
    }
    // The dispatcher's own cancels: the throwing modes freeze the preview, 23 and 25 just end.
    engine->modeOperations = MWEngine::DefaultModeOperations();
    for (uint16_t mode : {6, 26, 23, 25}) {
        record.actionMode = mode;
        Pass(0);
        // Both values are set opposite to what a throwing mode leaves behind. Modes 23 and 25 must
        // leave them untouched, modes 6 and 26 must turn both over.
        engine->previewShown = 1;
        engine->stillCountFrozen = 0;
        Pass(kRightClick);
        EXPECT_EQ(record.actionMode, 0) << mode;
        EXPECT_EQ(engine->currentActionMode, 0) << mode;
        const bool thrown = mode == 6 || mode == 26;
        EXPECT_EQ(engine->previewShown, thrown ? 0 : 1) << mode;
        EXPECT_EQ(engine->stillCountFrozen, thrown ? 1 : 0) << mode;
    }
}

TEST_F(OrdersTest, CompanionAwayTurnsModeTwentyEightIntoTheDefaultClick)
{
    Enter(28);
    // While fenwu is in state 9 the hold of mode 28 doesn't run and the release goes to mode 0.
    // Back in state 0, the same three passes reach mode 28 again.
    engine->fenwu->actorState = 9;
    Pass(kHeld);
    Pass(kHeld, 200);
    Pass(kClick);
    EXPECT_EQ(MouseCalls(), (Calls{"0 click"}));
    engine->fenwu->actorState = 0;
    calls.clear();
    Pass(kHeld, 1000); // too late to pair with the click before
    Pass(kHeld, 200);
    Pass(kClick);
    EXPECT_EQ(MouseCalls(), (Calls{"28 hold", "28 click"}));
}

TEST_F(OrdersTest, ModeChangeLeavesThenEnters)
{
    Enter(1);
    // The preview and the picked sector are filled in first, so the null, null and -1 expected
    // below show that the change of mode clears them.
    engine->previewThrower = engine->brannock;
    engine->previewTarget = engine->parson;
    engine->previewShown = 1;
    engine->pickedSector = 4;
    record.actionMode = 19;
    record.planMode = 1;
    record.mousePoint = VCGeoPoint2D(30.0f, 40.0f);
    Pass(0);
    EXPECT_EQ(ModeCalls(), (Calls{"1 leave", "19 enter"}));
    // The leave gets a record of its own carrying planning alone, and the point (0, 0).
    const Call& leave = calls[0];
    // Planning is on and the mouse is at (30, 40), yet the leave receives the planning alone; a
    // leave operation therefore can't rely on the pointer.
    EXPECT_EQ(leave.planMode, 1);
    EXPECT_EQ(leave.point, VCGeoPoint2D());
    EXPECT_EQ(engine->previewThrower, nullptr);
    EXPECT_EQ(engine->previewTarget, nullptr);
    EXPECT_EQ(engine->pickedSector, -1);
    EXPECT_EQ(engine->currentActionMode, 19);
    EXPECT_EQ(record.actionMode, 19);
}

TEST_F(OrdersTest, DefaultLeaveCancelsTheSelectionsSteps)
{
    MWSequenceElement step;
    step.priority = 8;
    step.state = MWSequenceElement::kRunning;
    // The engine borrows a step living on the test's stack. It is taken back to null before the
    // step goes out of scope, since the fixture's engine outlives it.
    engine->brannock->currentStep = &step;
    Enter(3);
    record.actionMode = 7;
    Pass(0);
    EXPECT_EQ(step.state, MWSequenceElement::kCancelled);
    engine->brannock->currentStep = nullptr;

    // Holding the default-mode key suspends the mode: no leave, and no enter on its return.
    Enter(16);
    MWSequenceElement kept;
    kept.priority = 8;
    kept.state = MWSequenceElement::kRunning;
    engine->brannock->currentStep = &kept;
    // The click runs as mode 0 while the record keeps 16. As the mode was never left, the running
    // step survives, whereas the real change of mode above cancelled one of the same priority.
    record.defaultModeHeld = 1;
    Pass(kClick);
    EXPECT_EQ(ModeCalls(), Calls{});
    EXPECT_EQ(MouseCalls(), (Calls{"0 click"}));
    EXPECT_EQ(record.actionMode, 16);
    EXPECT_EQ(kept.state, MWSequenceElement::kRunning);
    record.defaultModeHeld = 0;
    calls.clear();
    Pass(0);
    EXPECT_EQ(ModeCalls(), Calls{});
    EXPECT_EQ(engine->currentActionMode, 16);
    EXPECT_EQ(record.actionMode, 16);
    engine->brannock->currentStep = nullptr;
}

TEST_F(OrdersTest, PreviewSubtypesOnEntering)
{
    struct Case {
        uint16_t mode;
        uint32_t subtype;
    };
    for (const Case& c : {Case{5, 2}, Case{6, 6}, Case{15, 9}, Case{16, 8}, Case{18, 10},
                          Case{20, 4}, Case{24, 15}, Case{26, 14}, Case{27, 13}}) {
        // The enter operations are recorders that do nothing, so the subtype found on the
        // projectile was set by the dispatcher itself.
        SetUp();
        // Armed beforehand to show that entering mode 5 resets the watch: the level becomes 1 and
        // the arming is taken off.
        engine->watchLevelArmed = 1;
        Enter(c.mode);
        EXPECT_EQ(engine->previewProjectile->subtype, c.subtype) << c.mode;
        if (c.mode == 5) {
            EXPECT_EQ(engine->watchLevel, 1);
            EXPECT_EQ(engine->watchLevelArmed, 0);
        }
    }
    // Mounted guns put Olmedo at the gun when he leads.
    engine->SelectByMask(kL);
    Enter(29);
    EXPECT_EQ(engine->olmedo->actorState, 4);
}

TEST_F(OrdersTest, EachAvailabilityTestEndsItsMode)
{
    struct Case {
        uint16_t mode;
        // Takes away the one thing the mode depends on. The entries capture nothing, so a plain
        // function pointer is enough.
        void (*take)(MWEngine&);
    };
    const std::vector<Case> cases = {
        {5, [](MWEngine& e) { e.brannock->holdsWatch = 0; }},
        {7, [](MWEngine& e) { e.brannock->holdsDagger = 0; }},
        {9, [](MWEngine& e) { e.parson->healCount = 0; }},
        {6, [](MWEngine& e) { e.hollis->throwCount = 0; }},
        {10, [](MWEngine& e) { e.parson->secondFirearmRounds = 0; }},
        {11, [](MWEngine& e) { e.parson->holdsPersonalObject = 0; }},
        {12, [](MWEngine& e) { e.olmedo->placeCount = 0; }},
        {15, [](MWEngine& e) { e.parson->throwCount = 0; }},
        {16, [](MWEngine& e) { e.brannock->dagger = nullptr; }},
        {18, [](MWEngine& e) { e.parson->throwTemplate = nullptr; }},
        {13, [](MWEngine& e) { e.hollis->holdsPersonalObject = 0; }},
        {14, [](MWEngine& e) { e.hollis->holdsCharge = 0; }},
        {20, [](MWEngine& e) { e.opal->throwItemCount = 0; }},
        {24, [](MWEngine& e) { e.olmedo->throwCount = 0; }},
        {26, [](MWEngine& e) { e.fenwu->luminaDoseTemplate = nullptr; }},
        {27, [](MWEngine& e) { e.fenwu->peanutCount = 0; }},
        // A level without the member.
        {9, [](MWEngine& e) { e.parson = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        SetUp();
        Enter(c.mode);
        // A further pass with everything still in place shows that the mode stands by itself, so
        // its end below is due to what was taken.
        Pass(0);
        EXPECT_EQ(engine->currentActionMode, c.mode);
        c.take(*engine);
        // Set again after the entering pass, which for mode 5 has just disarmed the watch;
        // otherwise the checks below would compare values that were already cleared.
        engine->previewShown = 1;
        engine->watchLevelArmed = 1;
        record.wheelCaptured = 1;
        Pass(0);
        // For these two the dispatcher calls the mode's leave and relies on it to end the mode.
        // The recorder in its place does nothing, so the state checks below can't apply to them.
        if (c.mode == 10 || c.mode == 16) {
            // Their own leave ends them.
            EXPECT_EQ(ModeCalls(), Calls{std::to_string(c.mode) + " leave"});
            continue;
        }
        EXPECT_EQ(engine->currentActionMode, 0);
        EXPECT_EQ(record.actionMode, 0);
        // The throwing modes also hide the preview and freeze the still count. Mode 5 instead
        // disarms the watch and lets go of the wheel; the others end without touching these.
        const bool thrown = c.mode == 6 || c.mode == 15 || c.mode == 18 || c.mode == 20 ||
                            c.mode == 24 || c.mode == 26 || c.mode == 27;
        EXPECT_EQ(engine->stillCountFrozen, thrown ? 1 : 0);
        EXPECT_EQ(engine->previewShown, thrown ? 0 : 1);
        EXPECT_EQ(engine->watchLevelArmed, c.mode == 5 ? 0 : 1);
        EXPECT_EQ(record.wheelCaptured, c.mode == 5 ? 0 : 1);
    }
}

TEST_F(OrdersTest, BlockedMemberEndsTheModeUnlessPlanning)
{
    Enter(3);
    engine->brannock->sprite->posture = 9;
    // Planning comes first because the block is ignored while it is on; switching it off lets the
    // very next pass end the mode.
    record.planMode = 1;
    Pass(0);
    EXPECT_EQ(engine->currentActionMode, 3);
    record.planMode = 0;
    Pass(0);
    EXPECT_EQ(engine->currentActionMode, 0);
    EXPECT_EQ(record.actionMode, 0);
}

TEST_F(OrdersTest, ScriptRecheckAndLoadRestore)
{
    Enter(25);
    // A recheck that finds the ability still there uses up the request and leaves the mode alone.
    engine->recheckModePending = 1;
    Pass(0);
    EXPECT_EQ(engine->recheckModePending, 0);
    EXPECT_EQ(engine->currentActionMode, 25);
    // Taken away, but only the script's recheck notices.
    engine->fenwu->abilityAvailable[2] = 0;
    Pass(0);
    EXPECT_EQ(engine->currentActionMode, 25);
    engine->recheckModePending = 1;
    Pass(0);
    EXPECT_EQ(engine->currentActionMode, 0);
    EXPECT_EQ(record.actionMode, 0);

    // A load: the mode comes back from the record without an enter; the passes start afresh.
    Enter(3);
    Pass(kClick);
    // Leftovers of a half-finished press and a remembered click, all of which the reset has to
    // remove so that they can't act on the loaded level.
    engine->holdCommitted = engine->swallowNextClick = 1;
    engine->stillPasses = 12;
    engine->heldTarget = engine->opal;
    engine->ResetOrderState();
    EXPECT_EQ(engine->clickPending + engine->holdCommitted + engine->swallowNextClick, 0);
    EXPECT_EQ(engine->stillPasses, 0);
    EXPECT_EQ(engine->heldTarget, nullptr);
    EXPECT_EQ(engine->pickedSector, -1);
    // The engine and the record are given the same mode after the reset, as a load would. The pass
    // then accepts it without an enter and uses up restoreModePending.
    engine->currentActionMode = 7; // what the saved row held
    record.actionMode = 7;
    calls.clear();
    Pass(0);
    EXPECT_EQ(ModeCalls(), Calls{});
    EXPECT_EQ(engine->currentActionMode, 7);
    EXPECT_EQ(engine->restoreModePending, 0);
}

TEST_F(OrdersTest, PanelCursorAndCutScene)
{
    Enter(3);
    engine->cursorId = 124;
    record.pointerOverPanel = 1;
    EXPECT_TRUE(Pass(kClick));
    EXPECT_EQ(engine->cursorId, 110);
    // The record receives the cursor before this pass picks its own, so it trails the engine by
    // one pass: 124 here, and the 110 chosen now turns up in the next pass.
    EXPECT_EQ(record.cursorId, 124); // the previous pass's
    EXPECT_EQ(MouseCalls(), Calls{});
    EXPECT_EQ(record.selectionMask, kB);
    EXPECT_EQ(engine->shownSelectionMask, kB);

    // A cut-scene pass keeps the last cursor and changes nothing else.
    record.pointerOverPanel = 0;
    engine->cutSceneFlag = 1;
    engine->previewShown = 1;
    record.actionMode = 9;
    // Zeroed to show that the cut-scene pass doesn't write the mask out, as the ordinary pass
    // above did. The request for mode 9 is ignored as well, but the preview is hidden.
    record.selectionMask = 0;
    calls.clear();
    EXPECT_FALSE(Pass(kClick));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(record.cursorId, 110);
    EXPECT_EQ(engine->currentActionMode, 3);
    EXPECT_EQ(record.selectionMask, 0);
    EXPECT_EQ(engine->previewShown, 0);
}

TEST_F(OrdersTest, CursorColourAndGauge)
{
    struct Case {
        uint16_t cursor;
        uint16_t range;
        uint16_t colour;
        uint16_t gauge;
    };
    engine->frameHolder.cacheSetting = 33;
    record.watchMode = 1; // the mouse phase's default hover keeps its own cursor
    // For the cursors from 113 to 208 the colour's top five bits shrink from 31 as the range
    // grows: 50 leaves 31 * 50 / 100 = 15, and 15 << 11 is 0x7800; 25 leaves 23, giving 0xB800. A
    // range of 250 counts as 100. Cursor 70 ignores the range and shows the cache setting, 33, as
    // its gauge.
    const std::vector<Case> cases = {
        {113, 0, 0xF800, 0},   {176, 50, 0x7800, 50}, {208, 100, 0, 100},
        {177, 25, 0xB800, 25}, {178, 250, 0, 100},    {70, 40, 70, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        // The hover sets cursor and range during the pass, and the colour and gauge are worked out
        // after it, so unlike the cursor number they reach the record in the same pass.
        engine->modeOperations[3].hover = [c](MWEngine& e, GameInput&, const VCGeoPoint2D&) {
            e.cursorId = c.cursor;
            e.rangePercent = c.range;
        };
        record.actionMode = 3;
        Pass(0);
        EXPECT_EQ(record.cursorColour, c.colour);
        EXPECT_EQ(record.cursorGauge, c.gauge);
    }
}

TEST_F(OrdersTest, StillPassesCountUntilTheCursorMoves)
{
    Pass(0);
    Pass(0);
    Pass(0);
    // Three passes count two, as the first has no earlier pass to be still against.
    EXPECT_EQ(engine->stillPasses, 2);
    // Freezing keeps the count where it is until the cursor's world point changes, which both
    // restarts the count and lifts the freeze.
    engine->stillCountFrozen = 1;
    Pass(0);
    EXPECT_EQ(engine->stillPasses, 2);
    engine->zoom = 2.0f;
    engine->cameraPosition = VCGeoPoint2D(100.0f, 10.0f);
    record.mousePoint = VCGeoPoint2D(40.0f, 60.0f);
    Pass(0);
    EXPECT_EQ(engine->stillPasses, 0);
    EXPECT_EQ(engine->stillCountFrozen, 0);
    // The mouse distance is divided by the zoom before the camera is added: 100 + 40 / 2 = 120 and
    // 10 + 60 / 2 = 40.
    EXPECT_EQ(engine->lastWorldPoint, VCGeoPoint2D(120.0f, 40.0f));
}

TEST_F(OrdersTest, PlanningSwitchedOnEndsBrannocksShotChain)
{
    engine->brannock->plannedStepCount = 1;
    record.planMode = 1;
    Pass(0);
    EXPECT_EQ(engine->brannock->plannedStepCount, 3);
    // Put back to 1 by hand: the dispatcher reacts to planning being switched on, not to its being
    // on, so this pass must leave the value alone.
    engine->brannock->plannedStepCount = 1;
    Pass(0); // still on: no change
    EXPECT_EQ(engine->brannock->plannedStepCount, 1);
    // Without Brannock in the level nothing is asked of him.
    engine->brannock = nullptr;
    // Planning goes off for one pass so that switching it on again is a real change and reaches
    // the code that would ask Brannock.
    record.planMode = 0;
    Pass(0);
    record.planMode = 1;
    EXPECT_TRUE(Pass(0));
}

} // namespace

namespace {

// A mode number past the table (a damaged saved record) is the default mode; choosing a real
// mode afterwards works as ever.
TEST_F(OrdersTest, ModePastTheTableRunsNothing)
{
    record.actionMode = 200;
    // Makes the next pass take the number as a restored mode, the way a loaded record brings it
    // in.
    engine->restoreModePending = 1;
    EXPECT_TRUE(Pass(kHeld));
    // Past the hold limit, but no hold is recorded: the bad number runs as mode 0, which answers
    // the later click and right click.
    EXPECT_TRUE(Pass(kHeld, 200));
    EXPECT_TRUE(Pass(kClick));
    EXPECT_TRUE(Pass(kRightClick));
    EXPECT_EQ(MouseCalls(), (Calls{"0 click", "0 cancel"}));
    EXPECT_EQ(engine->currentActionMode, 0);
    EXPECT_EQ(record.actionMode, 0);
    calls.clear();
    record.actionMode = 3;
    // The long gap keeps this click from pairing with the earlier one, which would give a double
    // click in mode 0 instead of a click in mode 3.
    Pass(kClick, 1000);
    EXPECT_EQ(MouseCalls(), (Calls{"3 click"}));
}

} // namespace
