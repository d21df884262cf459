// The sequence manager: dispatch on the spot or through the queue, delivery (riders and their
// horses included), clean-up without dangling links, and the save with every link between
// orders, steps and sequences, hostile streams included.
#include "support/AI/SequenceTestSupport.h"

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWSprite.h"
#include "View/MWTitBit.h"
#include "support/RecordBytes.h"
#include "support/ReportCollector.h"

#include <map>

namespace {

using seqtest::RecordingActor;
using seqtest::SequenceFixture;
using S = MWSequenceElement;
namespace Cmd = MWStepCommand;

// Fixture helpers around a single manager. Make builds a sequence the test still owns, and Add
// gives that ownership to the manager, so pointers Add returns are valid only until a clean-up or
// a load frees the sequence.
class ManagerTest : public SequenceFixture {
public:
    // Makes one step per listed number, in list order, all with the same command and actor. Equal
    // numbers share a group: {1, 1, 2} gives two steps that start together and a third that
    // belongs to the next group.
    std::unique_ptr<MWSequence> Make(std::initializer_list<uint16_t> groups, MWElement* actor,
                                     int32_t command = Cmd::kWait)
    {
        auto sequence = std::make_unique<MWSequence>();
        for (uint16_t group : groups) Step(command, actor, group)->AppendTo(*sequence);
        return sequence;
    }
    // The manager dispatches during this call, so on return the first group is already queued or,
    // for commands carried out on the spot, already done.
    MWSequence* Add(std::initializer_list<uint16_t> groups, MWElement* actor,
                    int32_t command = Cmd::kWait)
    {
        return Manager().AddSequence(Make(groups, actor, command).release());
    }
    // Takes a snapshot, so a whole queue, order included, can be compared with an expected list
    // while later calls change the real one.
    std::vector<S*> Queued() { return {Manager().queue.begin(), Manager().queue.end()}; }
};

TEST_F(ManagerTest, DispatchCarriesOutTheImmediateGroupsAndQueuesTheRest)
{
    // The three places a step can end up in when its sequence is added: carried out by its actor,
    // carried out by the engine, or left for the next delivery.
    enum Where {
        kByElement,
        kByEngine,
        kQueued
    };
    struct Case {
        int32_t command;
        bool withActor;
        Where where;
    };
    std::vector<Case> cases;
    // Commands the actor carries out itself during the dispatch. They need an actor, so the same
    // command is listed a second time without one and must fall back to the queue.
    for (int32_t command : {2, 37, 38, 74, 166, 167, 168, 171, 173, 174}) {
        cases.push_back({command, true, kByElement});
        // Nobody could carry it out: queued, and the engine ignores it on delivery.
        cases.push_back({command, false, kQueued});
    }
    // For these the engine does the work, so having an actor or not must make no difference to the
    // outcome.
    for (int32_t command : {4, 5, 7, 11, 86, 87, 176})
        for (bool withActor : {true, false}) cases.push_back({command, withActor, kByEngine});
    // None of these may be carried out during the dispatch, with or without an actor.
    for (int32_t command : {6, 8, 9, 12, 23, 27, 45, 81, 177})
        for (bool withActor : {true, false}) cases.push_back({command, withActor, kQueued});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + (c.withActor ? " with actor" : " without"));
        RecordingActor* actor = Actor();
        // Sequences of earlier cases stay in the manager, but their steps must not linger here:
        // the queue is compared in full, and the first wait list entry is taken to be this case's
        // step.
        Manager().queue.clear();
        engine->waitList.RemoveAll();
        MWSequence* sequence = Add({1}, c.withActor ? actor : nullptr, c.command);
        S* step = sequence->GetElementAt(0);
        EXPECT_EQ(actor->handled.size(), c.where == kByElement ? 1u : 0u);
        EXPECT_EQ(Queued(), c.where == kQueued ? std::vector<S*>{step} : std::vector<S*>{});
        if (c.where == kByEngine) {
            // The engine's wait keeps its step; every other engine command is done at once.
            if (c.command == Cmd::kEngineWait)
                EXPECT_EQ(*engine->waitList.GetAt(0), step);
            else
                EXPECT_EQ(step->state, S::kDone);
        }
        // The delivery must cope with a step that has no actor: with an actor one step is
        // accepted, without one nothing arrives anywhere.
        if (c.where == kQueued) {
            Manager().RunQueuedCommands();
            EXPECT_EQ(actor->accepted.size(), c.withActor ? 1u : 0u);
        }
    }
}

// Each check step is done as soon as it is dispatched, which starts the next group, so all three
// groups run through inside the one Add call. Finishing does not free the sequence, because
// callers may still be using it; only the clean-up does.
TEST_F(ManagerTest, SequencesCarriedOutAtOnceGoAtTheNextCleanUp)
{
    RecordingActor* actor = Actor();
    MWSequence* done = Add({1, 2, 3}, actor, Cmd::kCheck);
    EXPECT_EQ(actor->handled.size(), 3u);
    EXPECT_TRUE(done->IsFinished());
    MWSequence* pending = Add({1}, actor);
    ASSERT_EQ(Manager().sequences.size(), 2u);
    Manager().DeleteFinishedSequences();
    ASSERT_EQ(Manager().sequences.size(), 1u);
    EXPECT_EQ(Manager().sequences[0].get(), pending);

    // Built with group 7 on purpose: a sequence of one step has to begin at group 1, so
    // AddSingleStep must renumber it.
    S* single = Step(Cmd::kWait, actor, 7);
    MWSequence* wrapped = Manager().AddSingleStep(single);
    EXPECT_EQ(single->stepIndex, 1);
    EXPECT_EQ(single->sequence, wrapped);
    EXPECT_EQ(wrapped->started, 1);
    EXPECT_TRUE(Manager().ContainsElement(single));
    MWSequenceElement stranger;
    EXPECT_FALSE(Manager().ContainsElement(&stranger));
    EXPECT_FALSE(Manager().ContainsElement(nullptr));
}

TEST_F(ManagerTest, QueueDeliveryAndAbort)
{
    RecordingActor* actor = Actor();
    RecordingActor* other = Actor();
    // Only the first group is queued on adding, so the go-to contributes one entry in spite of its
    // two steps. With the hit and the other actor's go-to that makes the three entries expected
    // below.
    MWSequence* goTo = Add({1, 2}, actor, Cmd::kGoTo);
    MWSequence* hit = Add({1}, actor, Cmd::kHit);
    MWSequence* foreign = Add({1}, other, Cmd::kGoTo);
    ASSERT_EQ(Queued().size(), 3u);
    // The abort is selective: it takes out the go-to of this actor, but leaves the same actor's
    // hit and the other actor's go-to in their old order.
    Manager().AbortActorSequences(actor);
    EXPECT_EQ(Queued(), (std::vector<S*>{hit->GetElementAt(0), foreign->GetElementAt(0)}));
    EXPECT_EQ(goTo->GetElementAt(0)->state, S::kEnded);
    // The rest of its chain ends from the next group on.
    EXPECT_EQ(goTo->GetElementAt(1)->state, S::kEnded);
    EXPECT_EQ(hit->GetElementAt(0)->state, S::kPending);

    // A refused step's waiter is dispatched during the delivery: it waits for the next tick.
    S* waiter = Step(Cmd::kWait, other, 1);
    // The sequence is added while still empty and the waiter appended afterwards, so the waiter
    // has an owner but is not dispatched. It can then reach the queue only through the step it
    // waits behind.
    Manager().AddSequence(new MWSequence);
    waiter->AppendTo(*Manager().sequences.back());
    hit->GetElementAt(0)->waiting = waiter;
    // Refuses the hit after ending it. Ending it releases the waiter into the queue while
    // RunQueuedCommands is still working through that same queue.
    actor->onAccept = [](S* step) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return false;
    };
    // The queue starts as hit, foreign. The hit is refused and the waiter joins at the back, then
    // foreign is delivered. The call stops there, since it handles only what was queued when it
    // began.
    Manager().RunQueuedCommands();
    EXPECT_EQ(Queued(), std::vector<S*>{waiter});
    EXPECT_EQ(other->accepted, std::vector<S*>{foreign->GetElementAt(0)});
    Manager().RunQueuedCommands();
    EXPECT_EQ(other->accepted.back(), waiter);

    // An ended queued step is not delivered.
    MWSequence* ended = Add({1}, actor);
    // The state is written directly instead of through SetState, so the entry stays queued and it
    // is the delivery that has to notice the ended step.
    ended->GetElementAt(0)->state = S::kEnded;
    const size_t before = actor->accepted.size();
    Manager().RunQueuedCommands();
    EXPECT_EQ(actor->accepted.size(), before);

    // A delivery that aborts queued steps never makes the loop take from an empty queue.
    Add({1}, other, Cmd::kGoTo);
    // Runs in the middle of the delivery and removes the entry the loop would have taken next.
    actor->onAccept = [this, other](S*) {
        Manager().AbortActorSequences(other);
        return true;
    };
    Add({1}, actor);
    // The other actor's go-to was queued first. Rotating by one puts this actor's step in front,
    // so its acceptance aborts the go-to before the loop gets there: two entries at the start,
    // none left after the first.
    std::rotate(Manager().queue.begin(), Manager().queue.begin() + 1, Manager().queue.end());
    Manager().RunQueuedCommands();
    EXPECT_TRUE(Manager().queue.empty());
}

// A human rider on a horse: what reaches whom, and what a hit does to the rider.
TEST_F(ManagerTest, RiderSteps)
{
    // Stands in for the human actor and records what the step delivery does to the rider directly,
    // since the step itself usually goes to the horse.
    struct Rider : MWElementActorHuman {
        // Health 100, as the characters and NPCs of these cases start.
        explicit Rider(uint32_t k)
        {
            kind = k;
            health = 100;
        }
        bool GetSettingFlag() override { return immune; }
        void SayVoiceLine(uint16_t type, uint32_t, uint8_t) override { lastVoiceLine = type; }
        uint16_t lastVoiceLine = 0;
        // The blows the step delivery hands over, counted.
        void ReceiveBlow(int32_t, MWElement*, int32_t) override { ++blowCount; }
        bool immune = false;
        uint32_t blowCount = 0;
    };
    // A behaviour that records where it is told to look.
    struct Villain : Rider, MWArtificialIntelligence {
        Villain() : Rider(0x17) {}
        bool SerializeDerived(VCFile&) override { return true; }
        uint32_t LoadBehaviourFromLevel(VCFile&) override { return 0; }
        void SetState(int32_t, int32_t) override {}
        // The villain case expects exactly one point here, the (5, 6) given to its step.
        void LookAt(const VCGeoPoint2D& point) override { lookPoints.push_back(point); }
        std::vector<VCGeoPoint2D> lookPoints;
    };
    // One row per step: the values put into it, then what must be found after one delivery. Go-to
    // and passage steps reach the horse in either posture, while a hit does so only when the
    // posture is 1.
    struct Case {
        const char* name;
        int32_t command;
        // In a plain hit valueA is the damage. In a falling-off hit it shrinks linearly with
        // valueD over the range valueC: 40 at 25 of 100 leaves 40 * 75 / 100 = 30, so health goes
        // from 100 to 70. A range of 0, or a valueD beyond the range, gives damage 0.
        uint16_t valueA, valueC, valueD;
        int32_t count;
        bool villain;
        uint32_t posture;
        bool horseDelivered;
        // A hit handed to the horse arrives there as command 43, because the rider has already
        // taken the damage. Moves keep their command, and so does a step the horse never receives.
        int32_t commandAfter;
        // Command 47 takes no more than what is left: 120 against 100 shows 100 and ends at 0.
        // Command 45 goes below zero: 100 - 64870 = -64770, which would wrap to +766 in 16 bits,
        // so it has to stop at -32768.
        int16_t health;
        int32_t shown; // -1 for nothing shown
        uint32_t blows;
        uint16_t voiceLine;
    };
    const Case cases[] = {
        {"go-to re-addressed, voice line 6", 23, 0, 0, 0, 0, false, 1, true, 23, 100, -1, 0, 6},
        {"go-to of a rider not in the saddle", 23, 0, 0, 0, 0, false, 0, true, 23, 100, -1, 0, 6},
        {"passage re-addressed, silent", 22, 0, 0, 0, 0, false, 1, true, 22, 100, -1, 0, 0},
        {"hit of 30", 45, 30, 0, 0, 0, false, 1, true, 43, 70, 30, 1, 0},
        {"hit of 120 without blow", 47, 120, 0, 0, 0, false, 1, true, 43, 0, 100, 0, 0},
        {"grazing 64870 on a villain", 49, 64870, 0, 0, 0, true, 1, true, 43, 99, 1, 0, 0},
        {"falling-off hit 40 at 25 of 100", 69, 40, 100, 25, 0, false, 1, true, 43, 70, 30, 1, 0},
        {"falling-off hit with range 0", 69, 40, 0, 25, 0, false, 1, true, 43, 100, 0, 1, 0},
        {"falling-off hit beyond its range", 69, 40, 10, 25, 0, false, 1, true, 43, 100, 0, 1, 0},
        {"hit of 64870 with a blow cannot wrap", 45, 64870, 0, 0, 0, false, 1, true, 43, -32768,
         64870, 0, 0},
        {"stun blow leaves the health", 60, 0, 0, 0, 20, false, 1, true, 43, 100, -1, 0, 0},
        // The rider's own step start takes the hit then.
        {"unmounted rider's hit goes to the rider", 45, 30, 0, 0, 0, false, 0, false, 45, 70, 30, 1,
         0},
        {"hit of 0 left pending", 45, 0, 0, 0, 0, false, 1, false, 45, 100, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rider* rider = c.villain ? new Villain : new Rider(0x7);
        // The list grows with each rider, so an id taken from its size is different in every case.
        rider->id = 900 + static_cast<uint32_t>(engine->elementList.size());
        engine->elementList.push_back(rider);
        rider->sprite->posture = c.posture;
        RecordingActor* horse = Actor(0x103);
        rider->horse = horse;
        auto* recorded = new MWSequence;
        rider->SetRecordedSequence(recorded);
        engine->titBits.icons.clear();
        Manager().queue.clear();

        S* step = Step(c.command, rider, 1);
        step->valueA = c.valueA;
        step->valueC = c.valueC;
        step->valueD = c.valueD;
        step->count = c.count;
        step->point = VCGeoPoint2D(5, 6);
        MWSequence* sequence = Manager().AddSingleStep(step);
        // Every command of the table has to go through the queue; if one were carried out on
        // adding, the checks after the delivery would prove nothing.
        ASSERT_EQ(Queued(), std::vector<S*>{step});
        Manager().RunQueuedCommands();

        EXPECT_EQ(horse->accepted.size(), c.horseDelivered ? 1u : 0u);
        // Delivery to the horse also rewrites the step's actor, so later work on the step finds
        // the horse. The cast gives both branches a common pointer type, as neither class derives
        // from the other.
        EXPECT_EQ(step->actor, c.horseDelivered ? static_cast<MWElement*>(horse) : rider);
        EXPECT_EQ(step->command, c.commandAfter);
        EXPECT_EQ(rider->health, c.health);
        EXPECT_EQ(rider->blowCount, c.blows);
        EXPECT_EQ(rider->lastVoiceLine, c.voiceLine);
        // Only the stun blow stuns, by its count.
        EXPECT_EQ(rider->stunLevel, c.command == 60 ? c.count : 0);
        // A number 0 is never shown.
        if (c.shown <= 0) {
            EXPECT_TRUE(engine->titBits.icons.empty());
        } else {
            ASSERT_EQ(engine->titBits.icons.size(), 1u);
            // The damage number travels as the subtype of the icon, and the icon is attached to
            // the rider even though the step now belongs to the horse.
            EXPECT_EQ(engine->titBits.icons[0].subtype, static_cast<uint16_t>(c.shown));
            EXPECT_EQ(engine->titBits.icons[0].element, rider);
            EXPECT_EQ(engine->titBits.icons[0].kind, 3u);
        }
        if (c.villain) {
            auto* villain = static_cast<Villain*>(rider);
            EXPECT_EQ(villain->lookPoints, std::vector<VCGeoPoint2D>{VCGeoPoint2D(5, 6)});
        }
        // Picks out the mounted hit of 0: it reaches neither horse nor rider and stays pending.
        // The unmounted rider's hit also misses the horse but is started by the rider, hence the
        // check on the posture.
        if (!c.horseDelivered && c.posture == 1) {
            EXPECT_EQ(step->state, S::kPending);
        }
        EXPECT_EQ(sequence->nextIndex, 1);
    }

    // An approach step takes the rider's recorded sequence to the horse.
    auto* rider = new Rider(0x7);
    engine->elementList.push_back(rider);
    RecordingActor* horse = Actor(0x103);
    rider->horse = horse;
    auto* recorded = new MWSequence;
    rider->SetRecordedSequence(recorded);
    Manager().queue.clear();
    Manager().AddSingleStep(Step(Cmd::kApproach, rider, 1));
    Manager().RunQueuedCommands();
    // The very same sequence object changes owner; it is neither copied nor left with the rider.
    EXPECT_EQ(horse->recordedSequence.get(), recorded);
    EXPECT_EQ(rider->recordedSequence, nullptr);
    EXPECT_EQ(horse->accepted.size(), 1u);
}

// One tick of the manager, as the engine runs it.
void Tick(MWSequenceManager& manager)
{
    // Clean-up comes first, so steps of a finished sequence are out of the queue before anything
    // is delivered. A sequence that finishes during the delivery is freed one tick later.
    manager.DeleteFinishedSequences();
    manager.RunQueuedCommands();
}

// A step of sequence A waits behind another actor's running step (in its chain, in the queue
// or in the engine's wait list) when its partner ends A's last group.
TEST_F(ManagerTest, AFreedSequenceLeavesNoPointerBehind)
{
    // Where the surviving step of sequence A is still referenced from at the moment A is freed.
    // Each of these places holds a plain pointer that the clean-up has to remove.
    enum Where {
        kInChain,
        kInQueue,
        kInWaitList
    };
    for (Where where : {kInChain, kInQueue, kInWaitList}) {
        SCOPED_TRACE(where);
        RecordingActor* x = Actor();
        RecordingActor* y = Actor();
        MWSequence* other = Add({1, 2}, y);
        Tick(Manager());
        S* head = other->GetElementAt(0);
        ASSERT_EQ(head->state, S::kRunning);

        // The partner and the mate share group 1 and so are active together, and the group 2 step
        // gives the partner something to carry its ending on to.
        auto a = Make({1, 1, 2}, x);
        S* partner = a->GetElementAt(0);
        S* mate = a->GetElementAt(1);
        mate->actor = y;
        // Without an actor and with the engine's wait as command, the mate goes straight into the
        // wait list when A is added. The count of 100 keeps it there through the few ticks of this
        // test.
        if (where == kInWaitList) {
            mate->actor = nullptr;
            mate->command = Cmd::kEngineWait;
            mate->count = 100;
        }
        MWSequence* doomed = Manager().AddSequence(a.release());
        if (where == kInChain) {
            // On delivery the mate is hung behind the running head, which belongs to a different
            // sequence. The head would then keep a pointer into A after A is gone.
            y->onAccept = [head](S* step) {
                step->QueueBehind(head);
                return true;
            };
            mate->priority = 5;
            head->priority = 5;
        }
        // In the queue case no tick may run yet, as it would deliver the mate and take it out of
        // the queue.
        if (where != kInQueue) Tick(Manager());
        // The partner ends with flags 1: the last group ends, and A counts as finished.
        partner->SetState(S::kEnded, S::kCarryToNextGroup);
        ASSERT_TRUE(doomed->IsFinished());
        // The clean-up of this tick frees A together with the mate, which never ended itself. Only
        // the other sequence remains, and none of the three places may still name the mate.
        Tick(Manager());
        ASSERT_EQ(Manager().sequences.size(), 1u);
        EXPECT_EQ(head->waiting, nullptr);
        EXPECT_TRUE(Manager().queue.empty());
        EXPECT_EQ(engine->waitList.GetCount(), 0u);
        // The callback would otherwise hang the other sequence's second step behind the head as
        // well, instead of letting it run.
        y->onAccept = nullptr;
        // Play goes on: the other chain advances to its next group.
        head->SetState(S::kDone, S::kCarryToNextGroup);
        Tick(Manager());
        EXPECT_EQ(other->GetElementAt(1)->state, S::kRunning);
        // Ends the other sequence too, so the next round starts with an empty manager and its
        // count of one sequence holds again.
        other->GetElementAt(1)->SetState(S::kDone, S::kCarryToNextGroup);
        Tick(Manager());
        EXPECT_TRUE(Manager().sequences.empty());
    }
}

// The chain is R, then P, then the copy of R. R's own end must not free its sequence while the
// copy, which lives in that sequence, is still waiting behind a step of another one.
TEST_F(ManagerTest, AResumedCopyKeepsItsSequenceUntilItIsDone)
{
    RecordingActor* x = Actor();
    MWSequence* owner = Add({1}, x);
    Tick(Manager());
    S* r = owner->GetElementAt(0);
    r->priority = 5;
    MWSequence* incoming = Add({1}, x);
    S* p = incoming->GetElementAt(0);
    p->priority = 1;
    owner->InterruptAndResume(r, p);
    // Adding P had queued it already. With that entry dropped, P can reach the actor only when R
    // ends and releases it.
    Manager().queue.clear();
    S* copy = owner->GetElementAt(1);
    r->SetState(S::kDone, S::kCarryToNextGroup);
    Tick(Manager());
    ASSERT_EQ(Manager().sequences.size(), 2u);
    // P ran, then the copy: only then does R's sequence go.
    EXPECT_EQ(x->accepted.back(), p);
    p->SetState(S::kDone, S::kCarryToNextGroup);
    Tick(Manager());
    // Ending P releases the copy, and the same tick delivers it.
    EXPECT_EQ(x->accepted.back(), copy);
    copy->SetState(S::kDone, S::kCarryToNextGroup);
    Tick(Manager());
    EXPECT_TRUE(Manager().sequences.empty());
}

// Everything a save must bring back, by serial: sequences with their counts, steps with their
// states and links, orders.
std::string Describe(const MWSequenceManager& manager)
{
    // Links are written as serials because a load builds new objects: addresses differ, while
    // serials come from the save.
    auto ref = [](const auto* object) {
        return object != nullptr ? std::to_string(object->serial) : std::string("-");
    };
    std::string out;
    for (const auto& sequence : manager.sequences) {
        out += "seq " + std::to_string(sequence->serial) + " " +
               std::to_string(sequence->nextIndex) + "/" + std::to_string(sequence->outstanding) +
               "/" + std::to_string(sequence->running) + "\n";
        for (const auto& step : sequence->elements) {
            out += " step " + std::to_string(step->serial) + " s" + std::to_string(step->state) +
                   " next " + ref(step->next) + " wait " + ref(step->waiting) + " link " +
                   ref(step->linked) + " in " + ref(step->sequence) + " actor " +
                   std::to_string(step->actor != nullptr ? step->actor->id : 0) + " orders";
            for (const auto& order : step->orders) out += " " + ref(order.get());
            out += "\n";
        }
    }
    // The queue is written in order, since a load that reorders deliveries would change play.
    out += "queue";
    for (const S* step : manager.queue) out += " " + ref(step);
    return out;
}

class ManagerSaveTest : public ManagerTest {
public:
    // Held elsewhere and saved around the manager: a current step, its order and its sequence
    // (fixed up after the load), and a wait list resolved at once.
    struct Holder {
        // Plain borrowed pointers; the steps, orders and sequences belong to the manager. After a
        // load they become valid only once FixUpPointers has run.
        S* step = nullptr;
        MWOrder* order = nullptr;
        MWSequence* sequence = nullptr;
    };

    // The order of the Add calls matters: it makes a, b, goTo, resume, incoming and wait the
    // sequences 0 to 5, and the checks after a load find them by these indexes, as the old
    // pointers are gone by then.
    void BuildScene()
    {
        x = Actor();
        y = Actor();
        // A: X runs A0 (two orders), with B0 of another sequence waiting behind it and a
        // linked go-to; a later group waits its turn.
        a = Add({1, 2}, x);
        b = Add({1}, x);
        goTo = Add({1, 2}, x, Cmd::kGoTo);
        resume = Add({1}, y);
        incoming = Add({1}, y);
        // This step goes into the engine's wait list as soon as it is added, which gives the save
        // a reference from outside the manager.
        wait = Add({1}, nullptr, Cmd::kEngineWait);
        wait->GetElementAt(0)->count = 50;
        // Adding the sequences queued their first groups. These entries are dropped so that the
        // queue holds just the two steps pushed at the end.
        Manager().queue.clear();
        S* a0 = a->GetElementAt(0);
        a0->SetState(S::kRunning, 0);
        a0->AddOrder(Order(3));
        a0->AddOrder(Order(4));
        S* b0 = b->GetElementAt(0);
        b0->priority = 1;
        b0->QueueBehind(a0);
        // A link into another sequence, whose step comes later in the file than the step naming
        // it, so it cannot be resolved while reading.
        a0->linked = goTo->GetElementAt(0);
        // Y's running step is interrupted: its copy waits behind the incoming step.
        S* r = resume->GetElementAt(0);
        r->priority = 5;
        r->SetState(S::kRunning, 0);
        incoming->GetElementAt(0)->priority = 1;
        resume->InterruptAndResume(r, incoming->GetElementAt(0));
        // Two steps wait in the queue.
        Manager().queue.push_back(goTo->GetElementAt(0));
        Manager().queue.push_back(incoming->GetElementAt(0));
        holder = {a0, a0->GetLastOrder(), a};
    }

    // Serves for saving and loading alike, so both follow the same order of fields. When reading,
    // each reference is replaced by what the stream names.
    bool Transfer(VCFile& file, Holder& held)
    {
        MWSequenceManager& m = Manager();
        // These references come before the manager's own data, so on loading the objects they name
        // do not exist yet. The manager remembers the places and fills them in during
        // FixUpPointers, which is why the holder has to stay alive until then.
        if (!m.SerializeElementRef(file, held.step) || !m.SerializeOrderRef(file, held.order) ||
            !m.SerializeSequenceRef(file, held.sequence) || !m.Serialize(file))
            return false;
        MWSequenceElement* waiting =
            engine->waitList.IsEmpty() ? nullptr : *engine->waitList.GetAt(0);
        // Comes after the manager's data, so the step already exists and can be looked up at once.
        if (!m.SerializeElementRefNow(file, waiting)) return false;
        if (file.IsReading()) {
            engine->waitList.RemoveAll();
            if (waiting != nullptr) engine->waitList.AddTail(waiting);
            // Must come last, when every reference and every sequence has been read.
            m.FixUpPointers();
        }
        return true;
    }

    RecordingActor* x = nullptr;
    RecordingActor* y = nullptr;
    MWSequence *a = nullptr, *b = nullptr, *goTo = nullptr, *resume = nullptr, *incoming = nullptr,
               *wait = nullptr;
    Holder holder;
};

TEST_F(ManagerSaveTest, SaveLoadSaveRestoresEveryLink)
{
    BuildScene();
    ASSERT_EQ(engine->waitList.GetCount(), 1u);
    const std::string before = Describe(Manager());
    const auto bytes = Save([&](VCFile& f) { return Transfer(f, holder); });
    // Taken before the load, because building the loaded objects raises the counters again; the
    // differences tell how many objects were made.
    const int32_t counters[] = {MWOrder::gCounter, MWSequence::gCounter,
                                MWSequenceElement::gCounter};

    Holder loaded;
    ASSERT_TRUE(Load(bytes, [&](VCFile& f) { return Transfer(f, loaded); }));
    EXPECT_EQ(Describe(Manager()), before);
    EXPECT_EQ(loaded.step, Manager().sequences[0]->GetElementAt(0));
    EXPECT_EQ(loaded.order, loaded.step->GetLastOrder());
    EXPECT_EQ(loaded.sequence, Manager().sequences[0].get());
    EXPECT_EQ(*engine->waitList.GetAt(0), Manager().sequences[5]->GetElementAt(0));
    // Six sequences, nine steps (one a resumed copy) and two orders were loaded.
    EXPECT_EQ(MWOrder::gCounter, counters[0] + 2);
    EXPECT_EQ(MWSequence::gCounter, counters[1] + 6);
    // The nine steps are a 2, b 1, goTo 2, resume 2 with its copy, incoming 1 and wait 1.
    EXPECT_EQ(MWSequenceElement::gCounter, counters[2] + 9);

    const auto again = Save([&](VCFile& f) { return Transfer(f, loaded); });
    ASSERT_EQ(again.size(), bytes.size());
    // The counters (after the three held references) are the only difference.
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.begin() + 12),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12));
    // Bytes 0 to 11 hold the three held references and bytes 12 to 23 the three counters, so
    // everything after the counters is compared from byte 24 on.
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + 24, again.end()),
              std::vector<uint8_t>(bytes.begin() + 24, bytes.end()));
}

TEST_F(ManagerSaveTest, EmptyManagerWrites22Bytes)
{
    const auto bytes = Save([&](VCFile& f) { return Manager().Serialize(f); });
    // Three counters of 4 bytes, the sequence count and the queue count of 4 bytes each, and a
    // closing mark of 2 bytes: 12 + 8 + 2 = 22.
    EXPECT_EQ(bytes.size(), 22u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0x77, 0x77}));
}

TEST_F(ManagerSaveTest, HostileStreamsFailOrAreRepaired)
{
    BuildScene();
    const auto bytes = Save([&](VCFile& f) { return Manager().Serialize(f); });
    ReportCollector reports;
    // Tries every length short of the full save, so the stream runs out once at each byte, in the
    // middle of numbers and between objects alike.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(Load(part, [&](VCFile& f) { return Manager().Serialize(f); })) << cut;
        // Past the counters, a failed load leaves nothing of what it built.
        if (cut < 12) continue;
        EXPECT_TRUE(Manager().sequences.empty()) << cut;
        EXPECT_TRUE(Manager().queue.empty()) << cut;
        // The wait list belongs to the engine, not the manager, yet it has to be emptied too, or
        // it would point at a step that has been freed.
        EXPECT_EQ(engine->waitList.GetCount(), 0u) << cut;
    }
    Bytes hugeSequences;
    // Claims 4294967295 sequences with only 6 bytes to follow. The load has to fail when the data
    // runs out and leave no sequences behind.
    hugeSequences.I32(1).I32(1).I32(1).U32(0xFFFFFFFFu).U32(0).U16(0x7777);
    Bytes hugeQueue;
    // The same for the queue: no sequences, a huge queue count and only the 2 bytes of the mark
    // after it.
    hugeQueue.I32(1).I32(1).I32(1).U32(0).U32(0xFFFFFFFFu).U16(0x7777);
    for (const auto& hostile : {hugeSequences.data, hugeQueue.data}) {
        EXPECT_FALSE(Load(hostile, [&](VCFile& f) { return Manager().Serialize(f); }));
        EXPECT_TRUE(Manager().sequences.empty());
    }
}

// What a file can break in the links is repaired by the fix-up, one report per link.
TEST_F(ManagerSaveTest, FixUpRepairsBrokenLinks)
{
    struct Case {
        const char* name;
        // Damages the freshly built scene before it is saved. The repaired check below runs after
        // the load and must therefore reach the steps through the manager, not through a, b and
        // goTo.
        std::function<void(ManagerSaveTest&)> spoil;
        const char* report;
        std::function<bool(ManagerSaveTest&)> repaired;
    };
    // Steps no sequence holds: one with a serial nobody knows, one saved as none.
    static MWSequenceElement stray;
    // Static, so that the lambdas in the table can name them without capturing anything.
    static MWSequenceElement none;
    stray.serial = 999999;
    none.serial = -1;
    const Case cases[] = {
        {"unknown waiting serial",
         [](ManagerSaveTest& t) { t.b->GetElementAt(0)->waiting = &stray; },
         "Unable to set pre-serialized sequence element pointer",
         [](ManagerSaveTest& t) {
             return t.Manager().sequences[1]->GetElementAt(0)->waiting == nullptr;
         }},
        {"a waiting cycle",
         [](ManagerSaveTest& t) { t.b->GetElementAt(0)->waiting = t.a->GetElementAt(0); },
         "waiting chain cut",
         [](ManagerSaveTest& t) {
             // The whole scene has nine steps, so a chain that ends takes fewer than 20 links;
             // reaching 20 means the walk is going round in a cycle.
             int steps = 0;
             for (S* at = t.Manager().sequences[0]->GetElementAt(0); at != nullptr && steps < 20;
                  at = at->waiting)
                 ++steps;
             return steps < 20;
         }},
        {"a step shared by two chains",
         [](ManagerSaveTest& t) { t.goTo->GetElementAt(1)->waiting = t.b->GetElementAt(0); },
         "waiting chain cut",
         [](ManagerSaveTest& t) {
             // The chain met first keeps the shared step: sequence 0 comes before sequence 2, so
             // the later link is the one cut.
             return t.Manager().sequences[2]->GetElementAt(1)->waiting == nullptr &&
                    t.Manager().sequences[0]->GetElementAt(0)->waiting ==
                        t.Manager().sequences[1]->GetElementAt(0);
         }},
        {"a successor out of order",
         [](ManagerSaveTest& t) { t.a->GetElementAt(0)->next = t.goTo->GetElementAt(1); },
         "Sequence element linkage incorrect",
         [](ManagerSaveTest& t) {
             // The successor is put back from the position in the sequence: the step after the
             // first one is its second.
             return t.Manager().sequences[0]->GetElementAt(0)->next ==
                    t.Manager().sequences[0]->GetElementAt(1);
         }},
        {"a step naming another sequence",
         [](ManagerSaveTest& t) { t.a->GetElementAt(1)->sequence = t.b; }, "owner incorrect",
         [](ManagerSaveTest& t) {
             return t.Manager().sequences[0]->GetElementAt(1)->sequence ==
                    t.Manager().sequences[0].get();
         }},
        {"duplicate serials resolve to the first",
         [](ManagerSaveTest& t) { t.goTo->GetElementAt(0)->serial = t.b->GetElementAt(0)->serial; },
         "",
         [](ManagerSaveTest& t) {
             // Sequence 1 now has a step with the same serial as one in sequence 2. The lookup has
             // to give the one from sequence 1, which is also the link the scene had.
             return t.Manager().sequences[0]->GetElementAt(0)->waiting ==
                    t.Manager().sequences[1]->GetElementAt(0);
         }},
        {"a queued -1", [](ManagerSaveTest& t) { t.Manager().queue.push_back(&none); },
         "Queued sequence element",
         [](ManagerSaveTest& t) { return t.Manager().queue.size() == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait list and the queue hold plain pointers to steps, so they are emptied before the
        // sequences that own those steps are freed.
        engine->waitList.RemoveAll();
        Manager().queue.clear();
        Manager().sequences.clear();
        BuildScene();
        c.spoil(*this);
        const auto bytes = Save([&](VCFile& f) { return Transfer(f, holder); });
        // What the spoiled links pointed at is not the manager's to free.
        a->GetElementAt(0)->next = a->GetElementAt(1);
        a->GetElementAt(1)->sequence = a;
        b->GetElementAt(0)->waiting = nullptr;
        goTo->GetElementAt(1)->waiting = nullptr;
        ReportCollector reports;
        Holder loaded;
        ASSERT_TRUE(Load(bytes, [&](VCFile& f) { return Transfer(f, loaded); }));
        if (*c.report != '\0') {
            // At least one, since a single broken link may be noticed more than once.
            EXPECT_GE(reports.Count(c.report), 1);
        }
        EXPECT_TRUE(c.repaired(*this));
        // The world goes on with what was loaded.
        for (int i = 0; i < 3; ++i) Tick(Manager());
    }
}
} // namespace
