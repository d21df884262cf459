// The launched throws of every thrower: how far each may reach, how high it flies and how
// heavily it falls; and the dagger's straight path, the flask's level flight and the stone
// thrown at a villain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Elements/MWElementProjectile.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "support/Elements/RecordingNPC.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

// The throws along the yard's open row y = 360, away from every wall.
constexpr float kTableRow = 360.0f;
constexpr float kTableFromX = 40.0f;

struct TableThrowCase {
    const char* what;
    uint32_t subtype;
    float reach;     // the longest throw, after the height correction
    float apexNear;  // the apex height below the threshold
    float threshold; // squared; 0 when the apex does not change
    float apexFar;   // the apex height from the threshold on
    float gravity;
};

constexpr TableThrowCase kTableThrows[] = {
    {"Opal's cards", 4, 115.3f, 7.0f, 0.0f, 7.0f, 0.1f},
    {"Hollis's dynamite", 6, 345.9f, 60.0f, 20000.0f, 40.0f, 0.25f},
    {"Parson's flask", 9, 288.25f, 60.0f, 20000.0f, 40.0f, 0.5f},
    {"Fenwu's peanuts", 13, 230.6f, 10.0f, 0.0f, 10.0f, 0.2f},
    {"Fenwu's lumina dose", 14, 288.25f, 35.0f, 10000.0f, 20.0f, 0.5f},
    {"Olmedo's stone", 15, 461.2f, 30.0f, 40000.0f, 20.0f, 0.6f},
};

// The squared reach of a throw from the launch point, its second axis weighted by height.
float TableWeightedSquared(const MWVector3D& target, const MWVector3D& launch)
{
    const MWVector3D v = target.Minus(launch);
    const float y = v.y * 1.33f;
    return v.x * v.x + y * y + v.z * v.z;
}

// A villain under the pointer answers the stone's pick.
class TableVillain : public RecordingNPC<> {
public:
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        const VCGeoBoundingBox2D& box = sprite->GetBoundingBox();
        return type == 3 && point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
};

// Anything the dagger may be thrown at.
class TableDaggerTarget : public Member<MWHollis> {
public:
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int type) override
    {
        return type == 7;
    }
};

class ThrowTableTest : public GroundOrderFixture {
protected:
    void SetUp() override
    {
        GroundOrderFixture::SetUp();
        engine->previewProjectile = std::make_unique<MWElementProjectile>();
        engine->previewProjectile->grid = &engine->grid;
        engine->opal = Thrower<MWOpal>();
        engine->hollis = Thrower<MWHollis>();
        engine->parson = Thrower<MWParson>();
        engine->fenwu = Thrower<MWFenwu>();
        engine->olmedo = Thrower<MWOlmedo>();
    }
    template <class T>
    Member<T>* Thrower()
    {
        auto* member = NewActor<Member<T>>();
        member->sprite->SetPosition(VCGeoPoint2D(kTableFromX, kTableRow));
        member->sprite->Update();
        member->sprite->motionArea = yard;
        return member;
    }
    // A fresh preview of the subtype at the point, the pointer still for two passes.
    bool Preview(uint32_t subtype, const VCGeoPoint2D& point)
    {
        engine->previewProjectile->SetSubtype(subtype);
        engine->previewProjectile->ClearFlightPath();
        engine->previewShown = 0;
        engine->stillCountFrozen = 0;
        engine->stillPasses = 2;
        engine->lastWorldPoint = point;
        return engine->UpdateThrowPreview(engine->throwPreviewPoint, point);
    }
    MWElementProjectile& projectile() { return *engine->previewProjectile; }
};

TEST_F(ThrowTableTest, EachThrowReachesItsOwnRangeAndNoFurther)
{
    for (const TableThrowCase& c : kTableThrows) {
        SCOPED_TRACE(c.what);
        // Walk the pointer out along the row until the throw is refused.
        float lastIn = -1.0f;
        MWVector3D launch;
        float firstOut = -1.0f;
        for (float dx = 40.0f; dx < 520.0f; dx += 0.25f) {
            if (Preview(c.subtype, VCGeoPoint2D(kTableFromX + dx, kTableRow))) {
                ASSERT_LT(firstOut, 0.0f) << "shown again beyond the range at " << dx;
                lastIn = dx;
                launch = projectile().startPoint;
                EXPECT_EQ(engine->previewShown, 1);
            } else if (firstOut < 0.0f) {
                firstOut = dx;
                // A refusal by range leaves the verdict alone.
                EXPECT_EQ(engine->stillCountFrozen, 0);
            }
        }
        ASSERT_GT(lastIn, 0.0f);
        ASSERT_GT(firstOut, lastIn);
        const float reached =
            std::sqrt(TableWeightedSquared(MWVector3D(kTableFromX + lastIn, kTableRow, 0), launch));
        const float refused = std::sqrt(
            TableWeightedSquared(MWVector3D(kTableFromX + firstOut, kTableRow, 0), launch));
        EXPECT_LE(reached, c.reach + 0.01f);
        EXPECT_GT(refused, c.reach - 0.01f);
        EXPECT_NEAR(reached, c.reach, 0.3f);
    }
}

TEST_F(ThrowTableTest, EachThrowFliesWithItsApexAndGravity)
{
    // One throw short of the apex threshold and one beyond it, both in range.
    struct TableDistance {
        uint32_t subtype;
        float dx;
    } const distances[] = {{4, 60},   {6, 80},  {6, 220},  {9, 80},  {9, 220}, {13, 60},
                           {13, 200}, {14, 60}, {14, 200}, {15, 80}, {15, 360}};
    for (const TableDistance& d : distances) {
        const TableThrowCase* row = nullptr;
        for (const TableThrowCase& c : kTableThrows)
            if (c.subtype == d.subtype) row = &c;
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(testing::Message() << row->what << " at " << d.dx);
        const MWVector3D target(kTableFromX + d.dx, kTableRow, 0);
        ASSERT_TRUE(Preview(d.subtype, VCGeoPoint2D(target.x, target.y)));
        const MWElementProjectile& flown = projectile();
        ASSERT_FALSE(flown.flightPath.empty());
        const MWVector3D launch = flown.startPoint;
        const float squared = TableWeightedSquared(target, launch);
        const bool far = row->threshold > 0.0f && squared >= row->threshold;
        MWVector3D velocity;
        ComputeThrowVelocity(velocity, target.Minus(launch), far ? row->apexFar : row->apexNear,
                             row->gravity, nullptr);
        // The first step of the flight is two ticks of the launch velocity.
        const MWVector3D first = flown.flightPath.front().point;
        EXPECT_NEAR(first.x, launch.x + 2.0f * velocity.x, 1e-3f);
        EXPECT_NEAR(first.y, launch.y + 2.0f * velocity.y, 1e-3f);
        EXPECT_NEAR(first.z, launch.z + 2.0f * velocity.z, 1e-3f);
    }
    // The table's far rows are all reached by the cases above.
    EXPECT_GE(TableWeightedSquared(MWVector3D(kTableFromX + 220, kTableRow, 0),
                                   MWVector3D(kTableFromX, kTableRow, 0)),
              20000.0f);
    EXPECT_GE(TableWeightedSquared(MWVector3D(kTableFromX + 200, kTableRow, 0),
                                   MWVector3D(kTableFromX, kTableRow, 0)),
              10000.0f);
    EXPECT_GE(TableWeightedSquared(MWVector3D(kTableFromX + 360, kTableRow, 0),
                                   MWVector3D(kTableFromX, kTableRow, 0)),
              40000.0f);
}

TEST_F(ThrowTableTest, TheStoneAimsAtTheVillainUnderThePointerAndLeadsHim)
{
    auto* villain = NewActor<TableVillain>();
    villain->kind = 0x17;
    if (std::find(engine->npcList.begin(), engine->npcList.end(), villain) == engine->npcList.end())
        engine->npcList.push_back(villain);
    villain->sprite->SetPosition(VCGeoPoint2D(kTableFromX + 200, kTableRow));
    villain->sprite->Update();
    villain->sprite->worldMotionVector = MWVector3D(3, 0, 0);
    const VCGeoPoint2D pointer = villain->sprite->GetBoundingBox().GetCenter();
    ASSERT_TRUE(Preview(15, pointer));
    MWVector3D body;
    villain->GetBodyPoint(body, MWElementActor::kCurrentPosture);
    const MWVector3D launch = projectile().startPoint;
    const float squared = TableWeightedSquared(body, launch);
    MWVector3D velocity;
    ComputeThrowVelocity(velocity, body.Minus(launch), squared >= 40000.0f ? 20.0f : 30.0f, 0.6f,
                         nullptr);
    // Aimed at his body, with twice his motion added.
    ASSERT_FALSE(projectile().flightPath.empty());
    const MWVector3D first = projectile().flightPath.front().point;
    EXPECT_NEAR(first.x, launch.x + 2.0f * (velocity.x + 6.0f), 1e-3f);
    EXPECT_NEAR(first.y, launch.y + 2.0f * velocity.y, 1e-3f);
    EXPECT_NEAR(first.z, launch.z + 2.0f * velocity.z, 1e-3f);
}

TEST_F(ThrowTableTest, TheDaggerFliesStraightToItsTarget)
{
    auto* brannock = NewActor<Member<MWBrannock>>();
    brannock->sprite->SetPosition(VCGeoPoint2D(100, 200));
    brannock->sprite->Update();
    engine->brannock = brannock;
    // Nothing to throw at: refused, however still the pointer.
    EXPECT_FALSE(Preview(8, VCGeoPoint2D(160, 200)));
    EXPECT_EQ(engine->previewShown, 0);

    auto* target = NewActor<TableDaggerTarget>();
    target->sprite->SetPosition(VCGeoPoint2D(160, 200));
    target->sprite->Update();
    // The dagger does not wait for the pointer to stand still.
    engine->previewProjectile->SetSubtype(8);
    engine->stillPasses = 0;
    ASSERT_TRUE(engine->UpdateThrowPreview(engine->throwPreviewPoint, VCGeoPoint2D(160, 200)));
    EXPECT_EQ(engine->previewShown, 1);
    MWVector3D body;
    brannock->GetBodyPoint(body, MWElementActor::kCurrentPosture);
    const MWVector3D start = projectile().startPoint;
    EXPECT_FLOAT_EQ(start.x, body.x);
    EXPECT_FLOAT_EQ(start.y, body.y);
    EXPECT_FLOAT_EQ(start.z, body.z);
    ASSERT_EQ(projectile().flightPath.size(), 1u);
    const MWVector3D aim = MWEngine::DaggerAimPoint(target);
    EXPECT_FLOAT_EQ(projectile().flightPath[0].point.x, aim.x);
    EXPECT_FLOAT_EQ(projectile().flightPath[0].point.y, aim.y);
    EXPECT_FLOAT_EQ(projectile().flightPath[0].point.z, aim.z);
}

TEST_F(ThrowTableTest, TheLevelFlaskFliesUnderACeilingOfAtLeast180)
{
    struct Case {
        float standing;
        float ceiling;
    } const cases[] = {{0.0f, 180.0f}, {100.0f, 180.0f}, {200.0f, 250.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.standing);
        engine->parson->sprite->worldPoint.z = c.standing;
        // Moving: nothing; still: the simulated path.
        engine->previewProjectile->SetSubtype(10);
        engine->previewShown = 0;
        engine->stillPasses = 1;
        EXPECT_FALSE(engine->UpdateThrowPreview(engine->throwPreviewPoint, VCGeoPoint2D(300, 360)));
        EXPECT_TRUE(Preview(10, VCGeoPoint2D(300, kTableRow)));
        EXPECT_EQ(engine->previewShown, 1);
        EXPECT_FLOAT_EQ(projectile().cruiseHeight, c.ceiling);
    }
}

} // namespace
