// The behaviour kind of the civilian NPCs: townsfolk who walk a patrol path or stand at a post
// and chat with other civilians near it, and who, when something alarming happens, glance,
// look, run into buildings, run about, hide or tell a hostile NPC what they saw. Civilians
// never attack. The civilian NPC derives from this class and from the NPC, so that the NPC,
// the civilian part and the shared behaviour base are one object.
#pragma once

#include <cstdint>

#include "AI/MWArtificialIntelligence.h"

class MWElement;
class MWElementActorNPC;
class VCFile;

class MWArtificialBonhomie : public virtual MWArtificialIntelligence {
public:
    // The magic word that closes the civilian's save record.
    static constexpr uint16_t kSaveMarker = 0x7777;

    MWArtificialBonhomie();
    ~MWArtificialBonhomie() override;

    // ---------------------------------------------------------------------------------------
    // The behaviour's operations as the civilian answers them, in slot order.
public:
    void ResumeRoutine() override;
    bool SerializeDerived(VCFile& file) override;
    // The civilian part of the NPC's level record: voice set, a reserved word, the attitude
    // choice and the blood alcohol byte; answers 6, or 0 when the bytes are not there.
    uint32_t LoadBehaviourFromLevel(VCFile& file) override;
    // Every state change of the civilian goes through here; a prisoner set free tells its
    // guard.
    void SetState(int32_t newState, int32_t newBehaviourCode) override;
    void StartLevelForNPC() override;
    void PeriodicUpdate(uint8_t phase) override;
    bool IsBusy() override { return false; }
    bool IsBehaviour99Or100() override { return false; }
    void TickUpdate() override {}
    void RaiseTension(uint8_t amount) override { (void)amount; }
    uint16_t GetVoiceSet() override { return voiceSet; }
    // Always true.
    bool HandleEvent(const MWAIEvent& event) override;
    bool PickIdleActivity() override { return false; }
    bool IsEngaged() override { return false; }
    bool IsOnDuty() override { return false; }
    // The free flag becomes the negation of busy.
    void SetCivilianFlag(bool busy) override { freeFlag = busy ? 0 : 1; }
    bool IsAtUsableTarget() override { return false; }
    void LookAt(const VCGeoPoint2D& point) override { (void)point; }
    void SeekHidingPlace(const MWLocation& location) override { (void)location; }

    // ---------------------------------------------------------------------------------------
    // The routine: walking the patrol path, running a waypoint's commands, standing at the
    // post and chatting.
public:
    // The state-2 events that are not reactions, by the behaviour code.
    void HandleRoutineEvent(const MWAIEvent& event);
    // Whether the NPC may be picked to chat with by this civilian: another living civilian
    // standing at its post near this one's, not turning its back on it.
    bool IsChatCandidate(MWElementActorNPC* npc) const;
    // At the post or chatting, codes 5 and 8: perhaps a new partner, perhaps the old one.
    void ChooseChatPartner();

private:
    // Behaviour 122: arrival at the current waypoint (code 5 counts as one without data).
    void ArriveAtWaypoint(int32_t code);
    // Behaviour 131, code 4: arrival at the chosen partner.
    void ArriveAtChatPartner();
    // Alert state 0 when no posse member is known any more.
    void CalmDownWhenNobodyKnown();
    // The NPC's place now.
    MWLocation OwnPlace() const;

    // ---------------------------------------------------------------------------------------
    // The reactions to alarming events: the front of HandleEvent, the event history, the
    // dispatch by state and code and the reaction procedures.
public:
    void ReactToNewlyNoticed(MWElement* element);
    void ReactToAwareness(MWElement* element);
    void ReactToStimulus(const MWAIEvent& event);
    void ReactToBody(MWElement* body);
    void ReactToObject(MWElement* element);
    void ReactToMeeting(MWElementActorNPC* npc);
    void FleeFrom(MWElement* threat, int32_t reason);
    void HideInBuilding();

private:
    // The newest code goes to the front of the history, or its count rises (at most 1001).
    void RecordEventHistory(int32_t code);
    // Dispatch of an event that passed the front, by state and code.
    void DispatchEvent(const MWAIEvent& event);
    // State 8, codes 4 and 5 in behaviours 200, 205 and 207: the next leg of the flight.
    void TakeNextFlightLeg(int32_t code);
    // State 6, code 4 in behaviour 209: at a rally point's door, going in to tell.
    void GoInToTell();
    // The reaction procedure of codes 0, 1, 3, 10, 11 and 12.
    void React(const MWAIEvent& event);
    // The dispatch of the states with more than a few reactions.
    void HandleStateLooking(const MWAIEvent& event);
    void HandleStateTelling(const MWAIEvent& event);
    void HandleStateFleeing(const MWAIEvent& event);
    // State 3, code 4 in behaviour 9: arrived near the body it saw.
    void ArriveNearBody();
    // Gets up: the single step that stands the NPC up.
    void AddGetUpStep();
    // Event 43 (come to me) or 44 (the place told) handed to another NPC at once.
    void CallOver(MWElementActorNPC* npc);
    void TellPlace(MWElementActorNPC* npc, const MWLocation& place);
    // Whether the NPC sees the threat: an actor by its sight test, anything else by range and
    // a clear line from the NPC's body.
    static bool Sees(MWElementActorNPC* npc, MWElement* threat);

public:
    // Set while the previous flight leg ended normally (code 4): the next keeps the heading.
    uint8_t previousLegEnded = 0;

    // ---------------------------------------------------------------------------------------
    // Fields, in the order of the design.
public:
    // The civilian looks for chat partners at its post (its initial action is 2).
    uint8_t sociableFlag = 1;
    // The NPC chosen to chat with; null none.
    MWElementActorNPC* chatPartner = nullptr;
    // The civilian may walk over to a partner or leave its chat.
    uint8_t freeFlag = 1;
    uint16_t voiceSet = 0;
    uint16_t reservedLevelWord = 0;
};
