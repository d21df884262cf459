// Path requests on the main thread, with the finder in its synchronous mode: where a request is
// queued, cancelling and restyling, requesters standing in obstacles, and what Update does in
// each state.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Elements/MWElementActor.h"
#include "support/AI/PathRequestSupport.h"
#include "support/ReportCollector.h"

namespace {

using pathrequest::Actor;
using pathrequest::MakeRequest;
using pathrequest::RequestWorld;

// The requests' tags (their parameter) in service order.
std::vector<int> Tags(const MWPathFinder& finder)
{
    std::vector<int> tags;
    for (const MWPathRequest* request : finder.Requests())
        tags.push_back(static_cast<int>(request->parameter));
    return tags;
}

TEST(PathRequestTest, InsertionByPriority)
{
    struct Case {
        const char* what;
        bool busy;
        std::vector<uint8_t> queued;
        uint8_t priority;
        std::vector<int> order;
    };
    // Tags 1, 2, 3 ... for the queued requests in order; 9 for the new one.
    const Case cases[] = {
        {"empty list", false, {}, 1, {9}},
        {"one queued: behind it whatever the priority", false, {1}, 0, {1, 9}},
        {"idle: ahead of an equal first", false, {1, 1}, 0, {9, 1, 2}},
        {"busy: right behind the request in hands", true, {1, 1}, 0, {1, 9, 2}},
        {"busy, lower priority: last", true, {1, 1, 1}, 1, {1, 2, 3, 9}},
        {"behind the last of its own priority", false, {1, 0, 1}, 0, {1, 2, 9, 3}},
        {"busy, all behind the first greater", true, {0, 1, 1}, 0, {1, 9, 2, 3}},
        {"idle, the first never compared", false, {0, 1}, 0, {9, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RequestWorld world;
        world.finder.StartThread();
        std::vector<std::unique_ptr<Actor>> actors;
        for (size_t i = 0; i < c.queued.size(); ++i) {
            actors.push_back(world.MakeActor(P(100, 100)));
            ASSERT_TRUE(world.finder.RequestPath(
                MakeRequest(*actors.back(), P(900, 600), c.queued[i], int(i) + 1)));
            // Busy: the first is handed over (and, synchronously, searched) at once.
            if (i == 0 && c.busy) world.Tick();
        }
        const uint8_t state = world.finder.GetState();
        EXPECT_EQ(state, c.busy ? MWPathFinder::PF_RESULT_READY : MWPathFinder::PF_IDLE);
        auto newcomer = world.MakeActor(P(100, 100));
        ASSERT_TRUE(world.finder.RequestPath(MakeRequest(*newcomer, P(900, 600), c.priority, 9)));
        EXPECT_EQ(Tags(world.finder), c.order);
    }
}

TEST(PathRequestTest, CancelRequest)
{
    RequestWorld world;
    world.finder.StartThread();
    auto a = world.MakeActor(P(100, 100));
    auto b = world.MakeActor(P(120, 100));
    // Nothing queued: nothing happens.
    world.finder.CancelRequest(a.get());
    EXPECT_TRUE(world.finder.Requests().empty());

    for (int tag : {1, 2, 3}) world.finder.RequestPath(MakeRequest(*a, P(900, 600), 1, tag));
    world.finder.RequestPath(MakeRequest(*b, P(900, 600), 1, 4));
    world.Tick(); // request 1 in hands, searched
    // Cancelling a: request 1 aborted but kept, request 2 (the first queued of a) removed.
    world.finder.CancelRequest(a.get());
    EXPECT_EQ(Tags(world.finder), std::vector<int>({1, 3, 4}));
    // The aborted result is handed out undelivered and the next request handed over at once.
    MWPathRequest* out = nullptr;
    std::vector<VCGeoPoint2D> points;
    EXPECT_FALSE(world.finder.Update({}, out, points));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->parameter, 1.0f);
    delete out;
    EXPECT_EQ(world.finder.GetState(), MWPathFinder::PF_RESULT_READY);
    // Request 3 is delivered normally.
    out = nullptr;
    EXPECT_TRUE(world.finder.Update({}, out, points));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->parameter, 3.0f);
    EXPECT_FALSE(points.empty());
    delete out;
    // An actor without requests: nothing.
    auto c = world.MakeActor(P(140, 100));
    world.finder.CancelRequest(c.get());
    EXPECT_EQ(Tags(world.finder), std::vector<int>({4}));
}

TEST(PathRequestTest, RestyleFollowsTheNewStyle)
{
    struct Case {
        const char* what;
        void (MWPathFinder::*restyle)(const MWElementActor*);
        int32_t family;
        int32_t other;
        uint16_t footprint;
    };
    // Posture 0 walks with footprint class 1 here, posture 2 (sneaking) with class 0.
    const Case cases[] = {
        {"sneaking", &MWPathFinder::RestyleToSneaking, 197, 9, 0},
        {"running", &MWPathFinder::RestyleToRunning, 196, 5, 1},
        {"walking", &MWPathFinder::RestyleToWalking, 195, 3, 1},
    };
    for (const Case& c : cases)
        for (int32_t code : {195, 196, 197, 40}) {
            SCOPED_TRACE(testing::Message() << c.what << " from " << code);
            RequestWorld world;
            auto other = world.MakeActor(P(100, 100));
            auto actor = world.MakeActor(P(120, 100));
            actor->sprite->standingBoxIndex = 1;
            world.finder.RequestPath(MakeRequest(*other, P(900, 600), 1, 1));
            for (int tag : {2, 3}) {
                MWPathRequest* request = MakeRequest(*actor, P(900, 600), 1, tag);
                request->actionCode = code;
                request->footprint = 7;
                world.finder.RequestPath(request);
            }
            (world.finder.*c.restyle)(actor.get());
            const auto& requests = world.finder.Requests();
            const bool family = code >= 195 && code <= 197;
            EXPECT_EQ(requests[1]->actionCode, family ? c.family : c.other);
            EXPECT_EQ(requests[1]->footprint, c.footprint);
            // Only the first request of the actor.
            EXPECT_EQ(requests[2]->actionCode, code);
            EXPECT_EQ(requests[2]->footprint, 7);
            EXPECT_EQ(requests[0]->actionCode, 3);
        }
}

TEST(PathRequestTest, RequesterInAnObstacle)
{
    // The block spans (400, 300) to (500, 400); actors carry a 16 x 16 box.
    struct Case {
        const char* what;
        VCGeoPoint2D at;
        bool queued;
        uint8_t startMoved;
    };
    const Case cases[] = {
        {"free", P(300, 350), true, 0},
        {"overlapping from outside: pushed out", P(395, 350), true, 1},
        {"overlapping from inside: stuck", P(405, 350), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RequestWorld world;
        ReportCollector reports;
        auto actor = world.MakeActor(c.at);
        MWPathRequest* request = MakeRequest(*actor, P(900, 600), 1, 1);
        EXPECT_EQ(world.finder.RequestPath(request), c.queued);
        EXPECT_EQ(reports.Count("cannot be extracted from its obstacle"), c.queued ? 0u : 1u);
        if (!c.queued) {
            EXPECT_TRUE(world.finder.Requests().empty());
            continue;
        }
        ASSERT_EQ(world.finder.Requests().size(), 1u);
        EXPECT_EQ(request->startMoved, c.startMoved);
        if (c.startMoved == 0) {
            EXPECT_EQ(request->start, c.at);
        } else {
            // The centre of the box pushed clear of the block's left side.
            EXPECT_LE(request->start.x, 400 - 8);
            EXPECT_EQ(request->start.y, c.at.y);
        }
    }
}

TEST(PathRequestTest, UpdateInEachState)
{
    RequestWorld world;
    auto actor = world.MakeActor(P(100, 100));
    MWPathRequest* out = nullptr;
    std::vector<VCGeoPoint2D> points = {P(1, 1)};
    // Stopped: nothing happens, whatever is queued.
    world.finder.RequestPath(MakeRequest(*actor, P(900, 600), 1, 1));
    EXPECT_FALSE(world.finder.Update({}, out, points));
    EXPECT_EQ(world.finder.GetState(), MWPathFinder::PF_STOPPED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(points.size(), 1u);
    // Idle with a request: handed over (and here searched at once), nothing delivered yet.
    world.finder.StartThread();
    EXPECT_FALSE(world.finder.Update({}, out, points));
    EXPECT_EQ(world.finder.GetState(), MWPathFinder::PF_RESULT_READY);
    EXPECT_EQ(out, nullptr);
    // Result ready: delivered, the state back to idle with nothing left.
    EXPECT_TRUE(world.finder.Update({}, out, points));
    ASSERT_NE(out, nullptr);
    delete out;
    EXPECT_EQ(world.finder.GetState(), MWPathFinder::PF_IDLE);
    EXPECT_TRUE(world.finder.Requests().empty());
    // The route: start, corners, goal (the start was not moved).
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front(), P(100, 100));
    EXPECT_EQ(points.back(), P(900, 600));
}

} // namespace
