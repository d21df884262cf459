// Times the world's stable sort of 2,000 elements by draw order (target under 0.2 ms) beside a
// stable sort of as many bare floats, and one tick of 100 movers among 2,000 elements, one
// avoidance step each (target under 1 ms), beside 100 bare scans of the element list.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Elements/MWElement.h"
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

float Coordinate() { return static_cast<float>(ShellRand()) / kShellRandMax * kField; }

} // namespace

int main()
{
    ShellSeedRandom(11);
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    std::vector<MWElement*> elements;
    for (int i = 0; i < kElements; ++i) {
        auto* element = new TestElement;
        element->kind = (i % 3 == 0) ? 0x003 : 0x001;
        element->sprite->displayLayer = static_cast<int32_t>(ShellRand() % 4);
        element->sprite->depth = Coordinate();
        element->sprite->standingBox = VCGeoBoundingBox2D(-3, -3, 3, 3);
        element->sprite->SetPosition({Coordinate(), Coordinate()});
        element->sprite->Update();
        elements.push_back(element);
    }
    engine->elementList = elements;

    // Draw order: the list is shuffled back before every sort.
    std::vector<MWElement*> shuffled = elements;
    std::vector<MWElement*> work;
    const double sortTime = MedianMicroseconds(kRuns, [&](int) {
        work = shuffled;
        std::stable_sort(work.begin(), work.end(), CompareDrawOrderCallback);
    });
    std::vector<float> depths;
    for (MWElement* e : elements) depths.push_back(e->sprite->depth);
    std::vector<float> floats;
    const double floatSort = MedianMicroseconds(kRuns, [&](int) {
        floats = depths;
        std::stable_sort(floats.begin(), floats.end());
    });

    // One tick of movers: each steps towards a target across the field.
    std::vector<MWSprite*> movers;
    for (int i = 0; i < kMovers; ++i) {
        MWSprite* s = elements[static_cast<size_t>(i) * (kElements / kMovers)]->sprite;
        s->targetPoint = VCGeoPoint2D(kField - s->groundPoint.x, kField - s->groundPoint.y);
        movers.push_back(s);
    }
    std::vector<VCGeoPoint2D> starts;
    for (MWSprite* s : movers) starts.push_back(s->groundPoint);
    volatile float sink = 0.0f;
    const double tickTime = MedianMicroseconds(kRuns, [&](int) {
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
    });
    const double scanTime = MedianMicroseconds(kRuns, [&](int) {
        for (MWSprite* mover : movers) {
            const VCGeoBoundingBox2D box(mover->groundPoint.x - 34, mover->groundPoint.y - 34,
                                         mover->groundPoint.x + 34, mover->groundPoint.y + 34);
            int near = 0;
            for (MWElement* e : engine->elementList)
                near += (e->active != 0 && box.Contains(e->sprite->groundPoint)) ? 1 : 0;
            sink = sink + static_cast<float>(near);
        }
    });

    std::printf("stable sort of %d elements by draw order: %.1f us (target under 200 us: %s)\n",
                kElements, sortTime, sortTime < 200.0 ? "met" : "MISSED");
    std::printf("baseline: stable sort of %d floats: %.1f us (ratio %.1f)\n", kElements, floatSort,
                sortTime / floatSort);
    std::printf("one tick of %d movers among %d elements: %.1f us (target under 1000 us: %s)\n",
                kMovers, kElements, tickTime, tickTime < 1000.0 ? "met" : "MISSED");
    std::printf("baseline: %d bare scans of the element list: %.1f us (ratio %.1f)\n", kMovers,
                scanTime, tickTime / scanTime);
    for (MWElement* e : elements) delete e;
    engine->elementList.clear();
    return 0;
}
