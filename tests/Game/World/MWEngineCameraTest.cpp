// The camera of the world: key scrolling with its speed table, coasting and turning, zoom
// requests, travels, following, the beacon keys, the level clamps, the centring origin and the
// test overlay's tuning, which the latched watch tool hands to the camera. A small stand-in for
// the frame pass carries out each view request the way the drawing does (moves the origin, starts
// and steps a zoom), so frames can be played without a screen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "AI/MWSequenceElement.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWGameInputTranslator.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "ScriptAPI/ComputeCameraOrigin.h"
#include "Sound/MWSound.h"
#include "View/MWShadowPolygon.h"
#include "World/MWEngine.h"
#include "support/TestElement.h"

namespace {

// A human whose per-frame step the test chooses.
class WalkingHuman : public MWElementActorHuman {
public:
    float GetFrameStep() override { return frameStep; }
    float frameStep = 0.0f;
};

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One world at a time: the old one lets go of the globals before the new one takes them.
        engine.reset();
        sound = std::make_unique<MWSound>();
        engine = std::make_unique<MWEngine>(nullptr, sound.get());
        e().viewSize = VCGeoVector2D(1024, 768);
        e().levelSize = VCGeoVector2D(4000, 3000);
        e().cameraPosition = VCGeoPoint2D(1000, 1000);
        e().viewRequest = MWEngine::kViewUnchanged;
    }
    MWEngine& e() { return *engine; }

    void SetZoom(float zoom, uint16_t index)
    {
        e().zoom = zoom;
        e().viewState.zoomStep = index;
        e().targetZoom = -1.0f;
    }

    // What the frame pass does with the request: a scroll moves the origin by the whole part of
    // the move; a zoom start takes the new zoom and runs an eight-step transition.
    void Draw()
    {
        MWEngine& w = e();
        switch (w.viewRequest) {
        case MWEngine::kViewScroll:
            w.PlaceCamera(VCGeoPoint2D(w.cameraPosition.x + std::floor(w.cameraMove.x),
                                       w.cameraPosition.y + std::floor(w.cameraMove.y)));
            break;
        case MWEngine::kViewZoomStart:
            ++zoomStarts;
            w.zoom = w.viewState.zoomLevels[w.viewState.zoomStep];
            if (w.zoom == w.targetZoom) w.targetZoom = -1.0f;
            w.transitionRunning = 1;
            transitionStep = 0;
            [[fallthrough]];
        case MWEngine::kViewZoomStep:
            ++zoomSteps;
            if (++transitionStep == 8) {
                w.transitionRunning = 0;
                w.viewState.zoomPending = {};
            }
            break;
        default: break;
        }
        w.backgroundValid = 1;
        w.previousCamera = w.cameraPosition;
        w.savedZoom = w.zoom;
        w.viewRequest = MWEngine::kViewUnchanged;
    }

    // One frame with this input; answers how far the origin moved.
    VCGeoPoint2D Frame(GameInput input = {})
    {
        const VCGeoPoint2D before = e().cameraPosition;
        e().UpdateCamera(input);
        lastRequest = e().viewRequest;
        Draw();
        return VCGeoPoint2D(e().cameraPosition.x - before.x, e().cameraPosition.y - before.y);
    }
    static GameInput Keys(bool left, bool right, bool up = false, bool down = false)
    {
        GameInput input;
        input.scrollLeft = left;
        input.scrollRight = right;
        input.scrollUp = up;
        input.scrollDown = down;
        return input;
    }

    // A running step that waits for the end of a travel, owned by the test.
    MWSequenceElement* TravelStep()
    {
        step = std::make_unique<MWSequenceElement>();
        step->state = MWSequenceElement::kRunning;
        e().cameraTravelStep = step.get();
        return step.get();
    }
    void Travel(const VCGeoPoint2D& target, uint16_t fixedSpeed = 0)
    {
        e().cameraTarget = target;
        e().travelDuration = fixedSpeed;
        e().cameraSpeed = 1.0f;
        TravelStep();
    }
    bool Released() const { return step->state == MWSequenceElement::kDone; }

    template <typename T>
    T* Add()
    {
        T* element = new T();
        e().elementList.push_back(element);
        return element;
    }
    static void PlaceAt(MWElement& element, float x, float y) { PlaceAtWorldPoint(element, x, y); }

    std::unique_ptr<MWSound> sound;
    std::unique_ptr<MWEngine> engine;
    std::unique_ptr<MWSequenceElement> step;
    uint8_t lastRequest = 0;
    int zoomStarts = 0;
    int zoomSteps = 0;
    int transitionStep = 0;
};

// ---------------------------------------------------------------------------------------------
// Key scrolling

TEST_F(CameraTest, SpeedTableStandsStillAtZeroAndTopsOutAt32)
{
    const float expected[32] = {0,  6,  6,  6,  6,  8,  8,  10, 10, 12, 12, 14, 16, 16, 18, 20,
                                22, 24, 26, 28, 30, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
    for (uint16_t index = 0; index < 32; ++index) {
        EXPECT_EQ(e().ScrollSpeed(0, index), expected[index]) << index;
        EXPECT_EQ(e().ScrollSpeed(1, index), expected[index]) << index;
    }
}

TEST_F(CameraTest, HeldRightArrowAcceleratesToThirtyTwoOnFrame21ScaledByZoom)
{
    const float screen[22] = {6,  6,  6,  6,  8,  8,  10, 10, 12, 12, 14,
                              16, 16, 18, 20, 22, 24, 26, 28, 30, 32, 32};
    struct Case {
        float zoom;
        uint16_t index;
    };
    for (const Case c : {Case{1.0f, 1}, Case{2.0f, 2}, Case{0.5f, 0}}) {
        SetUp();
        SetZoom(c.zoom, c.index);
        for (int frame = 0; frame < 22; ++frame) {
            const VCGeoPoint2D moved = Frame(Keys(false, true));
            EXPECT_EQ(moved.x, screen[frame] / c.zoom) << "zoom " << c.zoom << " frame " << frame;
            EXPECT_EQ(moved.y, 0.0f);
            EXPECT_EQ(lastRequest, MWEngine::kViewScroll);
        }
    }
}

TEST_F(CameraTest, FirstFrameOfAPressAgainstTheLastDirectionOnlyTurns)
{
    e().viewState.scrollBackwards[0] = 1;
    EXPECT_EQ(Frame(Keys(false, true)).x, 0.0f);
    EXPECT_EQ(lastRequest, MWEngine::kViewUnchanged);
    EXPECT_EQ(e().viewState.scrollBackwards[0], 0);
    EXPECT_EQ(Frame(Keys(false, true)).x, 6.0f);

    // Reversing while scrolling stops for one frame, then starts again at 6 the other way.
    for (int frame = 0; frame < 8; ++frame) Frame(Keys(false, true));
    EXPECT_EQ(Frame(Keys(true, false)).x, 0.0f);
    EXPECT_EQ(Frame(Keys(true, false)).x, -6.0f);
    EXPECT_EQ(Frame(Keys(true, false)).x, -6.0f);
    // Up and down work alike on their own axis.
    EXPECT_EQ(Frame(Keys(false, false, true, false)).y, 0.0f);
    EXPECT_EQ(Frame(Keys(false, false, false, true)).y, 0.0f);
    EXPECT_EQ(Frame(Keys(false, false, false, true)).y, 6.0f);
}

// ---------------------------------------------------------------------------------------------
// The test overlay's tuning

// The records come from the translator with the watch and beacon keys bound: an arrow alone moves
// the eye, with the watch key held it turns the cone (left, right) or lifts the eye (up, down),
// and on the pass that releases the beacon key it changes the two settings. The camera is left
// alone.
TEST_F(CameraTest, TheOverlayTuningMovesTheEyeTurnsTheConeOrChangesItsSettings)
{
    constexpr uint8_t kWatchKey = 0x2C, kBeaconKey = 0x2D;
    enum class With {
        Arrow,
        WatchHeld,
        BeaconReleased
    };
    const float turn = 0.01f;
    struct Case {
        const char* what;
        uint16_t arrow;
        With with;
        MWVector3D eye;
        VCGeoVector2D direction;
        float floatSetting;
        uint16_t setting;
    } cases[] = {
        {"left", MWGameInputTranslator::kKeyLeft, With::Arrow, {1715, 534, 100}, {1, 0}, 0, 0},
        {"right", MWGameInputTranslator::kKeyRight, With::Arrow, {1717, 534, 100}, {1, 0}, 0, 0},
        {"up", MWGameInputTranslator::kKeyUp, With::Arrow, {1716, 533, 100}, {1, 0}, 0, 0},
        {"down", MWGameInputTranslator::kKeyDown, With::Arrow, {1716, 535, 100}, {1, 0}, 0, 0},
        {"watch left",
         MWGameInputTranslator::kKeyLeft,
         With::WatchHeld,
         {1716, 534, 100},
         {std::cos(turn), -std::sin(turn)},
         0,
         0},
        {"watch right",
         MWGameInputTranslator::kKeyRight,
         With::WatchHeld,
         {1716, 534, 100},
         {std::cos(turn), std::sin(turn)},
         0,
         0},
        {"watch up",
         MWGameInputTranslator::kKeyUp,
         With::WatchHeld,
         {1716, 534, 101},
         {1, 0},
         0,
         0},
        {"watch down",
         MWGameInputTranslator::kKeyDown,
         With::WatchHeld,
         {1716, 534, 99},
         {1, 0},
         0,
         0},
        {"beacon left",
         MWGameInputTranslator::kKeyLeft,
         With::BeaconReleased,
         {1716, 534, 100},
         {1, 0},
         -0.01f,
         0},
        {"beacon right",
         MWGameInputTranslator::kKeyRight,
         With::BeaconReleased,
         {1716, 534, 100},
         {1, 0},
         0.01f,
         0},
        {"beacon up",
         MWGameInputTranslator::kKeyUp,
         With::BeaconReleased,
         {1716, 534, 100},
         {1, 0},
         0,
         1},
        {"beacon down",
         MWGameInputTranslator::kKeyDown,
         With::BeaconReleased,
         {1716, 534, 100},
         {1, 0},
         0,
         0xFFFF},
    };
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    const auto savedKeys = profile->activeKeys.codes;
    profile->activeKeys.codes[18] = kWatchKey;
    profile->activeKeys.codes[19] = kBeaconKey;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        MWGameInputTranslator translator;
        std::array<uint8_t, MWGameInputTranslator::kKeyCount> keys{};
        if (c.with == With::BeaconReleased) {
            keys[kBeaconKey] = 1;
            translator.TranslateKeys(keys.data());
            keys[kBeaconKey] = 0;
        }
        if (c.with == With::WatchHeld) keys[kWatchKey] = 1;
        keys[c.arrow] = 1;
        const VCGeoPoint2D camera = e().cameraPosition;
        e().TuneViewOverlay(translator.TranslateKeys(keys.data()));
        const MWEngine::ViewOverlay& o = e().viewOverlay;
        EXPECT_EQ(o.eye.x, c.eye.x);
        EXPECT_EQ(o.eye.y, c.eye.y);
        EXPECT_EQ(o.eye.z, c.eye.z);
        EXPECT_FLOAT_EQ(o.direction.x, c.direction.x);
        EXPECT_FLOAT_EQ(o.direction.y, c.direction.y);
        EXPECT_FLOAT_EQ(o.floatSetting, c.floatSetting);
        EXPECT_EQ(o.setting, c.setting);
        EXPECT_EQ(e().viewRequest, MWEngine::kViewUnchanged);
        Draw();
        EXPECT_EQ(e().cameraPosition, camera);
    }
    profile->activeKeys.codes = savedKeys;
}

// Once the watch tool is latched the tuning hands the translator's record to the camera, which
// scrolls, and the overlay stays as it was.
TEST_F(CameraTest, TheLatchedWatchToolHandsTheOverlayTuningToTheCamera)
{
    MWGameInputTranslator translator;
    std::array<uint8_t, MWGameInputTranslator::kKeyCount> keys{};
    keys[MWGameInputTranslator::kKeyRight] = 1;
    const VCGeoPoint2D start = e().cameraPosition;
    translator.SetCommandState(MWGameInputTranslator::kSetWatchLatched);
    e().TuneViewOverlay(translator.TranslateKeys(keys.data()));
    EXPECT_EQ(e().viewRequest, MWEngine::kViewScroll);
    Draw();
    EXPECT_EQ(e().cameraPosition, VCGeoPoint2D(start.x + 6.0f, start.y));
    EXPECT_EQ(e().viewOverlay.eye.x, 1716.0f);
    EXPECT_EQ(e().viewOverlay.direction.x, 1.0f);
}

TEST_F(CameraTest, ReleasedKeyCoastsOneTableStepPerFrame)
{
    for (int frame = 0; frame < 10; ++frame) Frame(Keys(false, true));
    const float coast[] = {12, 10, 10, 8, 8, 6, 6, 6, 6, 0, 0};
    for (float expected : coast) EXPECT_EQ(Frame().x, expected);
    EXPECT_EQ(lastRequest, MWEngine::kViewUnchanged);
}

TEST_F(CameraTest, ZoomRequestWhileCoastingWaitsForBothIndexesAtZero)
{
    for (int frame = 0; frame < 3; ++frame) Frame(Keys(false, true));
    GameInput zoomIn;
    zoomIn.zoomIn = 1;
    // Index 3 when asked: two more coasting frames and one that stands, then the zoom.
    const uint8_t requests[] = {MWEngine::kViewScroll, MWEngine::kViewScroll,
                                MWEngine::kViewUnchanged, MWEngine::kViewZoomStart};
    bool first = true;
    for (uint8_t expected : requests) {
        Frame(first ? zoomIn : GameInput{});
        first = false;
        EXPECT_EQ(lastRequest, expected);
    }
    EXPECT_EQ(e().zoom, 2.0f);
    EXPECT_EQ(e().viewState.zoomStep, 2);
    EXPECT_EQ(e().deferredZoom[0], 0);
}

TEST_F(CameraTest, ScriptZoomFromHalfToTwoTakesTwoStepsThenClearsTheRequest)
{
    SetZoom(0.5f, 0);
    e().targetZoom = 2.0f;
    for (int frame = 0; frame < 40; ++frame) Frame();
    EXPECT_EQ(zoomStarts, 2);
    // Each transition: its start and seven further steps.
    EXPECT_EQ(zoomSteps, 16);
    EXPECT_EQ(e().zoom, 2.0f);
    EXPECT_EQ(e().viewState.zoomStep, 2);
    EXPECT_EQ(e().targetZoom, -1.0f);
    EXPECT_EQ(e().viewState.zoomPending[0], 0);
    EXPECT_EQ(lastRequest, MWEngine::kViewUnchanged);
}

TEST_F(CameraTest, ZoomKeysStepTheIndexOnlyWithinTheTable)
{
    struct Case {
        float zoom;
        uint16_t index;
        bool in;
        uint8_t request;
        uint16_t indexAfter;
    };
    const Case cases[] = {
        {1.0f, 1, true, MWEngine::kViewZoomStart, 2},
        {2.0f, 2, true, MWEngine::kViewUnchanged, 2},
        {1.0f, 1, false, MWEngine::kViewZoomStart, 0},
        {0.5f, 0, false, MWEngine::kViewUnchanged, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        SetZoom(c.zoom, c.index);
        GameInput input;
        (c.in ? input.zoomIn : input.zoomOut) = 1;
        e().UpdateCamera(input);
        EXPECT_EQ(e().viewRequest, c.request) << c.zoom << (c.in ? " in" : " out");
        EXPECT_EQ(e().viewState.zoomStep, c.indexAfter);
        EXPECT_EQ(e().viewState.zoomPending[c.in ? 0 : 1],
                  c.request == MWEngine::kViewZoomStart ? 1 : 0);
    }
}

TEST_F(CameraTest, CanZoomInAndOut)
{
    struct Case {
        float zoom;
        VCGeoVector2D level;
        bool in, out;
    };
    const Case cases[] = {
        {2.0f, {4000, 3000}, false, true},
        {0.5f, {4000, 3000}, true, false},
        {1.0f, {4000, 3000}, true, true},
        // Exactly twice the map area (1024 x 728) still zooms out.
        {1.0f, {2048, 1456}, true, true},
        {1.0f, {2047, 3000}, true, false},
        {1.0f, {4000, 1455}, true, false},
        {2.0f, {1024, 728}, false, true},
    };
    for (const Case& c : cases) {
        e().zoom = c.zoom;
        e().levelSize = c.level;
        EXPECT_EQ(e().CanZoomIn(), c.in) << c.zoom << " " << c.level.x << "x" << c.level.y;
        EXPECT_EQ(e().CanZoomOut(), c.out) << c.zoom << " " << c.level.x << "x" << c.level.y;
    }
}

TEST_F(CameraTest, PlayerInputWaitsWhileADialogueIsShownOrOpening)
{
    for (int which = 0; which < 2; ++which) {
        SetUp();
        if (which == 0)
            e().dialogue.playing = 1;
        else
            e().dialogue.openCountdown = 1;
        Frame(Keys(false, true));
        EXPECT_EQ(e().cameraPosition, VCGeoPoint2D(1000, 1000));
        EXPECT_EQ(e().viewState.scrollIndex[0], 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Travel

TEST_F(CameraTest, RampedTravelStartsSlowAndNeverPassesItsTarget)
{
    struct Case {
        VCGeoPoint2D target;
        float first;
    };
    // Along an axis the first frame moves 1 pixel, on a diagonal nothing.
    const Case cases[] = {{{1100, 1000}, 1.0f}, {{1070.7107f, 1070.7107f}, 0.0f}};
    for (const Case& c : cases) {
        SetUp();
        const VCGeoPoint2D target(std::trunc(c.target.x), std::trunc(c.target.y));
        Travel(target);
        std::vector<float> moves;
        for (int frame = 0; frame < 40 && e().cameraTarget.x != -1.0f; ++frame) {
            const VCGeoPoint2D moved = Frame();
            moves.push_back(std::max(std::fabs(moved.x), std::fabs(moved.y)));
            EXPECT_LE(e().cameraPosition.x, target.x);
            EXPECT_LE(e().cameraPosition.y, target.y);
            // The waiting step goes only on the frame that finds the origin on the target.
            EXPECT_EQ(Released(), e().cameraTarget.x == -1.0f);
        }
        ASSERT_GE(moves.size(), 8u);
        EXPECT_EQ(moves[0], c.first);
        EXPECT_EQ(moves[1], 0.0f);
        // The diagonal's components are truncated, so only the axis case is compared exactly.
        if (c.first == 1.0f) {
            EXPECT_EQ(std::vector<float>(moves.begin() + 2, moves.begin() + 8),
                      (std::vector<float>{6, 6, 6, 6, 8, 8}));
        }
        EXPECT_EQ(e().cameraPosition, target);
        EXPECT_TRUE(Released());
        EXPECT_EQ(e().cameraTravelStep, nullptr);
        EXPECT_EQ(e().cameraSpeed, 1.0f);
        EXPECT_EQ(moves.back(), 0.0f);
    }
}

TEST_F(CameraTest, TravelThatTheLevelEdgeTrimsEndsAtOnce)
{
    // The furthest origin is 4000 - 1024 = 2976.
    e().cameraPosition = VCGeoPoint2D(2900, 1000);
    Travel(VCGeoPoint2D(3500, 1000), 100);
    e().backgroundValid = 1;
    GameInput input;
    e().UpdateCamera(input);
    EXPECT_EQ(e().viewRequest, MWEngine::kViewUnchanged);
    // The view is drawn anew where the travel stopped.
    EXPECT_EQ(e().backgroundValid, 0);
    Draw();
    EXPECT_EQ(e().cameraPosition, VCGeoPoint2D(2900, 1000));
    EXPECT_EQ(e().cameraTarget.x, -1.0f);
    EXPECT_TRUE(Released());
    EXPECT_EQ(e().cameraTravelStep, nullptr);
}

TEST_F(CameraTest, FixedSpeedTravelTooSlowForAWholePixelStillArrives)
{
    struct Case {
        uint16_t speed;
        VCGeoPoint2D target;
    };
    const Case cases[] = {
        {1, {1010, 1007}},
        {1, {990, 1012}},
        {1, {1003, 997}},
        {2, {1033, 1021}},
    };
    for (const Case& c : cases) {
        SetUp();
        Travel(c.target, c.speed);
        int frames = 0;
        while (e().cameraTarget.x != -1.0f && frames < 100) {
            const VCGeoPoint2D before = e().cameraPosition;
            Frame();
            // Never past the target on either axis.
            EXPECT_LE(std::fabs(c.target.x - e().cameraPosition.x),
                      std::fabs(c.target.x - before.x));
            EXPECT_LE(std::fabs(c.target.y - e().cameraPosition.y),
                      std::fabs(c.target.y - before.y));
            ++frames;
        }
        EXPECT_LT(frames, 100) << c.target.x << "," << c.target.y;
        EXPECT_EQ(e().cameraPosition, c.target);
        EXPECT_TRUE(Released());
    }
}

TEST_F(CameraTest, TravelWaitsForTheLastRequestToBeDrawn)
{
    Travel(VCGeoPoint2D(1100, 1000), 10);
    e().viewRequest = MWEngine::kViewRedraw;
    GameInput input;
    e().UpdateCamera(input);
    EXPECT_EQ(e().viewRequest, MWEngine::kViewRedraw);
    EXPECT_EQ(e().cameraTarget, VCGeoPoint2D(1100, 1000));
}

// ---------------------------------------------------------------------------------------------
// Following

TEST_F(CameraTest, FollowingAStandingElementTakesAThirtiethOfTheOffsetPerPeriod)
{
    auto* npc = Add<MWElementActorHuman>();
    npc->kind = 0x17;
    PlaceAt(*npc, 1500, 1300);
    e().FocusOnElement(npc);
    EXPECT_EQ(e().followAnchor, VCGeoPoint2D(500, 300));
    EXPECT_EQ(e().followFlag, 1);
    EXPECT_EQ(e().trackedElement, npc);
    EXPECT_EQ(e().focusElement, npc);
    ASSERT_FALSE(e().titBits.icons.empty());
    EXPECT_EQ(e().titBits.icons.back().kind, MWTitBit::kFocusMark);

    PlaceAt(*npc, 1800, 1300);
    std::vector<float> moves;
    for (int frame = 0; frame < 30; ++frame) {
        const VCGeoPoint2D moved = Frame();
        EXPECT_EQ(moved.y, 0.0f);
        moves.push_back(moved.x);
    }
    std::vector<float> expected(15, 10.0f);
    expected.insert(expected.end(), 15, 5.0f);
    EXPECT_EQ(moves, expected);
}

TEST_F(CameraTest, FollowingAWalkingElementUsesItsFrameStep)
{
    auto* npc = Add<WalkingHuman>();
    npc->kind = 0x17;
    npc->frameStep = 3.0f;
    PlaceAt(*npc, 1500, 1300);
    e().FocusOnElement(npc);
    PlaceAt(*npc, 1560, 1300);
    // Walking away from its anchor: the camera goes along at its step for a whole period.
    npc->sprite->velocity = MWVector3D(3.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < 15; ++frame) EXPECT_EQ(Frame().x, 3.0f) << frame;

    // Walking back towards its anchor by itself: the camera leaves it alone.
    e().followCountdown = 0;
    npc->sprite->velocity = MWVector3D(-3.0f, 0.0f, 0.0f);
    EXPECT_EQ(Frame().x, 0.0f);
    EXPECT_EQ(lastRequest, MWEngine::kViewUnchanged);
}

TEST_F(CameraTest, ScrollOrZoomInputEndsFollowing)
{
    auto* npc = Add<MWElementActorHuman>();
    npc->kind = 0x17;
    PlaceAt(*npc, 1500, 1300);
    e().FocusOnElement(npc);
    Frame(Keys(true, false));
    EXPECT_EQ(e().followFlag, 0);
    EXPECT_EQ(e().trackedElement, npc);
}

TEST_F(CameraTest, DeadOrStunnedFollowedNonPlayerHumanIsDropped)
{
    struct Case {
        const char* name;
        uint32_t kind;
        bool dead, stunned;
        bool dropped;
    };
    const Case cases[] = {
        {"dead villain", 0x17, true, false, true},
        {"stunned civilian", 0x07, false, true, true},
        {"living villain", 0x17, false, false, false},
        {"stunned player character", 0x0F, false, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        auto* human = Add<MWElementActorHuman>();
        human->kind = c.kind;
        PlaceAt(*human, 1500, 1300);
        e().FocusOnElement(human);
        ASSERT_EQ(e().followFlag, 1) << c.name;
        if (c.dead) human->sprite->posture = MWPositionInterface::kPostureDead;
        human->stunned = c.stunned ? 1 : 0;
        Frame();
        EXPECT_EQ(e().followFlag, c.dropped ? 0 : 1) << c.name;
        EXPECT_EQ(e().trackedElement, c.dropped ? nullptr : human) << c.name;
    }
}

TEST_F(CameraTest, FocusIgnoresDeadOrStunnedAndCentresOnlyOffScreenElements)
{
    auto* dead = Add<MWElementActorHuman>();
    dead->kind = 0x17;
    dead->sprite->posture = MWPositionInterface::kPostureDead;
    auto* stunned = Add<MWElementActorHuman>();
    stunned->kind = 0x17;
    stunned->stunned = 1;
    for (MWElement* element : {static_cast<MWElement*>(dead), static_cast<MWElement*>(stunned)}) {
        e().FocusOnElement(element);
        EXPECT_EQ(e().trackedElement, nullptr);
        EXPECT_EQ(e().followFlag, 0);
        EXPECT_TRUE(e().titBits.icons.empty());
    }

    // Off screen: centred (as far as the level allows), anchored in the middle.
    auto* far = Add<MWElementActorHuman>();
    PlaceAt(*far, 3000, 2000);
    e().FocusOnElement(far);
    EXPECT_EQ(e().cameraPosition, VCGeoPoint2D(3000 - 512, 2000 - 384));
    EXPECT_EQ(e().followAnchor, VCGeoPoint2D(512, 384));

    // A null focus only stops following.
    e().FocusOnElement(nullptr);
    EXPECT_EQ(e().followFlag, 0);
    EXPECT_EQ(e().trackedElement, far);
}

// ---------------------------------------------------------------------------------------------
// Beacon keys and text browsers

TEST_F(CameraTest, BeaconNextStepsThroughItsListAndDoesNothingWhenEmpty)
{
    GameInput input;
    input.cycleBeacon = 1;
    e().UpdateCamera(input);
    EXPECT_EQ(input.cycleBeacon, 1);
    EXPECT_EQ(e().viewConeElement, nullptr);
    EXPECT_EQ(e().cameraPosition, VCGeoPoint2D(1000, 1000));

    auto* a = Add<MWElementActorHuman>();
    auto* b = Add<MWElementActorHuman>();
    PlaceAt(*a, 3000, 2000);
    PlaceAt(*b, 1200, 1100);
    e().beacon.humans = {a, b};
    e().beacon.cursor = 0;
    input.cycleBeacon = 1;
    e().UpdateCamera(input);
    EXPECT_EQ(input.cycleBeacon, 0);
    EXPECT_EQ(e().viewConeElement, b);
    EXPECT_EQ(e().trackedElement, b);
    EXPECT_EQ(e().followFlag, 1);
    EXPECT_EQ(e().cameraPosition, VCGeoPoint2D(1200 - 512, 1100 - 384));

    // With the modifier held it steps backwards.
    input.cycleBeacon = 1;
    input.modifierHeld = 1;
    e().UpdateCamera(input);
    EXPECT_EQ(e().viewConeElement, a);
    EXPECT_EQ(e().cameraPosition, VCGeoPoint2D(3000 - 512, 2000 - 384));
}

TEST_F(CameraTest, TextBrowsersWrapAndSkipTheCurrentEntry)
{
    struct Case {
        int mode;
        uint16_t start;
        bool right;
        uint16_t expected;
    };
    // First list: 4 entries. Second list: 5 entries, current entry 2.
    const Case cases[] = {
        {0, 0, false, 3}, {0, 3, true, 0}, {0, 1, true, 2},  {0, 2, false, 1}, {1, 0, false, 4},
        {1, 4, true, 1},  {1, 1, true, 3}, {1, 3, false, 1}, {1, 1, false, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        e().dialogue.scriptTextIds = {1, 2, 3, 4};
        e().dialogue.inGameTextIds = {10, 11, 12, 13, 14};
        e().dialogue.inGameFirstCount = 2;
        e().textBrowseMode[c.mode] = 1;
        e().textBrowseIndex[c.mode] = c.start;
        Frame(Keys(!c.right, c.right));
        EXPECT_EQ(e().textBrowseIndex[c.mode], c.expected)
            << "mode " << c.mode << " from " << c.start << (c.right ? " right" : " left");
        // The camera does not scroll while browsing.
        EXPECT_EQ(e().cameraPosition, VCGeoPoint2D(1000, 1000));
    }
}

// ---------------------------------------------------------------------------------------------
// Clamps and the centring origin

TEST_F(CameraTest, ClampCameraToLevelTrimsTheMoveAndStopsTheTrimmedAxis)
{
    struct Case {
        float zoom;
        VCGeoPoint2D origin, move;
        VCGeoPoint2D trimmedMove, originAfter;
        bool untouched;
        uint16_t indexX, indexY;
    };
    // The view shows 1024 x 728 level pixels at zoom 1, 512 x 364 at 2, 2048 x 1456 at 0.5.
    const Case cases[] = {
        {1.0f, {1000, 1000}, {10, -10}, {10, -10}, {1000, 1000}, true, 5, 5},
        {1.0f, {2970, 1000}, {10, 0}, {6, 0}, {2970, 1000}, false, 0, 5},
        {1.0f, {5, 1000}, {-10, 0}, {-5, 0}, {5, 1000}, false, 0, 5},
        {1.0f, {1000, 2270}, {0, 8}, {0, 2}, {1000, 2270}, false, 5, 0},
        {1.0f, {1000, 3}, {0, -8}, {0, -3}, {1000, 3}, false, 5, 0},
        {2.0f, {3480, 2630}, {8, 8}, {8, 6}, {3480, 2630}, false, 5, 0},
        {0.5f, {101, 57}, {-200, 0}, {-101, 0}, {100, 56}, false, 0, 5},
        {0.5f, {1001, 999}, {4, 4}, {4, 4}, {1000, 998}, true, 5, 5},
    };
    for (const Case& c : cases) {
        SetUp();
        e().zoom = c.zoom;
        e().cameraPosition = c.origin;
        e().cameraMove = c.move;
        e().viewState.scrollIndex = {5, 5};
        EXPECT_EQ(e().ClampCameraToLevel(), c.untouched) << c.origin.x << "," << c.origin.y;
        EXPECT_EQ(e().cameraMove, c.trimmedMove) << c.origin.x << "," << c.origin.y;
        EXPECT_EQ(e().cameraPosition, c.originAfter) << c.origin.x << "," << c.origin.y;
        EXPECT_EQ(e().viewState.scrollIndex[0], c.indexX) << c.origin.x << "," << c.origin.y;
        EXPECT_EQ(e().viewState.scrollIndex[1], c.indexY) << c.origin.x << "," << c.origin.y;
    }
}

TEST_F(CameraTest, ComputeCameraOriginCentresWithinTheLevel)
{
    struct Case {
        float zoom;
        VCGeoVector2D level;
        VCGeoPoint2D point, origin;
        float zoomAfter;
    };
    const Case cases[] = {
        {1.0f, {2000, 1500}, {100, 100}, {0, 0}, 1.0f},
        {1.0f, {2000, 1500}, {1990, 1490}, {976, 772}, 1.0f},
        {1.0f, {2000, 1500}, {1001, 801}, {489, 417}, 1.0f},
        // At zoom 0.5 both coordinates come out even.
        {0.5f, {4000, 3000}, {2001.5f, 1501}, {976, 732}, 0.5f},
        {2.0f, {4000, 3000}, {1001, 801}, {745, 609}, 2.0f},
        // A level narrower than the view at this zoom: zoom 1 and the corner.
        {0.5f, {1500, 3000}, {30, 900}, {0, 0}, 1.0f},
        {0.5f, {4000, 1200}, {1800, 20}, {0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        SetZoom(c.zoom, c.zoom == 0.5f ? 0 : c.zoom == 1.0f ? 1 : 2);
        e().levelSize = c.level;
        EXPECT_EQ(ComputeCameraOrigin(c.point), c.origin) << c.point.x << "," << c.point.y;
        EXPECT_EQ(e().zoom, c.zoomAfter);
        // The zoom index follows the zoom, so the next zoom in really changes it.
        EXPECT_EQ(e().viewState.zoomLevels[e().viewState.zoomStep], e().zoom);
    }
}

TEST_F(CameraTest, ClampCameraKeepsTheViewInsideTheLevel)
{
    struct Case {
        float zoom;
        VCGeoVector2D level;
        VCGeoPoint2D origin, clamped;
        bool below;
    };
    const Case cases[] = {
        {1.0f, {4000, 3000}, {0, 0}, {0, 0}, false},
        {1.0f, {1000, 700}, {800, 560}, {-24, -28}, false},
        {1.0f, {4000, 3000}, {-5, 100}, {0, 100}, true},
        {1.0f, {4000, 3000}, {3500, 2900}, {2976, 2272}, false},
        {2.0f, {4000, 3000}, {3800, 2900}, {3488, 2636}, false},
        // Raised from below zero on an axis the level cannot fill: the whole point is (0, 0).
        {1.0f, {800, 3000}, {-5, 100}, {0, 0}, true},
    };
    for (const Case& c : cases) {
        e().zoom = c.zoom;
        e().levelSize = c.level;
        VCGeoPoint2D origin = c.origin;
        EXPECT_EQ(e().ClampCamera(origin), c.below) << c.origin.x << "," << c.origin.y;
        EXPECT_EQ(origin, c.clamped) << c.origin.x << "," << c.origin.y;
    }
    // The whole-level render's tiles at 800 x 600 on a level of 1000 x 700.
    e().zoom = 1.0f;
    e().viewSize = VCGeoVector2D(800, 600);
    e().levelSize = VCGeoVector2D(1000, 700);
    VCGeoPoint2D tile(800, 560);
    EXPECT_FALSE(e().ClampCamera(tile));
    EXPECT_EQ(tile, VCGeoPoint2D(200, 140));
}

// ---------------------------------------------------------------------------------------------
// Screen size changes

TEST_F(CameraTest, RebuildEndsATransitionAndRecentresForTheNewSize)
{
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    const VCGeoVector2D saved = profile->graphicConfig.resolution;
    profile->graphicConfig.resolution = VCGeoVector2D(800, 600);

    e().cameraPosition = VCGeoPoint2D(1000, 1000);
    e().viewState.zoomPending = {1, 0};
    e().transitionRunning = 1;
    e().viewRequest = MWEngine::kViewZoomStep;
    e().backgroundValid = 1;
    e().travelEnd = VCGeoPoint2D(2000, 1500);
    e().cameraTarget = VCGeoPoint2D(1488, 1116);
    e().rainTiles = {1, 2, 3};
    e().rainTilesRenewed = 0;
    EXPECT_TRUE(e().RebuildViewSurfaces());

    EXPECT_EQ(e().viewSize, VCGeoVector2D(800, 600));
    EXPECT_EQ(e().transitionRunning, 0);
    EXPECT_EQ(e().viewState.zoomPending[0], 0);
    EXPECT_EQ(e().previousCamera, VCGeoPoint2D(1000, 1000));
    // The top-left stays where it was at zoom 1; the travel's target is centred for 800 x 600.
    EXPECT_EQ(e().cameraPosition, VCGeoPoint2D(1000, 1000));
    EXPECT_EQ(e().cameraTarget, VCGeoPoint2D(1600, 1200));
    // The new surface has nothing on it: the next frame draws the background.
    EXPECT_EQ(e().backgroundValid, 0);
    // The view cone's raster follows the screen.
    EXPECT_EQ(e().shadowPolygon->rasterPitch, 800);
    EXPECT_EQ(e().shadowPolygon->rasterHeight, 600);
    // The rain's tiles were laid out for the old size: the next rain frame chooses them anew.
    EXPECT_TRUE(e().rainTiles.empty());
    EXPECT_EQ(e().rainTilesRenewed, 1);
    profile->graphicConfig.resolution = saved;
}

} // namespace
