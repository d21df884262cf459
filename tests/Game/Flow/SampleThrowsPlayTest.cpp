// Our town's throws played in process as a player would, keys and mouse pushed through the
// input queue: each of the six throws, after a walk that ends (the member's key, a click on the
// ground, the walk done), picked with its key, shows its ready cursor over the ground and the
// member's stock in the reload window's counter, throws on a click (one less in the stock, and
// on the screen) and the thrown thing comes down.
#include "Elements/MWElementProjectile.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleHudPictures.h"
#include "SampleData/SampleTownLevel.h"
#include "World/MWEngine.h"
#include "support/Flow/RecordedPlayFixture.h"
#include "support/SdlEvents.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using Town = SampleTownLevel;
using Camp = SampleCampLevel;

// The interface takes a held action key over a few frames; a walk or a throw is given this long.
constexpr uint32_t kKeyHeld = 6;
constexpr uint32_t kWalkFrames = 400;
constexpr uint32_t kReadyFrames = 60;
constexpr uint32_t kFlightFrames = 400;
// The reload window's counter: one picture for each number.
constexpr uint32_t kCounterResource = 99;

class SampleThrowsPlayTest : public RecordedPlayFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("samplethrows_")); }

    // A fresh mission, the routes found in the frame they are asked for.
    MWGame& Start(const char* level)
    {
        game.reset();
        QuitRequested = false;
        MWGame& g = Make(level);
        if (g.engine != nullptr) g.engine->pathFinder->SetSynchronous(true);
        return g;
    }
};

// The thrown thing of a subtype in the world, if any.
MWElementProjectile* Thrown(MWEngine& world, uint32_t subtype)
{
    for (MWElement* element : world.elementList)
        if (auto* projectile = dynamic_cast<MWElementProjectile*>(element))
            if (projectile->subtype == subtype) return projectile;
    return nullptr;
}

// The number the reload window's counter shows on the screen: the counter picture that the drawn
// box matches pixel for pixel; -1 for none.
int CountShown(VCDrawManager& draw, MWGame& game)
{
    static const std::vector<ResourcePicture> numbers =
        SampleHudPictures::Pictures(kCounterResource);
    const std::vector<uint16_t> shown = ScreenPixels(draw, game.reloadCounter.GetBox());
    for (size_t n = 0; n < numbers.size(); ++n)
        if (numbers[n].pixels == shown) return static_cast<int>(n);
    return -1;
}

// One throw: the member's key, the mode's key and number, its ready cursor, the subtype of
// what flies, where it is aimed from the member (up and to the right, in its reach), and who
// throws it and how many are left in his stock.
struct ThrowCase {
    const char* what;
    SDL_Scancode memberKey;
    SDL_Scancode modeKey;
    uint16_t mode;
    uint16_t readyCursor;
    uint32_t subtype;
    float aimX, aimY;
    MWElementActorPC* (*member)(MWEngine&);
    int (*stock)(MWEngine&);
};
void PrintTo(const ThrowCase& t, std::ostream* out) { *out << t.what; }

const ThrowCase kThrows[] = {
    {"Parson's flask", SDL_SCANCODE_3, SDL_SCANCODE_D, 15, 162, Camp::kFlaskSubtype, 90, -60,
     [](MWEngine& w) -> MWElementActorPC* { return w.parson; },
     [](MWEngine& w) { return int(w.parson->throwCount); }},
    {"Hollis's dynamite", SDL_SCANCODE_2, SDL_SCANCODE_S, 6, 134, Camp::kDynamiteSubtype, 90, -60,
     [](MWEngine& w) -> MWElementActorPC* { return w.hollis; },
     [](MWEngine& w) { return int(w.hollis->throwCount); }},
    {"Opal's card", SDL_SCANCODE_4, SDL_SCANCODE_S, 20, 120, Camp::kCardsSubtype, 50, -30,
     [](MWEngine& w) -> MWElementActorPC* { return w.opal; },
     [](MWEngine& w) { return int(w.opal->throwItemCount); }},
    {"Olmedo's stone", SDL_SCANCODE_5, SDL_SCANCODE_G, 24, 166, Camp::kStoneSubtype, 90, -60,
     [](MWEngine& w) -> MWElementActorPC* { return w.olmedo; },
     [](MWEngine& w) { return int(w.olmedo->GetThrowCount()); }},
    {"Fenwu's lumina", SDL_SCANCODE_6, SDL_SCANCODE_D, 26, 122, Camp::kLuminaSubtype, 90, -60,
     [](MWEngine& w) -> MWElementActorPC* { return w.fenwu; },
     [](MWEngine& w) { return int(w.fenwu->GetLuminaDoseCount()); }},
    {"Fenwu's peanut", SDL_SCANCODE_6, SDL_SCANCODE_F, 27, 128, Camp::kPeanutsSubtype, 90, -60,
     [](MWEngine& w) -> MWElementActorPC* { return w.fenwu; },
     [](MWEngine& w) { return int(w.fenwu->GetPeanutCount()); }},
};

// What one throw came to.
struct ThrowPlay {
    bool selected = false;
    bool walked = false;     // a walk was under way and ended
    float walkEndGap = 1e9f; // how far from the clicked spot it ended
    uint16_t modeTaken = 0;
    uint16_t cursor = 0; // the cursor over the aim once the mode was taken
    bool ready = false;
    int stockBefore = -1;
    int stockAfter = -1;
    int shownBefore = -1;  // the stock the counter shows with the mode picked
    int shownAfter = -1;   // and after the throw
    bool flew = false;     // the thrown thing appeared in the world
    bool cameDown = false; // and its flight ended (or it went off)
};

class SampleTownThrowsTest : public SampleThrowsPlayTest,
                             public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(SampleTownThrowsTest, AfterAWalkTheThrowIsReadyThrowsAndUsesUpOne)
{
    const ThrowCase& t = GetParam();
    MWGame& g = Start(Town::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    ThrowPlay play;
    enum class Phase {
        Select,
        Walk,
        Mode,
        Aim,
        Thrown,
        Recount
    } phase = Phase::Select;
    uint32_t since = 0;
    VCGeoPoint2D goal;
    bool moving = false;
    bool repicked = false;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        MWElementActorPC* member = t.member(world);
        const uint32_t frame = game.framesRun;
        if (member == nullptr || frame > 2000) {
            QuitRequested = true;
            return;
        }
        switch (phase) {
        case Phase::Select:
            if (frame == 2) {
                input->PushSdlEvent(Key(SDL_KEYDOWN, t.memberKey));
                input->PushSdlEvent(Key(SDL_KEYUP, t.memberKey));
            } else if (frame == 8) {
                play.selected =
                    world.selection.GetCount() == 1 && *world.selection.GetAt(0) == member;
                // A short walk up the dark corner, away from the others.
                goal = member->GetPosition();
                goal.y -= 70.0f;
                PointAt(world, goal);
                Click();
                phase = Phase::Walk;
                since = frame;
            }
            break;
        case Phase::Walk:
            moving = moving || member->HasDestination();
            if (moving && !member->HasDestination()) {
                play.walked = true;
                play.walkEndGap = member->GetPosition().VectorFrom(goal).Length();
                play.stockBefore = t.stock(world);
                input->PushSdlEvent(Key(SDL_KEYDOWN, t.modeKey));
                phase = Phase::Mode;
                since = frame;
            } else if (frame - since > kWalkFrames) {
                QuitRequested = true;
            }
            break;
        case Phase::Mode:
            if (frame - since == kKeyHeld) {
                input->PushSdlEvent(Key(SDL_KEYUP, t.modeKey));
                const VCGeoPoint2D& at = member->GetPosition();
                PointAt(world, VCGeoPoint2D(at.x + t.aimX, at.y + t.aimY));
                phase = Phase::Aim;
                since = frame;
            }
            break;
        case Phase::Aim:
            play.modeTaken = world.currentActionMode;
            play.cursor = world.cursorId;
            if (world.currentActionMode == t.mode && world.cursorId == t.readyCursor) {
                play.ready = true;
                play.shownBefore = CountShown(*drawManager, game);
            }
            // The throw once the counter shows the stock, or when that is overdue.
            if (play.ready &&
                (play.shownBefore == play.stockBefore || frame - since > kReadyFrames)) {
                Click();
                phase = Phase::Thrown;
                since = frame;
            } else if (frame - since > kReadyFrames) {
                QuitRequested = true;
            }
            break;
        case Phase::Thrown: {
            play.stockAfter = t.stock(world);
            const MWElementProjectile* thrown = Thrown(world, t.subtype);
            if (thrown != nullptr) play.flew = true;
            if (play.flew && (thrown == nullptr || thrown->flightPath.empty()))
                play.cameDown = true;
            if (play.cameDown || frame - since > kFlightFrames) {
                // The mode picked again where the throw ended it, to read the counter.
                repicked = world.currentActionMode != t.mode;
                if (repicked) input->PushSdlEvent(Key(SDL_KEYDOWN, t.modeKey));
                phase = Phase::Recount;
                since = frame;
            }
            break;
        }
        case Phase::Recount:
            if (repicked && frame - since == kKeyHeld)
                input->PushSdlEvent(Key(SDL_KEYUP, t.modeKey));
            play.shownAfter = CountShown(*drawManager, game);
            if (play.shownAfter == play.stockAfter || frame - since > kReadyFrames)
                QuitRequested = true;
            break;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_TRUE(play.selected);
    ASSERT_TRUE(play.walked);
    EXPECT_LT(play.walkEndGap, 16.0f);
    EXPECT_EQ(play.modeTaken, t.mode);
    ASSERT_TRUE(play.ready) << "cursor " << play.cursor;
    EXPECT_GT(play.stockBefore, 0);
    EXPECT_EQ(play.stockAfter, play.stockBefore - 1);
    EXPECT_EQ(play.shownBefore, play.stockBefore);
    EXPECT_EQ(play.shownAfter, play.stockAfter);
    EXPECT_TRUE(play.flew);
    EXPECT_TRUE(play.cameDown);
}

INSTANTIATE_TEST_SUITE_P(SixThrows, SampleTownThrowsTest, ::testing::ValuesIn(kThrows),
                         [](const ::testing::TestParamInfo<ThrowCase>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != 0; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

} // namespace
