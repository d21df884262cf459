// The hostile behaviour's dealings with the posse's animal (noticing, watching and walking over
// to it), with player characters it holds at gunpoint and prisoners it is told of, and its
// flight to a hiding place.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWCombatPoint.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSeekPoint.h"

#include <algorithm>
#include <cmath>

namespace {

// The animal's order while it performs its act, which keeps the NPCs watching longer.
constexpr int32_t kAnimalActOrder = 74;
// KeepWatchingAnimal compares with <=, so under the limit of 5 the sixth look is refused, and
// under 20 the twenty-first.
constexpr uint8_t kWatchesDuringAct = 20;
constexpr uint8_t kWatchesOtherwise = 5;
// Watchers that already follow the animal; from this many on the NPC only stands and watches.
constexpr int32_t kWatchersEnough = 3;
constexpr int32_t kFollowing = 71;
constexpr int32_t kFollowingNear = 72;
// Orders of a player character who keeps his hands where they are when held up.
constexpr int32_t kHandsBusyOrders[] = {30, 32, 211, 271};
constexpr int32_t kCommandStance = 58;
constexpr int32_t kCommandRaiseHands = 56;
constexpr int32_t kActionDefault = 185;
constexpr int32_t kPhraseAnimal = 9;
constexpr int32_t kPhraseHandsUp = 22;
constexpr int32_t kPhraseHide = 57;
constexpr int32_t kEventPrisonerSeen = 38;
constexpr int32_t kPrisonerState = 9;
constexpr int32_t kFleeingState = 8;
constexpr uint16_t kHideWalk = 0x41;
constexpr uint16_t kSeekRange = 10000;

// Answers -1 for null and for anything that is no actor, so comparing the answer with one of the
// order codes above simply fails and the callers need no check of their own.
int32_t OrderOf(const MWElement* element)
{
    if (element == nullptr || !MWElementKind::IsActor(element->kind)) return -1;
    return static_cast<const MWElementActor*>(element)->GetActionCode();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The posse's animal.

bool MWArtificialMalignity::KeepWatchingAnimal()
{
    // The sum is made in int and stops at 65535, so a long count cannot wrap to 0 and start the
    // watching afresh. It rises even when animalWatched already settles the answer.
    animalLookCount = static_cast<uint16_t>(std::min(animalLookCount + 1, 0xFFFF));
    if (animalWatched != 0) return false;
    // The limit is chosen anew on each call: at count 6 an idle animal gets false, yet the same
    // count passes once the animal performs order 74 and the limit is 20.
    const uint8_t limit =
        OrderOf(PosseAnimal()) == kAnimalActOrder ? kWatchesDuringAct : kWatchesOtherwise;
    return animalLookCount <= limit;
}

void MWArtificialMalignity::WatchAnimal()
{
    MWElement* animal = PosseAnimal();
    if (animal == nullptr) return;
    animalPlace = GetElementLocation(animal, false);
    animalDirection = animal->sprite->direction;
    if (behaviourCode == kFollowing || behaviourCode == kFollowingNear) return;
    // While this is set KeepWatchingAnimal answers false, so NoticeAnimal starts no new look.
    animalWatched = 1;
    StopReaction();
    targetActor = animal;
    FaceOn(animal, true);
    Vision(11);
    TurnTowards(animalPlace, false);
    SetState(kStateSearching, kFollowing);
    ArmTimer(50);
}

void MWArtificialMalignity::NoticeAnimal()
{
    MWElement* animal = PosseAnimal();
    if (animal == nullptr) return;
    animalPlace = GetElementLocation(animal, false);
    animalDirection = animal->sprite->direction;
    // Raised but not lowered here: an act once seen keeps the NPC from joining the followers below
    // and from walking over in ReactToAnimal.
    if (OrderOf(animal) == kAnimalActOrder) animalAct = 1;

    if (!AdmitReaction()) {
        Glance(pointOfInterest, kGlanceTicks);
        return;
    }
    // The interest held so far gives way to the animal. An actor goes on the list of bodies to
    // check, where it stands once however often it is added; anything else is dropped.
    if (threeElements[0] != nullptr) {
        if (MWElementKind::IsActor(threeElements[0]->kind))
            bodiesToCheck.AddTailUnique(static_cast<MWElementActor*>(threeElements[0]));
        threeElements[0] = nullptr;
    }
    // 110 is the look this method starts at its end, so a second notice leaves it running.
    // Returning before KeepWatchingAnimal also means that such a notice uses up none of the
    // limited looks.
    if (behaviourCode == 56 || (behaviourCode >= 110 && behaviourCode <= 113)) return;
    if (behaviourCode == kFollowing || behaviourCode == kFollowingNear) {
        FaceOn(animal, true);
        return;
    }
    if (!KeepWatchingAnimal()) return;

    StopReaction();
    Say(kPhraseAnimal, 0);
    if (owner != nullptr) owner->InterruptActions();
    FaceOn(animal, true);
    pointOfInterest = animalPlace;
    TurnTowards(pointOfInterest, false);
    Vision(8);
    if (alertState == 0) SetAlertState(1, false);

    if (attributes[2] < 50 && animalAct == 0 && owner != nullptr) {
        int32_t watchers = 0;
        MWEngine* engine = MWEngine::Instance();
        if (engine != nullptr) {
            // The loop runs on a copy, so a change to the engine's list during the sight tests
            // cannot invalidate the iteration.
            const std::vector<MWElementActorNPC*> npcs = engine->npcList;
            for (MWElementActorNPC* npc : npcs) {
                if (npc == nullptr || npc == owner) continue;
                if (npc->behaviourCode != kFollowing && npc->behaviourCode != kFollowingNear)
                    continue;
                if (owner->CanSeeActor(npc)) ++watchers;
            }
        }
        // With two followers in sight this NPC still joins as the third; with three it falls
        // through to standing and looking in behaviour 110.
        if (watchers < kWatchersEnough) {
            targetActor = animal;
            FaceOn(animal, true);
            Vision(11);
            SetState(kStateSearching, kFollowing);
            const VCGeoVector2D apart =
                animal->sprite->GetPosition().VectorFrom(owner->sprite->GetPosition());
            // The larger coordinate difference decides: an offset of (15, -19) is near and waits
            // 50, one of (15, 21) is not and waits 15.
            const bool near = std::max(std::fabs(apart.x), std::fabs(apart.y)) < 20.0f;
            WaitReaction(near ? 50 : 15, 0);
            return;
        }
    }
    SetState(kStateLooking, 110);
    FaceOn(animal, true);
    investigationKind = 0;
    ArmTimer(20);
}

void MWArtificialMalignity::ReactToAnimal()
{
    MWElement* animal = PosseAnimal();
    if (animal == nullptr) return;
    if (behaviourCode == kFollowing || behaviourCode == kFollowingNear) {
        animalPlace = GetElementLocation(animal, false);
        animalDirection = animal->sprite->direction;
        Vision(2);
        return;
    }
    // Worked out before AdmitReaction and the visibility rating run, so the decision rests on the
    // behaviour the NPC had on entry. It takes the standing look of 110, which NoticeAnimal sets.
    const bool walkOver = behaviourCode == 110 && bloodAlcohol <= 50 && owner != nullptr &&
                          owner->IsActiveOutsideBuilding() && BehaviourTrait(4) > 50 &&
                          animalAct == 0;
    if (!AdmitReaction()) return;
    Vision(9);
    uint16_t score = 0;
    if (owner != nullptr && owner->RateAnimalVisibility(animal, &score)) {
        seenAnimal = 1;
        return;
    }
    if (walkOver) {
        pointOfInterest = GetElementLocation(animal, false);
        // A spot that is refused here leads to the routine below, though pointOfInterest has
        // already been overwritten with the animal's place.
        if (PlaceOnReachableSpot(pointOfInterest)) {
            searchFacing = animal->GetReferencePoint();
            SetState(kStateSearching, 14);
            GoTo(pointOfInterest, 0);
            return;
        }
    }
    ResumeRoutine();
}

// ---------------------------------------------------------------------------------------------
// Prisoners.

void MWArtificialMalignity::HoldAtGunpoint(MWElement* playerCharacter)
{
    if (playerCharacter == nullptr || owner == nullptr ||
        !MWElementKind::IsActor(playerCharacter->kind))
        return;
    auto* held = static_cast<MWElementActor*>(playerCharacter);
    auto* chain = new MWSequence;
    auto* stance = new MWSequenceElement;
    stance->SetPointAction(1, kCommandStance, owner, held->sprite->GetPosition(), kActionDefault,
                           nullptr, 0.0f, 0, 0);
    stance->AppendTo(*chain);
    // Someone already held keeps his captor: he gets neither the phrase nor the order to raise his
    // hands, and linkedActor is not replaced. The owner still takes his stance and makes him the
    // target.
    if (!held->IsHeld()) {
        Say(kPhraseHandsUp, 0);
        const int32_t order = OrderOf(held);
        if (std::find(std::begin(kHandsBusyOrders), std::end(kHandsBusyOrders), order) ==
            std::end(kHandsBusyOrders)) {
            auto* hands = new MWSequenceElement;
            hands->SetCodes(1, kCommandRaiseHands, held, 0, 0, kActionDefault, 0);
            hands->AppendTo(*chain);
        }
        held->captiveTaken = 1;
        held->linkedActor = owner;
    }
    // The step manager takes the chain over; without one it stays this method's own and has to be
    // deleted here.
    if (stepManager != nullptr)
        stepManager->AddSequence(chain);
    else
        delete chain;
    FaceOn(held, true);
    Vision(11);
    targetActor = held;
    BroadcastSighting(held);
}

void MWArtificialMalignity::NotifyPrisonerOrSelf()
{
    // Set before any return. ChooseFightingPlan refuses the hold at gunpoint (plan 8) while this
    // flag is up.
    prisonerNoticeFlag = 1;
    if (IsAtUsableTarget()) return;
    // The cast yields null for an empty slot or another type. A partner who is alive and still a
    // prisoner gets the event with the owner as its element; otherwise the owner posts it to
    // itself.
    auto* partner = dynamic_cast<MWElementActorNPC*>(threeElements[2]);
    if (partner != nullptr && !partner->IsDying() && partner->state == kPrisonerState) {
        MWAIEvent told;
        told.code = kEventPrisonerSeen;
        told.element = owner;
        partner->HandleEvent(told);
        return;
    }
    PostEvent(kEventPrisonerSeen);
}

// ---------------------------------------------------------------------------------------------
// Hiding.

void MWArtificialMalignity::SeekHidingPlace(const MWLocation& location)
{
    // Hiding places are tried in a fixed order: the far side of the nearest door, the farthest
    // free combat point, the farthest seek point within range, and plain flight when none is
    // found. The phrase is said whichever is taken.
    const VCGeoPoint2D danger = location.GetPoint();
    MWConnection* door = FindNearestDoor(&danger);
    Say(kPhraseHide, 0);
    if (door != nullptr) {
        SetState(kFleeingState, 205);
        Vision(2);
        MWLocation outside;
        outside.x = door->pointB.x;
        outside.y = door->pointB.y;
        outside.area = door->sideB;
        outside.layer = door->layerB;
        GoTo(outside, kHideWalk);
        return;
    }
    if (MWCombatPoint* hide = FindFarthestFreeCombatPoint(danger)) {
        // Behaviour 204 gets the danger kept in searchPoint, here and for the seek point; the way
        // through a door (205) leaves searchPoint as it was.
        searchPoint = danger;
        SetState(kFleeingState, 204);
        Vision(2);
        GoTo(hide->GetLocation(), kHideWalk);
        return;
    }
    MWSeekPoint* seek =
        owner != nullptr ? owner->FindFarthestSeekPoint(danger, kSeekRange) : nullptr;
    if (seek != nullptr) {
        searchPoint = danger;
        SetState(kFleeingState, 204);
        Vision(2);
        GoTo(seek->location, kHideWalk);
        return;
    }
    FleeFromPoint(danger, 8, 2);
}
