// Times one world tick with 2,000 idle elements and 30 humans among 5 moving mobiles and, in the
// same run, a bare loop of the same Update calls and the same stable sort: the target is under
// 0.5 ms a tick and at most twice the bare loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "support/BenchShort.h"
#include "support/TestElement.h"

namespace {

constexpr int kIdle = 2000;
constexpr int kHumans = 30;
constexpr int kMobiles = 5;
const int kPasses = BenchCount(2000);

// An element whose update does what an idle element's does: nothing, and stays.
class IdleElement : public TestElement {
public:
    bool Update() override { return true; }
};

float Coordinate(float range) { return static_cast<float>(ShellRand()) / kShellRandMax * range; }

void Populate(MWEngine& world)
{
    ShellSeedRandom(11);
    for (int i = 0; i < kIdle; ++i) {
        auto* element = new IdleElement;
        element->sprite->displayLayer = ShellRand() % 4;
        element->sprite->depth = Coordinate(2000.0f);
        world.elementList.push_back(element);
    }
    for (int m = 0; m < kMobiles; ++m) {
        auto* mobile = new MWElementMobile;
        const float x = 300.0f * m;
        mobile->sprite->SetPosition(VCGeoPoint2D(x + 50.0f, 50.0f));
        mobile->speed = 0.0f; // standing: the tick moves none of them
        mobile->boundingBox = VCGeoBoundingBox2D(x, 0.0f, x + 100.0f, 100.0f);
        for (const VCGeoPoint2D& p : {VCGeoPoint2D(x, 0), VCGeoPoint2D(x + 100, 0),
                                      VCGeoPoint2D(x + 100, 100), VCGeoPoint2D(x, 100)})
            mobile->outline.AddPoint(p);
        mobile->moving = 1;
        world.elementList.push_back(mobile);
        world.mobileList.push_back(mobile);
    }
    // Humans around the mobiles, none under one, so that no hit is queued.
    for (int h = 0; h < kHumans; ++h) {
        auto* human = new MWElementActorNPCCivilian;
        const float hx = 300.0f * (h % kMobiles) + Coordinate(100.0f);
        const float hy = 110.0f + Coordinate(100.0f);
        human->sprite->SetPosition(VCGeoPoint2D(hx, hy));
        human->sprite->depth = hy;
        world.elementList.push_back(human);
    }
    world.SortElementsForDrawing();
}

double MicrosecondsSince(std::chrono::steady_clock::time_point start, int passes)
{
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / passes;
}

} // namespace

int main()
{
    MWEngine world(nullptr, nullptr);
    Populate(world);
    world.tickCounter = 1;

    // Warm both up once.
    world.Tick();
    auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPasses; ++pass) world.Tick();
    const double tick = MicrosecondsSince(start, kPasses);

    std::vector<MWElement*> bare = world.elementList;
    start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPasses; ++pass) {
        for (MWElement* element : bare)
            if (element->active != 0 && !element->Update()) element->active = 0;
        std::stable_sort(bare.begin(), bare.end(), CompareDrawOrderCallback);
    }
    const double baseline = MicrosecondsSince(start, kPasses);

    std::printf("world tick, %d idle elements, %d humans, %d mobiles: %.1f us (target < 500 us)\n",
                kIdle, kHumans, kMobiles, tick);
    std::printf("bare loop of the same updates and stable sort:         %.1f us\n", baseline);
    std::printf("ratio: %.2f (target <= 2)\n", tick / baseline);
    return 0;
}
