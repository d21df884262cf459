// The player character against awkward input: save records whose floats are not numbers or lie
// far outside the gauge.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "support/Elements/ActorTestSupport.h"

using namespace actortest;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class PCHostileSaveTest : public ActorFixture {
protected:
    MWBrannock* Fresh()
    {
        auto* pc = NewActor<MWBrannock>();
        pc->id = 500;
        return pc;
    }
    std::vector<uint8_t> SaveOf(MWElementActorPC& pc)
    {
        return Save([&](VCFile& f) { return pc.Serialize(f); }, seqtest::kCurrentVersion);
    }
    bool LoadInto(MWElementActorPC& pc, const std::vector<uint8_t>& bytes)
    {
        return Load(
            bytes, [&](VCFile& f) { return pc.Serialize(f); }, seqtest::kCurrentVersion);
    }
};

TEST_F(PCHostileSaveTest, FloatsThatAreNotNumbersFailAndTheGaugeIsClamped)
{
    const struct {
        const char* name;
        void (*damage)(MWElementActorPC&);
        bool loads;
        float gauge;
    } cases[] = {
        {"gauge NaN", [](MWElementActorPC& pc) { pc.gauge = kNaN; }, false, 0},
        {"gauge infinite", [](MWElementActorPC& pc) { pc.gauge = kInf; }, false, 0},
        {"gauge -1e30", [](MWElementActorPC& pc) { pc.gauge = -1.0e30f; }, true, 0},
        {"gauge 1e30", [](MWElementActorPC& pc) { pc.gauge = 1.0e30f; }, true, 1200},
        {"gauge in range", [](MWElementActorPC& pc) { pc.gauge = 650.5f; }, true, 650.5f},
        {"aim anchor NaN", [](MWElementActorPC& pc) { pc.aimAnchor.y = kNaN; }, false, 0},
        {"planned target infinite", [](MWElementActorPC& pc) { pc.plannedTargetPoint.x = -kInf; },
         false, 0},
        {"preview point NaN", [](MWElementActorPC& pc) { pc.previewPoint.x = kNaN; }, false, 0},
        {"jump leg x NaN",
         [](MWElementActorPC& pc) {
             pc.mountPath.AddTail(MWElementActorPC::JumpLeg{MWVector3D(1, 2, 3), 4});
             pc.mountPath.AddTail(MWElementActorPC::JumpLeg{MWVector3D(kNaN, 2, 3), 4});
         },
         false, 0},
        {"jump leg z NaN",
         [](MWElementActorPC& pc) {
             pc.mountPath.AddTail(MWElementActorPC::JumpLeg{MWVector3D(1, 2, kNaN), 4});
         },
         false, 0},
        {"jump leg y infinite",
         [](MWElementActorPC& pc) {
             pc.mountPath.AddTail(MWElementActorPC::JumpLeg{MWVector3D(1, kInf, 3), 4});
         },
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MWBrannock* saved = Fresh();
        c.damage(*saved);
        const std::vector<uint8_t> bytes = SaveOf(*saved);
        MWBrannock* loaded = Fresh();
        const bool ok = LoadInto(*loaded, bytes);
        EXPECT_EQ(ok, c.loads);
        if (!ok) {
            // Nothing that is not a number is taken over, and no half-read path stays behind.
            EXPECT_TRUE(std::isfinite(loaded->gauge));
            EXPECT_TRUE(std::isfinite(loaded->aimAnchor.x) && std::isfinite(loaded->aimAnchor.y));
            EXPECT_TRUE(std::isfinite(loaded->plannedTargetPoint.x));
            EXPECT_TRUE(std::isfinite(loaded->previewPoint.x));
            EXPECT_TRUE(loaded->mountPath.IsEmpty());
            continue;
        }
        EXPECT_EQ(loaded->gauge, c.gauge);
        EXPECT_EQ(loaded->GetGaugeValue(), static_cast<int>(c.gauge));
    }
}

TEST_F(PCHostileSaveTest, TheGaugeShownStaysInsideItsRange)
{
    const struct {
        float gauge;
        int shown;
    } cases[] = {{kNaN, 0},     {-kInf, 0},      {-1.0e30f, 0},   {-0.5f, 0},  {0.0f, 0},
                 {999.9f, 999}, {1200.0f, 1200}, {1.0e30f, 1200}, {kInf, 1200}};
    MWBrannock* pc = Fresh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gauge);
        pc->gauge = c.gauge;
        EXPECT_EQ(pc->GetGaugeValue(), c.shown);
    }
}

} // namespace
