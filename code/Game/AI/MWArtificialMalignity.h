// Placeholder for the hostile behaviour: the behaviour kind every hostile NPC carries. It holds
// the hostile part of the level record with the profile's copies the villain answers from, the
// shot count that reloads refill, the bodies the NPC's perception found, the enemies it knows
// of, its level start (the initial action), the reaction to being knocked down and the search a
// script starts, in their smallest forms; its disposition questions, trait votes and patrol and
// search-tour aids are whole.
// Replaced by: the hostile behaviour with its reactions, patrols, alarms and combat planner.
// Stands since 2026-12-15, when the NPC's orders and the player's actions on NPCs landed.
#pragma once

#include "AI/MWArtificialIntelligence.h"
#include "Common/MWRecordReader.h"
#include "Common/SerializePlaceholderTag.h"
#include "VCLIBNG/Containers/CursorList.h"

#include <array>
#include <cstdint>
#include <vector>

class MWCharacterProfile;
class MWElement;
class MWElementActor;

class MWArtificialMalignity : public virtual MWArtificialIntelligence {
public:
    // The shots a full load gives before the NPC must reload.
    static constexpr uint8_t kRoundsAtStart = 6;

    bool SerializeDerived(VCFile& file) override { return SerializePlaceholderTag(file, "VILB"); }
    // The hostile part of the level record, 8 bytes: character profile id, exit turn, the aim
    // code (its low 7 bits 1, 2, 3 give attitude 1, 2, 4) and the blood alcohol byte (above 100
    // counts as 100). The profile's attributes (0 raised to 1), trait 7, firearm and health go
    // to the NPC; a profile the catalogue lacks gives attributes 1, trait 0 and no firearm.
    // Answers 8, or 0 when the bytes are not there.
    uint32_t LoadBehaviourFromLevel(VCFile& file) override;
    void SetState(int32_t newState, int32_t newBehaviourCode) override
    {
        state = newState;
        behaviourCode = newBehaviourCode;
    }
    // The level start places the NPC by its initial action.
    void StartLevelForNPC() override { StartInitialAction(); }

    // The NPC entered (1) or left (0) a building; the last answer and the count are kept.
    void OnBuildingTransition(uint8_t entered)
    {
        lastBuildingTransition = entered;
        ++buildingTransitions;
    }
    // Stops the NPC's action and sequences and alarms it; only the calls are counted.
    void ResetToAlarm() { ++alarmResets; }
    // The NPC was knocked down and now lies; only the calls are counted.
    void OnKnockedDown() { ++knockDowns; }

    uint32_t profileId = 0;
    uint16_t exitTurn = 0;
    // The profile's attributes 0 to 6 (0 health, 2 vigilance, 6 accuracy), never 0, and its
    // behaviour trait 7; null profile when the catalogue lacked it.
    std::array<uint8_t, 7> attributes{1, 1, 1, 1, 1, 1, 1};
    uint8_t trait7 = 0;
    MWCharacterProfile* profile = nullptr;
    // Tiredness, its smoothed follower and the tension, each 0 to 100: the smoothed stress
    // above attribute 3 damps the gaze's sweep, the tension hastens it.
    uint8_t stress = 0;
    uint8_t smoothedStress = 0;
    uint8_t tension = 0;
    // Whether the last shot could hit, which the hostile event handling reads.
    uint8_t lastShotFlag = 0;
    // Shots left before the NPC must reload.
    uint8_t roundsLeft = kRoundsAtStart;
    // The bodies the NPC's perception found.
    CursorList<MWElement*> foundBodies;
    // The enemies the NPC knows of; the level start gives a menacer leader its prisoners.
    CursorList<MWElementActor*> knownEnemies;

    // What the smallest forms above were told.
    uint8_t lastBuildingTransition = 0;
    uint32_t buildingTransitions = 0;
    uint32_t alarmResets = 0;
    uint32_t knockDowns = 0;

    // The actors the NPC noted at the level start; an actor that changed is taken off (its
    // first entry; nothing when it is absent).
    CursorList<MWElementActor*> levelStartActors;
    void RemoveLevelStartActor(MWElementActor* actor)
    {
        const int32_t index = levelStartActors.IndexOf(actor, true);
        if (index >= 0) levelStartActors.RemoveAt(index);
    }

    // ---------------------------------------------------------------------------------------
    // What the script controls need of the hostile behaviour, in their smallest form.
public:
    // The search of the seek points around a place; only the calls are recorded.
    void StartSearch(const MWLocation& place, uint16_t radius, uint16_t flags, uint16_t value)
    {
        searches.push_back({place, radius, flags, value});
    }
    struct Search {
        MWLocation place;
        uint16_t radius = 0;
        uint16_t flags = 0;
        uint16_t value = 0;
    };
    std::vector<Search> searches;
    // Set once the NPC no longer counts as in its start building: a script gave it a new
    // patrol or post.
    uint8_t leftBuilding = 0;

    // ---------------------------------------------------------------------------------------
    // What a comrade's report of a point of interest needs of the hostile behaviour: the fixed
    // questions the NPC's character answers, and the character values fed into the vote.
public:
    // Whether the NPC is disposed to the question (0 to 16). Drunk above 50, only questions
    // 3, 4 and 10 are answered yes; a non-personal question inside a building (or while
    // inactive) is answered by the building's rules; otherwise the profile, trait 7 and the
    // tension decide. Any other question is question 10 asked impersonally.
    bool TestDisposition(int32_t question, bool personal);
    // Adds one character value to the shared vote: the code's sign says for or against, its
    // magnitude picks the value (10 attribute 2, 20 attribute 1, 30 the suspicion sum, 40
    // attribute 6, 50 the stress over attribute 3, 60 attribute 4, 61 attribute 3, 70 the
    // tension, 80 and 82 blood alcohol, 81 a light drink's share, 100 the health percentage).
    // Any other magnitude adds nothing.
    void AddTraitVote(int8_t code, uint8_t weight);

    // ---------------------------------------------------------------------------------------
    // Patrol and search-tour aids.
public:
    // One step along the walker's way; then on past waypoints without commands that lie
    // nearer than the blood alcohol (larger coordinate difference), never past either end.
    // A way of fewer than two waypoints is left as it is.
    void SkipNearWaypoints(MWPath& walker);
    // At a hot corner with a target: turns three steps towards the target's side and looks
    // round. Otherwise faces the point of interest and looks behind.
    void LookBehind();
    // Puts the seek point where it lengthens the search tour least (straight distances from
    // the search centre on, a change of layer costing extra); null entries of the tour are
    // passed over, a null seek point is not taken.
    void InsertIntoSearchTour(MWSeekPoint* seekPoint);

    // ---------------------------------------------------------------------------------------
    // Fields the disposition tests and the search tour read (merged into the field list)
public:
    // Current reaction priority (engagementRank) and the class of the event being handled
    // (incomingRank): a lower class does not take a searching or looking NPC off its work.
    uint16_t engagementRank = 0;
    uint16_t incomingRank = 0;
    // Suspicion (counters), one level per kind of clue; their sum is trait vote 30.
    std::array<uint8_t, 8> counters{};
    // Rank wait (waitCooldown): ticks before question 8 may lower the building rank again.
    uint16_t waitCooldown = 0;
    // Seek points (searchTour) still to visit, in visiting order; entries may be null. Not
    // owned.
    CursorList<MWSeekPoint*> searchTour;
    // Search centre (tourStart), where the tour begins.
    MWLocation tourStart;

    // ---------------------------------------------------------------------------------------
    // Hold-ups: one byte per posse number, set while this NPC holds that member up; a member
    // who breaks free clears its byte in every villain.
public:
    std::array<uint8_t, kPosseSize> heldPosseMembers{};
};
