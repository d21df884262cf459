// The main thread's side of path requests: Update with nothing ready, Update collecting a
// 20-point route while handing over the next request (each beside a bare baseline), and the
// requests served per second through the worker on a generated 2,048 x 2,048 level with 60
// rectangles, beside the synchronous mode on the same requests.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "AI/MWPathFinder.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWSprite.h"
#include "LevelWriter/RectangleLevel.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "support/PathBenchWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

double Nanos(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::nano>(to - from).count();
}

using World = PathBenchWorld;

struct Pair {
    VCGeoPoint2D start, goal;
};

// Draws random pairs and keeps those that pass the IsFree tests until count are found; it would
// not end on a level without such points. The start must be free for both 0 and 1 as the last
// argument, the goal for 0 only. The fixed seed gives the same pairs each time the program runs.
std::vector<Pair> FreePairs(const RectangleLevel& level, size_t count)
{
    std::vector<Pair> pairs;
    uint32_t state = 99;
    auto next = [&](int range) {
        // The state wraps modulo 2^32, where the lowest bits of such a generator repeat after a
        // few steps; the shift by 8 drops them. The result is a whole number from 0 to range - 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) % static_cast<uint32_t>(range));
    };
    while (pairs.size() < count) {
        const VCGeoPoint2D a(next(level.width), next(level.height));
        const VCGeoPoint2D b(next(level.width), next(level.height));
        if (level.IsFree(a.x, a.y, 0) && level.IsFree(b.x, b.y, 0) && level.IsFree(a.x, a.y, 1))
            pairs.push_back({a, b});
    }
    return pairs;
}

// The request is allocated here and goes to the finder through RequestPath; the caller gets it
// back in Update's out argument and deletes it. All requests share one actor, so each call moves
// its sprite, and queueing a batch leaves it at the last pair's start.
MWPathRequest* Request(MWElementActor& actor, const Pair& pair)
{
    actor.sprite->SetPosition(pair.start);
    auto* request = new MWPathRequest;
    request->sectorId = 0;
    request->start = pair.start;
    request->goal = pair.goal;
    request->actor = &actor;
    return request;
}

// Returns at once if the finder is neither holding a ready request nor searching; otherwise it
// yields and looks again, with no time limit.
void WaitWhileBusy(const MWPathFinder& finder)
{
    for (;;) {
        const uint8_t state = finder.GetState();
        if (state != MWPathFinder::PF_REQUEST_READY && state != MWPathFinder::PF_SEARCHING) return;
        std::this_thread::yield();
    }
}

void UpdateCosts(World& world, MWElementActor& actor, const std::vector<Pair>& pairs)
{
    MWPathFinder& finder = world.finder;
    finder.StartThread();
    MWPathRequest* out = nullptr;
    std::vector<VCGeoPoint2D> points;
    points.reserve(64);
    // Nothing ready: idle with an empty list.
    const int calls = 1000000;
    auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) finder.Update({}, out, points);
    auto t1 = Clock::now();
    // The baseline makes an acquire load and an emptiness check per pass. The count of hits feeds
    // the printed 0 or 1, which keeps the loop's result in use.
    std::atomic<uint8_t> bare{MWPathFinder::PF_IDLE};
    std::vector<MWPathRequest*> empty;
    int idle = 0;
    auto t2 = Clock::now();
    for (int i = 0; i < calls; ++i)
        idle += bare.load(std::memory_order_acquire) == MWPathFinder::PF_IDLE && empty.empty();
    auto t3 = Clock::now();
    std::printf("Update, nothing ready: %.1f ns; bare state load and list check: %.1f ns (%d)\n",
                Nanos(t0, t1) / calls, Nanos(t2, t3) / calls, idle > 0 ? 1 : 0);

    // Collecting a 20-point route while the next request is handed over.
    std::vector<double> collects, copies;
    VCGeoPolyLine2DList route;
    for (int k = 0; k < 20; ++k) route.AddPoint(VCGeoPoint2D(10.0f * k, 5.0f * k));
    // Uses pairs[i] unchecked, so at least 400 pairs are needed. Two requests are kept in the list
    // before each sample, so that one is left to hand over when the timed Update collects a route.
    for (size_t i = 0; i < 400; ++i) {
        while (finder.Requests().size() < 2) finder.RequestPath(Request(actor, pairs[i]));
        // An idle finder has no search to wait for, so this untimed call hands it a request first.
        // Otherwise the previous sample's timed Update has already done so.
        if (finder.GetState() == MWPathFinder::PF_IDLE) finder.Update({}, out, points);
        WaitWhileBusy(finder);
        // The worker waits: the route it left is replaced by one of 20 points.
        finder.result.clear();
        for (int k = 0; k < route.GetPointCount(); ++k) finder.result.push_back(*route.GetPoint(k));
        const auto c0 = Clock::now();
        const bool delivered = finder.Update({}, out, points);
        const auto c1 = Clock::now();
        // Samples count only if Update delivered all 20 planted points, so collects may hold fewer
        // entries than copies, which gets one per pass.
        if (delivered && points.size() == 20) collects.push_back(Nanos(c0, c1));
        delete out;
        out = nullptr;
        std::vector<VCGeoPoint2D> copy;
        const auto d0 = Clock::now();
        // The vector starts without memory, so the bare copy's time includes one allocation, while
        // points had its room reserved before the loop.
        copy.reserve(32);
        for (int k = 0; k < route.GetPointCount(); ++k) copy.push_back(*route.GetPoint(k));
        const auto d1 = Clock::now();
        copies.push_back(Nanos(d0, d1));
    }
    // The last timed Update may have handed over another request, so its search is waited out
    // before the thread is stopped.
    WaitWhileBusy(finder);
    finder.StopThread();
    std::sort(collects.begin(), collects.end());
    std::sort(copies.begin(), copies.end());
    // Without a single full delivery, front() and the median index would read from an empty
    // vector. With all 400 samples the median is entry 200, the upper of the two middle ones.
    if (!collects.empty())
        std::printf("Update collecting 20 points and handing over: median %.2f us, fastest "
                    "%.2f us; copying the 20 points bare: %.2f us\n",
                    collects[collects.size() / 2] / 1000.0, collects.front() / 1000.0,
                    copies[copies.size() / 2] / 1000.0);
}

// Queues all requests, then calls Update until each has come back, and returns requests per
// second. The mode is set before StartThread. A non-null out marks a finished request whether or
// not it has a route, so failed searches count as served, and routes counts just those delivered
// with points.
double Serve(World& world, MWElementActor& actor, const std::vector<Pair>& pairs, bool synchronous,
             size_t& routes)
{
    MWPathFinder& finder = world.finder;
    finder.SetSynchronous(synchronous);
    finder.StartThread();
    routes = 0;
    size_t done = 0;
    MWPathRequest* out = nullptr;
    std::vector<VCGeoPoint2D> points;
    const auto t0 = Clock::now();
    // Allocating and queueing the requests falls inside the timing, in both modes alike.
    for (const Pair& pair : pairs) finder.RequestPath(Request(actor, pair));
    while (done < pairs.size()) {
        // Polls without yielding, so in the threaded mode the main thread keeps spinning while the
        // worker searches.
        const bool delivered = finder.Update({}, out, points);
        if (out != nullptr) {
            ++done;
            routes += delivered && !points.empty() ? 1 : 0;
            delete out;
            out = nullptr;
        }
    }
    const auto t1 = Clock::now();
    finder.StopThread();
    // Nanoseconds become seconds first: 1,000 requests in 50,000,000 ns are 0.05 s, giving 20,000
    // per second. The clock was read before StopThread, so shutting down is not counted.
    return static_cast<double>(pairs.size()) / (Nanos(t0, t1) / 1e9);
}

} // namespace

int main()
{
    RectangleLevelOptions options;
    options.width = 2048;
    options.height = 2048;
    options.rectangleCount = 60;
    World world;
    if (!world.Load(RectangleLevel::Generate(options))) {
        std::printf("level did not load\n");
        return 1;
    }
    MWElementActorAnimal actor;
    actor.sprite->standingBox = VCGeoBoundingBox2D(-7, -7, 7, 7);
    actor.sprite->standingBoxIndex = 0;
    actor.sprite->lyingBoxIndex = 0;
    // One list serves all the measurements, so both modes get the same requests in the same order;
    // UpdateCosts uses its first 400 pairs.
    const std::vector<Pair> pairs = FreePairs(world.level, 1000);
    UpdateCosts(world, actor, pairs);
    size_t threadedRoutes = 0, synchronousRoutes = 0;
    const double threaded = Serve(world, actor, pairs, false, threadedRoutes);
    const double synchronous = Serve(world, actor, pairs, true, synchronousRoutes);
    std::printf("Requests served per second, 1,000 requests: worker %.0f (%zu routes); "
                "synchronous %.0f (%zu routes)\n",
                threaded, threadedRoutes, synchronous, synchronousRoutes);
    return 0;
}
