// The NPC's hearing: the heard level of a happening by distance, height, type and the level's
// hearing coefficient, less the deafness that decays over the ticks the NPC did not listen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AI/MWBroadcastEvent.h"
#include "Elements/MWElementActorNPC.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

namespace {

using actortest::ActorFixture;

// One listener standing at (100, 100) on the ground, at world tick 10.
class NPCHearingTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        saved = MWArtificialIntelligence::gHearingCoefficient;
        MWArtificialIntelligence::gHearingCoefficient = 1.0f;
        engine->tickCounter = 10;
        npc = NewActor<RecordingNPC<>>();
        npc->heardNoiseTick = 10;
    }
    void TearDown() override
    {
        ActorFixture::TearDown();
        MWArtificialIntelligence::gHearingCoefficient = saved;
    }
    static MWBroadcastEvent Event(uint32_t type, uint16_t range, float x, float y,
                                  uint16_t height = 0)
    {
        MWBroadcastEvent event;
        event.type = type;
        event.range = range;
        event.place.x = x;
        event.place.y = y;
        event.height = height;
        return event;
    }

    RecordingNPC<>* npc = nullptr;
    float saved = 1.0f;
};

TEST_F(NPCHearingTest, HeardLevelByPlaceTypeAndCoefficient)
{
    const float kStretch = 1.7434468f;
    // Height 10 on the listener's own ground point: 10 x the stretch across, 10 up.
    const auto raised =
        static_cast<uint16_t>(100.0f - std::sqrt(100.0f * kStretch * kStretch + 100.0f));
    struct Case {
        const char* name;
        MWBroadcastEvent event;
        float coefficient;
        uint16_t heard;
    };
    const Case cases[] = {
        {"gunshot at 1000", Event(4, 1200, 1100, 100), 1.0f, 200},
        {"up the screen counts stretched", Event(4, 1200, 100, 600), 1.0f, 328},
        {"stretched past the reach", Event(4, 1200, 100, 1100), 1.0f, 0},
        {"height stretched across", Event(6, 100, 100, 100, 10), 1.0f, raised},
        {"the coefficient scales the range", Event(4, 1200, 600, 100), 0.5f, 100},
        {"just out of reach on one axis", Event(4, 1200, 1301, 100), 1.0f, 0},
        {"within reach by less than a unit", Event(4, 1200, 1299.5f, 100), 1.0f, 0},
        {"no noise", Event(21, 1200, 150, 100), 1.0f, 0},
        {"exactly at the listener", Event(4, 1200, 100, 100), 1.0f, 0},
        {"no range", Event(10, 0, 101, 100), 1.0f, 0},
        // Saturated, never wrapped: a huge reach is the loudest level, a NaN none.
        {"huge coefficient", Event(4, 1200, 150, 100), 1e9f, 65535},
        {"NaN coefficient", Event(4, 1200, 150, 100), std::numeric_limits<float>::quiet_NaN(), 0},
        {"infinite coefficient", Event(4, 1200, 150, 100), std::numeric_limits<float>::infinity(),
         65535},
    };
    for (const Case& c : cases) {
        MWArtificialIntelligence::gHearingCoefficient = c.coefficient;
        EXPECT_EQ(npc->GetHeardLevel(c.event), c.heard) << c.name;
    }
}

TEST_F(NPCHearingTest, DeafnessIsTakenOffAndDecaysOverTheTicksMissed)
{
    const MWBroadcastEvent shot = Event(4, 1200, 1100, 100);
    npc->heardNoiseLevel = 150;
    npc->noiseLevel = 20;
    EXPECT_EQ(npc->GetHeardLevel(shot), 30);
    npc->noiseLevel = 50;
    EXPECT_EQ(npc->GetHeardLevel(shot), 0);
    // Three ticks later the covering noise has fallen by 30.
    engine->tickCounter = 13;
    EXPECT_EQ(npc->GetHeardLevel(shot), 30);
    EXPECT_EQ(npc->heardNoiseTick, 13u);
    // The same tick again changes nothing.
    EXPECT_EQ(npc->GetHeardLevel(shot), 30);
}

TEST_F(NPCHearingTest, DeafnessStopsAtItsLargestValue)
{
    npc->heardNoiseLevel = 60000;
    npc->noiseLevel = 60000;
    EXPECT_EQ(npc->GetDeafness(), 65535);
    MWArtificialIntelligence::gHearingCoefficient = 1e9f;
    EXPECT_EQ(npc->GetHeardLevel(Event(4, 1200, 150, 100)), 0);
}

} // namespace
