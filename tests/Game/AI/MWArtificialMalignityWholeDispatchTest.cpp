// The hostile dispatch as a whole: every state 0 to 11 (and its behaviours where it tells them
// apart) against every event code 0 to 46, compared with the table of which events each state
// answers, held here as data. An event the table does not list leaves the villain exactly as it
// was; each listed one makes it react in at least one behaviour of its state.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/AI/HostileTestSupport.h"

using namespace hostiletest;

namespace {

std::set<int32_t> Codes(std::initializer_list<int32_t> codes) { return codes; }
std::set<int32_t> Range(int32_t first, int32_t last)
{
    std::set<int32_t> codes;
    for (int32_t code = first; code <= last; ++code) codes.insert(code);
    return codes;
}
std::vector<int32_t> Behaviours(int32_t first, int32_t last)
{
    std::vector<int32_t> behaviours;
    for (int32_t behaviour = first; behaviour <= last; ++behaviour) behaviours.push_back(behaviour);
    return behaviours;
}
std::set<int32_t> operator+(std::set<int32_t> a, const std::set<int32_t>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}
struct StateListing {
    int32_t state;
    std::vector<int32_t> behaviours;
    std::set<int32_t> codes;
};

// The table: per state (per behaviour where the state tells them apart) the events answered.
std::vector<StateListing> Table()
{
    std::vector<StateListing> table = {
        {0, {4}, Codes({8, 11, 32})},
        {0, {0, 1, 3}, Codes({3, 8, 15, 32, 39})},
        {1, Behaviours(6, 8),
         Codes({0, 1, 3, 4, 5, 8, 26, 35, 37, 39, 43, 44, 46}) + Range(10, 15) + Range(29, 32)},
        {2, Behaviours(122, 150), Codes({0, 1, 3, 4}) + Range(6, 21) + Codes({24}) + Range(26, 46)},
        {3, Behaviours(9, 77),
         Range(0, 6) + Codes({8, 10, 11, 13, 14, 20}) + Range(22, 27) + Codes({29, 31, 32}) +
             Range(35, 37) + Range(39, 42) + Codes({44, 45})},
        {4, Behaviours(78, 121),
         Range(0, 6) + Codes({8}) + Range(10, 14) + Codes({20}) + Range(23, 27) + Range(29, 32) +
             Range(35, 37) + Codes({39, 44})},
        {5,
         {189, 190, 191, 192, 193, 194, 195, 196},
         Codes({0, 1}) + Range(3, 6) + Codes({8, 11, 18, 26, 38})},
        {6, Behaviours(208, 215), Codes({0, 4, 5, 6, 11, 13, 14, 26, 39})},
        {7, {0}, Codes({0, 11, 13, 14, 22, 26, 37, 39, 44})},
        {8, Behaviours(197, 207), Codes({0, 1, 3, 4, 5, 8, 11, 14, 22, 26})},
        {9, {216, 217}, Codes({0, 2, 8, 19, 22, 26, 39, 44})},
        {11, {218, 219, 220, 221, 222, 223, 224}, Codes({4, 5, 6, 8, 15})},
    };
    for (const Listing& listing : kCombatListings)
        table.push_back({10, listing.behaviours,
                         std::set<int32_t>(listing.codes.begin(), listing.codes.end())});
    // Behaviours outside 151 to 188 answer nothing in a fight.
    table.push_back({10, {150, 189}, {}});
    return table;
}

// The pre-filter of the behaviour base acts on these itself, whatever the state: a blow, the
// posture set, the queue drained, the routine resumed.
const std::set<int32_t> kPrefilterOwn = {16, 17, 33, 34};

// The states whose own reactions are checked for answering every listed event (all are built).
const std::set<int32_t> kReactingChecked = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Listed events that no behaviour answers in this villain's scene, as (state, code). Most need
// what the scene does not stage: a comrade met (12), a powder trail seen (31), a body held by a
// comrade (24). The base's filter passes 15 only in behaviours 0, 2 and 6 and 38 only in state
// 5, so neither reaches the routine. Each must stay silent here, so the list shrinks as soon as
// a scene stages one.
const std::set<std::pair<int32_t, int32_t>> kNotStaged = {
    {1, 12}, {1, 31}, {2, 12}, {2, 15}, {2, 31}, {2, 38},
    {3, 24}, {3, 31}, {4, 12}, {4, 24}, {4, 31},
};

class WholeDispatchTest : public HostileFixture {
protected:
    void SetUp() override
    {
        HostileFixture::SetUp();
        pc = Member(200, 100);
        pc->characterIndex = 0;
        // pc0 walks; Parson's alarm object is about.
        pc->sprite->worldMotionVector.x = 1.0f;
        alarm = new MWElementObject;
        alarm->kind = MWElementKind::kObject;
        engine->elementList.push_back(alarm);
        parsonBefore = AI::gPosseItems[AI::PosseItemParson];
        AI::gPosseItems[AI::PosseItemParson] = alarm;
        // The posse's animal stands by, for the events about it.
        animalBefore = AI::gPosseItems[AI::PosseItemFenwusAnimal];
        animal = Stand<PosseStandIn>(160, 100);
    }
    void TearDown() override
    {
        AI::gPosseItems[AI::PosseItemParson] = parsonBefore;
        AI::gPosseItems[AI::PosseItemFenwusAnimal] = animalBefore;
        HostileFixture::TearDown();
    }
    Gunman* Villain(int32_t state, int32_t behaviour)
    {
        // A guard before may have held pc0 at gunpoint; every villain meets it free and walking.
        pc->captiveTaken = 0;
        pc->captivePaired = 0;
        pc->linkedActor = nullptr;
        pc->sprite->worldMotionVector = MWVector3D();
        pc->sprite->worldMotionVector.x = 1.0f;
        Gunman* npc = Guard(100, 100);
        npc->state = state;
        npc->behaviourCode = behaviour;
        npc->timerBehaviour = behaviour;
        npc->targetActor = pc;
        npc->knownTargets.AddTail(alarm);
        // Some reactions let go of the alarm object; each villain finds it about again.
        AI::gPosseItems[AI::PosseItemParson] = alarm;
        AI::gPosseItems[AI::PosseItemFenwusAnimal] = animal;
        // A prisoner is held by pc0.
        if (state == 9) npc->linkedActor = pc;
        // The searcher in behaviour 15 goes for the alarm object.
        if (state == 3 && behaviour == 15) npc->targetActor = alarm;
        npc->awareness[0] = 3;
        npc->attributes.fill(50);
        npc->health = 100;
        npc->healthAtStart = 100;
        // A helper beside the villain crowds its place, as a comrade would.
        npc->groupLists[0].AddTail(npc);
        npc->groupLists[0].AddTail(Stand<PosseStandIn>(104, 100));
        Mark(npc);
        return npc;
    }
    // The event from pc0 (a stimulus: a quiet noise of pc0, or a loud one as the third form) or,
    // as the second form, from a stick of dynamite (a stimulus: a shot) while pc0 lies dying.
    MWAIEvent Event(int32_t code, int form)
    {
        MWElement* source = pc;
        if (form == 1) {
            if (dynamite == nullptr) {
                dynamite = new MWElementObject;
                dynamite->kind = MWElementKind::kObject;
                dynamite->subtype = 6;
                dynamite->sprite->SetPosition(VCGeoPoint2D(140, 100));
                dynamite->sprite->motionArea = yard;
                dynamite->sprite->Update();
                engine->elementList.push_back(dynamite);
            }
            source = dynamite;
        }
        MWAIEvent event = MWAIEvent::FromElement(code, MWAIEvent::kSourceElement, source);
        if (code == MWAIEvent::kStimulus) event.sourceKind = MWAIEvent::kSourceStimulus;
        event.location = PlaceAt(160, 120);
        event.stimulusType = form == 1 ? 4 : 0;
        // The third form is the same noise of pc0, loud enough to wake a villain that is down.
        if (form == 2) event.range = 200;
        event.index = 0;
        return event;
    }
    // What a reaction changes; the common steps' bookkeeping (history, class, tension,
    // suspicion, the alarm word) is left out.
    std::string Fingerprint(Gunman* npc)
    {
        std::ostringstream out;
        out << npc->state << '/' << npc->behaviourCode << ' ' << npc->alertState << ' '
            << npc->visionMode << ' ' << int{npc->reactionTimerOn} << ' ' << npc->reactionDeadline
            << ' ' << npc->currentPhrase << ' ' << int{npc->moving} << int{npc->movementFailed}
            << ' ' << npc->goToTarget.x << ',' << npc->goToTarget.y << ' ' << npc->goToFlags << ' '
            << Manager().sequences.size() << ' ' << Manager().queue.size() << ' '
            << npc->handed.size() << ' ' << npc->knownTargets.GetCount() << ' '
            << npc->pointOfInterest.x << ',' << npc->pointOfInterest.y << ' ' << npc->searchFacing.x
            << ',' << npc->searchFacing.y << ' ' << int{npc->wentToLook} << ' '
            << npc->lookedAtElement << ' ' << npc->targetActor << ' ' << npc->watchedActor << ' '
            << int{npc->rounds} << ' ' << int{npc->aimFlag} << ' ' << int{npc->investigationKind}
            << ' ' << npc->routePoints.GetCount() << ' ' << SearchesOf(npc).size() << ' '
            << npc->attentionList.GetCount() << ' ' << npc->attentionList2.GetCount() << ' '
            << npc->callerForHelp << ' ' << npc->threeElements[0] << ' '
            << int{npc->stimulusNoticed} << ' ' << int{npc->glanceTimerOn} << ' '
            << npc->glanceDeadline;
        return out.str();
    }
    PosseStandIn* pc = nullptr;
    MWElementObject* dynamite = nullptr;
    MWElementObject* alarm = nullptr;
    MWElement* parsonBefore = nullptr;
    MWElement* animalBefore = nullptr;
    PosseStandIn* animal = nullptr;
};

} // namespace

TEST_F(WholeDispatchTest, EachStateAnswersExactlyTheEventsItsTableLists)
{
    for (const StateListing& listing : Table()) {
        for (int32_t code = 0; code <= 46; ++code) {
            if (kPrefilterOwn.count(code) != 0) continue;
            const bool listed = listing.codes.count(code) != 0;
            bool reacted = false;
            for (int32_t behaviour : listing.behaviours)
                for (int form : {0, 1, 2}) {
                    SCOPED_TRACE(testing::Message() << "state " << listing.state << "/" << behaviour
                                                    << " event " << code << " form " << form);
                    ShellSeedRandom(kSeed);
                    AI::gVote = AI::VoteAccumulator();
                    Gunman* npc = Villain(listing.state, behaviour);
                    const std::string before = Fingerprint(npc);
                    pc->sprite->SetPosture(form == 1 ? MWPositionInterface::kPostureDead
                                                     : MWPositionInterface::kPostureStanding);
                    npc->HandleEvent(Event(code, form));
                    pc->sprite->SetPosture(MWPositionInterface::kPostureStanding);
                    // The event itself is the one handed over; anything posted on is a reaction.
                    if (npc->handed.size() == 1) npc->handed.clear();
                    const std::string after = Fingerprint(npc);
                    if (!listed) {
                        EXPECT_EQ(after, before) << "an unlisted event reacted";
                    }
                    reacted = reacted || after != before;
                    // Silenced: a stunned villain takes no other villain's events.
                    npc->state = 0;
                    npc->behaviourCode = 2;
                }
            if (listed && kNotStaged.count({listing.state, code}) != 0) {
                EXPECT_FALSE(reacted) << "state " << listing.state << " event " << code
                                      << " now reacts: take it off the list of unstaged ones";
            } else if (listed && kReactingChecked.count(listing.state) != 0) {
                EXPECT_TRUE(reacted)
                    << "state " << listing.state << "/" << listing.behaviours.front() << " event "
                    << code << ": no behaviour reacted";
            }
        }
    }
}
