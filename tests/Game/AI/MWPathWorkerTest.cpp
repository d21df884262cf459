// The path finder's worker thread: stops landing in every state end it at once, a finder
// destroyed while it searches, Update while the worker holds a request, and the synchronous mode
// giving the worker's routes and delivery order over a scripted run. Also built under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "support/AI/PathRequestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using pathrequest::Actor;
using pathrequest::MakeRequest;
using pathrequest::RequestWorld;

// Waits (bounded) until the worker holds no request.
bool WaitWhileBusy(const MWPathFinder& finder)
{
    const auto until = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        const uint8_t state = finder.GetState();
        if (state != MWPathFinder::PF_REQUEST_READY && state != MWPathFinder::PF_SEARCHING)
            return true;
        if (Clock::now() > until) return false;
        std::this_thread::yield();
    }
}

TEST(PathWorkerTest, StopsInEveryStateEndTheWorker)
{
    RequestWorld world(false);
    auto actor = world.MakeActor(P(100, 100));
    int seen[5] = {};
    std::vector<double> joins;
    for (int cycle = 0; cycle < 10000; ++cycle) {
        world.finder.StartThread();
        if (world.finder.Requests().size() < 3)
            world.finder.RequestPath(
                MakeRequest(*actor, P(300 + cycle % 600, 650), 1, cycle, cycle % 2));
        // Most cycles hand a request over; the pause before the stop varies.
        if (cycle % 8 != 0) world.Tick();
        std::atomic<int> spin{0};
        while (spin.fetch_add(1, std::memory_order_relaxed) < (cycle % 13) * (cycle % 7) * 40) {}
        // Some stops wait for the search to end, so that stops with a result ready come on any
        // machine, not only when the timing happens to allow it.
        if (cycle % 16 == 1) {
            ASSERT_TRUE(WaitWhileBusy(world.finder));
        }
        ++seen[world.finder.GetState()];
        const auto t0 = Clock::now();
        world.finder.StopThread();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        joins.push_back(ms);
        ASSERT_EQ(world.finder.GetState(), MWPathFinder::PF_STOPPED);
    }
    // A stop never waits for more than the rest of one search: joins stay under 100 ms. A
    // crowded machine (sanitizers, parallel tests) may keep a thread from running for longer now
    // and then, so the bound holds for 99 in 100; a hang would never return at all.
    std::sort(joins.begin(), joins.end());
    EXPECT_LT(joins[joins.size() * 99 / 100], 100.0);
    EXPECT_LT(joins.back(), 2000.0);
    // Stops came while idle, with a request handed over or searched, and with a result ready.
    EXPECT_GT(seen[MWPathFinder::PF_IDLE], 0);
    EXPECT_GT(seen[MWPathFinder::PF_REQUEST_READY] + seen[MWPathFinder::PF_SEARCHING], 0);
    EXPECT_GT(seen[MWPathFinder::PF_RESULT_READY], 0);
}

TEST(PathWorkerTest, FinderDestroyedWhileSearching)
{
    for (int i = 0; i < 50; ++i) {
        auto world = std::make_unique<RequestWorld>(false);
        auto actor = world->MakeActor(P(100, 100));
        world->finder.StartThread();
        world->finder.RequestPath(MakeRequest(*actor, P(900, 600), 1, 1));
        world->Tick();
        world.reset();
    }
}

TEST(PathWorkerTest, UpdateWhileTheWorkerHoldsTheRequest)
{
    RequestWorld world(false);
    auto actor = world.MakeActor(P(100, 100));
    world.finder.StartThread();
    world.finder.RequestPath(MakeRequest(*actor, P(900, 600), 1, 1));
    world.finder.RequestPath(MakeRequest(*actor, P(800, 600), 1, 2));
    MWPathRequest* out = nullptr;
    std::vector<VCGeoPoint2D> points;
    {
        // The worker cannot take the request while the test holds its mutex: state 2 stays.
        std::lock_guard<std::mutex> hold(world.finder.WorkerMutex());
        EXPECT_FALSE(world.finder.Update({}, out, points));
        EXPECT_EQ(world.finder.GetState(), MWPathFinder::PF_REQUEST_READY);
        EXPECT_FALSE(world.finder.Update({}, out, points));
        EXPECT_EQ(world.finder.GetState(), MWPathFinder::PF_REQUEST_READY);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(world.finder.Requests().size(), 2u);
    }
    ASSERT_TRUE(WaitWhileBusy(world.finder));
    {
        // Collected, and the next handed over while the worker cannot take it.
        std::lock_guard<std::mutex> hold(world.finder.WorkerMutex());
        ASSERT_TRUE(world.finder.Update({}, out, points));
        EXPECT_EQ(out->parameter, 1.0f);
        delete out;
        EXPECT_EQ(world.finder.GetState(), MWPathFinder::PF_REQUEST_READY);
    }
    // A stop while the request is in hands keeps it first; a restart searches it again.
    world.finder.StopThread();
    EXPECT_EQ(world.finder.Requests().size(), 1u);
    world.finder.StartThread();
    world.Tick();
    ASSERT_TRUE(WaitWhileBusy(world.finder));
    out = nullptr;
    ASSERT_TRUE(world.finder.Update({}, out, points));
    EXPECT_EQ(out->parameter, 2.0f);
    delete out;
}

TEST(PathWorkerTest, RequestChangedAfterItWasSearchedAheadIsSearchedAnew)
{
    // The worker searches the queued request while the first result waits; a request changed
    // in the meantime must be searched again, and one left alone keeps its own route.
    RequestWorld world(false);
    auto actor = world.MakeActor(P(100, 350));
    world.finder.StartThread();
    for (MWPathRequest* request :
         {MakeRequest(*actor, P(300, 100), 1, 1), MakeRequest(*actor, P(900, 350), 1, 2),
          MakeRequest(*actor, P(850, 150), 1, 3)})
        world.finder.RequestPath(request);
    world.Tick();
    ASSERT_TRUE(WaitWhileBusy(world.finder));
    // Time for the search ahead of the second request.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    world.finder.Requests()[1]->goal = P(900, 600);
    std::vector<std::vector<VCGeoPoint2D>> routes;
    for (int tag = 1; tag <= 3; ++tag) {
        ASSERT_TRUE(WaitWhileBusy(world.finder));
        MWPathRequest* out = nullptr;
        std::vector<VCGeoPoint2D> points;
        ASSERT_TRUE(world.finder.Update({}, out, points));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->parameter, static_cast<float>(tag));
        delete out;
        routes.push_back(points);
        if (tag == 1) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    world.finder.StopThread();
    ASSERT_FALSE(routes[1].empty());
    EXPECT_EQ(routes[1].back(), P(900, 600));
    RequestWorld same;
    ASSERT_TRUE(same.finder.FindPath(0, 0, 0, P(100, 350), P(850, 150), 0));
    EXPECT_EQ(routes[2], same.world.Route());
}

// One scripted run: requests of three actors at several priorities and footprints, cancels and
// restyles between ticks. What each tick delivered: tag, delivered or aborted, the route.
struct Delivery {
    int tag;
    bool delivered;
    std::vector<VCGeoPoint2D> points;
    bool operator==(const Delivery&) const = default;
};

std::vector<Delivery> ScriptedRun(bool synchronous)
{
    RequestWorld world(synchronous);
    std::vector<std::unique_ptr<Actor>> actors;
    for (int i = 0; i < 3; ++i) actors.push_back(world.MakeActor(P(100 + 40.0f * i, 120)));
    actors[2]->sprite->standingBoxIndex = 1;
    world.finder.StartThread();
    std::vector<Delivery> log;
    int tag = 0;
    for (int tick = 0; tick < 60; ++tick) {
        if (tick % 3 == 0 || tick % 5 == 0) {
            Actor& actor = *actors[static_cast<size_t>(tick % 3)];
            const VCGeoPoint2D goal(200 + (tick * 97) % 700, 100 + (tick * 53) % 500);
            world.finder.RequestPath(MakeRequest(actor, goal, static_cast<uint8_t>(tick % 2), ++tag,
                                                 static_cast<uint16_t>(tick % 2)));
        }
        if (tick % 11 == 4) world.finder.CancelRequest(actors[1].get());
        if (tick % 13 == 6) world.finder.RestyleToSneaking(actors[2].get());
        // The worker is given the time the synchronous mode takes for nothing.
        if (!WaitWhileBusy(world.finder)) return {};
        MWPathRequest* out = nullptr;
        std::vector<VCGeoPoint2D> points;
        const bool delivered = world.finder.Update({}, out, points);
        // An aborted search may have stopped anywhere: only delivered routes are compared.
        if (out != nullptr)
            log.push_back({static_cast<int>(out->parameter), delivered,
                           delivered ? points : std::vector<VCGeoPoint2D>()});
        delete out;
    }
    world.finder.StopThread();
    return log;
}

TEST(PathWorkerTest, SynchronousModeMatchesTheWorker)
{
    const std::vector<Delivery> synchronous = ScriptedRun(true);
    const std::vector<Delivery> threaded = ScriptedRun(false);
    ASSERT_GT(synchronous.size(), 10u);
    EXPECT_EQ(threaded, synchronous);
    int aborted = 0, routed = 0;
    for (const Delivery& d : synchronous) {
        aborted += d.delivered ? 0 : 1;
        routed += d.delivered && !d.points.empty() ? 1 : 0;
    }
    EXPECT_GT(aborted, 0);
    EXPECT_GT(routed, 0);
}

} // namespace
