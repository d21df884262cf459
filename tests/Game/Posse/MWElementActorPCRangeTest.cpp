// How far a shooting target lies for the selection preview: against the level's view distance by
// day, and by night against the light of the shadow sectors round the target.
#include "Elements/MWElementActorNPCVillain.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorShadow.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Posse/PosseMemberFixture.h"
#include "support/World/GridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace actortest;
using namespace possetest;

namespace {

// ---------------------------------------------------------------------------------------------
// The range penalty of the shooting preview.

class PCRangeTest : public PosseMemberFixture {
protected:
    void SetUp() override
    {
        PosseMemberFixture::SetUp();
        savedRange = MWArtificialIntelligence::gAlertTimeBase;
        MWArtificialIntelligence::gAlertTimeBase = 400;
        pc->sprite->SetPosition(VCGeoPoint2D(100, 300));
        pc->sprite->Update();
    }
    void TearDown() override
    {
        MWArtificialIntelligence::gAlertTimeBase = savedRange;
        pc->grid = nullptr;
        PosseMemberFixture::TearDown();
    }
    uint16_t At(float dx, uint16_t mode, bool night)
    {
        return pc->GetRangePenalty(nullptr, VCGeoPoint2D(100 + dx, 300), mode, night);
    }
    uint16_t savedRange = 0;
};

TEST_F(PCRangeTest, ByDay)
{
    EXPECT_EQ(At(50, 1, false), 0);
    EXPECT_EQ(At(99, 1, false), 0);
    EXPECT_EQ(At(100, 1, false), 0);
    EXPECT_EQ(At(250, 29, false), 50);
    EXPECT_EQ(At(400, 30, false), 100);
    EXPECT_EQ(At(401, 1, false), 100);
    EXPECT_EQ(At(50, 10, false), 100) << "a throw is not rated";
    // Vertical distances count a third more: 300 down is as far as 399 across.
    EXPECT_EQ(At(300, 1, false), 66);
    EXPECT_EQ(pc->GetRangePenalty(nullptr, VCGeoPoint2D(100, 600), 1, false), 99);
    // An element's own place is taken.
    auto* other = NewActor<CooldownMember>();
    other->sprite->SetPosition(VCGeoPoint2D(350, 300));
    other->sprite->Update();
    EXPECT_EQ(pc->GetRangePenalty(other, VCGeoPoint2D(0, 0), 1, false), 50);
}

TEST_F(PCRangeTest, WithoutAViewDistanceOnlyTheOwnPlaceIsInRange)
{
    MWArtificialIntelligence::gAlertTimeBase = 0;
    EXPECT_EQ(At(0, 1, false), 0);
    EXPECT_EQ(At(1, 1, false), 100);
    EXPECT_EQ(At(1, 1, true), 100);
    pc->sprite->groundPoint.x = std::nanf("");
    EXPECT_EQ(At(1, 1, false), 100);
    MWArtificialIntelligence::gAlertTimeBase = 400;
    EXPECT_EQ(At(1, 1, false), 100) << "no distance, no rating";
}

TEST_F(PCRangeTest, InTheDarkTheRatingReachesFullAtHalfTheRange)
{
    EXPECT_EQ(At(49, 1, true), 0);
    EXPECT_EQ(At(125, 1, true), 50);
    EXPECT_EQ(At(200, 1, true), 100);
    EXPECT_EQ(At(300, 1, true), 100);
}

TEST_F(PCRangeTest, ALightNearTheTargetLightsItUp)
{
    // The target 225 away, rated against half the range without light.
    const VCGeoPoint2D target(100 + 225, 300);
    struct Case {
        std::vector<float> lights; // how far each light's centre lies from the target
        uint16_t expected;
    };
    const Case cases[] = {
        {{}, 100},
        // c = 60: factor 0.75; (225 - 50) * 100 / (300 - 50) = 70.
        {{60}, 70},
        // Within 10 the whole range: (225 - 50) * 100 / (400 - 50) = 50; the best light counts.
        {{60, 5}, 50},
        // Beyond 110 no light.
        {{150}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lights.size());
        MWFastFindGrid level;
        ASSERT_TRUE(level.SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(level.SetLayerCount(1));
        uint16_t id = 1;
        for (const float dx : c.lights) {
            const VCGeoPoint2D at(target.x + dx, target.y);
            auto* light =
                MakeSector<MWSectorShadow>(MWSector::kKindShadow, {{at.x - 20, at.y - 20},
                                                                   {at.x + 20, at.y - 20},
                                                                   {at.x + 20, at.y + 20},
                                                                   {at.x - 20, at.y + 20}});
            light->id = id++;
            light->centroid = at;
            light->groundPoint = MWVector3D(at.x, at.y, 0);
            ASSERT_TRUE(level.RegisterSector(light, 0, true));
        }
        ASSERT_TRUE(level.CompactTables());
        pc->grid = &level;
        EXPECT_EQ(At(225, 1, true), c.expected);
        pc->grid = nullptr;
    }
}

} // namespace
