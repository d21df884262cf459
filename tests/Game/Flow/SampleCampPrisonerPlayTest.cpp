// The camp's senseless prisoner, played on the real camp with no one coming for him: he lies by
// the store's west wall, knocked out, in his lying picture, and so he stays for as long as the
// mission runs, well past the time a knock-out wears off by itself, until Olmedo takes him up.
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "SampleData/SampleCampLevel.h"
#include "World/MWEngine.h"
#include "support/Flow/RecordedPlayFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

using namespace missionrun;
using Camp = SampleCampLevel;

class SampleCampPrisonerPlayTest : public RecordedPlayFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("sampleplayprisoner_")); }
};

// A knock-out of the longest kind wears off after some eleven minutes of play; the run goes two
// minutes past that.
TEST_F(SampleCampPrisonerPlayTest, TheSenselessPrisonerStaysLyingUntilHeIsCarried)
{
    constexpr uint32_t kSecond = 25;
    constexpr uint32_t kLastFrame = 14 * 60 * kSecond;
    constexpr int32_t kKnockedDownAnimation = 32;
    RecordedRun run;
    run.level = Camp::kLevelName;
    // The knife thrower selected; nobody is sent anywhere.
    run.recording = "2 key tap 1\n";
    run.endPage = "defeat";
    run.leaveKey = SDL_SCANCODE_ESCAPE;
    run.lastFrame = kLastFrame;
    uint32_t framesSeen = 0, firstUp = 0;
    int32_t upPosture = 0, upAnimation = 0;
    PlayRecorded(run, [&](MWGame& game) {
        for (MWElementActorNPC* npc : game.engine->npcList) {
            if (npc->reservedWord != Camp::kPrisonerElement) continue;
            ++framesSeen;
            const bool lying = npc->sprite->posture == MWPositionInterface::kPostureLying &&
                               npc->sprite->currentAnimation == kKnockedDownAnimation &&
                               npc->stunned != 0;
            if (!lying && firstUp == 0) {
                firstUp = game.framesRun;
                upPosture = npc->sprite->posture;
                upAnimation = npc->sprite->currentAnimation;
            }
        }
    });
    std::printf("prisoner seen %u frames, first up at %u (posture %d, animation %d)\n", framesSeen,
                firstUp, upPosture, upAnimation);
    EXPECT_GE(framesSeen, kLastFrame) << "the run ended early";
    EXPECT_EQ(firstUp, 0u) << "up at frame " << firstUp << " in posture " << upPosture
                           << ", animation " << upAnimation;
}

} // namespace
