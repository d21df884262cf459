// The elements filed by cell: a gather finds every element a scan of the list finds, in list
// order, through every way a ground point is written; it answers only while the list holds
// still; and walkers step exactly as they did reading the whole list.
#include "Elements/MWElementCells.h"

#include <gtest/gtest.h>

#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"
#include "support/RepulsivePost.h"
#include "support/TestElement.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

float Somewhere(float field) { return static_cast<float>(ShellRand()) / kShellRandMax * field; }

class CellsWorld : public ::testing::Test {
protected:
    void SetUp() override { engine = std::make_unique<MWEngine>(nullptr, nullptr); }
    void TearDown() override
    {
        for (MWElement* element : engine->elementList) delete element;
        engine->elementList.clear();
        engine.reset();
    }
    MWElement* Add(const VCGeoPoint2D& at)
    {
        auto* element = new TestElement;
        element->kind = 0x001;
        element->sprite->SetPosition(at);
        element->sprite->Update();
        engine->elementList.push_back(element);
        return element;
    }
    // The list positions a whole-list scan finds in the box, against those the gather gave.
    void ExpectSameAsScan(const VCGeoBoundingBox2D& box)
    {
        std::vector<uint32_t> gathered;
        ASSERT_TRUE(MWElementCells::Gather(box, gathered));
        for (size_t k = 1; k < gathered.size(); ++k) ASSERT_LT(gathered[k - 1], gathered[k]);
        for (const uint32_t i : gathered) ASSERT_LT(i, engine->elementList.size());
        std::vector<uint32_t> inBox;
        for (const uint32_t i : gathered)
            if (box.Contains(engine->elementList[i]->sprite->groundPoint)) inBox.push_back(i);
        std::vector<uint32_t> scanned;
        for (size_t i = 0; i < engine->elementList.size(); ++i)
            if (box.Contains(engine->elementList[i]->sprite->groundPoint))
                scanned.push_back(static_cast<uint32_t>(i));
        EXPECT_EQ(inBox, scanned);
    }
    std::unique_ptr<MWEngine> engine;
};

TEST_F(CellsWorld, GathersWhatTheScanFindsThroughEveryMove)
{
    ShellSeedRandom(5);
    constexpr float kField = 3000.0f;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 800; ++i) Add({Somewhere(kField), Somewhere(kField)});
    // Points that are not numbers or not finite take no part in the layout.
    for (const VCGeoPoint2D& odd :
         {VCGeoPoint2D(nan, 5.0f), VCGeoPoint2D(inf, -inf), VCGeoPoint2D(-40.0f, 3100.0f)})
        Add(odd);
    const MWElementCells::Steady steady(engine->elementList);
    auto& list = engine->elementList;
    for (int round = 0; round < 12; ++round) {
        for (int q = 0; q < 40; ++q) {
            const VCGeoPoint2D c(Somewhere(kField + 400) - 200, Somewhere(kField + 400) - 200);
            const float half = 2.0f + Somewhere(150.0f);
            ExpectSameAsScan({c.x - half, c.y - half, c.x + half, c.y + half});
        }
        // Far, huge, NaN and no boxes.
        ExpectSameAsScan({-inf, -inf, inf, inf});
        ExpectSameAsScan({-1e30f, 1e29f, -1e29f, 1e31f});
        ExpectSameAsScan({nan, 0.0f, 100.0f, nan});
        ExpectSameAsScan(VCGeoBoundingBox2D());
        // Moves through each writer of the ground point, some of them far or not a number.
        for (int m = 0; m < 150; ++m) {
            MWSprite& s = *list[ShellRand() % list.size()]->sprite;
            const VCGeoPoint2D to(Somewhere(kField), Somewhere(kField));
            switch (m % 5) {
            case 0: s.SetPosition(to); break;
            case 1: PlaceAtWorldPoint(*list[m % list.size()], to.x, to.y, Somewhere(40.0f)); break;
            case 2: {
                MWLocation location;
                location.x = to.x;
                location.y = to.y;
                s.SetLocation(location);
                break;
            }
            case 3:
                s.SetTopLeft(to);
                s.Update();
                break;
            default:
                s.SetPosition(m % 10 == 4 ? VCGeoPoint2D(nan, nan) : VCGeoPoint2D(-5e3f, to.y));
            }
        }
    }
}

TEST_F(CellsWorld, AFarFlungListTakesWiderCells)
{
    ShellSeedRandom(9);
    for (int i = 0; i < 200; ++i) Add({Somewhere(500.0f), Somewhere(500.0f)});
    Add({-3e38f, 3e38f});
    Add({3e38f, -3e38f});
    const MWElementCells::Steady steady(engine->elementList);
    for (int q = 0; q < 50; ++q) {
        const VCGeoPoint2D c(Somewhere(500.0f), Somewhere(500.0f));
        ExpectSameAsScan({c.x - 20.0f, c.y - 20.0f, c.x + 20.0f, c.y + 20.0f});
    }
    ExpectSameAsScan({-3e38f, 0.0f, 0.0f, 3e38f});
}

TEST_F(CellsWorld, AnswersOnlyWhileTheListHoldsStill)
{
    for (int i = 0; i < 10; ++i) Add({10.0f * i, 0.0f});
    const VCGeoBoundingBox2D box(0.0f, -1.0f, 100.0f, 1.0f);
    std::vector<uint32_t> gathered;
    EXPECT_FALSE(MWElementCells::Gather(box, gathered));
    {
        const MWElementCells::Steady outer(engine->elementList);
        {
            const MWElementCells::Steady inner(engine->elementList);
            EXPECT_TRUE(MWElementCells::Gather(box, gathered));
        }
        EXPECT_TRUE(MWElementCells::Gather(box, gathered));
        EXPECT_EQ(gathered.size(), 10u);
        // A list that grew under the scope is not trusted again until the next one.
        engine->elementList.reserve(64);
        Add({5.0f, 0.0f});
        EXPECT_FALSE(MWElementCells::Gather(box, gathered));
        EXPECT_TRUE(gathered.empty());
    }
    EXPECT_FALSE(MWElementCells::Gather(box, gathered));
    {
        const MWElementCells::Steady again(engine->elementList);
        EXPECT_TRUE(MWElementCells::Gather(box, gathered));
        EXPECT_EQ(gathered.size(), 11u);
    }
    // One element listed twice cannot be followed when it moves.
    engine->elementList.push_back(engine->elementList.front());
    {
        const MWElementCells::Steady twice(engine->elementList);
        EXPECT_FALSE(MWElementCells::Gather(box, gathered));
    }
    engine->elementList.pop_back();
}

// Between two passes elements move, leave the list (deleted, or kept aside as a carried item is),
// join it and change places (as a new draw order does), and a deleted element's place goes to a
// new one, often at the same address while its sprite is elsewhere. The next pass, refiling only
// what changed, gathers what a scan finds.
TEST_F(CellsWorld, APassFindsWhatChangedSinceTheLastOne)
{
    ShellSeedRandom(23);
    constexpr float kField = 2000.0f;
    const auto somewhere = [] { return VCGeoPoint2D(Somewhere(kField), Somewhere(kField)); };
    for (int i = 0; i < 600; ++i) Add(somewhere());
    auto& list = engine->elementList;
    const auto pick = [&list] { return static_cast<size_t>(ShellRand()) % list.size(); };
    // Places shift behind a removal or an insertion: kept to the last fifth, so that each pass
    // refiles a part of the list rather than filing it all anew.
    const auto pickLate = [&list] {
        return list.size() - 1 - static_cast<size_t>(ShellRand()) % (list.size() / 5);
    };
    std::vector<uint32_t> gathered;
    std::vector<std::unique_ptr<MWElement>> aside;
    for (int round = 0; round < 8; ++round) {
        {
            const MWElementCells::Steady steady(list);
            ASSERT_TRUE(MWElementCells::Gather({0.0f, 0.0f, 1.0f, 1.0f}, gathered));
        }
        // Around each: where something was, and where it is now.
        std::vector<VCGeoPoint2D> watched;
        for (int m = 0; m < 20; ++m) {
            MWSprite& moved = *list[pick()]->sprite;
            watched.push_back(moved.groundPoint);
            moved.SetPosition(somewhere());
            watched.push_back(moved.groundPoint);
        }
        // Removed: every later place shifts down.
        for (int r = 0; r < 5; ++r) {
            const size_t at = pickLate();
            watched.push_back(list[at]->sprite->groundPoint);
            delete list[at];
            list.erase(list.begin() + static_cast<ptrdiff_t>(at));
        }
        // Kept aside, moved there, and back a round later.
        const size_t taken = pickLate();
        watched.push_back(list[taken]->sprite->groundPoint);
        aside.emplace_back(list[taken]);
        list.erase(list.begin() + static_cast<ptrdiff_t>(taken));
        aside.back()->sprite->SetPosition(somewhere());
        if (round % 2 == 1) {
            MWElement* back = aside.front().release();
            aside.erase(aside.begin());
            list.insert(list.begin() + static_cast<ptrdiff_t>(pickLate()), back);
            watched.push_back(back->sprite->groundPoint);
        }
        // The same place, a new element: the old sprite's memory is held so that the new
        // element gets another sprite.
        const size_t replaced = pick();
        watched.push_back(list[replaced]->sprite->groundPoint);
        delete list[replaced];
        const auto held = std::make_unique<MWSprite>();
        list[replaced] = Add(somewhere());
        list.pop_back();
        watched.push_back(list[replaced]->sprite->groundPoint);
        // Added in the middle and at the end.
        for (int a = 0; a < 6; ++a) {
            MWElement* added = Add(somewhere());
            watched.push_back(added->sprite->groundPoint);
            if (a % 2 == 1) continue;
            list.pop_back();
            list.insert(list.begin() + static_cast<ptrdiff_t>(pickLate()), added);
        }
        for (int w = 0; w < 10; ++w) std::swap(list[pick()], list[pick()]);
        const MWElementCells::Steady steady(list);
        for (const VCGeoPoint2D& p : watched)
            ExpectSameAsScan({p.x - 40.0f, p.y - 40.0f, p.x + 40.0f, p.y + 40.0f});
        for (int q = 0; q < 20; ++q) {
            const VCGeoPoint2D c = somewhere();
            ExpectSameAsScan({c.x - 100.0f, c.y - 100.0f, c.x + 100.0f, c.y + 100.0f});
        }
    }
}

// A loaded world writes its points field by field: forgetting the filing files it anew.
TEST_F(CellsWorld, AForgottenFilingIsMadeAnew)
{
    for (int i = 0; i < 50; ++i) Add({20.0f * i, 20.0f * i});
    std::vector<uint32_t> gathered;
    {
        const MWElementCells::Steady steady(engine->elementList);
        ASSERT_TRUE(MWElementCells::Gather({0.0f, 0.0f, 1.0f, 1.0f}, gathered));
    }
    // The diagonal turned over.
    for (MWElement* element : engine->elementList)
        element->sprite->groundPoint.y = 980.0f - element->sprite->groundPoint.x;
    MWElementCells::Forget();
    const MWElementCells::Steady steady(engine->elementList);
    for (int i = 0; i < 50; i += 7) {
        const float x = 20.0f * i;
        ExpectSameAsScan({x - 5.0f, 975.0f - x, x + 5.0f, 985.0f - x});
        ExpectSameAsScan({x - 5.0f, x - 5.0f, x + 5.0f, x + 5.0f});
    }
}

// Stakes a little wider than the usual post.
constexpr float kStakeWidth = 7.0f;

// Walkers cross a field of stakes, some of them walkers' own, for a number of ticks; the
// places and avoidance states after each tick.
std::vector<float> WalkTheField(MWEngine& engine, bool byCell)
{
    ShellSeedRandom(17);
    constexpr float kField = 600.0f;
    std::vector<MWSprite*> walkers;
    for (int i = 0; i < 400; ++i) {
        auto* stake = new RepulsivePost(kStakeWidth);
        stake->sprite->standingBox = VCGeoBoundingBox2D(-2, -2, 2, 2);
        stake->sprite->SetPosition({Somewhere(kField), Somewhere(kField)});
        stake->sprite->Update();
        engine.elementList.push_back(stake);
        if (i % 2 == 0) {
            stake->sprite->targetPoint = VCGeoPoint2D(Somewhere(kField), Somewhere(kField));
            walkers.push_back(stake->sprite);
        }
    }
    std::vector<float> trace;
    for (int tick = 0; tick < 40; ++tick) {
        std::unique_ptr<MWElementCells::Steady> steady;
        if (byCell) steady = std::make_unique<MWElementCells::Steady>(engine.elementList);
        for (MWSprite* walker : walkers) {
            walker->InvalidateMotion();
            walker->UpdateMotionVector(true);
            bool blocked = false;
            walker->StepWithAvoidance(6.0f, blocked);
            trace.insert(trace.end(), {walker->groundPoint.x, walker->groundPoint.y,
                                       static_cast<float>(walker->avoiding)});
        }
    }
    for (MWElement* element : engine.elementList) delete element;
    engine.elementList.clear();
    return trace;
}

TEST_F(CellsWorld, WalkersStepAsTheWholeListWouldHave)
{
    const std::vector<float> scanned = WalkTheField(*engine, false);
    const std::vector<float> byCell = WalkTheField(*engine, true);
    ASSERT_EQ(scanned.size(), byCell.size());
    size_t detoured = 0;
    for (size_t i = 0; i < scanned.size(); ++i) {
        EXPECT_EQ(scanned[i], byCell[i]) << i;
        if (i % 3 == 2 && scanned[i] != 0.0f) ++detoured;
    }
    // The field is crowded enough that walkers do meet stakes.
    EXPECT_GT(detoured, 0u);
}

} // namespace
