// Our town's throws played in process as a player would, keys and mouse pushed through the
// input queue: each of the throws, after a walk that ends (the member's key, a click on the
// ground, the walk done), picked with its key, shows its ready cursor over the ground (the knife's
// over someone within its reach) and the member's stock in the reload window's counter, throws on
// a click (one less in the stock, and on the screen) and the thrown thing comes down; the next
// throw waits until the pointer has moved and rested again. What lands shows what it does: the
// dynamite goes off where it lies when its fuse has burnt down, its blast drawn there, hurting a
// soldier beside it and heard by another, and the flask breaks where it lands; then both are
// gone. The blast's boom and the flask's breaking are played as their landings start. Members
// the flask knocks out lie senseless; Parson brings one round, and one who comes round by himself
// lies on until he is ordered: a click sends him crawling, a double click gets him up to run.
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWPositionInterface.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Platform/Mixer.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleHudPictures.h"
#include "SampleData/SampleSounds.h"
#include "SampleData/SampleThrownSprites.h"
#include "SampleData/SampleTownLevel.h"
#include "Sound/MWSound.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "SpriteBuilder/SpritePictureEncoder.h"
#include "World/MWEngine.h"
#include "support/Flow/RecordedPlayFixture.h"
#include "support/SamplePeoplePictures.h"
#include "support/SdlEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace missionrun;
using Town = SampleTownLevel;
using Camp = SampleCampLevel;
using T = SampleThrownSprites;

// The interface takes a held action key over a few frames; a walk or a throw is given this long.
constexpr uint32_t kKeyHeld = 6;
constexpr uint32_t kWalkFrames = 400;
constexpr uint32_t kReadyFrames = 60;
constexpr uint32_t kFlightFrames = 400;
// A thrower whose thing is down is done with his throw this many frames later; a click is
// given this long to act (and a second one comes no sooner, so it is no double click).
constexpr uint32_t kDoneFrames = 50;
constexpr uint32_t kClickGap = 25;
// The reload window's counter: one picture for each number.
constexpr uint32_t kCounterResource = 99;

// The thrown thing of a subtype in the world, if any (a knife still in the hand is not).
MWElementProjectile* Thrown(MWEngine& world, uint32_t subtype)
{
    for (MWElement* element : world.elementList)
        if (auto* projectile = dynamic_cast<MWElementProjectile*>(element))
            if (projectile->subtype == subtype && projectile->active != 0) return projectile;
    return nullptr;
}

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

    // Parson's flask thrown from where he stands, a frame at a time: `3`, `D` held, the pointer
    // where `aim` says once the key is up, and one click once the throw is ready.
    struct FlaskThrow {
        enum class Phase {
            Select,
            Mode,
            Aim,
            Flying,
            Broken,
            Failed
        } phase = Phase::Select;
        uint32_t since = 0;
        // Where it broke.
        VCGeoPoint2D broke;
    };
    // True once it broke; a throw that never got ready or never broke ends the run.
    bool StepFlaskThrow(FlaskThrow& t, MWEngine& world, uint32_t frame,
                        const std::function<VCGeoPoint2D(MWEngine&)>& aim)
    {
        using Phase = FlaskThrow::Phase;
        switch (t.phase) {
        case Phase::Select:
            if (frame == 2) {
                TapKey(SDL_SCANCODE_3);
            } else if (frame == 10) {
                input->PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_D));
                t.phase = Phase::Mode;
                t.since = frame;
            }
            break;
        case Phase::Mode:
            if (frame - t.since == kKeyHeld) {
                input->PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_D));
                PointAt(world, aim(world));
                t.phase = Phase::Aim;
                t.since = frame;
            }
            break;
        case Phase::Aim:
            if (world.currentActionMode == 15 && world.cursorId == 162) {
                Click();
                t.phase = Phase::Flying;
                t.since = frame;
            } else if (frame - t.since > kReadyFrames) {
                t.phase = Phase::Failed;
            }
            break;
        case Phase::Flying: {
            const MWElementProjectile* flask = Thrown(world, Camp::kFlaskSubtype);
            if (flask != nullptr && flask->animationId == T::kEffect) {
                t.broke = VCGeoPoint2D(flask->sprite->worldPoint.x, flask->sprite->worldPoint.y);
                t.phase = Phase::Broken;
            } else if (frame - t.since > kFlightFrames) {
                t.phase = Phase::Failed;
            }
            break;
        }
        case Phase::Broken:
        case Phase::Failed: break;
        }
        if (t.phase == Phase::Failed) QuitRequested = true;
        return t.phase == Phase::Broken;
    }
};

// A thrown thing still in the air: the lobbed ones along their path, the knife until it strikes.
bool Lobbed(const MWElementProjectile& p) { return !p.flightPath.empty(); }
bool Straight(const MWElementProjectile& p) { return p.fuse != 0; }

// The knife is thrown at someone: the townswoman stands where the pointer rests on her (her
// feet a little below it), her back to the thrower, so that she stays.
void TownswomanAtTheAim(MWEngine& world, const VCGeoPoint2D& aim)
{
    MWElementActorNPCCivilian* woman = nullptr;
    for (MWElementActorNPC* npc : world.npcList)
        if (auto* civilian = dynamic_cast<MWElementActorNPCCivilian*>(npc)) woman = civilian;
    if (woman == nullptr) return;
    woman->sprite->SetPosition(VCGeoPoint2D(aim.x, aim.y + 20.0f));
    woman->sprite->direction = woman->sprite->targetDirection = 4;
    woman->sprite->Update();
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
// what flies, where it is aimed from the member (up and to the right, in its reach), who throws
// it and how many are left in his stock, how it flies, who stands at the aim, and whether a click
// throws it in range whatever the cursor shows (the stone asks for no aim, the others for the aim
// the ready cursor shows).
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
    bool (*flying)(const MWElementProjectile&);
    void (*stage)(MWEngine&, const VCGeoPoint2D&);
    bool throwsUnaimed;
    bool counted; // the reload window counts what is left (the knife has no count)
};
void PrintTo(const ThrowCase& t, std::ostream* out) { *out << t.what; }

const ThrowCase kThrows[] = {
    {"Brannock's knife", SDL_SCANCODE_1, SDL_SCANCODE_F, 16, 177, Camp::kKnifeSubtype, 90, -60,
     [](MWEngine& w) -> MWElementActorPC* { return w.brannock; },
     [](MWEngine& w) { return int(w.brannock->HasThrowingWeapon()); }, Straight, TownswomanAtTheAim,
     false, false},
    {"Parson's flask", SDL_SCANCODE_3, SDL_SCANCODE_D, 15, 162, Camp::kFlaskSubtype, 90, -60,
     [](MWEngine& w) -> MWElementActorPC* { return w.parson; },
     [](MWEngine& w) { return int(w.parson->throwCount); }, Lobbed, nullptr, false, true},
    {"Hollis's dynamite", SDL_SCANCODE_2, SDL_SCANCODE_S, 6, 134, Camp::kDynamiteSubtype, 90, -60,
     [](MWEngine& w) -> MWElementActorPC* { return w.hollis; },
     [](MWEngine& w) { return int(w.hollis->throwCount); }, Lobbed, nullptr, false, true},
    {"Opal's card", SDL_SCANCODE_4, SDL_SCANCODE_S, 20, 120, Camp::kCardsSubtype, 50, -30,
     [](MWEngine& w) -> MWElementActorPC* { return w.opal; },
     [](MWEngine& w) { return int(w.opal->throwItemCount); }, Lobbed, nullptr, false, true},
    {"Olmedo's stone", SDL_SCANCODE_5, SDL_SCANCODE_G, 24, 166, Camp::kStoneSubtype, 90, -60,
     [](MWEngine& w) -> MWElementActorPC* { return w.olmedo; },
     [](MWEngine& w) { return int(w.olmedo->GetThrowCount()); }, Lobbed, nullptr, true, true},
    {"Fenwu's lumina", SDL_SCANCODE_6, SDL_SCANCODE_D, 26, 122, Camp::kLuminaSubtype, 90, -60,
     [](MWEngine& w) -> MWElementActorPC* { return w.fenwu; },
     [](MWEngine& w) { return int(w.fenwu->GetLuminaDoseCount()); }, Lobbed, nullptr, false, true},
    {"Fenwu's peanut", SDL_SCANCODE_6, SDL_SCANCODE_F, 27, 128, Camp::kPeanutsSubtype, 90, -60,
     [](MWEngine& w) -> MWElementActorPC* { return w.fenwu; },
     [](MWEngine& w) { return int(w.fenwu->GetPeanutCount()); }, Lobbed, nullptr, false, true},
};

// What one throw came to, and, when a second was tried, what it came to.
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
    // The pointer held still since the first throw, the thrower done with it: the cursor's
    // ready look shown in any of those frames, and the stock once a click there had its time.
    bool readyWhileStill = false;
    bool restedStill = false;
    int stockAfterStillClick = -1;
    // Then a one-pixel move: the ready cursor back, and the stock after a click on it.
    bool readyAfterMove = false;
    int stockAfterSecond = -1;
};

// Looks at the world each frame from the throw on; answers false once it has seen enough.
using ThrowWatcher = std::function<bool(MWGame&)>;

class SampleTownThrowsTest : public SampleThrowsPlayTest,
                             public ::testing::WithParamInterface<ThrowCase> {
protected:
    // Plays the throw of `t` after a walk; with `again`, then holds the pointer still until the
    // thrower is done, clicks, moves the pointer by a pixel and throws once more. With a
    // watcher, the play goes on after the throw for as long as the watcher asks.
    ThrowPlay Play(const ThrowCase& t, bool again, const ThrowWatcher& watch = {});
};

ThrowPlay SampleTownThrowsTest::Play(const ThrowCase& t, bool again, const ThrowWatcher& watch)
{
    MWGame& g = Start(Town::kLevelName);
    EXPECT_TRUE(g.levelLoaded);
    ThrowPlay play;
    if (!g.levelLoaded) return play;
    enum class Phase {
        Select,
        Walk,
        Mode,
        Aim,
        Thrown,
        Recount,
        Still,
        StillClicked,
        Moved,
        ThrownAgain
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
                const VCGeoPoint2D aim(at.x + t.aimX, at.y + t.aimY);
                if (t.stage != nullptr) t.stage(world, aim);
                PointAt(world, aim);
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
            if (play.ready && (!t.counted || play.shownBefore == play.stockBefore ||
                               frame - since > kReadyFrames)) {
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
            if (play.flew && (thrown == nullptr || !t.flying(*thrown))) play.cameDown = true;
            if (watch) {
                if (!watch(game) || frame - since > kFlightFrames) QuitRequested = true;
                break;
            }
            if (play.cameDown && again) {
                phase = Phase::Still;
                since = frame;
            } else if (play.cameDown || frame - since > kFlightFrames) {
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
            if (!t.counted || play.shownAfter == play.stockAfter || frame - since > kReadyFrames)
                QuitRequested = true;
            break;
        case Phase::Still:
            // The thrower is done once his thing is down and he has stood a while.
            play.readyWhileStill = play.readyWhileStill || world.cursorId == t.readyCursor;
            if (frame - since == kDoneFrames) {
                play.restedStill = !member->HasDestination();
                Click();
                phase = Phase::StillClicked;
                since = frame;
            }
            break;
        case Phase::StillClicked:
            play.readyWhileStill = play.readyWhileStill || world.cursorId == t.readyCursor;
            if (frame - since == kClickGap) {
                play.stockAfterStillClick = t.stock(world);
                input->PushSdlEvent(Motion(1, 0));
                phase = Phase::Moved;
                since = frame;
            }
            break;
        case Phase::Moved:
            if (world.currentActionMode == t.mode && world.cursorId == t.readyCursor) {
                play.readyAfterMove = true;
                Click();
                phase = Phase::ThrownAgain;
                since = frame;
            } else if (frame - since > kReadyFrames) {
                QuitRequested = true;
            }
            break;
        case Phase::ThrownAgain:
            play.stockAfterSecond = t.stock(world);
            if (frame - since == kClickGap) QuitRequested = true;
            break;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    gEachFrame = nullptr;
    return play;
}

TEST_P(SampleTownThrowsTest, AfterAWalkTheThrowIsReadyThrowsAndUsesUpOne)
{
    const ThrowCase& t = GetParam();
    const ThrowPlay play = Play(t, false);
    EXPECT_TRUE(play.selected);
    ASSERT_TRUE(play.walked);
    EXPECT_LT(play.walkEndGap, 16.0f);
    EXPECT_EQ(play.modeTaken, t.mode);
    ASSERT_TRUE(play.ready) << "cursor " << play.cursor;
    EXPECT_GT(play.stockBefore, 0);
    EXPECT_EQ(play.stockAfter, play.stockBefore - 1);
    if (t.counted) {
        EXPECT_EQ(play.shownBefore, play.stockBefore);
        EXPECT_EQ(play.shownAfter, play.stockAfter);
    }
    EXPECT_TRUE(play.flew);
    EXPECT_TRUE(play.cameDown);
}

// A throw asks for a fresh aim: with the pointer held still after it, the cursor keeps its
// refusing look however long the thrower has been done, and a click there throws nothing (but
// the stone, which a click throws whatever the cursor shows); once the pointer has moved (a pixel
// is enough) and rested, the ready cursor is back and a click throws the next one.
TEST_P(SampleTownThrowsTest, TheNextThrowWaitsForThePointerToMoveAndRest)
{
    const ThrowCase& t = GetParam();
    if (t.mode == 16) GTEST_SKIP() << "Brannock has one knife: nothing is left to throw again";
    const ThrowPlay play = Play(t, true);
    ASSERT_TRUE(play.ready) << "cursor " << play.cursor;
    ASSERT_EQ(play.stockAfter, play.stockBefore - 1);
    ASSERT_TRUE(play.cameDown);
    EXPECT_TRUE(play.restedStill);
    EXPECT_FALSE(play.readyWhileStill);
    EXPECT_EQ(play.stockAfterStillClick, play.stockAfter - (t.throwsUnaimed ? 1 : 0));
    ASSERT_TRUE(play.readyAfterMove);
    EXPECT_EQ(play.stockAfterSecond, play.stockAfterStillClick - 1);
}

const ThrowCase& ThrowOf(const std::string& what)
{
    for (const ThrowCase& t : kThrows)
        if (what == t.what) return t;
    return kThrows[0];
}

// What a thrown thing's landing came to: the ticks of its launch, of its effect's start and of
// its end, the frames of the effect's row the sprite showed, the best share of the effect's
// bright pixels that changed on the screen where it lies, and the soldiers' health and alert.
struct EffectPlay {
    uint32_t launchTick = 0, effectTick = 0, goneTick = 0;
    bool onEffectRow = false;
    std::set<uint16_t> framesShown;
    float shownShare = 0.0f;
    int soldierHealthBefore = -1, soldierHealthAfter = -1;
    int guardAlertBefore = -1, guardAlertAfter = -1;
    // When a voice first played the landing's sound.
    uint32_t heardTick = 0;
};

// The screen around a ground point (on the screen), large enough for an effect's picture.
struct ScreenPatch {
    static constexpr int kLeft = 40, kUp = 56, kSize = 80;
    VCGeoPoint2D origin;
    std::vector<uint16_t> pixels;
    static ScreenPatch At(VCDrawManager& draw, const VCGeoPoint2D& ground)
    {
        ScreenPatch patch;
        patch.origin = VCGeoPoint2D(std::floor(ground.x) - kLeft, std::floor(ground.y) - kUp);
        if (patch.origin.x < 0.0f || patch.origin.y < 0.0f || patch.origin.x + kSize > 1024.0f ||
            patch.origin.y + kSize > 768.0f)
            return patch;
        patch.pixels = ScreenPixels(
            draw, VCGeoBoundingBox2D(patch.origin,
                                     VCGeoPoint2D(patch.origin.x + kSize, patch.origin.y + kSize)));
        return patch;
    }
    bool Valid() const { return pixels.size() == static_cast<size_t>(kSize * kSize); }
    uint16_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y * kSize + x)]; }
};

// The share of the picture's bright pixels whose place on the screen differs between `before`
// and `now` (the place without and with the picture), the picture's corner at `corner` (on the
// screen) give or take a pixel; 0 when it has too few to tell. The level's night darkens what is
// drawn, so the colours themselves are not compared.
float ShareChanged(const ScreenPatch& before, const ScreenPatch& now, const SampleCanvas& picture,
                   const VCGeoPoint2D& corner)
{
    if (!before.Valid() || !now.Valid() || before.origin.x != now.origin.x ||
        before.origin.y != now.origin.y)
        return 0.0f;
    const auto differs = [](uint16_t a, uint16_t b) {
        return std::abs((a >> 11) - (b >> 11)) >= 2 ||
               std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) >= 3 ||
               std::abs((a & 31) - (b & 31)) >= 2;
    };
    float best = 0.0f;
    for (int sy = -1; sy <= 1; ++sy)
        for (int sx = -1; sx <= 1; ++sx) {
            int bright = 0, changed = 0;
            for (int y = 0; y < picture.Height(); ++y)
                for (int x = 0; x < picture.Width(); ++x) {
                    const uint16_t p = picture.At(x, y);
                    if (p == SpritePictureEncoder::kColourKey || (p >> 11) < 26) continue;
                    const int px = static_cast<int>(corner.x - now.origin.x) + x + sx;
                    const int py = static_cast<int>(corner.y - now.origin.y) + y + sy;
                    if (px < 0 || py < 0 || px >= ScreenPatch::kSize || py >= ScreenPatch::kSize)
                        continue;
                    ++bright;
                    if (differs(before.Pixel(px, py), now.Pixel(px, py))) ++changed;
                }
            if (bright >= 20) best = std::max(best, static_cast<float>(changed) / bright);
        }
    return best;
}

// The level's soldiers: the guard at the door (the one nearest his post), or one of those on
// their rounds.
bool IsSoldier(const MWElementActorNPC& npc)
{
    return npc.sprite->fileName.rfind(SampleCampSprites::Soldier().name, 0) == 0;
}
MWElementActorNPC* Soldier(MWEngine& world, bool guard)
{
    MWElementActorNPC* found = nullptr;
    float nearest = 1e9f;
    for (MWElementActorNPC* npc : world.npcList) {
        if (npc == nullptr || !IsSoldier(*npc)) continue;
        const VCGeoPoint2D post(Town::kGuardPost.x, Town::kGuardPost.y);
        const float gap = npc->GetPosition().VectorFrom(post).Length();
        if (guard ? gap < nearest : gap > 40.0f) {
            found = npc;
            nearest = gap;
            if (!guard) break;
        }
    }
    return found;
}

class SampleTownThrowEffectsTest : public SampleTownThrowsTest {
protected:
    // The game's sounds play on a device-less mixer, mixed a buffer a frame so that voices end.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleTownThrowsTest::SetUp());
        ASSERT_EQ(MixerOpenWithoutDevice(nullptr, nullptr), 0);
        ASSERT_TRUE(sound.ReloadProfileSettings());
    }
    void TearDown() override
    {
        game.reset();
        MixerClose();
        MixerFlushCommands();
        SampleTownThrowsTest::TearDown();
    }

    // Whether a voice plays the effect sound's clip now; then the mixer moves on a buffer.
    bool Playing(uint16_t fx)
    {
        MixerFlushCommands();
        const auto group = sound.cache.fxGroups.find(fx);
        const MixerSample* clip = nullptr;
        if (group != sound.cache.fxGroups.end() && !group->second.variants.empty() &&
            group->second.variants.front() >= 0 &&
            static_cast<size_t>(group->second.variants.front()) < sound.cache.fxEntries.size())
            clip =
                sound.cache.fxEntries[static_cast<size_t>(group->second.variants.front())].sample;
        bool playing = false;
        for (int i = 0; i < kMixerVoiceCount && clip != nullptr; ++i) {
            const MixerVoice* voice = MixerGetVoice(i);
            playing = playing || ((voice->flags & MixerVoiceAllocated) != 0 &&
                                  MixerGetVoiceSample(voice) == clip);
        }
        std::vector<uint8_t> out(kMixerBufferFrames * 4);
        MixerAudioCallback(nullptr, out.data(), static_cast<int>(out.size()));
        return playing;
    }

    // Throws `t` and watches the thing until its effect has played and it is gone: the effect's
    // pictures are `picture(frame, frames)`, its sound `fx`. With `soldier`, the guard at the
    // door is put beside the thing just before it goes off; the other soldiers keep their rounds.
    EffectPlay Watch(const ThrowCase& t, SampleCanvas (*picture)(int, int), int frames, uint16_t fx,
                     bool soldier)
    {
        EffectPlay seen;
        const MWElementProjectile* watched = nullptr;
        MWElementActorNPC* staged = nullptr;
        MWElementActorNPC* guard = nullptr;
        // The screen where the effect plays, each frame it plays, and the ground point there.
        std::vector<ScreenPatch> shown;
        VCGeoPoint2D ground;
        uint32_t framesGone = 0;
        const ThrowPlay play = Play(t, false, [&](MWGame& game) {
            MWEngine& world = *game.engine;
            const uint32_t now = world.tickCounter;
            if (Playing(fx) && seen.heardTick == 0) seen.heardTick = now;
            MWElementProjectile* thing = Thrown(world, t.subtype);
            if (guard == nullptr) {
                guard = Soldier(world, false);
                if (guard != nullptr) seen.guardAlertBefore = guard->alertState;
            }
            if (watched == nullptr) {
                if (thing == nullptr) return true;
                watched = thing;
                seen.launchTick = now;
            }
            if (thing != watched) {
                // Gone: the engine no longer keeps it active. A few frames on, the place where
                // it lay is drawn without it: what the effect changed there is measured.
                if (seen.goneTick == 0) seen.goneTick = now;
                if (++framesGone < 3) return true;
                const ScreenPatch after = ScreenPatch::At(*drawManager, ground);
                const VCGeoPoint2D corner(ground.x - T::kEffectGroundX,
                                          ground.y - T::kEffectGroundY);
                for (const ScreenPatch& patch : shown)
                    for (int f = 0; f < frames; ++f)
                        seen.shownShare =
                            std::max(seen.shownShare,
                                     ShareChanged(after, patch, picture(f, frames), corner));
                return false;
            }
            MWSprite& sprite = *thing->sprite;
            ground = VCGeoPoint2D(sprite.groundPoint.x - world.cameraPosition.x,
                                  sprite.groundPoint.y - world.cameraPosition.y);
            if (soldier && staged == nullptr && thing->fuse != 0 && thing->fuse <= 3 &&
                thing->flightPath.empty()) {
                staged = Soldier(world, true);
                if (staged != nullptr) {
                    staged->sprite->SetPosition(
                        VCGeoPoint2D(sprite.groundPoint.x + 70.0f, sprite.groundPoint.y - 10.0f));
                    staged->sprite->direction = staged->sprite->targetDirection = 4;
                    staged->sprite->Update();
                    seen.soldierHealthBefore = staged->health;
                }
            }
            if (thing->animationId != T::kEffect) return true;
            if (seen.effectTick == 0) seen.effectTick = now;
            // What the soldiers came to while it plays.
            if (staged != nullptr) seen.soldierHealthAfter = staged->health;
            if (guard != nullptr) seen.guardAlertAfter = guard->alertState;
            const uint16_t first = sprite.GetAnimationRowIndex(T::kEffect, 0);
            if (sprite.currentAnimation == T::kEffect && first != MWSprite::kNoRow &&
                sprite.currentRow >= first && sprite.currentRow < first + 16 &&
                sprite.GetRowFrameCount(sprite.currentRow) > 1) {
                seen.onEffectRow = true;
                seen.framesShown.insert(sprite.currentFrame);
            }
            shown.push_back(ScreenPatch::At(*drawManager, ground));
            return true;
        });
        EXPECT_TRUE(play.flew);
        return seen;
    }
};

// Hollis's dynamite lies until its fuse has burnt down, about 100 ticks after the throw, then
// goes off where it lies: the blast's flash and smoke are drawn there frame by frame, a soldier
// beside it is hurt by it, a soldier on his rounds far off hears it, the boom is played with
// the flash, and the stick is gone.
TEST_F(SampleTownThrowEffectsTest, TheDynamiteGoesOffWhereItLiesAndIsGone)
{
    const EffectPlay seen = Watch(ThrowOf("Hollis's dynamite"), T::Blast, T::kBlastFrames,
                                  SampleSounds::kBlastFx, true);
    ASSERT_NE(seen.launchTick, 0u);
    ASSERT_NE(seen.effectTick, 0u) << "no blast";
    EXPECT_GE(seen.effectTick - seen.launchTick, 96u);
    EXPECT_LE(seen.effectTick - seen.launchTick, 102u);
    EXPECT_TRUE(seen.onEffectRow);
    EXPECT_GE(seen.framesShown.size(), 3u);
    EXPECT_GT(seen.shownShare, 0.6f);
    EXPECT_GT(seen.soldierHealthBefore, 0);
    EXPECT_LT(seen.soldierHealthAfter, seen.soldierHealthBefore);
    EXPECT_GT(seen.guardAlertAfter, seen.guardAlertBefore);
    ASSERT_NE(seen.goneTick, 0u) << "the stick still lies there";
    EXPECT_LE(seen.goneTick - seen.effectTick, 60u);
    // The boom goes off with the flash.
    ASSERT_NE(seen.heardTick, 0u) << "no boom";
    EXPECT_GE(seen.heardTick, seen.effectTick);
    EXPECT_LE(seen.heardTick - seen.effectTick, 2u);
}

// Parson's flask breaks where it lands: its glass and vapour are drawn there frame by frame, its
// breaking is heard as it lands, and then it is gone.
TEST_F(SampleTownThrowEffectsTest, TheFlasksLandingIsDrawnWhereItLands)
{
    const EffectPlay seen = Watch(ThrowOf("Parson's flask"), T::BrokenFlask, T::kFlaskFrames,
                                  SampleSounds::kGlassFx, false);
    ASSERT_NE(seen.effectTick, 0u) << "no landing";
    EXPECT_TRUE(seen.onEffectRow);
    EXPECT_GE(seen.framesShown.size(), 3u);
    EXPECT_GT(seen.shownShare, 0.6f);
    EXPECT_NE(seen.goneTick, 0u) << "the flask still lies there";
    ASSERT_NE(seen.heardTick, 0u) << "no breaking glass";
    EXPECT_GE(seen.heardTick, seen.effectTick);
    EXPECT_LE(seen.heardTick - seen.effectTick, 2u);
}

// How a member stands after a flask broke near him: the picture he is drawn in once it has held
// still a while (its animation, direction and frame), whether it shows a figure standing, and his
// posture, stun and selection.
struct StruckMember {
    float distance = 0.0f;
    int32_t animation = -1;
    uint16_t direction = 0, frame = 0;
    bool drawnStanding = true;
    int32_t posture = -1;
    bool stunned = false;
    uint16_t stunLevel = 0;
    bool selected = false;
};

StruckMember Seen(MWEngine& world, MWElementActorPC& member, const VCGeoPoint2D& broke)
{
    StruckMember seen;
    const MWSprite& sprite = *member.sprite;
    seen.distance = member.GetPosition().VectorFrom(broke).Length();
    seen.animation = sprite.currentAnimation;
    seen.direction = static_cast<uint16_t>(sprite.currentRow -
                                           sprite.GetAnimationRowIndex(sprite.currentAnimation, 0));
    seen.frame = sprite.currentFrame;
    const SpriteFilePicture* picture =
        samplepeople::PictureOf(sprite.fileName, seen.animation, seen.direction, seen.frame);
    seen.drawnStanding = picture == nullptr ||
                         samplepeople::ShowsStanding(sprite.fileName, *picture, seen.direction);
    seen.posture = sprite.posture;
    seen.stunned = member.stunned != 0;
    seen.stunLevel = member.stunLevel;
    seen.selected = world.selection.IndexOf(&member, true) >= 0;
    return seen;
}

std::ostream& operator<<(std::ostream& out, const StruckMember& m)
{
    return out << m.distance << " from the flask: animation " << m.animation << " direction "
               << m.direction << " frame " << m.frame << (m.drawnStanding ? " standing" : " down")
               << ", posture " << m.posture << ", stun " << m.stunLevel
               << (m.stunned ? " (out)" : "") << (m.selected ? ", selected" : "");
}

// Parson's flask thrown straight up from the starting corner breaks 75 level pixels from him and
// 82 from Brannock and Hollis beside him: Parson is knocked out, drops out of the selection (his
// key does not take him back) and lies senseless, drawn as a body on the ground in the direction
// he faced; the two beside him are dazed, on their feet and still theirs to command.
TEST_F(SampleThrowsPlayTest, TheFlaskKnocksOutParsonWhoLiesSenselessAndDazesThoseFurther)
{
    MWGame& g = Start(Town::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    enum class Phase {
        Throw,
        Down,
        Rekeyed
    } phase = Phase::Throw;
    uint32_t since = 0;
    FlaskThrow flask;
    StruckMember parson, brannock, hollis;
    bool parsonBack = true;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        const uint32_t frame = game.framesRun;
        if (world.parson == nullptr || frame > 1000) {
            QuitRequested = true;
            return;
        }
        switch (phase) {
        case Phase::Throw:
            if (StepFlaskThrow(flask, world, frame, [](MWEngine& w) {
                    const VCGeoPoint2D& at = w.parson->GetPosition();
                    return VCGeoPoint2D(at.x, at.y - 75.0f);
                })) {
                phase = Phase::Down;
                since = frame;
            }
            break;
        case Phase::Down:
            // The blows come after the noise has carried; the fall takes a few frames.
            if (frame - since == 150) {
                parson = Seen(world, *world.parson, flask.broke);
                brannock = Seen(world, *world.brannock, flask.broke);
                hollis = Seen(world, *world.hollis, flask.broke);
                TapKey(SDL_SCANCODE_3);
                phase = Phase::Rekeyed;
                since = frame;
            }
            break;
        case Phase::Rekeyed:
            if (frame - since == 10) {
                parsonBack = world.selection.IndexOf(world.parson, true) >= 0;
                QuitRequested = true;
            }
            break;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    gEachFrame = nullptr;
    ASSERT_EQ(phase, Phase::Rekeyed) << "the flask did not break";
    // Within the knock-out's reach, the others beyond it and within the daze's.
    ASSERT_LT(parson.distance, 76.0f);
    for (const StruckMember* dazed : {&brannock, &hollis}) {
        ASSERT_GT(dazed->distance, 77.0f);
        ASSERT_LT(dazed->distance, 100.0f);
    }
    EXPECT_TRUE(parson.stunned) << parson;
    EXPECT_EQ(parson.posture, MWPositionInterface::kPostureLying) << parson;
    EXPECT_FALSE(parson.drawnStanding) << parson;
    EXPECT_FALSE(parson.selected) << parson;
    EXPECT_FALSE(parsonBack);
    for (const StruckMember* dazed : {&brannock, &hollis}) {
        EXPECT_FALSE(dazed->stunned) << *dazed;
        EXPECT_GT(dazed->stunLevel, 0) << *dazed;
        EXPECT_EQ(dazed->posture, MWPositionInterface::kPostureStanding) << *dazed;
        EXPECT_TRUE(dazed->drawnStanding) << *dazed;
    }
}

// Parson brings round a member his flask knocked out: the flask breaks by Brannock, clear of
// Parson; with Parson selected the pointer over Brannock's body shows the reviving cursor, and a
// click there walks Parson up to him, brings him round and Brannock gets up, his key selecting
// him again.
TEST_F(SampleThrowsPlayTest, ParsonBringsRoundAMemberHisFlaskKnockedOut)
{
    MWGame& g = Start(Town::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    enum class Phase {
        Throw,
        Down,
        Revive,
        Up,
        Rekeyed
    } phase = Phase::Throw;
    uint32_t since = 0;
    FlaskThrow flask;
    bool knockedOut = false, parsonAwake = false, reviveCursor = false;
    bool awake = false, standing = false, selected = false;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        const uint32_t frame = game.framesRun;
        MWElementActorPC* parson = world.parson;
        MWElementActorPC* brannock = world.brannock;
        if (parson == nullptr || brannock == nullptr || frame > 2000) {
            QuitRequested = true;
            return;
        }
        switch (phase) {
        case Phase::Throw:
            // Up and to the left of Brannock, over a hundred from Parson.
            if (StepFlaskThrow(flask, world, frame, [](MWEngine& w) {
                    const VCGeoPoint2D& at = w.brannock->GetPosition();
                    return VCGeoPoint2D(at.x - 50.0f, at.y - 30.0f);
                })) {
                phase = Phase::Down;
                since = frame;
            }
            break;
        case Phase::Down:
            if (frame - since == 150) {
                knockedOut = brannock->stunned != 0;
                parsonAwake = parson->stunned == 0;
                // The flask's mode left with a right click, then the pointer on the body: a
                // little ahead of his feet, where he fell.
                input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
                input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
                const VCGeoPoint2D& at = brannock->GetPosition();
                PointAt(world, VCGeoPoint2D(at.x, at.y - 6.0f));
                phase = Phase::Revive;
                since = frame;
            }
            break;
        case Phase::Revive:
            reviveCursor = reviveCursor || world.cursorId == MWCursorIds::kRevive;
            if (reviveCursor && frame - since >= 30) {
                Click();
                phase = Phase::Up;
                since = frame;
            } else if (frame - since > kReadyFrames) {
                QuitRequested = true;
            }
            break;
        case Phase::Up:
            if (brannock->stunned == 0 && brannock->sprite->posture == 0 &&
                brannock->currentOrder == nullptr) {
                awake = true;
                standing = true;
                TapKey(SDL_SCANCODE_1);
                phase = Phase::Rekeyed;
                since = frame;
            } else if (frame - since > kFlightFrames) {
                awake = brannock->stunned == 0;
                QuitRequested = true;
            }
            break;
        case Phase::Rekeyed:
            if (frame - since == 10) {
                selected = world.selection.IndexOf(brannock, true) >= 0;
                QuitRequested = true;
            }
            break;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    gEachFrame = nullptr;
    ASSERT_TRUE(knockedOut);
    ASSERT_TRUE(parsonAwake);
    ASSERT_TRUE(reviveCursor);
    EXPECT_TRUE(awake);
    EXPECT_TRUE(standing);
    EXPECT_TRUE(selected);
}

// A way out from where the flask breaks, on the screen.
struct Heading {
    const char* name;
    float x, y;
};
constexpr Heading kHeadings[] = {
    {"north", 0.0f, -1.0f},
    {"south", 0.0f, 1.0f},
    {"east", 1.0f, 0.0f},
    {"west", -1.0f, 0.0f},
    {"south-east", 0.70710678f, 0.70710678f},
};

// A flask broken with the five members Parson does not throw with round where it breaks.
struct RingPlay {
    // The least distance between two members' feet in the starting corner: the gap between two
    // members side by side there.
    float gap = 0.0f;
    bool broke = false;
    // Where it was aimed, where its dotted arc ended on the screen, where it broke.
    VCGeoPoint2D aim, arcEnd, broken;
    float parsonDistance = 0.0f;
    // In the order of the headings: each member's stun once placed, and what he came to.
    std::vector<uint16_t> stunBefore;
    std::vector<StruckMember> seen;
};

class SampleFlaskReachTest : public SampleThrowsPlayTest {
protected:
    // Parson throws his flask from the starting corner up and to his right; while it flies, the
    // others take their places `gaps` gaps from where it is aimed, one in each heading, their
    // stun set to `stun` (as an earlier flask leaves it).
    RingPlay Play(float gaps, uint16_t stun)
    {
        RingPlay play;
        MWGame& g = Start(Town::kLevelName);
        EXPECT_TRUE(g.levelLoaded);
        if (!g.levelLoaded) return play;
        FlaskThrow flask;
        bool staged = false;
        uint32_t brokeAt = 0;
        std::vector<MWElementActorPC*> placed;
        gEachFrame = [&](MWGame& game) {
            MWEngine& world = *game.engine;
            const uint32_t frame = game.framesRun;
            MWElementActorPC* all[] = {world.brannock, world.hollis, world.parson,
                                       world.opal,     world.olmedo, world.fenwu};
            for (MWElementActorPC* member : all)
                if (member == nullptr) QuitRequested = true;
            if (QuitRequested || frame > 1000) {
                QuitRequested = true;
                return;
            }
            if (play.gap == 0.0f) {
                play.gap = 1e9f;
                for (MWElementActorPC* a : all)
                    for (MWElementActorPC* b : all)
                        if (a != b)
                            play.gap = std::min(
                                play.gap, a->GetPosition().VectorFrom(b->GetPosition()).Length());
            }
            if (brokeAt != 0) {
                // The noise has carried and any fall is under way.
                if (frame - brokeAt < 150) return;
                for (MWElementActorPC* member : placed)
                    play.seen.push_back(Seen(world, *member, flask.broke));
                play.parsonDistance = world.parson->GetPosition().VectorFrom(flask.broke).Length();
                QuitRequested = true;
                return;
            }
            const MWElementProjectile* preview = world.previewProjectile.get();
            if (flask.phase == FlaskThrow::Phase::Aim && world.previewShown != 0 &&
                preview != nullptr && !preview->flightPath.empty()) {
                const MWVector3D& end = preview->flightPath.back().point;
                play.arcEnd = VCGeoPoint2D(end.x, end.y - end.z);
            }
            if (StepFlaskThrow(flask, world, frame, [&](MWEngine& w) {
                    const VCGeoPoint2D& at = w.parson->GetPosition();
                    play.aim = VCGeoPoint2D(at.x + 150.0f, at.y - 130.0f);
                    return play.aim;
                })) {
                brokeAt = frame;
                play.broke = true;
                play.broken = flask.broke;
            }
            if (staged || Thrown(world, Camp::kFlaskSubtype) == nullptr) return;
            staged = true;
            MWElementActorPC* others[] = {world.brannock, world.hollis, world.opal, world.olmedo,
                                          world.fenwu};
            for (size_t i = 0; i < std::size(kHeadings); ++i) {
                MWElementActorPC& member = *others[i];
                member.sprite->SetPosition(
                    VCGeoPoint2D(play.aim.x + gaps * play.gap * kHeadings[i].x,
                                 play.aim.y + gaps * play.gap * kHeadings[i].y));
                member.sprite->Update();
                member.SetStunLevel(stun, false);
                play.stunBefore.push_back(member.stunLevel);
                placed.push_back(&member);
            }
        };
        EXPECT_EQ(g.Run(), MWGame::kQuit);
        gEachFrame = nullptr;
        return play;
    }

    // What every play here starts from: the corner's gap, and a flask that broke where it was
    // aimed, at the end of its arc, well clear of Parson.
    static void ExpectBrokeAtTheArcsEnd(const RingPlay& play, float gaps)
    {
        // Neighbours in the corner stand 50 apart along the row, every other one 10 lower.
        EXPECT_NEAR(play.gap, 51.0f, 0.5f);
        ASSERT_TRUE(play.broke) << "the flask did not break";
        EXPECT_LT(play.broken.VectorFrom(play.aim).Length(), 1.0f);
        EXPECT_LT(play.broken.VectorFrom(play.arcEnd).Length(), 1.0f);
        EXPECT_GT(play.parsonDistance, 2.5f * play.gap);
        ASSERT_EQ(play.seen.size(), std::size(kHeadings));
        for (size_t i = 0; i < play.seen.size(); ++i)
            EXPECT_NEAR(play.seen[i].distance, gaps * play.gap, 1.0f) << kHeadings[i].name;
    }
};

// The flask's reach is round where it breaks, at the end of its dotted arc: it knocks out
// everyone within one and a half gaps of it (a gap being the distance between two members side
// by side in the starting corner), up and down the screen as well as across.
TEST_F(SampleFlaskReachTest, TheFlaskKnocksOutEveryMemberWithinOneAndAHalfGapsAllRound)
{
    constexpr float kGaps = 1.4f;
    const RingPlay play = Play(kGaps, 0);
    ExpectBrokeAtTheArcsEnd(play, kGaps);
    for (size_t i = 0; i < play.seen.size(); ++i) {
        const StruckMember& m = play.seen[i];
        SCOPED_TRACE(kHeadings[i].name);
        EXPECT_TRUE(m.stunned) << m;
        EXPECT_EQ(m.posture, MWPositionInterface::kPostureLying) << m;
        EXPECT_FALSE(m.drawnStanding) << m;
    }
}

// Two gaps from where the flask breaks it reaches no one, in any direction: not even a member
// an earlier flask left dazed almost to falling feels it, and he stays on his feet and in the
// player's hands.
TEST_F(SampleFlaskReachTest, TheFlaskReachesNoMemberTwoGapsAwayAllRoundEvenOneDazed)
{
    constexpr float kGaps = 2.0f;
    constexpr uint16_t kAlmostOut = 69;
    const RingPlay play = Play(kGaps, kAlmostOut);
    ExpectBrokeAtTheArcsEnd(play, kGaps);
    for (size_t i = 0; i < play.seen.size(); ++i) {
        const StruckMember& m = play.seen[i];
        SCOPED_TRACE(kHeadings[i].name);
        EXPECT_EQ(play.stunBefore[i], kAlmostOut);
        EXPECT_FALSE(m.stunned) << m;
        EXPECT_LE(m.stunLevel, play.stunBefore[i]) << m;
        EXPECT_EQ(m.posture, MWPositionInterface::kPostureStanding) << m;
        EXPECT_TRUE(m.drawnStanding) << m;
    }
}

// What became of the members the flask knocked out, and of Opal's order once they came round.
struct ComingRound {
    struct Member {
        const char* name = "";
        bool knockedOut = false;
        uint32_t cameRound = 0; // the frame he came round; 0 while he has not
        bool stirred = false;   // up, ordered, starred or in another pose since he came round
        StruckMember stirredAs;
        bool selected = false; // in the selection at any time since
    };
    std::vector<Member> members;
    bool rekeyed = false;      // Opal's key selected her, and her alone
    bool getsUp = false;       // she played the getting up
    bool movedUpright = false; // she moved off on her feet before she got up
    bool stood = false;        // she was off the ground at any time
    bool movedAsAsked = false; // the move she was seen in was the one the order asks for
    bool arrived = false;      // she came to rest at the clicked spot
    float arrivalGap = 1e9f;
    int32_t endPosture = -1;
};

// The flask breaks beside Opal, Olmedo and Fenwu, who fall senseless. Once they have fallen,
// each one's stun is set just above where it wears off, so that the next step of his recovery
// brings him round. They are watched lying for a while; then Opal's key and a click (or a double
// click) on the ground a little way up from her.
class SampleComesRoundTest : public SampleThrowsPlayTest {
protected:
    ComingRound Play(bool doubleClick, int32_t moveKind);
};

ComingRound SampleComesRoundTest::Play(bool doubleClick, int32_t moveKind)
{
    // The lying pose of a member who is awake, and the getting up.
    constexpr int32_t kLyingPose = 7;
    constexpr int32_t kGettingUp = 10;
    // How long those who came round are watched lying before Opal is given her order.
    constexpr uint32_t kLyingWatched = 120;
    ComingRound seen;
    MWGame& g = Start(Town::kLevelName);
    EXPECT_TRUE(g.levelLoaded);
    if (!g.levelLoaded) return seen;
    enum class Phase {
        Throw,
        Down,
        ComingRound,
        Lying,
        Selected,
        Moving
    } phase = Phase::Throw;
    uint32_t since = 0;
    FlaskThrow flask;
    std::vector<MWElementActorPC*> watched;
    VCGeoPoint2D from, goal;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        const uint32_t frame = game.framesRun;
        if (world.opal == nullptr || world.olmedo == nullptr || world.fenwu == nullptr ||
            frame > 2000) {
            QuitRequested = true;
            return;
        }
        for (size_t i = 0; i < watched.size(); ++i) {
            MWElementActorPC& m = *watched[i];
            ComingRound::Member& w = seen.members[i];
            if (w.cameRound == 0 && m.stunned == 0) w.cameRound = frame;
            // The frame he comes round in still shows him as he fell.
            if (w.cameRound == 0 || frame == w.cameRound) continue;
            if (phase >= Phase::Selected && &m == world.opal) continue;
            if (!w.stirred && (m.sprite->posture != MWPositionInterface::kPostureLying ||
                               m.currentOrder != nullptr || m.currentStep != nullptr ||
                               m.sprite->currentAnimation != kLyingPose || m.IsInVisibleAction())) {
                w.stirred = true;
                w.stirredAs = Seen(world, m, flask.broke);
            }
            w.selected = w.selected || world.selection.IndexOf(&m, true) >= 0;
        }
        switch (phase) {
        case Phase::Throw:
            // Up and to the right of Opal: within the knock-out's reach of her, Olmedo and
            // Fenwu, well clear of Parson.
            if (StepFlaskThrow(flask, world, frame, [](MWEngine& w) {
                    const VCGeoPoint2D& at = w.opal->GetPosition();
                    return VCGeoPoint2D(at.x + 60.0f, at.y - 40.0f);
                })) {
                phase = Phase::Down;
                since = frame;
            }
            break;
        case Phase::Down:
            // The blows come after the noise has carried; the fall takes a few frames.
            if (frame - since == 150) {
                const std::pair<const char*, MWElementActorPC*> struck[] = {
                    {"Opal", world.opal}, {"Olmedo", world.olmedo}, {"Fenwu", world.fenwu}};
                for (const auto& [name, m] : struck) {
                    ComingRound::Member w;
                    w.name = name;
                    w.knockedOut = m->stunned != 0;
                    if (w.knockedOut) m->SetStunLevel(30, false);
                    seen.members.push_back(w);
                    watched.push_back(m);
                }
                phase = Phase::ComingRound;
                since = frame;
            }
            break;
        case Phase::ComingRound: {
            bool allRound = true;
            for (const ComingRound::Member& w : seen.members)
                allRound = allRound && w.cameRound != 0;
            if (allRound) {
                phase = Phase::Lying;
                since = frame;
            } else if (frame - since > 200) {
                QuitRequested = true;
            }
            break;
        }
        case Phase::Lying:
            if (frame - since == kLyingWatched) {
                TapKey(SDL_SCANCODE_4);
                phase = Phase::Selected;
                since = frame;
            }
            break;
        case Phase::Selected:
            // Long enough after the key that nothing else makes the click a double click.
            if (frame - since == kClickGap) {
                seen.rekeyed =
                    world.selection.GetCount() == 1 && *world.selection.GetAt(0) == world.opal;
                from = goal = world.opal->GetPosition();
                goal.y -= 60.0f;
                PointAt(world, goal);
                Click();
                phase = Phase::Moving;
                since = frame;
            }
            break;
        case Phase::Moving: {
            if (doubleClick && frame - since == 2) Click();
            MWElementActorPC& opal = *world.opal;
            const int32_t action = opal.GetActionCode();
            if (action == kGettingUp || opal.sprite->currentAnimation == kGettingUp)
                seen.getsUp = true;
            seen.movedAsAsked = seen.movedAsAsked || action == moveKind;
            if (opal.sprite->posture != MWPositionInterface::kPostureLying) {
                seen.stood = true;
                if (!seen.getsUp && opal.GetPosition() != from) seen.movedUpright = true;
            }
            seen.arrivalGap = opal.GetPosition().VectorFrom(goal).Length();
            seen.endPosture = opal.sprite->posture;
            if (!opal.HasDestination() && opal.currentStep == nullptr && seen.arrivalGap < 10.0f) {
                seen.arrived = true;
                QuitRequested = true;
            } else if (frame - since > kWalkFrames) {
                QuitRequested = true;
            }
            break;
        }
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    gEachFrame = nullptr;
    EXPECT_EQ(seen.members.size(), 3u) << "the flask did not break";
    for (const ComingRound::Member& w : seen.members) {
        SCOPED_TRACE(w.name);
        EXPECT_TRUE(w.knockedOut);
        EXPECT_NE(w.cameRound, 0u) << "he did not come round";
        EXPECT_FALSE(w.stirred) << w.stirredAs;
        EXPECT_FALSE(w.selected);
    }
    EXPECT_TRUE(seen.rekeyed);
    return seen;
}

// A member the flask knocked out who comes round by himself lies where he fell, in the lying
// pose, the stun stars gone, with nothing to do and out of the selection until his key selects
// him again; a click on the ground then sends him crawling there on his front: he never gets up.
TEST_F(SampleComesRoundTest, OneWhoComesRoundByHimselfLiesOnAndAClickSendsHimCrawling)
{
    constexpr int32_t kCrawl = 9;
    const ComingRound seen = Play(false, kCrawl);
    EXPECT_TRUE(seen.movedAsAsked);
    EXPECT_TRUE(seen.arrived) << seen.arrivalGap << " from the clicked spot";
    EXPECT_FALSE(seen.getsUp);
    EXPECT_FALSE(seen.stood);
    EXPECT_EQ(seen.endPosture, MWPositionInterface::kPostureLying);
}

// The same, with a double click on the ground: he gets up first, then runs there.
TEST_F(SampleComesRoundTest, OneWhoComesRoundByHimselfLiesOnAndADoubleClickGetsHimUpToRun)
{
    constexpr int32_t kRun = 5;
    const ComingRound seen = Play(true, kRun);
    EXPECT_TRUE(seen.getsUp);
    EXPECT_FALSE(seen.movedUpright);
    EXPECT_TRUE(seen.movedAsAsked);
    EXPECT_TRUE(seen.arrived) << seen.arrivalGap << " from the clicked spot";
    EXPECT_EQ(seen.endPosture, MWPositionInterface::kPostureStanding);
}

INSTANTIATE_TEST_SUITE_P(EachThrow, SampleTownThrowsTest, ::testing::ValuesIn(kThrows),
                         [](const ::testing::TestParamInfo<ThrowCase>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != 0; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

} // namespace
