// The auto-reset event and the thread owner, with real threads and timeouts instead of hangs.
#include "VCLIBNG/Threads/VCEvent.h"
#include "VCLIBNG/Threads/VCThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
// Bounds the waits that are expected to end, so it runs out only when something hangs.
constexpr auto kTimeout = 10s;
// Waited out in full by each check that a Wait is still blocked, so it is kept short.
constexpr auto kStillBlocked = 100ms;

// Runs Wait on a thread of its own, so the test can see whether it has returned yet.
class Waiter {
public:
    // The task holds the event by reference, so the event has to be declared before the waiter and
    // outlive it.
    explicit Waiter(VCEvent& event)
        : m_Done(std::async(std::launch::async, [&event] { return event.Wait(); }))
    {}
    bool Returned(std::chrono::milliseconds within)
    {
        return m_Done.wait_for(within) == std::future_status::ready;
    }
    // A future gives its value once; a second call would throw.
    bool Result() { return m_Done.get(); }

private:
    // Destroying a future from std::async waits for its task, so a test must Set the event before
    // its waiter goes out of scope.
    std::future<bool> m_Done;
};

TEST(VCEventTest, WaitOnAFreshEventBlocksUntilSet)
{
    VCEvent event("fresh");
    Waiter waiter(event);
    EXPECT_FALSE(waiter.Returned(kStillBlocked));
    EXPECT_TRUE(event.Set());
    ASSERT_TRUE(waiter.Returned(std::chrono::duration_cast<std::chrono::milliseconds>(kTimeout)));
    EXPECT_TRUE(waiter.Result());
}

TEST(VCEventTest, SetsBeforeAWaitCountAsOne)
{
    VCEvent event("twice");
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait()) << "a kept Set releases the next Wait at once";
    Waiter second(event);
    EXPECT_FALSE(second.Returned(kStillBlocked)) << "the second Set was folded into the first";
    event.Set();
    ASSERT_TRUE(second.Returned(std::chrono::duration_cast<std::chrono::milliseconds>(kTimeout)));
}

TEST(VCEventTest, HandsOverBackAndForthBetweenTwoThreads)
{
    // The path finder's pattern: the main thread wakes the worker, the worker answers.
    VCEvent request("request");
    VCEvent answer("answer");
    constexpr int kRounds = 2000;
    // A plain int is enough: the worker touches it only between request.Wait and answer.Set, the
    // main thread only after answer.Wait.
    int shared = 0; // guarded by the hand-over itself
    auto worker = std::async(std::launch::async, [&] {
        for (int n = 0; n < kRounds; ++n) {
            request.Wait();
            ++shared;
            answer.Set();
        }
    });
    for (int n = 0; n < kRounds; ++n) {
        request.Set();
        answer.Wait();
        ASSERT_EQ(shared, n + 1);
    }
    ASSERT_EQ(worker.wait_for(kTimeout), std::future_status::ready);
}

TEST(VCEventTest, TheWakeUpEventExistsBeforeMain)
{
    // The Wait below uses up this Set, so the global event is left unset for later tests.
    gWakeUpEvent.Set();
    EXPECT_TRUE(gWakeUpEvent.Wait());
    EXPECT_STREQ(kWakeUpEventName, "Wake up");
}

TEST(VCThreadTest, DestroyingWithoutAThreadDoesNothing)
{
    VCThread owner;
    EXPECT_FALSE(owner.HasThread());
    owner.Join();
}

TEST(VCThreadTest, DestructionJoinsTheAttachedThread)
{
    std::atomic<bool> finished{false};
    VCEvent go("go");
    // The owner lives inside the task, so its destructor runs there and can be timed from outside.
    auto destroyed = std::async(std::launch::async, [&] {
        VCThread owner;
        owner.Attach(std::thread([&] {
            go.Wait();
            // Keeps the thread busy after go.Set, so the destructor very likely starts while
            // finished is still false.
            std::this_thread::sleep_for(20ms);
            finished = true;
        }));
        EXPECT_TRUE(owner.HasThread());
        go.Set();
    });
    ASSERT_EQ(destroyed.wait_for(kTimeout), std::future_status::ready);
    EXPECT_TRUE(finished) << "the destructor waited for the thread";
}

} // namespace
