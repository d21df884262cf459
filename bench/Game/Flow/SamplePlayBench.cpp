// Our sample mission in play: the posse member walking back and forth round the building at the
// player's clicks (pushed through the input queue), the townsman on his rounds.
// - A whole frame (event pass to flip, the pacing never waits) beside a same-run bare sequence:
//   one blit of the background's view, one colour-keyed blit per visible effect and character,
//   a flip. Target: within 2x.
// - One tick of the mission with the member walking and the path finder's worker idle, beside a
//   same-run bare loop of the same elements' Update calls, in alternating batches. Target: within
//   2x.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bench/SamplePlayBench
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWSprite.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleLayout.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/BareFrameSequence.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"
#include "support/SampleBenchFolder.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

uint32_t gFakeNow = 0;
// Every reading is 40 ms on: the pacing never waits.
uint32_t JumpingNow() { return gFakeNow += 40; }
void NoSleep(uint32_t) {}
const GameClock kNoWait{JumpingNow, NoSleep};

const uint32_t kWarmFrames = BenchCount(40u, 5u);
const uint32_t kFrames = BenchCount(400u, 5u);
const uint32_t kTicks = BenchCount(400u, 10u);
// Ticks timed in one go, alternating with as many bare update passes; ticks allowed for a route
// to come and the walk to start.
constexpr uint32_t kTickBatch = 10;
constexpr uint32_t kRouteTicks = 200;
// The move code of a walk.
constexpr uint32_t kWalk = 3;
// The member is sent to the other end of his beat this often (frames), the first time after the
// interface's double-click window of the selecting click.
constexpr uint32_t kOrderPeriod = 120;
constexpr uint32_t kFirstOrder = 25;

VCThreadedInput* gInput = nullptr;
std::vector<Clock::time_point> gFrameEnds;
uint32_t gWalkingFrames = 0;
VCGeoPoint2D gLastMember;

void Push(const SDL_Event& event) { gInput->PushSdlEvent(event); }

SDL_Event Motion(int32_t dx, int32_t dy)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return event;
}

SDL_Event Button(uint32_t type)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    return event;
}

// The pointer onto a world point (zoom 1), then a click.
void ClickAt(const MWEngine& world, const VCGeoPoint2D& at)
{
    const VCGeoPoint2D now = gInput->GetCursorPoint();
    Push(Motion(static_cast<int32_t>(std::lround(at.x - world.cameraPosition.x - now.x)),
                static_cast<int32_t>(std::lround(at.y - world.cameraPosition.y - now.y))));
    Push(Button(SDL_MOUSEBUTTONDOWN));
    Push(Button(SDL_MOUSEBUTTONUP));
}

void OnFrame(MWGame& game)
{
    gFrameEnds.push_back(Clock::now());
    MWEngine& world = *game.engine;
    MWElementActorPC* member = world.posseList.GetCount() > 0 ? *world.posseList.GetAt(0) : nullptr;
    if (member != nullptr) {
        // Selected with a click on his body; then back and forth round the building.
        if (game.framesRun == 2) {
            const VCGeoPoint2D at = member->GetPosition();
            ClickAt(world, VCGeoPoint2D(at.x, at.y - 20.0f));
        } else if (game.framesRun >= kFirstOrder &&
                   (game.framesRun - kFirstOrder) % kOrderPeriod == 0) {
            const bool behind = ((game.framesRun - kFirstOrder) / kOrderPeriod) % 2 == 0;
            ClickAt(world, behind ? VCGeoPoint2D(1060.0f, 700.0f)
                                  : VCGeoPoint2D(SampleLayout::kMemberX, SampleLayout::kMemberY));
        }
        if (game.framesRun >= kWarmFrames && member->GetPosition() != gLastMember) ++gWalkingFrames;
        gLastMember = member->GetPosition();
    }
    if (game.framesRun + 1 >= kWarmFrames + kFrames) QuitRequested = true;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main()
{
    if (!OpenBenchGL(1024, 768)) return 1;
    std::filesystem::path folder;
    if (!EnterSampleFolder("mw_sampleplay", folder)) return 1;
    GameSettings::Current().hideCursor = 1;
    MWPlayerProfileManager::Load();
    MWPlayerProfileManager::GetActiveProfile()->activeKeys.LoadKeySet(0);
    ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);

    VCDrawManager drawManager;
    drawManager.Initialize(1024, 768, 1);
    VCResourceManager resources;
    VCThreadedInput input;
    input.Start();
    gInput = &input;
    MWMenu menu;
    MWSound sound;
    MWGame::SetFrameObserver(OnFrame);
    SetGameClock(&kNoWait);

    double wholeFrame = 0.0, bareFrame = 0.0, tick = 0.0, bareTick = 0.0;
    size_t pieceCount = 0;
    uint32_t walkingBatches = 0;
    {
        MWGame game(SampleLayout::kLevelName, &input, &sound, &resources);
        if (!game.levelLoaded) {
            std::fprintf(stderr, "the sample level does not load\n");
            return 1;
        }
        QuitRequested = false;
        gFrameEnds.clear();
        game.Run();
        const std::vector<Clock::time_point> ends(gFrameEnds.begin() + kWarmFrames - 1,
                                                  gFrameEnds.end());
        wholeFrame = Ms(ends.back() - ends.front()) / double(ends.size() - 1);

        // The bare sequence on the same world: the background under the view, a frame box from
        // a surface of its own for each visible effect and character, the flip.
        MWEngine& world = *game.engine;
        const VCGeoBoundingBox2D view(world.cameraPosition.x, world.cameraPosition.y,
                                      world.cameraPosition.x + 1024.0f,
                                      world.cameraPosition.y + 768.0f - MWEngine::kHudHeight);
        const VCGeoBoundingBox2D screenView(0.0f, 0.0f, 1024.0f, 768.0f - MWEngine::kHudHeight);
        {
            BareFrameSequence sequence(drawManager, world.backgroundSurface, view, screenView);
            for (const SampleEffect& effect : SampleLayout::Effects())
                sequence.AddPiece(effect.left, effect.top, effect.frameWidth, effect.frameHeight);
            for (const MWElement* element : world.elementList)
                if (dynamic_cast<const MWElementActor*>(element) != nullptr)
                    sequence.AddPiece(element->sprite->topLeft.x, element->sprite->topLeft.y,
                                      element->sprite->frameWidth, element->sprite->frameHeight);
            pieceCount = sequence.PieceCount();
            bareFrame = sequence.MeasureFrame(kWarmFrames, kFrames);
        }

        // Ticks of the world with the member sent on a walk round the building and the path
        // finder's worker idle once his route is found; then, in alternating batches on the same
        // walk, the bare loop of the elements' updates, so both see the same work.
        MWElementActorPC* member =
            world.posseList.GetCount() > 0 ? *world.posseList.GetAt(0) : nullptr;
        if (member == nullptr || world.selection.GetCount() == 0) {
            std::fprintf(stderr, "the member is not selected\n");
            return 1;
        }
        GameInput record;
        // The run loop stopped the path finder when it ended.
        world.StartPathFinder();
        const VCGeoPoint2D beat[] = {VCGeoPoint2D(1060.0f, 700.0f),
                                     VCGeoPoint2D(SampleLayout::kMemberX, SampleLayout::kMemberY)};
        uint32_t end = 0;
        VCGeoPoint2D last = member->GetPosition();
        uint32_t still = 0;
        Clock::duration ticks{}, bare{};
        for (uint32_t batch = 0; batch < kTicks / kTickBatch; ++batch) {
            // Sent to the other end whenever he stands; his route is found before the next
            // batch is timed.
            if (still >= kTickBatch) {
                world.MoveSelectionTo(record, beat[end], kWalk);
                end ^= 1u;
                const VCGeoPoint2D from = member->GetPosition();
                for (uint32_t i = 0; i < kRouteTicks && member->GetPosition() == from; ++i) {
                    world.Tick();
                    // The worker finds the route in its own thread.
                    SDL_Delay(1);
                }
                still = 0;
            }
            auto start = Clock::now();
            for (uint32_t i = 0; i < kTickBatch; ++i) world.Tick();
            ticks += Clock::now() - start;
            start = Clock::now();
            for (uint32_t i = 0; i < kTickBatch; ++i)
                for (MWElement* element : world.elementList) element->Update();
            bare += Clock::now() - start;
            if (member->GetPosition() != last) {
                ++walkingBatches;
                still = 0;
            } else {
                still += kTickBatch;
            }
            last = member->GetPosition();
        }
        tick = Ms(ticks) / kTicks;
        bareTick = Ms(bare) / kTicks;
    }
    std::printf("%-44s %9zu\n", "visible effects and characters", pieceCount);
    std::printf("%-44s %9u of %u\n", "frames the member moved in", gWalkingFrames, kFrames);
    std::printf("%-44s %9.3f ms\n", "whole frame of the sample mission in play", wholeFrame);
    std::printf("%-44s %9.3f ms   (baseline)\n", "bare background, pieces and flip", bareFrame);
    std::printf("%-44s %9.2fx     (target: at most 2x)\n", "frame ratio to the bare sequence",
                wholeFrame / bareFrame);
    std::printf("%-44s %9u of %u\n", "tick batches the member walked in", walkingBatches,
                kTicks / kTickBatch);
    std::printf("%-44s %9.4f ms\n", "one tick of the mission", tick);
    std::printf("%-44s %9.4f ms   (baseline)\n", "bare loop of the elements' updates", bareTick);
    std::printf("%-44s %9.2fx     (target: at most 2x)\n", "tick ratio to the bare loop",
                tick / bareTick);

    MWGame::SetFrameObserver(nullptr);
    SetGameClock(nullptr);
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return 0;
}
