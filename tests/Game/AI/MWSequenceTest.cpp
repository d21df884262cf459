// Sequences: groups dispatched one after the other, when a sequence counts as finished, the
// resumed copy of an interrupted step, and the save without links, hostile streams included.
#include "support/AI/SequenceTestSupport.h"

#include "support/RecordBytes.h"
#include "support/ReportCollector.h"

namespace {

using seqtest::RecordingActor;
using seqtest::SequenceFixture;
using S = MWSequenceElement;

class SequenceTest : public SequenceFixture {
protected:
    std::unique_ptr<MWSequence> Make(std::initializer_list<uint16_t> groups, MWElement* actor,
                                     int32_t command = 27)
    {
        auto sequence = std::make_unique<MWSequence>();
        for (uint16_t group : groups) Step(command, actor, group)->AppendTo(*sequence);
        return sequence;
    }
    std::vector<S*> Queued() const
    {
        return {engine->sequenceManager.queue.begin(), engine->sequenceManager.queue.end()};
    }
    // Takes the queued steps, sets each running and then done, as an actor would.
    std::vector<S*> CarryOutQueued()
    {
        std::vector<S*> taken = Queued();
        Manager().queue.clear();
        for (S* step : taken) step->SetState(S::kRunning, 0);
        for (S* step : taken) step->SetState(S::kDone, S::kCarryToNextGroup);
        return taken;
    }
};

TEST_F(SequenceTest, GroupsAreDispatchedOneAfterTheOther)
{
    struct Case {
        std::vector<uint16_t> groups;
        // Indices of the steps dispatched at the start and after each round of completions.
        std::vector<std::vector<size_t>> rounds;
    };
    const Case cases[] = {
        {{1, 1, 2}, {{0, 1}, {2}, {}}},
        {{1, 2, 1}, {{0}, {1}, {2}, {}}},
    };
    for (const Case& c : cases) {
        RecordingActor* actor = Actor();
        auto sequence = std::make_unique<MWSequence>();
        for (uint16_t group : c.groups) Step(27, actor, group)->AppendTo(*sequence);
        Manager().queue.clear();
        EXPECT_TRUE(sequence->Start());
        EXPECT_EQ(sequence->started, 1);
        for (size_t round = 0; round < c.rounds.size(); ++round) {
            std::vector<S*> expected;
            for (size_t i : c.rounds[round])
                expected.push_back(sequence->GetElementAt(uint16_t(i)));
            EXPECT_EQ(Queued(), expected) << "round " << round;
            EXPECT_EQ(sequence->outstanding, expected.size());
            EXPECT_EQ(sequence->IsFinished(), expected.empty());
            CarryOutQueued();
        }
        EXPECT_EQ(sequence->running, 0);
        EXPECT_EQ(sequence->GetElementAt(uint16_t(c.groups.size())), nullptr);
    }
}

TEST_F(SequenceTest, EmptyAndEndedSequencesAreFinished)
{
    MWSequence empty;
    EXPECT_FALSE(empty.Start());
    EXPECT_EQ(empty.started, 1);
    EXPECT_TRUE(empty.IsFinished());
    EXPECT_TRUE(Queued().empty());

    // The last group ended while earlier steps never ran: finished all the same.
    RecordingActor* actor = Actor();
    auto sequence = Make({1, 2, 3}, actor);
    sequence->Start();
    sequence->GetElementAt(0)->SetState(S::kCancelled, S::kCarryToNextGroup);
    sequence->GetElementAt(2)->state = S::kEnded;
    sequence->GetElementAt(1)->state = S::kPending;
    EXPECT_TRUE(sequence->IsFinished());
    sequence->GetElementAt(2)->state = S::kWaiting;
    EXPECT_FALSE(sequence->IsFinished());
    sequence->GetElementAt(2)->state = S::kDone;
    sequence->GetElementAt(0)->state = S::kPending;
    sequence->GetElementAt(0)->SetState(S::kRunning, 0);
    EXPECT_FALSE(sequence->IsFinished());
}

TEST_F(SequenceTest, StepsCarriedOutDuringTheirDispatchRunTheSequenceThrough)
{
    RecordingActor* actor = Actor();
    // Command 2 is a check that the element carries out on the spot.
    auto sequence = Make({1, 1, 2, 3}, actor, 2);
    EXPECT_TRUE(sequence->Start());
    EXPECT_EQ(actor->handled.size(), 4u);
    EXPECT_EQ(sequence->nextIndex, 4);
    EXPECT_EQ(sequence->outstanding, 0);
    EXPECT_TRUE(sequence->IsFinished());
    EXPECT_TRUE(Queued().empty());
}

TEST_F(SequenceTest, HasActiveStepOnLooksAtRunningAndPendingTargets)
{
    RecordingActor* actor = Actor();
    RecordingActor* target = Actor();
    auto sequence = Make({1, 2}, actor);
    sequence->GetElementAt(1)->target = target;
    EXPECT_TRUE(sequence->HasActiveStepOn(target));
    sequence->GetElementAt(1)->state = S::kWaiting;
    EXPECT_FALSE(sequence->HasActiveStepOn(target));
    EXPECT_FALSE(sequence->HasActiveStepOn(actor));
}

// R runs with two waiters; P comes in and goes ahead of R, which may not be broken off.
TEST_F(SequenceTest, InterruptAndResumeKeepsTheCopyInTheSequence)
{
    RecordingActor* actor = Actor();
    MWSequence* owner = Manager().AddSequence(Make({1}, actor).release());
    MWSequence* others = Manager().AddSequence(Make({1, 1, 1}, actor).release());
    Manager().queue.clear();
    S* r = owner->GetElementAt(0);
    r->priority = 5;
    r->SetState(S::kRunning, 0);
    r->AddOrder(Order(12));
    S* w1 = others->GetElementAt(0);
    S* w2 = others->GetElementAt(1);
    S* p = others->GetElementAt(2);
    // Class 1 steps are never passed: P and then the copy queue at the end.
    w1->priority = w2->priority = 1;
    w1->state = w2->state = S::kWaiting;
    r->waiting = w1;
    w1->waiting = w2;
    p->priority = 1;

    owner->InterruptAndResume(r, p);

    ASSERT_EQ(owner->GetElementCount(), 2u);
    S* copy = owner->GetElementAt(1);
    EXPECT_EQ(r->next, copy);
    EXPECT_EQ(copy->sequence, owner);
    EXPECT_EQ(copy->command, r->command);
    EXPECT_EQ(owner->nextIndex, 2);
    EXPECT_EQ(owner->outstanding, 2);
    EXPECT_EQ(r->GetOrderCount(), 0u);
    // Every chain walk ends: R, its waiters, P, the copy last.
    std::vector<S*> chain;
    for (S* at = r; at != nullptr && chain.size() < 10; at = at->waiting) chain.push_back(at);
    EXPECT_EQ(chain, (std::vector<S*>{r, w1, w2, p, copy}));
    EXPECT_EQ(copy->state, S::kWaiting);
    // The running count equals the steps in state 2.
    for (MWSequence* sequence : {owner, others}) {
        uint16_t runningSteps = 0;
        for (auto& step : sequence->elements) runningSteps += step->state == S::kRunning;
        EXPECT_EQ(sequence->running, runningSteps);
    }
    // R's sequence is not finished while the copy waits, even once R is done.
    r->SetState(S::kDone, S::kCarryToNextGroup);
    EXPECT_FALSE(owner->IsFinished());

    // The copy survives a save and load of the manager; past the three counters (which stand
    // above their saved values after a load) the second save is the first.
    const auto bytes = Save([&](VCFile& f) { return Manager().Serialize(f); });
    ASSERT_TRUE(Load(
        bytes, [&](VCFile& f) { return Manager().Serialize(f) && Manager().FixUpPointers(); }));
    MWSequence* loaded = Manager().sequences[0].get();
    ASSERT_EQ(loaded->GetElementCount(), 2u);
    S* loadedCopy = loaded->GetElementAt(1);
    EXPECT_EQ(loadedCopy->state, S::kWaiting);
    EXPECT_EQ(loaded->GetElementAt(0)->next, loadedCopy);
    EXPECT_EQ(Manager().sequences[1]->GetElementAt(2)->waiting, loadedCopy);
    const auto again = Save([&](VCFile& f) { return Manager().Serialize(f); });
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + 12, again.end()),
              std::vector<uint8_t>(bytes.begin() + 12, bytes.end()));
    // Deleting the manager's sequences frees everything (the sanitiser build checks).
}

TEST_F(SequenceTest, InterruptAndResumeOfAStepNotDispatchedDoesNothing)
{
    RecordingActor* actor = Actor();
    auto sequence = Make({1, 2}, actor);
    sequence->Start();
    S* later = sequence->GetElementAt(1);
    S incoming;
    sequence->InterruptAndResume(later, &incoming);
    EXPECT_EQ(sequence->GetElementCount(), 2u);
    EXPECT_EQ(later->waiting, nullptr);
}

class SequenceSaveTest : public SequenceTest {
protected:
    // Three steps of two orders each; the middle one runs.
    std::unique_ptr<MWSequence> Sample(RecordingActor* actor)
    {
        auto sequence = Make({1, 1, 2}, actor);
        for (auto& step : sequence->elements) {
            step->AddOrder(Order(3));
            step->AddOrder(Order(4));
        }
        sequence->Start();
        Manager().queue.clear();
        sequence->GetElementAt(1)->SetState(S::kRunning, 0);
        return sequence;
    }
};

TEST_F(SequenceSaveTest, SaveLoadSaveWithoutLinksIsByteIdentical)
{
    RecordingActor* actor = Actor();
    auto sequence = Sample(actor);
    for (uint32_t version : {295u, 268u}) {
        SCOPED_TRACE(version);
        // Before version 269 the running count is not saved: the load counts the running
        // steps, whatever the sequence held.
        sequence->running = version == 268 ? 7 : 1;
        const auto bytes = Save([&](VCFile& f) { return sequence->Serialize(f, false); }, version);
        MWSequence loaded;
        ASSERT_TRUE(Load(
            bytes, [&](VCFile& f) { return loaded.Serialize(f, false); }, version));
        EXPECT_EQ(Save([&](VCFile& f) { return loaded.Serialize(f, false); }, version), bytes);
        EXPECT_EQ(loaded.serial, sequence->serial);
        EXPECT_EQ(loaded.nextIndex, 2);
        EXPECT_EQ(loaded.outstanding, 2);
        EXPECT_EQ(loaded.running, 1);
        ASSERT_EQ(loaded.GetElementCount(), 3u);
        for (uint16_t i = 0; i < 3; ++i) {
            EXPECT_EQ(loaded.GetElementAt(i)->sequence, &loaded);
            EXPECT_EQ(loaded.GetElementAt(i)->next, loaded.GetElementAt(uint16_t(i + 1)));
            EXPECT_EQ(loaded.GetElementAt(i)->GetOrderCount(), 2u);
        }
    }
    // Before version 269 the running count is not saved: it is counted.
    const auto bytes = Save([&](VCFile& f) { return sequence->Serialize(f, false); }, 268);
    sequence->running = 7;
    const auto newer = Save([&](VCFile& f) { return sequence->Serialize(f, false); }, 295);
    EXPECT_EQ(newer.size(), bytes.size() + 2 + 3 * 8);
}

TEST_F(SequenceSaveTest, HostileStreamsFailWithoutHarm)
{
    RecordingActor* actor = Actor();
    auto sequence = Sample(actor);
    const auto bytes = Save([&](VCFile& f) { return sequence->Serialize(f, false); });
    ReportCollector reports;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        MWSequence loaded;
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(Load(part, [&](VCFile& f) { return loaded.Serialize(f, false); })) << cut;
        EXPECT_EQ(loaded.GetElementCount(), 0u) << cut;
    }

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    Bytes huge;
    huge.Raw("\1", 1).U16(1).U16(0).U16(0).I32(5).U32(0xFFFFFFFFu);
    while (huge.data.size() < 40) huge.Raw("\0", 1);
    Bytes pastCount;
    pastCount.Raw("\1", 1).U16(1).U16(0).U16(2).I32(5).U32(1);
    pastCount.Raw(bytes.data() + 15, bytes.size() - 15);
    auto hugeOrders = bytes;
    // The first step's order count follows its 93 bytes of fixed fields.
    const size_t orderCountAt = 15 + 93;
    hugeOrders[orderCountAt] = hugeOrders[orderCountAt + 1] = 0xFF;
    hugeOrders[orderCountAt + 2] = hugeOrders[orderCountAt + 3] = 0xFF;
    const Case cases[] = {
        {"step count 0xFFFFFFFF in 40 bytes", huge.data},
        {"next index past the step count", pastCount.data},
        {"order count 0xFFFFFFFF", hugeOrders},
    };
    for (const Case& c : cases) {
        MWSequence loaded;
        EXPECT_FALSE(Load(c.bytes, [&](VCFile& f) { return loaded.Serialize(f, false); }))
            << c.name;
        EXPECT_EQ(loaded.GetElementCount(), 0u) << c.name;
        EXPECT_EQ(loaded.GetElementAt(5), nullptr);
    }
}

} // namespace
