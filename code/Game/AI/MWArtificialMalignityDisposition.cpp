// The hostile NPC's character turned into decisions: the fixed questions it answers yes or no,
// and the character values it adds to the shared decision vote.
#include "AI/MWArtificialMalignity.h"

#include <algorithm>
#include <numeric>

#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"

namespace {

// Drunk beyond this, the NPC only answers the questions of a drunkard.
constexpr uint8_t kDrunk = 50;
// The questions asked; anything else is asked as kQuestionLeaveCheck, impersonally.
constexpr int32_t kLastQuestion = 16;
constexpr int32_t kQuestionBuildingTurn = 8;
constexpr int32_t kQuestionLeaveCheck = 10;
constexpr int32_t kQuestionStayPut = 13;
constexpr int32_t kQuestionNerve = 15;
constexpr int32_t kQuestionFree = 16;
// Trait 7 above this: the NPC calls comrades instead of going itself.
constexpr uint8_t kCaller = 50;
// A profile trait above this counts as a yes.
constexpr uint8_t kTraitYes = 50;
// Ticks before question 8 may lower the building rank again.
constexpr uint16_t kRankWait = 20;
// From this tension on the NPC keeps its nerve without a vote.
constexpr uint8_t kSteadyTension = 90;
constexpr uint8_t kVoteYes = 50;
// Attribute 2 below these: not alert (question 4), too careless to face a thrown object.
constexpr uint8_t kAlertAttribute = 90;
constexpr uint8_t kCarelessAttribute = 20;
// The searching and looking states, in which a lower-ranked event does not interrupt.
constexpr int32_t kStateSearching = 3;
constexpr int32_t kStateLooking = 4;

// The trait votes by magnitude.
constexpr int32_t kVoteAttribute2 = 10;
constexpr int32_t kVoteAttribute1 = 20;
constexpr int32_t kVoteSuspicion = 30;
constexpr int32_t kVoteAttribute6 = 40;
constexpr int32_t kVoteStress = 50;
constexpr int32_t kVoteAttribute4 = 60;
constexpr int32_t kVoteAttribute3 = 61;
constexpr int32_t kVoteTension = 70;
constexpr int32_t kVoteAlcohol = 80;
constexpr int32_t kVoteLightDrink = 81;
constexpr int32_t kVoteAlcoholToo = 82;
constexpr int32_t kVoteHealth = 100;
constexpr int32_t kFull = 100;
// Below this blood alcohol the light-drink vote scales the drink to 100.
constexpr int32_t kLightDrink = 20;
constexpr uint8_t kUndecided = 50;

} // namespace

bool MWArtificialMalignity::TestDisposition(int32_t question, bool personal)
{
    if (question < 0 || question > kLastQuestion) {
        question = kQuestionLeaveCheck;
        personal = false;
    }
    if (bloodAlcohol > kDrunk && question < kLastQuestion)
        return question == 3 || question == 4 || question == kQuestionLeaveCheck;

    // A profile the catalogue lacked has no traits to speak for it.
    const auto trait = [this](uint32_t index) -> uint8_t {
        return profile != nullptr ? profile->GetBehaviourTrait(index) : 0;
    };
    const bool caller = trait7 > kCaller;
    const bool callsFromOutside = caller && inBuildingStart == 0;
    const bool mayBeTakenOff = !(stimulusClass < currentPriority &&
                                 (state == kStateSearching || state == kStateLooking));
    const auto keepsNerve = [this] {
        AddTraitVote(-kVoteStress, 1);
        AddTraitVote(-kVoteAttribute4, 1);
        return VoteAtLeast(kVoteYes);
    };

    const bool outdoors = owner != nullptr && owner->IsActiveOutsideBuilding();
    if (!personal && !outdoors) {
        switch (question) {
        case kQuestionBuildingTurn:
            // The NPCs of a building leave it one by one, lowest rank first.
            if (rankWait != 0) return false;
            rankWait = kRankWait;
            if (buildingRank == 0) return true;
            --buildingRank;
            return false;
        case kQuestionStayPut: return true;
        case kQuestionNerve: return keepsNerve();
        case kQuestionFree: return mayBeTakenOff;
        default: return false;
        }
    }

    switch (question) {
    case 0: return trait(3) > kTraitYes;
    case 1: return trait(2) > kTraitYes;
    case 2: return trait(1) != 0;
    case 3: return trait(0) != 0;
    case 4: return attributes[2] < kAlertAttribute;
    case 5: return trait(5) > kTraitYes;
    case 6: return trait(6) > kTraitYes;
    case 7: return trait(4) > kTraitYes;
    case 8:
    case 9:
    case 14: return !caller;
    case kQuestionLeaveCheck: return callsFromOutside;
    case 11:
    case 12:
        if (targetActor != nullptr && MWElementKind::IsObject(targetActor->kind))
            return caller ? false : attributes[2] < kCarelessAttribute;
        return !caller;
    case kQuestionStayPut: return !callsFromOutside;
    case kQuestionNerve: return tension >= kSteadyTension || keepsNerve();
    default: return mayBeTakenOff;
    }
}

void MWArtificialMalignity::AddTraitVote(int8_t code, uint8_t weight)
{
    const bool inFavour = code > 0;
    const int32_t magnitude = code < 0 ? -int32_t{code} : int32_t{code};
    uint8_t threshold = 0;
    int32_t value = 0;
    switch (magnitude) {
    case kVoteAttribute2: value = attributes[2]; break;
    case kVoteAttribute1: value = attributes[1]; break;
    case kVoteSuspicion:
        value = std::min(std::accumulate(suspicion.begin(), suspicion.end(), 0), kFull);
        break;
    case kVoteAttribute6: value = attributes[6]; break;
    case kVoteStress:
        value = stress;
        threshold = attributes[3];
        break;
    case kVoteAttribute4: value = attributes[4]; break;
    case kVoteAttribute3: value = attributes[3]; break;
    case kVoteTension: value = tension; break;
    case kVoteAlcohol:
    case kVoteAlcoholToo: value = bloodAlcohol; break;
    case kVoteLightDrink:
        value = bloodAlcohol >= 1 && bloodAlcohol < kLightDrink
                    ? bloodAlcohol * kFull / kLightDrink
                    : kUndecided;
        break;
    case kVoteHealth: {
        // Without its NPC the behaviour has no health to speak of.
        if (owner == nullptr) return;
        const int32_t health = std::max<int32_t>(owner->health, 0);
        // A behaviour not loaded from a level may still have a maximum of 0.
        const int32_t maximum = std::max<int32_t>(attributes[0], 1);
        value = owner->GetMaxHealth() < kFull ? health * kFull / maximum : health;
        value = std::min(value, kFull);
        break;
    }
    default: return;
    }
    AddVote(inFavour, static_cast<uint8_t>(value), weight, threshold);
}
