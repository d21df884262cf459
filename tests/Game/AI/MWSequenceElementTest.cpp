// Steps: state changes and what they carry along, the order list, cancellation by priority,
// queueing behind a running step, and the saved record.
#include "support/AI/SequenceTestSupport.h"

#include "AI/MWPathFinder.h"
#include "AI/ResolveSequenceConflict.h"
#include "Elements/MWSprite.h"
#include "support/RecordBytes.h"
#include "support/ReportCollector.h"

namespace {

using seqtest::RecordingActor;
using seqtest::SequenceFixture;
using S = MWSequenceElement;

// Exercises the steps of a sequence in isolation: what a state change does to the step, its
// successors, its linked step and its waiters, and how the order list, the conflict rule and the
// saved record behave. Chain and Single build steps inside sequences that the fixture keeps alive,
// and the tests then link steps by hand through waiting or linked. Effects are read in three
// places: the step's own fields, the actor's record of ended steps and the manager's queue. Since
// building can itself dispatch steps, tests that compare the queue after setup clear it just
// before the call under test.
class StepTest : public SequenceFixture {
public:
    // A sequence of steps for the actor, one per entry of groups (the step indices), owned by
    // the test and not started.
    MWSequence* Chain(std::initializer_list<uint16_t> groups, MWElement* actor,
                      int32_t command = 27)
    {
        // The sequence is stored before it is filled, so the steps go straight into an object the
        // fixture already owns. Equal numbers in groups put steps in the same group: {1, 1, 2}
        // gives a group of two followed by a group of one.
        owned.push_back(std::make_unique<MWSequence>());
        for (uint16_t group : groups) Step(command, actor, group)->AppendTo(*owned.back());
        return owned.back().get();
    }
    // A step alone in a sequence of its own, in the state, with the priority class.
    MWSequenceElement* Single(MWElement* actor, int32_t state, int32_t priority = 10)
    {
        // The step gets index 1 and has no successors, so whatever happens to it cannot carry over
        // to a next group.
        MWSequenceElement* step = Chain({1}, actor)->GetElementAt(0);
        step->priority = priority;
        // Running has to go through SetState because that also raises the sequence's running
        // count, which tests later expect to see fall back to 0. The other states are written
        // straight into the field, so the setup changes no count and tells no actor.
        if (state == S::kRunning)
            step->SetState(S::kRunning, 0);
        else
            step->state = state;
        return step;
    }
    std::vector<MWSequenceElement*> Queued() const
    {
        // Returns a copy in queue order, so a comparison with an expected list checks the order of
        // dispatch as well as the steps.
        return {engine->sequenceManager.queue.begin(), engine->sequenceManager.queue.end()};
    }

    // Holds the sequences through pointers, so the raw step and sequence pointers handed to a test
    // stay valid when this vector grows.
    std::vector<std::unique_ptr<MWSequence>> owned;
};

TEST_F(StepTest, NewStepDefaults)
{
    // The counter is shared by all steps, so it is set to a known value first. The new step takes
    // the value before the increment: serial 12, counter then 13.
    MWSequenceElement::gCounter = 12;
    MWSequenceElement step;
    EXPECT_EQ(step.serial, 12);
    EXPECT_EQ(MWSequenceElement::gCounter, 13);
    EXPECT_EQ(step.state, S::kPending);
    EXPECT_EQ(step.priority, 10);
    EXPECT_EQ(step.count, -1);
    EXPECT_EQ(step.GetOrderCount(), 0u);
}

// Each case builds sequences, changes one state and checks every step's state, how often its
// actor was told, the running count of the first sequence and what was dispatched.
TEST_F(StepTest, StateChangesAndWhatTheyCarryAlong)
{
    struct Case {
        const char* name;
        // Runs inside the loop with that case's new actor; the returned order of the steps is what
        // the indices in states, told and dispatched refer to.
        std::function<std::vector<MWSequenceElement*>(StepTest&, RecordingActor*)> build;
        std::function<void(std::vector<MWSequenceElement*>&)> change;
        // Written as plain numbers: 0 done, 1 free, 2 running, 3 pending, 4 waiting, 5 ended, 6
        // cancelled.
        std::vector<int32_t> states;
        std::vector<int> told;
        uint16_t running;
        // Indices (into the built steps) of the steps dispatched by the change.
        std::vector<size_t> dispatched;
    };
    auto steps = [](MWSequence* s) {
        std::vector<MWSequenceElement*> out;
        for (auto& e : s->elements) out.push_back(e.get());
        return out;
    };
    const Case cases[] = {
        {"same state changes nothing",
         [&](StepTest& t, RecordingActor* a) {
             auto v = steps(t.Chain({1, 2}, a));
             // This first change raises the running count to 1. The repeated change must leave it
             // there, so a count of 2 would show that the early return for an equal state is gone.
             v[0]->SetState(S::kRunning, 0);
             return v;
         },
         [](auto& v) { v[0]->SetState(S::kRunning, 0); },
         {2, 3},
         {0, 0},
         1,
         {}},
        {"2 then 0 with flags 1 in a one-step group brings on the next group",
         [&](StepTest& t, RecordingActor* a) {
             MWSequence* s = t.Chain({1, 2}, a);
             // Start dispatches the first group, which is why the queue is cleared next. After the
             // first step is done the second one is in the queue but still in state 3: dispatching
             // does not itself change the state.
             s->Start();
             t.Manager().queue.clear();
             s->elements[0]->SetState(S::kRunning, 0);
             return steps(s);
         },
         [](auto& v) { v[0]->SetState(S::kDone, 1); },
         {0, 3},
         {1, 0},
         0,
         {1}},
        {"first of a group of three cancelled with flags 1 cancels the later groups only",
         [&](StepTest& t, RecordingActor* a) {
             // Indices 1, 1, 1, 2, 3: cancelling the first step leaves its two siblings pending,
             // while the steps of groups 2 and 3 become cancelled and their actor is told once for
             // each.
             return steps(t.Chain({1, 1, 1, 2, 3}, a));
         },
         [](auto& v) { v[0]->SetState(S::kCancelled, 1); },
         {6, 3, 3, 6, 6},
         {1, 0, 0, 1, 1},
         0,
         {}},
        {"ending with flags 0 ends the linked step and its chain, not the successors",
         [&](StepTest& t, RecordingActor* a) {
             auto v = steps(t.Chain({1, 2}, a));
             auto goTo = steps(t.Chain({1, 2}, a));
             // The link crosses into another sequence. Ending v[0] with flags 0 leaves its own
             // successor pending, yet both steps of the linked sequence end, giving 5, 3, 5, 5.
             v[0]->linked = goTo[0];
             v.insert(v.end(), goTo.begin(), goTo.end());
             return v;
         },
         [](auto& v) { v[0]->SetState(S::kEnded, 0); },
         {5, 3, 5, 5},
         {1, 0, 1, 1},
         0,
         {}},
        {"1 to 0 tells nobody",
         [&](StepTest& t, RecordingActor* a) {
             MWSequence* s = t.Chain({1, 2}, a);
             // The sequence was never started, so the outstanding count is set by hand. Although
             // the change uses flags 1, a step going from free to done neither informs the actor
             // nor queues the next group.
             s->outstanding = 1;
             s->elements[0]->state = S::kFree;
             return steps(s);
         },
         [](auto& v) { v[0]->SetState(S::kDone, 1); },
         {0, 3},
         {0, 0},
         0,
         {}},
        {"ending a step dispatches its waiter first",
         [&](StepTest& t, RecordingActor* a) {
             auto v = steps(t.Chain({1}, a));
             v.push_back(t.Single(a, S::kWaiting));
             // The waiter belongs to a different sequence and is reached through this pointer
             // alone. It is queued but keeps state 4, and its actor hears nothing about it.
             v[0]->waiting = v[1];
             return v;
         },
         [](auto& v) { v[0]->SetState(S::kEnded, 1); },
         {5, 4},
         {1, 0},
         0,
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new actor per case starts with an empty record, so the told counts cannot include
        // endings from earlier cases.
        RecordingActor* actor = Actor();
        Manager().queue.clear();
        auto v = c.build(*this, actor);
        // Drops whatever the build dispatched, so the queue checked below holds the effect of the
        // change alone.
        Manager().queue.clear();
        c.change(v);
        ASSERT_EQ(v.size(), c.states.size());
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(v[i]->state, c.states[i]) << "step " << i;
            EXPECT_EQ(actor->TimesEnded(v[i]), c.told[i]) << "step " << i;
        }
        // The count is read from the first step's sequence; linked or waiting steps from other
        // sequences are not covered by it.
        EXPECT_EQ(v[0]->sequence->running, c.running);
        std::vector<MWSequenceElement*> expected;
        for (size_t i : c.dispatched) expected.push_back(v[i]);
        EXPECT_EQ(Queued(), expected);
    }
}

TEST_F(StepTest, WaitingTurnsAPathWalkBackIntoAPlainGoTo)
{
    RecordingActor* actor = Actor();
    MWSequenceElement* following = Single(actor, S::kRunning);
    following->command = 24;
    following->AddOrder(Order());
    following->SetState(S::kWaiting, 0);
    EXPECT_EQ(following->command, 23);
    // Leaving the running state for waiting gives back the count that Single had raised to 1.
    EXPECT_EQ(following->sequence->running, 0);

    // A step still waiting for its path has its request cancelled and any failure forgotten.
    MWSequenceElement* awaiting = Single(actor, S::kRunning);
    awaiting->command = 25;
    auto* other = Actor();
    // Both actors get one delivered request and one failed request, so the checks can tell removal
    // for the waiting step's actor from a general clearing of the lists.
    for (MWElementActor* requester : std::vector<MWElementActor*>{actor, other}) {
        auto* request = new MWPathRequest;
        request->actor = requester;
        engine->pathFinder->Deliver(request, {{1, 1}});
        auto* failed = new MWPathRequest;
        failed->actor = requester;
        engine->failedPathRequests.AddTail(failed);
    }
    awaiting->SetState(S::kWaiting, 0);
    EXPECT_EQ(awaiting->command, 23);
    ASSERT_EQ(engine->failedPathRequests.GetCount(), 1u);
    EXPECT_EQ((*engine->failedPathRequests.GetAt(0))->actor, other);
    MWPathRequest* left = nullptr;
    std::vector<VCGeoPoint2D> points;
    // Update hands out one delivered request per call. The first call must yield the other actor's
    // and the second nothing, which proves that the waiting actor's own request was removed.
    ASSERT_TRUE(engine->pathFinder->Update({}, left, points));
    EXPECT_EQ(left->actor, other);
    // The request handed out by Update belongs to the caller, so the test frees it.
    delete left;
    EXPECT_FALSE(engine->pathFinder->Update({}, left, points));
}

TEST_F(StepTest, OrderList)
{
    MWSequenceElement step;
    // A default-constructed order is not accepted by any of the three ways of adding, so the count
    // below stays 0 after all three calls.
    auto* none = new MWOrder;
    step.AddOrder(none);
    step.AddOrderFront(new MWOrder);
    step.InsertOrderAt(new MWOrder, 0);
    EXPECT_EQ(step.GetOrderCount(), 0u);

    MWOrder* b = Order(2);
    step.AddOrder(b);
    EXPECT_EQ(b->owner, &step);
    // The next order is the second in the list, so with a single order there is none.
    EXPECT_EQ(step.GetNextOrder(), nullptr);
    MWOrder* a = Order(1);
    step.AddOrderFront(a);
    MWOrder* d = Order(4);
    // Index 2 equals the current count, so this appends: a, b, d. Inserting c at 2 afterwards
    // moves d back and gives a, b, c, d.
    step.InsertOrderAt(d, 2);
    MWOrder* c = Order(3);
    step.InsertOrderAt(c, 2);
    EXPECT_EQ(step.GetFirstOrder(), a);
    EXPECT_EQ(step.GetNextOrder(), b);
    EXPECT_EQ(step.GetLastOrder(), d);
    EXPECT_TRUE(step.HasOrderOfKind(3));
    EXPECT_FALSE(step.HasOrderOfKind(5));
    // The return value is the new first order, not the one removed: this call removes a and
    // returns b. Removing the last order therefore returns null, as does popping an empty list.
    EXPECT_EQ(step.PopFirstOrder(), b);
    EXPECT_EQ(step.PopFirstOrder(), c);
    EXPECT_EQ(step.PopFirstOrder(), d);
    EXPECT_EQ(step.PopFirstOrder(), nullptr);
    EXPECT_EQ(step.GetOrderCount(), 0u);
    EXPECT_EQ(step.PopFirstOrder(), nullptr);

    for (int32_t kind : {12, 15, 20, 46, 47, 119, 194, 3}) {
        step.AddOrder(Order(kind));
        // Each of the listed kinds except 3 makes the step uninterruptible while it is the sole
        // order in the list.
        EXPECT_EQ(step.IsInterruptible(), kind == 3) << kind;
        step.ClearOrders();
    }
    EXPECT_TRUE(step.IsInterruptible());
}

TEST_F(StepTest, SettersSetExactlyTheirFields)
{
    RecordingActor* actor = Actor();
    RecordingActor* target = Actor();
    MWSequenceElement step;
    step.SetCodes(4, 27, actor, 50, 1, 185, 2);
    // The tuple on the other side spells out the exact integer types and casts the actor to its
    // base pointer, so both sides compare field by field.
    EXPECT_EQ(std::tie(step.stepIndex, step.command, step.actor, step.count, step.flagA,
                       step.actionCode, step.flagB),
              std::make_tuple(uint16_t(4), 27, static_cast<MWElement*>(actor), 50, uint8_t(1), 185,
                              uint8_t(2)));
    // Set by hand so that the next setter has something to clear. The setters share fields:
    // SetPointArea resets the target but leaves the count of 50 from SetCodes alone.
    step.target = target;
    step.SetPointArea(5, 28, actor, {3, 4}, 9, nullptr, 5, 2.5f);
    EXPECT_EQ(step.target, nullptr);
    EXPECT_EQ(step.valueA, 9);
    EXPECT_EQ(step.count, 50);
    // The four values land in valueA to valueD in argument order, with valueA going from 9 to 40.
    // The amount of 2.5 from the earlier setter must survive.
    step.SetPointTargetParams4(1, 69, actor, {1, 2}, target, 40, 0, 100, 25);
    EXPECT_EQ(std::tie(step.valueA, step.valueB, step.valueC, step.valueD),
              std::make_tuple(uint16_t(40), uint16_t(0), uint16_t(100), uint16_t(25)));
    EXPECT_EQ(step.amount, 2.5f);
}

// Chains in priority order: the running step first, then its waiters.
TEST_F(StepTest, CancelFromPriorityWalksTheWaitingChain)
{
    struct Case {
        std::array<int32_t, 3> priorities;
        std::array<int32_t, 3> states;
        // These are functions because the expected steps do not exist until the loop has built the
        // chain.
        MWSequenceElement* (*headWaiting)(std::array<MWSequenceElement*, 3>&);
        MWSequenceElement* (*middleWaiting)(std::array<MWSequenceElement*, 3>&);
    };
    const Case cases[] = {
        // The middle waiter stays; the last is cancelled and unlinked from it.
        {{9, 5, 8}, {6, 4, 6}, [](auto& c) { return c[1]; }, [](auto&) -> S* { return nullptr; }},
        // The cancelled middle waiter leaves the chain, taking the last one with it.
        {{9, 9, 5}, {6, 6, 4}, [](auto&) -> S* { return nullptr; }, [](auto& c) { return c[2]; }},
    };
    for (const Case& c : cases) {
        RecordingActor* actor = Actor();
        std::array<MWSequenceElement*, 3> chain{};
        for (size_t i = 0; i < 3; ++i)
            chain[i] = Single(actor, i == 0 ? S::kRunning : S::kWaiting, c.priorities[i]);
        chain[0]->waiting = chain[1];
        chain[1]->waiting = chain[2];
        // Steps with a priority of 8 or more are cancelled, the head included. With 9, 5, 8 the
        // middle step survives and the last, exactly at the limit, goes.
        chain[0]->CancelFromPriority(8);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(chain[i]->state, c.states[i]) << i;
            EXPECT_EQ(actor->TimesEnded(chain[i]), c.states[i] == S::kCancelled ? 1 : 0);
        }
        EXPECT_EQ(chain[0]->waiting, c.headWaiting(chain));
        EXPECT_EQ(chain[1]->waiting, c.middleWaiting(chain));
        EXPECT_EQ(chain[0]->sequence->running, 0);
        // Cancelling the running head this way does not dispatch a surviving waiter, unlike ending
        // it with SetState.
        EXPECT_TRUE(Queued().empty());
    }
}

// A running head with two waiters W1, W2 (W2 behind W1) and an incoming step P, which has a
// waiter X of its own; the classes make the rule answer each outcome for W1.
TEST_F(StepTest, QueueBehindActsOnEachConflictAnswer)
{
    struct Case {
        // What QueueBehind does with P on meeting W1: 0 ends P, 1 moves on past W1, 2 puts P in
        // front of W1, 3 cancels W1 and goes on to the next waiter. With answer 3, W2 has class 5
        // and P class 1, so the rule then answers 2 and P lands before W2.
        int32_t answer;
        int32_t w1Class;
        int32_t pClass;
        // The chain from the head, as names.
        std::string chain;
        // States of W1, W2, P, X.
        std::array<int32_t, 4> states;
        std::string told;
    };
    const Case cases[] = {
        {0, 2, 5, "H W1 W2 X", {4, 4, 5, 4}, "P"},
        {1, 5, 3, "H W1 W2 P X", {4, 4, 4, 4}, ""},
        {2, 6, 1, "H P X W1 W2", {4, 4, 4, 4}, ""},
        {3, 4, 1, "H P X W2", {6, 4, 4, 4}, "W1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        RecordingActor* actor = Actor();
        MWSequenceElement* h = Single(actor, S::kRunning, 5);
        MWSequenceElement* w1 = Single(actor, S::kWaiting, c.w1Class);
        MWSequenceElement* w2 = Single(actor, S::kWaiting, 5);
        MWSequenceElement* p = Single(actor, S::kPending, c.pClass);
        MWSequenceElement* x = Single(actor, S::kWaiting, 5);
        h->waiting = w1;
        w1->waiting = w2;
        p->waiting = x;
        // Gives P an order to lose: the order list must be empty afterwards, whether P waits or is
        // ended.
        p->AddOrder(Order());
        // Checks the premise: if the rule table changed, the case would otherwise run a different
        // branch from the one it names.
        ASSERT_EQ(ResolveSequenceConflict(*w1, *p), c.answer);
        Manager().queue.clear();

        // P brings its own waiter along. Even when P is ended, X is kept and joins the end of the
        // head's chain instead of being dispatched.
        p->QueueBehind(h);

        const std::map<const S*, std::string> names = {
            {h, "H"}, {w1, "W1"}, {w2, "W2"}, {p, "P"}, {x, "X"}};
        std::string chain;
        // Stops the walk after ten steps, so a chain linked into a circle fails the comparison
        // instead of hanging the test.
        int guard = 0;
        for (const S* at = h; at != nullptr && guard < 10; at = at->waiting, ++guard)
            chain += (chain.empty() ? "" : " ") + names.at(at);
        EXPECT_EQ(chain, c.chain);
        EXPECT_EQ((std::array<int32_t, 4>{w1->state, w2->state, p->state, x->state}), c.states);
        std::string told;
        for (const S* step : actor->ended) told += (told.empty() ? "" : " ") + names.at(step);
        EXPECT_EQ(told, c.told);
        // The rule is applied to the waiters and not to the head. In the first case H and P both
        // have class 5, for which the table answers 3, yet H goes on running.
        EXPECT_EQ(h->state, S::kRunning);
        EXPECT_EQ(h->sequence->running, 1);
        EXPECT_EQ(p->GetOrderCount(), 0u);
        EXPECT_TRUE(Queued().empty());
    }
}

TEST_F(StepTest, StepWithAFinishingLastOrderIsDoneInsteadOfWaiting)
{
    RecordingActor* actor = Actor();
    MWSequenceElement* head = Single(actor, S::kRunning, 5);
    MWSequence* owner = Chain({1, 2}, actor);
    // The owner has to be started so that finishing its first step can bring on the second.
    owner->Start();
    Manager().queue.clear();
    MWSequenceElement* p = owner->GetElementAt(0);
    p->AddOrder(Order());
    // The flag sits on the last order. It makes the step finish at the moment it would have been
    // queued, so it never joins the head's chain.
    p->GetLastOrder()->finishIfQueued = 1;
    p->QueueBehind(head);
    EXPECT_EQ(head->waiting, nullptr);
    EXPECT_EQ(p->state, S::kDone);
    EXPECT_EQ(p->GetOrderCount(), 0u);
    EXPECT_EQ(actor->TimesEnded(p), 1);
    // Its sequence went on with the next group.
    EXPECT_EQ(Queued(), std::vector<S*>{owner->GetElementAt(1)});
}

TEST_F(StepTest, MoveWaitersAndDispatchWaiter)
{
    RecordingActor* rider = Actor();
    RecordingActor* walker = Actor();
    MWSequenceElement* a = Single(rider, S::kRunning);
    MWSequenceElement* a1 = Single(rider, S::kWaiting);
    MWSequenceElement* b = Single(rider, S::kRunning);
    MWSequenceElement* b1 = Single(walker, S::kWaiting);
    MWSequenceElement* b2 = Single(walker, S::kWaiting);
    a->waiting = a1;
    b->waiting = b1;
    b1->waiting = b2;
    // Despite the name, the waiters go from the argument to the end of this step's own chain: a,
    // a1, b1, b2, with b left without waiters. A second call must change nothing, or the chain
    // could be linked into itself.
    a->MoveWaitersTo(b);
    EXPECT_EQ(a1->waiting, b1);
    EXPECT_EQ(b->waiting, nullptr);
    a->MoveWaitersTo(b); // nothing left to move
    EXPECT_EQ(a1->waiting, b1);

    // A path searched for another posture is asked again.
    b1->command = 24;
    b1->AddOrder(Order());
    // The posture is changed on the actor of a1, the step that dispatches, while b1 belongs to the
    // other actor.
    rider->sprite->posture = 1;
    Manager().queue.clear();
    a1->DispatchWaiter();
    EXPECT_EQ(b1->command, 23);
    EXPECT_EQ(b1->GetOrderCount(), 0u);
    // Dispatching queues the waiter but leaves the link to it in place.
    EXPECT_EQ(a1->waiting, b1);
    EXPECT_EQ(Queued(), std::vector<S*>{b1});
}

TEST_F(StepTest, ConflictRuleTable)
{
    // Rows of the rule: the present class, then the answers for incoming 0 to 10.
    const std::vector<std::vector<int32_t>> rows = {
        {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  {2, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {3, 0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0},  {4, 0, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0},
        {5, 1, 2, 3, 1, 1, 3, 1, 1, 1, 1, 1},  {6, 1, 2, 3, 3, 3, 2, 1, 1, 1, 1, 1},
        {7, 3, 2, 3, 3, 3, 2, 3, 3, 3, 3, 0},  {8, 3, 2, 3, 3, 3, 2, 3, 2, 3, 3, 3},
        {10, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    };
    MWSequenceElement present, incoming;
    for (const auto& row : rows) {
        present.priority = row[0];
        for (int32_t n = 0; n <= 10; ++n) {
            incoming.priority = n;
            EXPECT_EQ(ResolveSequenceConflict(present, incoming), row[n + 1])
                << "c " << row[0] << " n " << n;
        }
    }
    // With both commands at 43, a present step of class 9 answers 0; the incoming class is still
    // 10 from the last pass of the loop.
    present.command = incoming.command = 43;
    present.priority = 9;
    EXPECT_EQ(ResolveSequenceConflict(present, incoming), 0);
}

// The saved step: fields 1 to 27, the acceptance fields only outside versions 256 to 272.
TEST_F(StepTest, SavedRecordAtVersions260And295)
{
    RecordingActor* actor = Actor();
    MWSequenceElement step;
    // Neighbouring fields get different values where possible, so two fields written in the wrong
    // order change the bytes.
    step.actionCode2 = 185;
    step.actionCode = 196;
    step.extraFlag = 1;
    step.flagB = 2;
    step.flagA = 3;
    step.command = 23;
    step.amount = 1.5f;
    step.state = S::kWaiting;
    step.wordA = 4;
    step.wordB = 5;
    step.count = -1;
    step.stepIndex = 6;
    step.valueA = 7;
    step.valueB = 8;
    step.valueC = 9;
    step.valueD = 10;
    step.priority = 8;
    step.serial = 321;
    step.point3D = MWVector3D(1, 2, 3);
    step.vector3D = MWVector3D(4, 5, 6);
    step.point = VCGeoPoint2D(7, 8);
    step.actor = actor;
    step.acceptPosture = 2;
    step.acceptState = 4;
    step.AddOrder(Order(5));
    // The serial comes from a running counter, so it is read back for the expected bytes instead
    // of being written as a constant.
    const int32_t orderSerial = step.GetFirstOrder()->serial;

    // Spells out the record by hand, independently of Serialize. A mistake made the same way in
    // saving and loading would pass a round trip but not this comparison.
    auto expected = [&](bool accept) {
        Bytes b;
        b.I32(185).I32(196);
        const uint8_t flags[] = {1, 2, 3};
        b.Raw(flags, 3).I32(23);
        const float amount = 1.5f;
        b.Raw(&amount, 4).I32(4).U16(4).U16(5).I32(-1).U16(6).U16(7).U16(8).U16(9).U16(10);
        b.I32(8).I32(321);
        const float geometry[] = {1, 2, 3, 4, 5, 6, 7, 8};
        b.Raw(geometry, sizeof geometry).U32(actor->id).I32(-1).U16(0xFFFF).U16(0xFFFF).U32(1);
        b.I32(5);
        const uint8_t orderFlags[] = {0, 1, 0, 0, 0, 0};
        const float zeros[] = {0, 0, 0, 0, 0, 0, 0, 0};
        b.Raw(orderFlags, 6).I32(0).I32(orderSerial).Raw(zeros, 7 * 4).I32(-1).U16(0x7777);
        // The two acceptance fields sit between the orders and the closing mark, so a record at
        // version 260 is eight bytes shorter.
        if (accept) b.I32(2).I32(4);
        b.U16(0x7777);
        return b.data;
    };
    const auto current = Save([&](VCFile& f) { return step.Serialize(f, false); });
    const auto old = Save([&](VCFile& f) { return step.Serialize(f, false); }, 260);
    EXPECT_EQ(current, expected(true));
    EXPECT_EQ(old, expected(false));

    for (uint32_t version : {260u, 295u}) {
        MWSequenceElement loaded;
        // Each record is read with the version it was written for, because nothing else tells the
        // reader whether the eight acceptance bytes are there.
        ASSERT_TRUE(Load(
            version == 260 ? old : current, [&](VCFile& f) { return loaded.Serialize(f, false); },
            version));
        EXPECT_EQ(loaded.actor, actor);
        EXPECT_EQ(loaded.serial, 321);
        EXPECT_EQ(loaded.acceptPosture, version == 260 ? 0 : 2);
        ASSERT_EQ(loaded.GetOrderCount(), 1u);
        // The owner is a pointer to the step and not part of the expected bytes, so loading has to
        // set it again.
        EXPECT_EQ(loaded.GetFirstOrder()->owner, &loaded);
        EXPECT_EQ(Save([&](VCFile& f) { return loaded.Serialize(f, false); }, version),
                  version == 260 ? old : current);
    }

    ReportCollector reports;
    auto shifted = current;
    // The last byte belongs to the closing mark 0x7777. Changing it leaves every field readable,
    // so the failure can come from the mark alone.
    shifted.back() = 0;
    MWSequenceElement loaded;
    EXPECT_FALSE(Load(shifted, [&](VCFile& f) { return loaded.Serialize(f, false); }));
    EXPECT_EQ(reports.Count("Read error: File has shifted."), 1);
}

} // namespace
