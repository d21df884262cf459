// Placeholder for the hostile behaviour: the behaviour kind every hostile NPC carries. It holds
// the hostile part of the level record with the profile's copies the villain answers from, the
// shot count that reloads refill, the bodies the NPC's perception found, the enemies it knows
// of, its level start (the initial action), the reaction to being knocked down, the search a
// script starts and the disposition question (recorded, answering a value a test sets), in
// their smallest forms.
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
    // What a comrade's report of a point of interest needs of the hostile behaviour.
public:
    // Whether the NPC is disposed to take up the reason; each question is recorded and
    // answered with dispositionAnswer.
    bool TestDisposition(int32_t reason, bool flag)
    {
        dispositionQuestions.push_back({reason, flag});
        return dispositionAnswer;
    }
    struct DispositionQuestion {
        int32_t reason = 0;
        bool flag = false;
    };
    std::vector<DispositionQuestion> dispositionQuestions;
    bool dispositionAnswer = false;

    // ---------------------------------------------------------------------------------------
    // Hold-ups: one byte per posse number, set while this NPC holds that member up; a member
    // who breaks free clears its byte in every villain.
public:
    std::array<uint8_t, kPosseSize> heldPosseMembers{};
};
