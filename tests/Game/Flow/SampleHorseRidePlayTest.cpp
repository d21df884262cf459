// Our camp's saddled horse played in process as a player would, keys and mouse pushed through the
// input queue: a member who has walked up near it and stands still is offered the horse under
// the pointer; a click walks him to where a rider gets on and puts him on its back, and a click
// on the ground rides the horse there with him on it, his sprite showing the rider's rows. All
// along, the saddle shows its rows on the horse's back, up from the ground.
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWPositionInterface.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWParson.h"
#include "SampleData/SampleCampLevel.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "World/MWEngine.h"
#include "support/Flow/RecordedPlayFixture.h"
#include "support/ReportCollector.h"
#include "support/SdlEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace {

using namespace missionrun;
using Camp = SampleCampLevel;
using P = MWPositionInterface;

// Frames allowed for each stage to come about.
constexpr uint32_t kWalkFrames = 400;
constexpr uint32_t kOfferFrames = 60;
constexpr uint32_t kMountFrames = 400;
constexpr uint32_t kRideFrames = 600;

class SampleHorseRidePlayTest : public RecordedPlayFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("samplehorse_")); }
};

// The camp's one horse.
MWElementActorHorse* HorseOf(MWEngine& world)
{
    for (MWElement* element : world.elementList)
        if (auto* horse = dynamic_cast<MWElementActorHorse*>(element)) return horse;
    return nullptr;
}

// What the ride came to.
struct RidePlay {
    bool walked = false;   // his walk up near the horse was under way and ended
    bool offered = false;  // the pointer on the horse offered it to him
    bool mounted = false;  // he sat on it, standing still
    float mountGap = 1e9f; // how far the horse stood from where it was when he got on
    bool rode = false;     // the horse, still carrying him, stopped at the clicked spot
    float rideEndGap = 1e9f;
    float riderGap = 1e9f; // how far he was from the horse at the end
    int32_t riderPosture = -1;
    MWElement* riderHorse = nullptr;
    std::set<int32_t> riderAnimations;  // what his sprite showed while on the horse
    std::set<int32_t> saddleAnimations; // what the saddle showed, with and without him
    float saddleLowest = -1e9f;         // its picture's middle at its lowest, from the ground
};

// Where the saddle's picture is drawn now.
VCGeoBoundingBox2D DrawnBox(MWElement& element)
{
    element.sprite->UpdateFrameRect(VCGeoBoundingBox2D(-1e6f, -1e6f, 1e6f, 1e6f));
    return element.GetSpriteBounds();
}

TEST_F(SampleHorseRidePlayTest, AMemberWalksUpToTheCampsHorseMountsItAndRidesIt)
{
    game.reset();
    QuitRequested = false;
    MWGame& g = Make(Camp::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    g.engine->pathFinder->SetSynchronous(true);
    ReportCollector reports;
    RidePlay play;
    enum class Phase {
        Select,
        Walk,
        Offer,
        Mount,
        Ride
    } phase = Phase::Select;
    uint32_t since = 0;
    bool moving = false;
    VCGeoPoint2D horseStart, rideGoal;
    MWElementActorHorse* horse = nullptr;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        MWElementActorPC* member = world.parson;
        const uint32_t frame = game.framesRun;
        if (horse == nullptr) horse = HorseOf(world);
        if (member == nullptr || horse == nullptr || frame > 3000) {
            QuitRequested = true;
            return;
        }
        if (horse->rider == member) play.riderAnimations.insert(member->sprite->currentAnimation);
        if (MWElement* saddle = horse->saddleElement; saddle != nullptr && frame > 1) {
            play.saddleAnimations.insert(saddle->sprite->currentAnimation);
            const VCGeoBoundingBox2D box = DrawnBox(*saddle);
            play.saddleLowest = std::max(play.saddleLowest,
                                         (box.min.y + box.max.y) / 2.0f - horse->GetPosition().y);
        }
        switch (phase) {
        case Phase::Select:
            if (frame == 2) {
                input->PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_3));
                input->PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_3));
            } else if (frame == 8) {
                // Near the horse, behind and below it: not yet where a rider gets on.
                PointAt(world, VCGeoPoint2D(Camp::kHorse.x - 70, Camp::kHorse.y + 20));
                Click();
                phase = Phase::Walk;
                since = frame;
            }
            break;
        case Phase::Walk:
            moving = moving || member->HasDestination();
            if (moving && !member->HasDestination()) {
                play.walked = true;
                horseStart = horse->GetPosition();
                // The pointer on the middle of the horse's body.
                PointAt(world, VCGeoPoint2D(horseStart.x, horseStart.y - 18.0f));
                phase = Phase::Offer;
                since = frame;
            } else if (frame - since > kWalkFrames) {
                QuitRequested = true;
            }
            break;
        case Phase::Offer:
            if (world.previewThrower == member && world.previewTarget == horse) {
                play.offered = true;
                Click();
                phase = Phase::Mount;
                since = frame;
            } else if (frame - since > kOfferFrames) {
                QuitRequested = true;
            }
            break;
        case Phase::Mount:
            // On its back once getting on is over: shown sitting still on the standing horse.
            if (horse->rider == member && member->sprite->posture == P::kPostureMounted &&
                member->GetActionCode() == 16 && member->sprite->currentAnimation == 16 &&
                !horse->HasDestination()) {
                play.mounted = true;
                play.mountGap = horse->GetPosition().VectorFrom(horseStart).Length();
                // On along the road's lower fence, on the horse's side of it.
                rideGoal = VCGeoPoint2D(horseStart.x + 200.0f, horseStart.y + 40.0f);
                PointAt(world, rideGoal);
                Click();
                phase = Phase::Ride;
                since = frame;
                moving = false;
            } else if (frame - since > kMountFrames) {
                QuitRequested = true;
            }
            break;
        case Phase::Ride:
            moving = moving || horse->HasDestination();
            if (moving && !horse->HasDestination()) {
                play.rode = horse->rider == member;
                play.rideEndGap = horse->GetPosition().VectorFrom(rideGoal).Length();
                play.riderGap = member->GetPosition().VectorFrom(horse->GetPosition()).Length();
                play.riderPosture = member->sprite->posture;
                play.riderHorse = member->horse;
                QuitRequested = true;
            } else if (frame - since > kRideFrames) {
                QuitRequested = true;
            }
            break;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    ASSERT_TRUE(play.walked);
    ASSERT_TRUE(play.offered);
    ASSERT_TRUE(play.mounted) << reports.Texts();
    // He went to the horse; it did not come to him.
    EXPECT_LT(play.mountGap, 1.0f);
    ASSERT_TRUE(play.rode);
    EXPECT_LT(play.rideEndGap, 16.0f);
    // He sits on the horse where it stopped, linked to it.
    EXPECT_LT(play.riderGap, 1.0f);
    EXPECT_EQ(play.riderPosture, P::kPostureMounted);
    EXPECT_EQ(play.riderHorse, horse);
    // Getting on, sitting and riding at a walk, each drawn from his own rows at the horse's pace.
    for (const int32_t animation : {15, 16, 18})
        EXPECT_TRUE(play.riderAnimations.contains(animation)) << animation;
    // The saddle on the horse's back all along, with and without him: its rows on the horse,
    // high over the ground.
    EXPECT_FALSE(play.saddleAnimations.empty());
    for (const int32_t animation : play.saddleAnimations)
        EXPECT_TRUE(animation == 0 || animation == 18 || animation == 19) << animation;
    EXPECT_LT(play.saddleLowest, -12.0f);
    EXPECT_EQ(reports.Count("non-existing animation"), 0) << reports.Texts();
    EXPECT_EQ(reports.Count("Synchronisation of horse"), 0) << reports.Texts();
}

} // namespace
