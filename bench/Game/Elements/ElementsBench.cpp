// Times the world's stable sort of 2,000 elements by draw order (target under 0.2 ms) beside a
// stable sort of as many bare floats, and one tick of 100 movers among 2,000 and among 20,000
// elements, one avoidance step each (target under 0.2 ms, and at most 1.5 times that among
// 20,000), beside the same tick reading the whole list and 100 bare scans of the list.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Elements/MWElement.h"
#include "Elements/MWElementCells.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"
#include "support/TestElement.h"

namespace {

constexpr int kElements = 2000;
constexpr int kMovers = 100;
constexpr int kRuns = 200;
constexpr float kField = 1500.0f;

constexpr int kManyElements = 20000;
constexpr double kTickTarget = 200.0;
constexpr float kManyField = kField * 3.1623f;

float Coordinate(float field) { return static_cast<float>(ShellRand()) / kShellRandMax * field; }

MWElement* NewElement(float field)
{
    static int made = 0;
    auto* element = new TestElement;
    element->kind = (made++ % 3 == 0) ? 0x003 : 0x001;
    element->sprite->displayLayer = static_cast<int32_t>(ShellRand() % 4);
    element->sprite->depth = Coordinate(field);
    element->sprite->standingBox = VCGeoBoundingBox2D(-3, -3, 3, 3);
    element->sprite->SetPosition({Coordinate(field), Coordinate(field)});
    element->sprite->Update();
    return element;
}

// One tick of movers, each stepping once towards a target across the field: as the world's
// update pass runs it (neighbours by cell), as it ran before (every mover reads the whole list),
// and the bare scans of the list. Answers the first.
double MoverTicks(MWEngine& engine, const std::vector<MWElement*>& elements, double target)
{
    const int count = static_cast<int>(elements.size());
    float field = 0.0f;
    for (MWElement* e : elements) field = std::max(field, e->sprite->groundPoint.x);
    std::vector<MWSprite*> movers;
    for (int i = 0; i < kMovers; ++i) {
        MWSprite* s = elements[static_cast<size_t>(i) * (elements.size() / kMovers)]->sprite;
        s->targetPoint = VCGeoPoint2D(field - s->groundPoint.x, field - s->groundPoint.y);
        movers.push_back(s);
    }
    std::vector<VCGeoPoint2D> starts;
    for (MWSprite* s : movers) starts.push_back(s->groundPoint);
    volatile float sink = 0.0f;
    const auto step = [&]() {
        for (size_t m = 0; m < movers.size(); ++m) {
            MWSprite& s = *movers[m];
            s.SetPosition(starts[m]);
            s.avoiding = 0;
            s.InvalidateMotion();
            s.UpdateMotionVector(true);
            bool blocked = false;
            s.StepWithAvoidance(4.0f, blocked);
            sink = sink + s.groundPoint.x;
        }
    };
    const double tickTime = MedianMicroseconds(kRuns, [&](int) {
        const MWElementCells::Steady steady(engine.elementList);
        step();
    });
    std::vector<VCGeoPoint2D> ends;
    for (MWSprite* s : movers) ends.push_back(s->groundPoint);
    // The whole-list figures of the larger list take fewer runs: each costs ten times as much.
    const int slowRuns = std::max(20, kRuns * kElements / count);
    const double wholeListTime = MedianMicroseconds(slowRuns, [&](int) { step(); });
    bool same = true;
    for (size_t m = 0; m < movers.size(); ++m) same = same && ends[m] == movers[m]->groundPoint;
    const double scanTime = MedianMicroseconds(slowRuns, [&](int) {
        for (MWSprite* mover : movers) {
            const VCGeoBoundingBox2D box(mover->groundPoint.x - 34, mover->groundPoint.y - 34,
                                         mover->groundPoint.x + 34, mover->groundPoint.y + 34);
            int near = 0;
            for (MWElement* e : engine.elementList)
                near += (e->active != 0 && box.Contains(e->sprite->groundPoint)) ? 1 : 0;
            sink = sink + static_cast<float>(near);
        }
    });
    std::printf("one tick of %d movers among %d elements: %.1f us (target under %.0f us: %s)\n",
                kMovers, count, tickTime, target, tickTime < target ? "met" : "MISSED");
    std::printf("before: every mover reads the whole list: %.1f us (ratio %.2f), same steps: %s\n",
                wholeListTime, tickTime / wholeListTime, same ? "yes" : "NO");
    std::printf("baseline: %d bare scans of the element list: %.1f us (ratio %.2f)\n", kMovers,
                scanTime, tickTime / scanTime);
    return tickTime;
}

} // namespace

int main()
{
    ShellSeedRandom(11);
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    std::vector<MWElement*> elements;
    for (int i = 0; i < kElements; ++i) elements.push_back(NewElement(kField));
    engine->elementList = elements;

    // Draw order: the list is shuffled back before every sort, the world's and the comparison's.
    std::vector<MWElement*> shuffled = elements;
    const double sortTime = MedianMicroseconds(kRuns, [&](int) {
        engine->elementList = shuffled;
        engine->SortElementsForDrawing();
    });
    std::vector<MWElement*> work;
    const double comparisonSort = MedianMicroseconds(kRuns, [&](int) {
        work = shuffled;
        std::stable_sort(work.begin(), work.end(), CompareDrawOrderCallback);
    });
    const bool sameOrder = work == engine->elementList;
    engine->elementList = elements;
    std::vector<float> depths;
    for (MWElement* e : elements) depths.push_back(e->sprite->depth);
    std::vector<float> floats;
    const double floatSort = MedianMicroseconds(kRuns, [&](int) {
        floats = depths;
        std::stable_sort(floats.begin(), floats.end());
    });

    std::printf("stable sort of %d elements by draw order: %.1f us (target under 200 us: %s)\n",
                kElements, sortTime, sortTime < 200.0 ? "met" : "MISSED");
    std::printf("baseline: stable sort of %d floats: %.1f us (ratio %.1f)\n", kElements, floatSort,
                sortTime / floatSort);
    std::printf("before: stable sort by the comparison: %.1f us (ratio %.2f), same order: %s\n",
                comparisonSort, sortTime / comparisonSort, sameOrder ? "yes" : "NO");
    const double tick = MoverTicks(*engine, elements, kTickTarget);
    for (MWElement* e : elements) delete e;
    elements.clear();
    // Ten times the elements over ten times the ground: as many near each mover.
    for (int i = 0; i < kManyElements; ++i) elements.push_back(NewElement(kManyField));
    engine->elementList = elements;
    const double manyTick = MoverTicks(*engine, elements, 1.5 * kTickTarget);
    std::printf("ratio of the tick among %d elements to the tick among %d: %.2f\n", kManyElements,
                kElements, manyTick / tick);
    for (MWElement* e : elements) delete e;
    engine->elementList.clear();
    return 0;
}
