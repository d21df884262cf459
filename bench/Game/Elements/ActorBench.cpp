// Times one tick of 500 walking actors (target: at most 1.5 times a same-run loop of the bare
// turn and moving play they make), and the acceptance of a step queued behind a current step
// with 8 waiters (target: at most 2 times a same-run bare queueing behind the same chain).
#include <cstdio>
#include <memory>
#include <vector>

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"
#include "support/Elements/TestActor.h"

namespace {

constexpr int kWalkers = 500;
constexpr int kWaiters = 8;
constexpr int kRuns = 301;
constexpr uint32_t kWalk = 3;

// A walker at its own place heading east, with a walking row in every direction: two frames
// of one tick, 2 units each.
void SetUpWalker(MWSprite& sprite, int index)
{
    sprite.firstRows[kWalk] = 0;
    for (int d = 0; d < 16; ++d) {
        auto row = std::make_unique<MWSpriteRow>();
        for (int f = 0; f < 2; ++f) {
            MWSpriteFrame frame;
            frame.duration = 1;
            frame.step = 2;
            row->frames.PushBack(frame);
        }
        row->loopFrame = 1;
        row->ComputeStepLength();
        sprite.rows.PushBack(std::move(row));
    }
    sprite.avoidanceEnabled = 0;
    sprite.direction = sprite.targetDirection = 4;
    sprite.SetPosition(VCGeoPoint2D(100.0f, 10.0f + 3.0f * static_cast<float>(index)));
    sprite.Update();
}

MWOrder* WalkOrder(float y)
{
    auto* order = new MWOrder;
    order->kind = kWalk;
    order->point = VCGeoPoint2D(1.0e6f, y);
    return order;
}

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);

    // The tick: each actor runs its walking order through its update.
    std::vector<std::unique_ptr<TestActor>> walkers;
    std::vector<std::unique_ptr<MWSequenceElement>> steps;
    for (int i = 0; i < kWalkers; ++i) {
        auto actor = std::make_unique<TestActor>();
        SetUpWalker(*actor->sprite, i);
        auto step = std::make_unique<MWSequenceElement>();
        step->command = 24;
        step->actor = actor.get();
        step->AddOrder(WalkOrder(actor->sprite->groundPoint.y));
        step->state = MWSequenceElement::kRunning;
        actor->currentStep = step.get();
        actor->currentOrder = step->GetFirstOrder();
        walkers.push_back(std::move(actor));
        steps.push_back(std::move(step));
    }
    // The baseline: the same sprites' bare turn and moving play.
    std::vector<std::unique_ptr<MWSprite>> bare;
    std::vector<std::unique_ptr<MWOrder>> bareOrders;
    for (int i = 0; i < kWalkers; ++i) {
        auto sprite = std::make_unique<MWSprite>();
        SetUpWalker(*sprite, i);
        bareOrders.emplace_back(WalkOrder(sprite->groundPoint.y));
        bare.push_back(std::move(sprite));
    }
    volatile float sink = 0.0f;
    const double tickTime = MedianMicroseconds(kRuns, [&](int) {
        for (auto& actor : walkers) actor->Update();
        sink = sink + walkers.back()->sprite->groundPoint.x;
    });
    const double bareTime = MedianMicroseconds(kRuns, [&](int) {
        for (int i = 0; i < kWalkers; ++i) {
            bare[static_cast<size_t>(i)]->TurnStep();
            bare[static_cast<size_t>(i)]->PlayAnimationMoving(
                bareOrders[static_cast<size_t>(i)].get(), nullptr, kWalk, 1, 0, false);
        }
        sink = sink + bare.back()->groundPoint.x;
    });

    // Acceptance behind a chain: the current step of class 0 queues every newcomer.
    TestActor actor;
    MWSequenceElement current;
    current.actor = &actor;
    current.priority = 0;
    current.command = 24;
    current.state = MWSequenceElement::kRunning;
    current.AddOrder(WalkOrder(0.0f));
    actor.currentStep = &current;
    actor.currentOrder = current.GetFirstOrder();
    std::vector<std::unique_ptr<MWSequenceElement>> waiters;
    MWSequenceElement* last = &current;
    for (int i = 0; i < kWaiters; ++i) {
        auto waiter = std::make_unique<MWSequenceElement>();
        waiter->actor = &actor;
        waiter->priority = 1;
        waiter->command = 27;
        waiter->state = MWSequenceElement::kWaiting;
        last->waiting = waiter.get();
        last = waiter.get();
        waiters.push_back(std::move(waiter));
    }
    MWSequenceElement incoming;
    incoming.actor = &actor;
    incoming.command = 27;
    const auto reset = [&] {
        last->waiting = nullptr;
        incoming.state = MWSequenceElement::kPending;
        incoming.priority = 5;
    };
    constexpr int kCalls = 200;
    const double acceptTime = MedianMicroseconds(kRuns, [&](int) {
        for (int c = 0; c < kCalls; ++c) {
            reset();
            sink = sink + (actor.AcceptSequence(&incoming) ? 1.0f : 0.0f);
        }
    });
    const double queueTime = MedianMicroseconds(kRuns, [&](int) {
        for (int c = 0; c < kCalls; ++c) {
            reset();
            incoming.QueueBehind(&current);
            sink = sink + static_cast<float>(incoming.state);
        }
    });
    reset();

    std::printf("one tick of %d walking actors: %.1f us; bare turn and moving play: %.1f us "
                "(ratio %.2f, target at most 1.5: %s)\n",
                kWalkers, tickTime, bareTime, tickTime / bareTime,
                tickTime <= 1.5 * bareTime ? "met" : "MISSED");
    std::printf("%d acceptances behind %d waiters: %.1f us; bare queueing: %.1f us (ratio %.2f, "
                "target at most 2: %s)\n",
                kCalls, kWaiters, acceptTime, queueTime, acceptTime / queueTime,
                acceptTime <= 2.0 * queueTime ? "met" : "MISSED");
    actor.currentStep = nullptr;
    for (auto& walker : walkers) walker->currentStep = nullptr;
    return 0;
}
