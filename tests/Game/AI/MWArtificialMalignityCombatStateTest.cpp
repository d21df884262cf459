// The villain in a fight (state 10) on the shared hostile level: every fighting behaviour's
// reactions as a table of logs, the combat turn's branches, the shot from the combat point and
// the edge cases of the fight.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AI/MWSequenceManager.h"
#include "support/AI/HostileTestSupport.h"

using namespace hostiletest;

namespace {

// Gives the tests one level, one player character and a villain already fighting him. A test
// builds the villain with Fighter, changes the few fields its case is about, hands him an event
// from Event through HandleEvent, and then reads the outcome either as text from Log or through
// Commands, Shots and the villain's own fields. What Commands and Shots return is counted from the
// last Mark, so a test with two events marks again between them.
class CombatStateTest : public HostileFixture {
protected:
    // Runs before each test on a newly made fixture, so no test sees a player character moved or
    // killed by another one.
    void SetUp() override
    {
        // An override replaces the base version, so the base has to be called by hand. It comes
        // first because the player character is added to the level it prepares.
        HostileFixture::SetUp();
        // He stands 100 units to the right of the place where Fighter puts the villain, at the
        // same height. The (200,100) in the logs is this place; tests that need another distance
        // move him after Fighter has run.
        pc = Member(200, 100);
        // Index 0 goes with the awareness[0] and lastKnownPlaces[0] that Fighter fills in, and
        // with the index 0 that Event puts in the event. The logs name him pc0.
        pc->characterIndex = 0;
    }
    // A villain fighting pc0 from (100, 100), six rounds, its timer armed in the behaviour.
    Gunman* Fighter(int32_t behaviour)
    {
        // The spot (100, 100) is relied on elsewhere: Crowd places the comrade next to it, and
        // several tests subtract 100 from a goal to measure how far the villain means to go.
        Gunman* npc = Guard(100, 100);
        // State and behaviour are written straight into the fields instead of being reached
        // through events, so a test can start in any behaviour without the effects of the way
        // there.
        npc->state = 10;
        npc->behaviourCode = behaviour;
        // Kept equal to behaviourCode. A test that goes on with a second timed event after the
        // behaviour has changed must set it again, as the gunner test does with 182.
        npc->timerBehaviour = behaviour;
        npc->targetActor = pc;
        // The target is entered twice, as targetActor and in this list. The list's count is the
        // "known 1" of the logs; a row with "known 0", such as {161, 4}, shows a reaction that
        // emptied it.
        npc->knownTargets.AddTail(pc);
        // The same middling value everywhere, so that a test can tip one decision by raising a
        // single attribute, as the sure fighter's test does with index 2.
        npc->attributes.fill(50);
        // Health equals healthAtStart, so the villain starts unhurt. The test of the hurt fighter
        // lowers health alone to 40 and so gets 40 of 100.
        npc->health = 100;
        npc->healthAtStart = 100;
        // Crowded is the normal case for these tests; the one that wants a free place empties
        // groupLists[0] again.
        Crowd(npc);
        // With 0 here instead of 3 the fighter in behaviour 152 goes to look for his target, as a
        // test further down shows, so the value has to be set for the usual combat turn to be
        // reached.
        npc->awareness[0] = 3;
        // Matches where SetUp put the player character. It does not follow him when a test moves
        // him later, which lets a test tell his remembered place from his present one.
        npc->lastKnownPlaces[0] = PlaceAt(200, 100);
        // Last on purpose: whatever the lines above caused lies before the mark and stays out of
        // the log, so what is counted starts with the test's own event.
        Mark(npc);
        return npc;
    }
    // A comrade's helper standing beside the point crowds it; without one the place is free.
    void Crowd(Gunman* npc)
    {
        // Four units from the villain's spot. The place is fixed and not taken from npc, so it
        // crowds the villain only while Fighter puts him at (100, 100).
        auto* beside = Stand<PosseStandIn>(104, 100);
        // The villain is a member of his own group list, ahead of the comrade, so the list holds
        // two entries and emptying it takes out both.
        npc->groupLists[0].AddTail(npc);
        npc->groupLists[0].AddTail(beside);
    }
    // The event from pc0 at (160, 120); a stimulus of the type.
    MWAIEvent Event(int32_t code, int32_t type = 4)
    {
        // Builds an event as if it came from the player character; the code decides which reaction
        // the villain looks up.
        MWAIEvent event = MWAIEvent::FromElement(code, MWAIEvent::kSourcePlayerCharacter, pc);
        // Must follow FromElement, which was given the player character as the kind of source. For
        // a stimulus that kind is replaced; the other codes keep it.
        if (code == MWAIEvent::kStimulus) event.sourceKind = MWAIEvent::kSourceStimulus;
        // Differs from the player character's (200, 100) so that a log shows which place a
        // reaction took. Row {151, 3} ends with poi (200,100), the target's place, while row {170,
        // 3} ends with poi (160,120), the place of the event.
        event.location = PlaceAt(160, 120);
        // Set for all codes, not just the stimulus; callers that leave the type out get 4.
        event.stimulusType = type;
        // Refers to the player character by the same 0 that SetUp gave him as characterIndex.
        event.index = 0;
        return event;
    }
    // The effects, then what the fight itself keeps: known targets, the place of interest,
    // rounds and the recorded operations.
    std::string Log(Gunman* npc)
    {
        // The villain's general effects come first and the fight's own line is added behind them.
        // The order is part of the expected text, so swapping them would make all rows of the
        // table differ.
        std::vector<std::string> lines = Effects(npc);
        // Room to spare for the format below: even with the longest integers and %g values the
        // line stays near 100 characters, and snprintf would cut it off at the size given rather
        // than write past the end.
        char text[160];
        // %g drops trailing zeros, so a place of 200.0 is written as 200 and one that was not set
        // as 0. The flags are small integers and are widened to unsigned to match %u.
        std::snprintf(text, sizeof text, "known %u poi (%g,%g) rounds %d look %u aim %u",
                      npc->knownTargets.GetCount(), static_cast<double>(npc->pointOfInterest.x),
                      static_cast<double>(npc->pointOfInterest.y), npc->rounds,
                      static_cast<unsigned>(npc->wentToLook), static_cast<unsigned>(npc->aimFlag));
        // This line is added whatever the event did, so a log is not empty even for a villain who
        // ignored the event. The table test relies on that when it cuts off the last character.
        lines.emplace_back(text);
        // Searches stand last, one line each, and most logs have none. Rows {187, 4}, {187, 5},
        // {188, 4} and {188, 5} end with "search r300 f8".
        for (const auto& search : SearchesOf(npc))
            lines.push_back("search r" + std::to_string(search.radius) + " f" +
                            std::to_string(search.flags));
        // The lines come back as one string with a line break after each, the last one included;
        // the table test removes that last break and turns the others into bars.
        return Joined(lines);
    }
    // The step commands handed over for the villain since the mark.
    std::vector<int32_t> Commands(Gunman* npc)
    {
        // Filled in the order in which the steps were handed over. Tests compare the whole list,
        // so an extra step, a lacking one or a change of order fails: the gunner must give 29 and
        // then 62.
        std::vector<int32_t> commands;
        // A reference to the manager's own list, so nothing is copied. It is read only here, and
        // the sequences still belong to the manager.
        const auto& sequences = Manager().sequences;
        // stepMark is the index at which the count begins, so older sequences are passed over.
        // When nothing was handed over since the mark the loop does not run and the result is
        // empty, which some tests expect.
        for (size_t i = stepMark; i < sequences.size(); ++i)
            for (const auto& step : sequences[i]->elements)
                if (step->actor == npc) commands.push_back(step->command);
        // Returns a copy, so a later event does not change a list that a test already holds.
        return commands;
    }
    // The shoot steps handed over for the villain since the mark.
    int Shots(Gunman* npc)
    {
        // Counts steps rather than spent rounds. The two agree in the table, where a log with a
        // "step 50" goes from six rounds to "rounds 5", but tests can check them apart.
        int shots = 0;
        // 50 is the command of a shot both when it is aimed at the player character, as in row
        // {154, 6} with "t:pc0", and when it goes to a place, as in row {154, 8} with
        // (199.737,98.8913).
        for (int32_t command : Commands(npc)) shots += command == 50 ? 1 : 0;
        return shots;
    }
    // Null until SetUp has run; Fighter and Event both use it, so neither may be called before
    // that. The fixture does not delete it here.
    PosseStandIn* pc = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Every fighting behaviour with each event it lists: the villain's log.

struct Row {
    // The behaviour the villain is in before the event. The log begins with the one he is in
    // afterwards, as "state 10/170" for a villain who started in 151.
    int32_t behaviour;
    // The code handed to Event. It comes back as the first number after "events" in the log;
    // further numbers are events that followed from it, so row {172, 5} with "events 5 4" records
    // a 4 after the 5.
    int32_t code;
    // The whole text as Log writes it, with bars for line breaks. Neighbouring string literals are
    // joined by the compiler, so a row may be split anywhere, even between "aim " and "0", as long
    // as no blank is lost at the split. Reading row {151, 2}: the villain leaves 10/151 for 3/14,
    // says phrase 24, sets off to (200,100) by a step 23, and ends with the place of interest at
    // (200,100) and look 1.
    const char* log;
};
// A villain fighting pc0 from 100 units off, six rounds; the event from pc0 (a stimulus is a
// shot heard at (160, 120)). Lines of the log are joined by " | ".
const Row kRows[] = {
    {151, 0, "state 10/151 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {151, 2,
     "state 3/14 alert 0 vision 2 | phrase 24 | goto (200,100) f1 | step 23 #1 a5/0 n0 f0/0 "
     "(200,100) v0 c-1 s:- r:- t:- | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {151, 3,
     "state 10/170 alert 0 vision 8 | timer 10 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- "
     "| events 3 | known 1 poi (200,100) rounds 6 look 0 aim 0"},
    {151, 8,
     "state 10/167 alert 0 vision 4 | timer 6 | events 8 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {151, 11,
     "state 10/151 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {151, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {151, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {152, 0, "state 10/152 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {152, 2,
     "state 10/152 alert 0 vision 0 | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {152, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {152, 6,
     "state 10/159 alert 0 vision 0 | goto (93,121) f150 | step 23 #1 a3/0 n0 f1/1 (93,121) v0 c-1 "
     "s:- r:- t:- | events 6 | known 1 poi (0,0) rounds 6 look 0 aim 1"},
    {152, 8,
     "state 10/160 alert 0 vision 0 | goto (200,100) f1025 | step 23 #1 a5/0 n50 f0/0 (200,100) v0 "
     "c-1 s:- r:- t:- | events 8 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {152, 22,
     "state 10/167 alert 0 vision 4 | timer 6 | events 22 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {152, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {152, 37, "state 5/195 alert 0 vision 0 | events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {154, 0, "state 10/154 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {154, 2,
     "state 10/154 alert 0 vision 0 | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {154, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {154, 6,
     "state 10/154 alert 0 vision 11 | timer 20 | phrase 23 | step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 "
     "s:- r:- t:pc0 | events 6 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {154, 8,
     "state 10/154 alert 0 vision 11 | timer 20 | step 50 #1 a185/0 n0 f0/0 (199.737,98.8913) v0 "
     "c-1 s:- r:- t:- | events 8 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {154, 22,
     "state 10/167 alert 0 vision 4 | timer 6 | events 22 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {154, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {154, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {153, 0, "state 10/153 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {153, 2,
     "state 10/153 alert 0 vision 0 | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {153, 3,
     "state 10/170 alert 0 vision 8 | timer 10 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- "
     "| events 3 | known 1 poi (200,100) rounds 6 look 0 aim 0"},
    {153, 6,
     "state 10/167 alert 0 vision 4 | timer 6 | events 6 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {153, 11,
     "state 10/153 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {153, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {153, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {155, 0, "state 10/155 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {155, 2,
     "state 10/155 alert 0 vision 0 | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {155, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {155, 6,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- "
     "t:pc0 | events 6 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {155, 22,
     "state 10/167 alert 0 vision 4 | timer 6 | events 22 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {155, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {155, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {156, 0, "state 10/156 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {156, 2,
     "state 10/156 alert 0 vision 0 | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {156, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {156, 4, "state 10/156 alert 0 vision 0 | events 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {156, 5, "state 10/156 alert 0 vision 0 | events 5 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {156, 6, "state 10/156 alert 0 vision 0 | events 6 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {156, 8,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- "
     "t:pc0 | events 8 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {156, 11,
     "state 10/156 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {156, 22,
     "state 10/167 alert 0 vision 4 | timer 6 | events 22 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {156, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {156, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {157, 0, "state 10/157 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {157, 2,
     "state 10/157 alert 0 vision 0 | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {157, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {157, 4,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- "
     "t:pc0 | events 4 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {157, 5,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a185/0 n0 f0/0 (199.737,98.8913) v0 "
     "c-1 s:- r:- t:- | events 5 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {157, 6,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a185/0 n0 f0/0 (199.737,98.8913) v0 "
     "c-1 s:- r:- t:- | events 6 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {157, 8,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a185/0 n0 f0/0 (199.737,98.8913) v0 "
     "c-1 s:- r:- t:- | events 8 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {157, 11,
     "state 10/157 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {157, 22,
     "state 10/167 alert 0 vision 4 | timer 6 | events 22 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {157, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {157, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {158, 0, "state 10/158 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {158, 2,
     "state 10/158 alert 0 vision 0 | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {158, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {158, 4,
     "state 10/158 alert 0 vision 0 | timer 50 | events 4 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {158, 5,
     "state 10/158 alert 0 vision 0 | timer 50 | events 5 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {158, 6,
     "state 10/158 alert 0 vision 0 | timer 50 | events 6 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {158, 8,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- "
     "t:pc0 | events 8 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {158, 11,
     "state 10/158 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {158, 22,
     "state 10/167 alert 0 vision 4 | timer 6 | events 22 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {158, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {158, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {159, 0, "state 10/159 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {159, 2,
     "state 10/159 alert 0 vision 0 | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {159, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {159, 4,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- "
     "t:pc0 | events 4 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {159, 5,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a185/0 n0 f0/0 (199.737,98.8913) v0 "
     "c-1 s:- r:- t:- | events 5 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {159, 6,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a185/0 n0 f0/0 (199.737,98.8913) v0 "
     "c-1 s:- r:- t:- | events 6 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {159, 8,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a185/0 n0 f0/0 (199.737,98.8913) v0 "
     "c-1 s:- r:- t:- | events 8 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {159, 11,
     "state 10/159 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {159, 22,
     "state 10/167 alert 0 vision 4 | timer 6 | events 22 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {159, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {159, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {160, 0, "state 10/160 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {160, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {160, 4,
     "state 10/167 alert 0 vision 4 | timer 6 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {160, 5,
     "state 10/167 alert 0 vision 4 | timer 6 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 5 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {160, 8,
     "state 10/152 alert 0 vision 11 | timer 20 | step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- "
     "t:pc0 | events 8 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {160, 11,
     "state 10/160 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {160, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {160, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {161, 0, "state 10/161 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {161, 2, "state 10/161 alert 0 vision 0 | events 2 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {161, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {161, 4,
     "state 10/162 alert 0 vision 0 | step 149 #1 a185/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:- | events "
     "4 | known 0 poi (0,0) rounds 6 look 0 aim 0"},
    {161, 5,
     "state 10/167 alert 0 vision 4 | timer 6 | events 5 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {161, 11,
     "state 10/161 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {161, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {161, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {162, 0, "state 10/162 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {162, 2, "state 10/162 alert 0 vision 0 | events 2 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {162, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {162, 6,
     "state 10/162 alert 0 vision 0 | timer 19 | events 6 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {162, 8,
     "state 10/163 alert 0 vision 8 | step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0 | events "
     "8 | known 1 poi (200,100) rounds 5 look 0 aim 0"},
    {162, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {162, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {163, 0, "state 10/163 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {163, 2, "state 10/163 alert 0 vision 0 | events 2 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {163, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {163, 6,
     "state 10/162 alert 0 vision 10 | timer 19 | events 6 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {163, 8,
     "state 10/163 alert 0 vision 3 | step 50 #1 a185/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:- | events "
     "8 | known 0 poi (0,0) rounds 5 look 0 aim 0"},
    {163, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {163, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {164, 0, "state 10/164 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {164, 2, "state 10/164 alert 0 vision 0 | events 2 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {164, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {164, 6,
     "state 10/162 alert 2 vision 10 | timer 12 | phrase 48 | events 6 | known 1 poi (0,0) rounds "
     "6 look 0 aim 0"},
    {164, 8,
     "state 10/163 alert 0 vision 3 | step 50 #1 a185/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:- | events "
     "8 | known 0 poi (0,0) rounds 5 look 0 aim 0"},
    {164, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {164, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {165, 0, "state 10/165 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {165, 2, "state 10/165 alert 0 vision 0 | events 2 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {165, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {165, 6,
     "state 10/163 alert 0 vision 8 | step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0 | events "
     "6 | known 0 poi (200,100) rounds 5 look 0 aim 0"},
    {165, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {165, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {166, 2, "state 10/166 alert 0 vision 0 | events 2 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {166, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {166, 6,
     "state 10/167 alert 0 vision 4 | timer 6 | events 6 | known 1 poi (0,0) rounds 6 look 1 aim "
     "0"},
    {166, 11,
     "state 10/166 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {166, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {166, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {167, 0, "state 10/167 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {167, 2,
     "state 10/167 alert 0 vision 0 | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {167, 8,
     "state 10/168 alert 0 vision 8 | timer 6 | events 8 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {167, 11,
     "state 10/167 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {167, 22,
     "state 10/167 alert 0 vision 0 | events 22 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {167, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {167, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {168, 0, "state 10/168 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {168, 2,
     "state 10/168 alert 0 vision 0 | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {168, 8,
     "state 10/152 alert 2 vision 11 | timer 20 | step 50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- "
     "t:pc0 | events 8 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {168, 11,
     "state 10/168 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {168, 22,
     "state 10/168 alert 0 vision 0 | events 22 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {168, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {168, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {169, 6,
     "state 10/152 alert 2 vision 11 | timer 20 | step 50 #1 a185/0 n0 f0/0 (199.737,98.8913) v0 "
     "c-1 s:- r:- t:- | events 6 | known 1 poi (0,0) rounds 5 look 0 aim 0"},
    {169, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {175, 6,
     "state 10/177 alert 0 vision 2 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 6 6 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {175, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {176, 6,
     "state 10/177 alert 0 vision 2 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 6 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {176, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {178, 6,
     "state 10/167 alert 0 vision 3 | timer 18 | events 6 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {178, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {170, 0, "state 10/170 alert 1 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {170, 1,
     "state 10/151 alert 2 vision 11 | timer 3 | phrase 21 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 "
     "s:- r:- t:- | events 1 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {170, 3,
     "state 3/19 alert 1 vision 2 | timer 10 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- | "
     "events 3 | known 1 poi (160,120) rounds 6 look 0 aim 0"},
    {170, 8,
     "state 10/167 alert 0 vision 3 | timer 18 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c14 s:- r:- "
     "t:- | events 8 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {170, 11,
     "state 10/170 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {170, 14,
     "state 3/13 alert 1 vision 4 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- | "
     "events 14 | known 1 poi (160,120) rounds 6 look 0 aim 0"},
    {170, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {170, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {171, 0, "state 10/171 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {171, 8,
     "state 10/167 alert 0 vision 3 | timer 18 | events 8 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {171, 11,
     "state 10/171 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {171, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {171, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {172, 0, "state 10/172 alert 1 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {172, 1,
     "state 10/151 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 1 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {172, 3,
     "state 3/19 alert 1 vision 2 | timer 10 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- | "
     "events 3 | known 1 poi (160,120) rounds 6 look 0 aim 0"},
    {172, 4, "state 10/172 alert 0 vision 0 | events 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {172, 5,
     "state 2/128 alert 0 vision 0 | timer 42 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- "
     "| events 5 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {172, 6, "state 10/172 alert 0 vision 0 | events 6 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {172, 8,
     "state 10/173 alert 1 vision 0 | timer 3 | events 8 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {172, 10,
     "state 3/11 alert 1 vision 11 | timer 32 | phrase 5 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 "
     "s:- r:- t:- | events 10 | known 1 poi (200,100) rounds 6 look 0 aim 0"},
    {172, 11,
     "state 10/172 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {172, 14,
     "state 3/13 alert 1 vision 4 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- | "
     "events 14 | known 1 poi (160,120) rounds 6 look 0 aim 0"},
    {172, 23,
     "state 3/53 alert 2 vision 11 | timer 6 | phrase 11 | events 23 | known 1 poi (200,100) "
     "rounds 6 look 0 aim 0"},
    {172, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {172, 35,
     "state 4/97 alert 5 vision 11 | timer 230 | phrase 25 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 "
     "s:- r:- t:- | events 35 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {172, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {173, 0, "state 10/173 alert 1 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {173, 1,
     "state 10/151 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 1 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {173, 3,
     "state 3/19 alert 1 vision 2 | timer 10 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- | "
     "events 3 | known 1 poi (160,120) rounds 6 look 0 aim 0"},
    {173, 4, "state 10/173 alert 0 vision 0 | events 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {173, 5,
     "state 2/128 alert 0 vision 0 | timer 42 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- "
     "| events 5 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {173, 6, "state 10/173 alert 0 vision 0 | events 6 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {173, 8,
     "state 2/128 alert 0 vision 0 | timer 42 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- "
     "| events 8 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {173, 10,
     "state 3/11 alert 1 vision 11 | timer 32 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 10 | known 1 poi (200,100) rounds 6 look 0 aim 0"},
    {173, 11,
     "state 10/173 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {173, 14,
     "state 3/13 alert 1 vision 4 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- | "
     "events 14 | known 1 poi (160,120) rounds 6 look 0 aim 0"},
    {173, 23,
     "state 3/53 alert 2 vision 11 | timer 6 | events 23 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {173, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {173, 35,
     "state 4/97 alert 5 vision 11 | timer 230 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 35 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {173, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {174, 0, "state 10/174 alert 1 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {174, 1,
     "state 10/151 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 1 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {174, 3,
     "state 3/19 alert 1 vision 2 | timer 10 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- | "
     "events 3 | known 1 poi (160,120) rounds 6 look 0 aim 0"},
    {174, 4, "state 10/174 alert 0 vision 0 | events 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {174, 5,
     "state 2/128 alert 0 vision 0 | timer 42 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- "
     "| events 5 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {174, 6, "state 10/174 alert 0 vision 0 | events 6 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {174, 8,
     "state 2/128 alert 0 vision 0 | timer 42 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- "
     "| events 8 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {174, 10,
     "state 3/11 alert 1 vision 11 | timer 32 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 10 | known 1 poi (200,100) rounds 6 look 0 aim 0"},
    {174, 11,
     "state 10/174 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {174, 14,
     "state 3/13 alert 1 vision 4 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- | "
     "events 14 | known 1 poi (160,120) rounds 6 look 0 aim 0"},
    {174, 23,
     "state 3/53 alert 2 vision 11 | timer 6 | events 23 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {174, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {174, 35,
     "state 4/97 alert 5 vision 11 | timer 230 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 35 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {174, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {179, 0, "state 10/179 alert 1 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {179, 1,
     "state 10/151 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 1 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {179, 3,
     "state 3/19 alert 1 vision 2 | timer 10 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- | "
     "events 3 | known 1 poi (160,120) rounds 6 look 0 aim 0"},
    {179, 4, "state 10/179 alert 0 vision 0 | events 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {179, 5,
     "state 2/128 alert 0 vision 0 | timer 42 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- "
     "| events 5 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {179, 6,
     "state 2/128 alert 0 vision 0 | timer 42 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- "
     "| events 6 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {179, 8, "state 10/179 alert 0 vision 0 | events 8 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {179, 10,
     "state 10/179 alert 0 vision 0 | events 10 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {179, 11,
     "state 10/179 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {179, 14,
     "state 3/13 alert 1 vision 4 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c5 s:- r:- t:- | "
     "events 14 | known 1 poi (160,120) rounds 6 look 0 aim 0"},
    {179, 23,
     "state 3/53 alert 2 vision 11 | timer 6 | events 23 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {179, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {179, 35,
     "state 4/97 alert 5 vision 11 | timer 230 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 35 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {179, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {177, 8,
     "state 10/167 alert 0 vision 3 | timer 18 | events 8 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {177, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {180, 0, "state 10/180 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {180, 2,
     "state 10/180 alert 0 vision 0 | events 2 | known 1 poi (200,100) rounds 6 look 1 aim 0"},
    {180, 8,
     "state 10/182 alert 1 vision 2 | timer 30 | events 8 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {180, 11,
     "state 10/180 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {180, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {180, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {181, 0, "state 10/181 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {181, 6,
     "state 10/180 alert 0 vision 6 | timer 5 | events 6 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {181, 11,
     "state 10/181 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {181, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {181, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {182, 0, "state 10/182 alert 1 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {182, 1,
     "state 10/151 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 1 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {182, 8,
     "state 2/139 alert 0 vision 0 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- | events 8 "
     "| known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {182, 11,
     "state 10/182 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {182, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {182, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {183, 0, "state 10/183 alert 1 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {183, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {183, 8,
     "state 2/128 alert 0 vision 0 | timer 42 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- "
     "| events 8 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {183, 11,
     "state 10/183 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {183, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {183, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {184, 0, "state 10/184 alert 0 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {184, 3,
     "state 10/170 alert 0 vision 8 | timer 20 | events 3 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {184, 4,
     "state 10/167 alert 0 vision 4 | timer 6 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {184, 5,
     "state 10/167 alert 0 vision 4 | timer 6 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 5 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {184, 6,
     "state 2/128 alert 0 vision 0 | timer 42 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- "
     "| events 6 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {184, 11,
     "state 10/184 alert 0 vision 0 | events 11 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {184, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {184, 37,
     "state 5/189 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 37 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {185, 2,
     "state 10/185 alert 0 vision 0 | timer 1 | events 2 | known 1 poi (200,100) rounds 6 look 0 "
     "aim 0"},
    {185, 6,
     "state 2/128 alert 0 vision 0 | timer 42 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- "
     "| events 6 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {185, 8,
     "state 2/128 alert 0 vision 0 | timer 42 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:- "
     "| events 8 5 4 | known 1 poi (0,0) rounds 6 look 1 aim 0"},
    {186, 4, "state 10/187 alert 1 vision 0 | events 4 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {186, 5, "state 10/187 alert 1 vision 0 | events 5 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {186, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {187, 0, "state 10/187 alert 1 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {187, 1,
     "state 10/151 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 1 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {187, 4,
     "state 4/78 alert 0 vision 2 | timer 3 | events 4 5 | known 1 poi (0,0) rounds 6 look 0 aim 0 "
     "| search r300 f8"},
    {187, 5,
     "state 4/78 alert 0 vision 2 | timer 3 | events 5 5 | known 1 poi (0,0) rounds 6 look 0 aim 0 "
     "| search r300 f8"},
    {187, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
    {188, 0, "state 10/188 alert 1 vision 0 | events 0 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {188, 1,
     "state 10/151 alert 2 vision 11 | timer 3 | step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:- "
     "| events 1 | known 1 poi (0,0) rounds 6 look 0 aim 0"},
    {188, 4,
     "state 4/78 alert 0 vision 0 | timer 3 | events 4 | known 1 poi (0,0) rounds 6 look 0 aim 0 | "
     "search r300 f8"},
    {188, 5,
     "state 4/78 alert 0 vision 0 | timer 3 | events 5 | known 1 poi (0,0) rounds 6 look 0 aim 0 | "
     "search r300 f8"},
    {188, 26,
     "state 11/218 alert 2 vision 2 | timer 20 | events 26 | known 1 poi (0,0) rounds 6 look 0 aim "
     "0"},
};

// Walks through all pairs of behaviour and event in kCombatListings, gives a new villain that one
// event and compares his log with the row of the table. The listings lead, not the table, so the
// order of the rows does not matter, and a new pair in the listings needs a row of its own.
TEST_F(CombatStateTest, EachBehaviourReactsToItsEventsAsLogged)
{
    // Being set is enough, whatever the value, even an empty one. The test then prints a table
    // instead of comparing logs, so a run in this mode says nothing about whether the reactions
    // are still as expected.
    const bool update = std::getenv("MW_UPDATE_GOLDEN") != nullptr;
    // A map, so that a pair is found wherever its row stands. Looking up a pair without a row
    // gives an empty string, which no log equals, so a forgotten row shows up as a failure with
    // the actual log in its message.
    std::map<std::pair<int32_t, int32_t>, std::string> golden;
    for (const Row& row : kRows) golden[{row.behaviour, row.code}] = row.log;
    // Collected over all pairs and printed once at the end, so the rows come out in one block, in
    // the order of the listings.
    std::string regenerated;
    // A listing stands for all its behaviours combined with all its codes: two behaviours and
    // three codes make six pairs.
    for (const Listing& listing : kCombatListings)
        for (int32_t behaviour : listing.behaviours)
            for (int32_t code : listing.codes) {
                // Failures do not stop the loops, so each message needs the pair it belongs to.
                SCOPED_TRACE(testing::Message() << behaviour << " event " << code);
                // Puts the random numbers back to the same start for each pair. Without it a log
                // would depend on how many draws the pairs before it made, and adding one listing
                // would change later rows. It is also why rows {154, 8} and {157, 5} hold the same
                // shot at (199.737,98.8913).
                ShellSeedRandom(kSeed);
                // The vote is global and outlives the villain, so what an earlier pair left in it
                // could sway the next one.
                AI::gVote = AI::VoteAccumulator();
                // A new villain per pair, since an event may change his state, rounds and targets.
                // The earlier ones are not taken away here, and the player character is shared by
                // all pairs.
                Gunman* npc = Fighter(behaviour);
                // Exactly one event is sent; anything more in the "events" part of the log was
                // raised while this one was handled.
                npc->HandleEvent(Event(code));
                // Read right after the event and before anything else happens, so the log holds
                // this reaction alone.
                std::string log = Log(npc);
                // Takes off the final line break, which would otherwise become a bar at the end
                // that no row has. The string is never empty here, as Log always adds the fight's
                // own line.
                log.pop_back();
                // Searching from the start again each time is enough, because the text put in
                // holds no line break and so every round leaves one fewer.
                for (size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n'))
                    log.replace(at, 1, " | ");
                // In update mode a pair becomes one unbroken line in the form of a table row;
                // otherwise the log is compared. The log goes between the quotes as it is, so it
                // has to stay free of quotes and backslashes.
                if (update)
                    regenerated += "    {" + std::to_string(behaviour) + ", " +
                                   std::to_string(code) + ", \"" + log + "\"},\n";
                else
                    EXPECT_EQ(log, golden[std::make_pair(behaviour, code)]);
                // Outside the choice above, so it is checked in both modes. An event raised inside
                // a reaction nests, as in the rows with "events 5 4", and each level entered must
                // have been left again once HandleEvent returns; a remainder would also carry over
                // to the next pair.
                EXPECT_EQ(AI::gNestingDepth, 0);
            }
    // Printed and not written to a file: the rows have to be copied into the table by hand, which
    // leaves a chance to look at what changed.
    if (update) std::printf("%s", regenerated.c_str());
}

// ---------------------------------------------------------------------------------------------
// The combat turn (152 and 154 on events 6 and 8).

TEST_F(CombatStateTest, WithoutRoundsTheFighterNeverShootsAndReentersCombatOrWatches)
{
    // What differs between the passes, then what is expected. The timer is given in ticks from
    // now, not as a point in time.
    struct Case {
        int32_t behaviour;
        uint8_t stimulusNoticed;
        int32_t newBehaviour;
        uint32_t timer;
    };
    // With no rounds left, behaviour 152 and behaviour 154 both go to 167 for 18 ticks. With the
    // stimulus flag set, 154 goes to 170 for 50 ticks instead. Rows {152, 8} and {154, 8} show the
    // same event with six rounds: there 152 moves towards the target and 154 fires.
    for (const Case& c : {Case{152, 0, 167, 18}, Case{154, 0, 167, 18}, Case{154, 1, 170, 50}}) {
        // The braces around the flag turn it into an int; a uint8_t would be printed as a
        // character.
        SCOPED_TRACE(testing::Message() << c.behaviour << " flag " << int{c.stimulusNoticed});
        Gunman* npc = Fighter(c.behaviour);
        // Changed after Fighter, which leaves the villain with his six rounds.
        npc->rounds = 0;
        npc->stimulusNoticed = c.stimulusNoticed;
        // Given in all three cases, also where the flag is 0, so that the different outcome comes
        // from the flag and not from the place.
        npc->stimulusPlace = PlaceAt(120, 300);
        npc->HandleEvent(Event(8));
        EXPECT_EQ(npc->behaviourCode, c.newBehaviour);
        // reactionDeadline is an absolute tick, so the present tick is taken off to get the
        // waiting time. The test does not advance the counter, so the difference is the full time
        // that was set.
        EXPECT_EQ(npc->reactionDeadline - engine->tickCounter, c.timer);
        // Behaviour and timer alone would not rule out a shot fired on the way, so the steps are
        // counted as well.
        EXPECT_EQ(Shots(npc), 0);
    }
}

// The same case as row {154, 6}, but with the values that matter written out: he stays in 154,
// fires once and goes from 6 rounds to 5. Regenerating the table does not touch these values, so
// they keep holding the reaction to them.
TEST_F(CombatStateTest, WithRoundsBehaviour154PressesTheAttack)
{
    Gunman* npc = Fighter(154);
    npc->HandleEvent(Event(6));
    EXPECT_EQ(npc->behaviourCode, 154);
    EXPECT_EQ(Shots(npc), 1);
    EXPECT_EQ(npc->rounds, 5);
}

// Shows that sitting on a horse changes the turn: on the same event the fighter on foot in row
// {152, 8} sets off towards the target and ends in 160, while this one stays where he is, in 157
// with a timer running.
TEST_F(CombatStateTest, AMountedFighterTurnsAndWaits)
{
    Gunman* npc = Fighter(152);
    // A second guard serves as the horse. Setting the pointer is the one difference from the plain
    // fighter, so the new outcome comes from it.
    npc->horse = Guard(80, 80);
    npc->HandleEvent(Event(8));
    EXPECT_EQ(npc->behaviourCode, 157);
    EXPECT_EQ(npc->reactionTimerOn, 1);
    // Together with the aim flag below this sets the mounted case apart from the other ways into
    // 157, such as the side step on foot, where the fighter is given somewhere to go.
    EXPECT_EQ(npc->moving, 0);
    EXPECT_EQ(npc->aimFlag, 0);
}

// The villain still has the player character as his target and in his list of known targets; the
// missing awareness alone sends him to look instead of fighting on.
TEST_F(CombatStateTest, APlayerCharacterNotNoticedSendsTheFighterToLook)
{
    Gunman* npc = Fighter(152);
    // Fighter sets 3 here, which leads the same event to 160 in row {152, 8}.
    npc->awareness[0] = 0;
    npc->HandleEvent(Event(8));
    EXPECT_EQ(npc->wentToLook, 1);
    EXPECT_EQ(npc->behaviourCode, 167);
}

// Checks that the approach is measured from where the target stands now and stops half way. The
// target is moved to a new place so that the distance differs from the usual 100 units.
TEST_F(CombatStateTest, WithoutLethalShotsASureFighterClosesInHalfTheDistance)
{
    Gunman* npc = Fighter(152);
    npc->attributes[2] = 100; // the chance becomes 100
    // From (100, 100) this is 150 across and 60 down. The two differ so that the test can tell
    // which one counts. lastKnownPlaces[0] still holds (200, 100), so the 250 expected below
    // cannot have come from there.
    pc->sprite->SetPosition(VCGeoPoint2D(250, 160));
    // These tests call Update after each SetPosition and before the event, so that the sprite has
    // taken up its new place when the villain measures the distance.
    pc->sprite->Update();
    npc->HandleEvent(Event(8));
    EXPECT_EQ(npc->behaviourCode, 160);
    EXPECT_EQ(npc->visionMode, 0);
    // The larger difference is 150; half of it.
    EXPECT_EQ(npc->goToDistance, 75);
    // The x of the new place; 200 here would mean that the villain walks to where he last knew the
    // target to be.
    EXPECT_EQ(npc->goToTarget.x, 250.0f);
}

// A target that has died (his posture dead, whatever animation his sprite last played): the
// fighter watching the place goes up to the body and, there, looks at it.
TEST_F(CombatStateTest, AWatcherWhoseTargetDiedGoesUpToTheBodyAndLooksAtIt)
{
    // Two events follow each other on the same villain: the first sends him to the body, the
    // second finds him there. For a living target the same two events end differently, in 2/128 in
    // row {173, 8} and without any effect in row {174, 4}.
    Gunman* npc = Fighter(173);
    // Set after Fighter, so the villain still has him as target and known target. The posture is
    // the one thing changed about him.
    pc->SetPosture(MWPositionInterface::kPostureDead);
    npc->HandleEvent(Event(8));
    // He stays in the fight, state 10, where the living target of the table lets him go back to
    // state 2.
    EXPECT_EQ(npc->state, 10);
    EXPECT_EQ(npc->behaviourCode, 174);
    // The body lies where SetUp put the player character, and the villain is to stop 30 units from
    // it.
    EXPECT_EQ(npc->goToTarget.x, 200.0f);
    EXPECT_EQ(npc->goToDistance, 30);
    // Moves the mark past the steps of the walk to the body; without it Commands below would
    // return those too and the list would not be 153 alone.
    Mark(npc);
    // He is not actually moved to the body: the event alone takes the behaviour on from walking to
    // looking, while the code stays 174.
    npc->HandleEvent(Event(4));
    EXPECT_EQ(npc->behaviourCode, 174);
    // The whole list is compared, so looking at the body must be the only step of the second
    // event.
    EXPECT_EQ(Commands(npc), std::vector<int32_t>{153});
    EXPECT_EQ(npc->visionMode, 7);
    EXPECT_EQ(npc->reactionTimerOn, 1);
    // The second event sets a waiting time of its own, 30 ticks from the present tick.
    EXPECT_EQ(npc->reactionDeadline - engine->tickCounter, 30u);
}

// A fighter at 40 of 100 health ends in 158 both times, but what he does there depends on his
// sprite: with animation 3 he starts the timer and gets no step, with animation 0 he gets step 149
// and no timer.
TEST_F(CombatStateTest, AHurtFighterWaitsOrPausesByItsAnimation)
{
    // One animation other than 0 and 0 itself, which covers both branches. A new villain is made
    // for each, as the first event changes him.
    for (int32_t animation : {3, 0}) {
        SCOPED_TRACE(animation);
        Gunman* npc = Fighter(152);
        // Both are needed to get past the earlier parts of the turn: a fighter who has the aim but
        // not the flag first takes his place or goes to cover, as a later test shows.
        npc->vision.aimed = 1;
        npc->aimFlag = 1;
        // healthAtStart stays at 100, so he now has less than half of what he began with.
        npc->health = 40;
        // Written straight into the sprite, so nothing has to be played; it must be set before the
        // event, which reads it.
        npc->sprite->currentAnimation = animation;
        npc->HandleEvent(Event(8));
        EXPECT_EQ(npc->behaviourCode, 158);
        // Timer and step exclude each other, so this line and the next one are two sides of the
        // same choice.
        EXPECT_EQ(npc->reactionTimerOn, animation != 0 ? 1 : 0);
        EXPECT_EQ(Commands(npc),
                  animation != 0 ? std::vector<int32_t>{} : std::vector<int32_t>{149});
    }
}

// The fighter already has his aim and is told by combatOffset to shift his firing point. The cases
// cover a plain offset, a long one from far and from near, a negative one, and a side step.
TEST_F(CombatStateTest, AnAimedFighterMovesToAnotherFiringPointByItsOffset)
{
    struct Case {
        // The target's x; his y stays at 100, level with the villain, so forward and back lie
        // along x and a side step along y.
        float targetX;
        int32_t offset;
        // When 1 the offset is taken across the line to the target instead of along it, which also
        // leads to behaviour 157 and not 156.
        uint8_t sideStep;
        uint16_t flags;
        int32_t behaviour;
        // The length the move is based on, before the division by d + 1 shrinks it. It is a size,
        // without a sign, so the case with offset -30 expects 30; which way he goes shows in the
        // flags, 22 instead of 20.
        float length;
    };
    // The same offset of 80 is used whole when the target is 300 units away but comes down to 41
    // when he is 100 away, while an offset of 30 at that distance is kept.
    const Case cases[] = {
        {200, 30, 0, 20, 156, 30},  {400, 80, 0, 21, 156, 80}, {200, 80, 0, 20, 156, 41},
        {200, -30, 0, 22, 156, 30}, {200, 10, 1, 28, 157, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetX << " offset " << c.offset);
        Gunman* npc = Fighter(152);
        // With both of these set the villain counts as settled at his firing point, so the event
        // leads to a move to another one rather than to the choice of a first place.
        npc->vision.aimed = 1;
        npc->aimFlag = 1;
        npc->combatOffset = c.offset;
        npc->combatOffsetFlag = c.sideStep;
        // Moved after Fighter so that each case starts from its own distance, as a move in one
        // pass would otherwise carry over to the next.
        pc->sprite->SetPosition(VCGeoPoint2D(c.targetX, 100));
        pc->sprite->Update();
        npc->HandleEvent(Event(8));
        EXPECT_EQ(npc->behaviourCode, c.behaviour);
        EXPECT_EQ(npc->goToFlags, c.flags);
        // Taken from the villain's own spot at (100, 100), so dx and dy are the move itself.
        const float dx = npc->goToTarget.x - 100.0f;
        const float dy = npc->goToTarget.y - 100.0f;
        // Measured as the larger difference; a step of s over d + 1.
        EXPECT_NEAR(std::max(std::fabs(dx), std::fabs(dy)),
                    c.length * (c.targetX - 100.0f) / (c.targetX - 99.0f), 0.01);
        // For offset 10 at distance 100 the expected size is 10 * 100 / 101, about 9.90. With no
        // part of it along x, all of that has to be in y. In the first case, by comparison, 30 *
        // 100 / 101 gives about 29.70.
        if (c.sideStep != 0) {
            EXPECT_NEAR(dx, 0.0f, 0.01);
        }
        // Holds for both behaviours: each move comes with a running timer, so the villain does not
        // depend on arriving to get his next turn.
        EXPECT_EQ(npc->reactionTimerOn, 1);
    }
}

// The same fighter with and without a comrade next to him. Alone he settles where he is; crowded
// he goes to cover if there is a spot, and the way he walks there depends on how he is turned.
TEST_F(CombatStateTest, AFighterNotYetAimedTakesItsPlaceOrCover)
{
    // His aim is set but aimFlag is left as Fighter has it, which is what separates this case from
    // that of the fighter who changes his firing point.
    Gunman* free = Fighter(152);
    free->vision.aimed = 1;
    // Takes out the comrade and the villain's own entry that Crowd made, so nobody crowds the
    // place any more.
    free->groupLists[0].RemoveAll();
    free->HandleEvent(Event(8));
    // He has taken this place as his firing point: the flag is now set, the behaviour is still 152
    // and he does not walk.
    EXPECT_EQ(free->aimFlag, 1);
    EXPECT_EQ(free->behaviourCode, 152);
    EXPECT_EQ(free->moving, 0);

    // Crowded: off to cover, walked by where the cover lies from the facing; every way of
    // walking there turns up as the facing goes round.
    std::set<uint16_t> walks;
    // The facings 0 to 15, one villain for each.
    for (int direction = 0; direction < 16; ++direction) {
        SCOPED_TRACE(direction);
        // The same random start for all passes, so that the facing is what differs between them
        // and not the draws.
        ShellSeedRandom(kSeed);
        Gunman* npc = Fighter(152);
        npc->vision.aimed = 1;
        // Set before the event, because the way of walking is chosen while the event is handled.
        npc->sprite->direction = static_cast<uint16_t>(direction);
        npc->HandleEvent(Event(8));
        // Finding cover is not certain, so this is a valid outcome and not a failure. The aim flag
        // must then still be 0, as he has neither taken this place nor set off for another.
        if (npc->behaviourCode != 159) {
            // No free spot: the fighter stays as it was.
            EXPECT_EQ(npc->aimFlag, 0);
            continue;
        }
        EXPECT_EQ(npc->aimFlag, 1);
        // The way from the villain's spot to the cover. In row {152, 6}, with a goal of (93,121),
        // this is (-7, 21).
        VCGeoVector2D toCover(npc->goToTarget.x - 100.0f, npc->goToTarget.y - 100.0f);
        // For two vectors of length 1 the product is the cosine of the angle between them: 1
        // straight ahead, 0 to the side and -1 straight behind.
        const float dot = toCover.Normalized().Dot(npc->GetFacingVector());
        // 0.7071 is the cosine of 45 degrees, so 148 belongs to cover within 45 degrees of the
        // facing, 150 to cover within 45 degrees of straight behind, and 28 to the sides. For the
        // way (-7, 21), of length about 22.14, a facing of (0, -1) would give -21 / 22.14, about
        // -0.95, and so 150, the flags that row {152, 6} holds.
        const uint16_t expected = dot > 0.7071f ? 148 : dot < -0.7071f ? 150 : 28;
        EXPECT_EQ(npc->goToFlags, expected);
        walks.insert(npc->goToFlags);
    }
    // Also guards the loop itself: if the villain found no spot in any pass, all of them would end
    // at the continue and the set would be empty. Comparing the full set demands that all three
    // ways were seen and no other.
    EXPECT_EQ(walks, (std::set<uint16_t>{28, 148, 150}));
}

// ---------------------------------------------------------------------------------------------
// The combat point.

TEST_F(CombatStateTest, TheShotFromTheCombatPointDucksAtAHotCornerOrWith4OrNoRounds)
{
    // The first two fields set up the case, the other two are what must come out. The rounds are
    // those before the shot.
    struct Case {
        bool corner;
        int8_t rounds;
        int32_t behaviour;
        int32_t vision;
    };
    // The shot costs a round before the rounds are looked at, so 5 becomes 4 and 1 becomes 0, and
    // both lead to 164 with vision 5. Starting from 6 leaves 5, and he stays up in 163 with vision
    // 8. At the corner he goes to 164 even with 5 left, and with vision 2.
    for (const Case& c : {Case{true, 6, 164, 2}, Case{false, 5, 164, 5}, Case{false, 1, 164, 5},
                          Case{false, 6, 163, 8}}) {
        // The rounds are an int8_t and would be printed as a character without the braces.
        SCOPED_TRACE(testing::Message() << c.corner << " rounds " << int{c.rounds});
        Gunman* npc = Fighter(162);
        // Both sides of the choice are cast to the common base type, because the conditional
        // operator needs one type for its result. The points themselves belong to the fixture and
        // are shared by the cases.
        npc->combatPoint =
            c.corner ? static_cast<MWCombatPoint*>(corner) : static_cast<MWCombatPoint*>(hidePoint);
        npc->rounds = c.rounds;
        // Points to the right, from the villain towards the target, so aiming beyond him changes
        // only the x of the place of interest.
        npc->searchFacing = VCGeoVector2D(1.0f, 0.0f);
        npc->HandleEvent(Event(8));
        EXPECT_EQ(npc->behaviourCode, c.behaviour);
        EXPECT_EQ(npc->visionMode, c.vision);
        // Going down to 164 empties the list of known targets, while a fighter who stays up in 163
        // keeps the player character in it, as in row {162, 8} with "known 1".
        EXPECT_EQ(npc->knownTargets.IsEmpty(), c.behaviour == 164);
        // Aimed up to 15 facings beyond the target's known place.
        EXPECT_GE(Shots(npc), 1);
        // 200 is the x that Fighter stored in lastKnownPlaces[0]. The extra distance is drawn at
        // random, so a range is checked: a place of interest at 207 gives 7 and passes, one at 216
        // does not.
        const float beyond = npc->pointOfInterest.x - 200.0f;
        EXPECT_GE(beyond, 0.0f);
        EXPECT_LE(beyond, 15.0f);
        // Lets go of the shared point before the next case brings its own villain. The checks
        // above go on after a failure, so this line is reached either way; a check that ends the
        // test at once would skip it.
        npc->combatPoint = nullptr;
    }
}

// Draws the waiting time many times and looks at its smallest and largest value, since a single
// draw, such as the "timer 19" of row {162, 6}, says nothing about the range.
TEST_F(CombatStateTest, HoldingTheCombatPointArmsTheTimerFor3To20)
{
    // Starts above all allowed times and the next one below them, so the first draw replaces both.
    uint32_t least = 100;
    uint32_t most = 0;
    // One villain is enough for all the draws, because event 6 leaves him in 162 and merely sets
    // the timer anew.
    Gunman* npc = Fighter(162);
    for (int i = 0; i < 400; ++i) {
        npc->HandleEvent(Event(6));
        // Unsigned: a deadline that lay before the present tick would wrap round to a huge number
        // and break the upper limit below.
        const uint32_t ticks = npc->reactionDeadline - engine->tickCounter;
        least = std::min(least, ticks);
        most = std::max(most, ticks);
    }
    // The lower end must turn up exactly. At the upper end it is enough that 18 or more was drawn
    // and that 20 was not passed.
    EXPECT_EQ(least, 3u);
    EXPECT_GE(most, 18u);
    EXPECT_LE(most, 20u);
}

// The two distances lie one unit to either side of the limit. Within it he goes to 178 with step
// 44; beyond it he goes to 167 without a step, just as row {177, 8} has it for a target 100 units
// away.
TEST_F(CombatStateTest, AfterABlowTheVillainStrikesBackOnlyWithin50)
{
    // With the villain at x 100 these are distances of 49 and 51. Exactly 50 is left open.
    for (float x : {149.0f, 151.0f}) {
        SCOPED_TRACE(x);
        Gunman* npc = Fighter(177);
        // Done after Fighter in each pass, since the player character is shared and still stands
        // where the pass before put him.
        pc->sprite->SetPosition(VCGeoPoint2D(x, 100));
        pc->sprite->Update();
        npc->HandleEvent(Event(8));
        // 150 is the villain's x of 100 plus the limit of 50.
        const bool near = x < 150.0f;
        EXPECT_EQ(npc->behaviourCode, near ? 178 : 167);
        // Compared as a whole list, so the villain who is too far away must have been given no
        // step at all.
        EXPECT_EQ(Commands(npc), near ? std::vector<int32_t>{44} : std::vector<int32_t>{});
    }
}

// Runs through two turns of the same villain: first he decides to give up the gun and waits 30
// ticks, then, with the time up, he turns to his post and leaves it.
TEST_F(CombatStateTest, AGunnerWithoutATargetLeavesForTheGunAfter30Ticks)
{
    Gunman* npc = Fighter(180);
    // Takes away his awareness of the player character, who remains his target otherwise.
    npc->awareness[0] = 0;
    npc->HandleEvent(Event(8));
    EXPECT_EQ(npc->behaviourCode, 182);
    EXPECT_EQ(npc->alertState, 1);
    EXPECT_EQ(npc->reactionDeadline - engine->tickCounter, 30u);
    // Its sprite at the gun: it turns to its post and leaves the gun.
    CanOperate(npc);
    npc->sprite->currentAnimation = 13;
    // He is in 182 now, so the timer's behaviour is made to match, as Fighter did for 180, and the
    // timer is switched off as one that has run out. The test sets this by hand because it does
    // not let the 30 ticks pass.
    npc->timerBehaviour = 182;
    npc->reactionTimerOn = 0;
    // Leaves out what the first turn handed over, so that the list below holds the steps of
    // leaving alone.
    Mark(npc);
    npc->HandleEvent(Event(8));
    EXPECT_EQ(npc->state, 2);
    EXPECT_EQ(npc->behaviourCode, 139);
    // The order counts: he turns with 29 before he leaves with 62.
    EXPECT_EQ(Commands(npc), (std::vector<int32_t>{29, 62}));
}

} // namespace
