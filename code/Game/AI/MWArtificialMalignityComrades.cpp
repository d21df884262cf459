// The hostile NPCs acting together: the call for help and the answer to it, the greeting of a
// comrade met and the place it is told, the search party formed round a leader, the horses
// shared out among the comrades going for one, the patrol kept in step with a partner, the stray
// horse claimed and the player character taken under guard.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWArtificialMalignityElements.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "World/MWSectorMotionArea.h"

using malignity::AsHostile;

namespace {

// Behaviour codes.
constexpr int32_t kAnsweringCall = 35;
// RegroupSearchParty sets this when the first comrade joins, and IsPartyBehaviour accepts it, so
// later comrades can still be taken in.
constexpr int32_t kGatheringParty = 38;
constexpr int32_t kHailedByCivilian = 58;
constexpr int32_t kHailedInBuilding = 62;
constexpr int32_t kHailedByComrade = 63;
constexpr int32_t kGoingToHorse = 67;
constexpr int32_t kWatchingPartner = 117;
constexpr int32_t kShownPlace = 118;
constexpr int32_t kWalkingOn = 122;
constexpr int32_t kAtWaypoint = 133;
constexpr int32_t kGreetingComrade = 140;
constexpr int32_t kTellingComrade = 142;
constexpr int32_t kClaimingHorse = 148;
constexpr int32_t kWaitingForPartner = 150;
constexpr int32_t kGuardingQuietly = 152;
constexpr int32_t kStartingGuard = 189;
constexpr int32_t kKeepingGuard = 195;

// Events sent to comrades.
constexpr int32_t kEventCalledForHelp = 39;
// Event codes are numbered apart from the behaviour codes above, so 39 as an event has nothing to
// do with 39 in IsPartyBehaviour. They must stay below 64, or the bit sets in the dispatcher would
// turn them away.
constexpr int32_t kEventLeadParty = 40;
constexpr int32_t kEventTakeHorse = 45;

// Phrases.
constexpr int32_t kPhraseHelp = 28;
constexpr int32_t kPhrasePartner = 31;
constexpr int32_t kPhraseFirstComrade = 35;
constexpr int32_t kPhraseHorse = 36;
constexpr int32_t kPhraseGreeting = 54;
constexpr int32_t kPhraseOverThere = 55;

// Vision modes.
constexpr uint32_t kVisionFacing = 7;
constexpr uint32_t kVisionLooking = 8;
constexpr uint32_t kVisionStaring = 11;

// The rank of calling and gathering comrades.
constexpr uint16_t kCallRank = 9;
// Drunk or called for beyond these, a comrade stays in reserve.
constexpr uint8_t kDrunk = 50;
constexpr uint8_t kCaller = 50;
// Members other than the leader keep within this band around him.
constexpr uint16_t kPartyNear = 35;
constexpr uint16_t kPartyFar = 50;
constexpr uint16_t kHailArrival = 40;
// A horse's steps from this priority on give way to its claimant.
constexpr int32_t kHorseStepPriority = 8;
constexpr uint16_t kNoDirection = 666;
constexpr uint16_t kNoWaypoint = 0xFFFF;
constexpr uint16_t kNobody = 0xFFFF;
// Used as a mask on goToFlags in OnToldOfPlace and as the value sent along with a told place in
// OnComradeMet.
constexpr uint16_t kWalkingBit = 1;

MWLocation PlaceOf(MWElement* element)
{
    return MWArtificialIntelligence::GetElementLocation(element, false);
}

// The kind is checked first because static_cast would accept any element; null and anything that
// is not an NPC come back as null.
MWElementActorNPC* AsNPC(MWElement* element)
{
    return element != nullptr && MWElementKind::IsNPC(element->kind)
               ? static_cast<MWElementActorNPC*>(element)
               : nullptr;
}

// An element without a sprite, or whose sprite is in no motion area, counts as outside.
bool InBuildingArea(const MWElement& element)
{
    const MWSector* area = element.sprite != nullptr ? element.sprite->motionArea : nullptr;
    return area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0;
}

// Tested on the NPC that gathers the party and again on each squad member before it sets out; a
// party behaviour left out here would drop its NPC from the search.
bool IsPartyBehaviour(int32_t code)
{
    return code == 37 || code == 38 || code == 39 || code == 215;
}

// An actor that drink or its wish to call others keeps back from the search.
bool StaysInReserve(MWElementActor* actor)
{
    // Drink alone is enough to hold an actor back, whether or not it is outside.
    MWElementActorNPC* npc = AsNPC(actor);
    if (npc != nullptr && npc->bloodAlcohol > kDrunk) return true;
    const MWArtificialMalignity* hostile = AsHostile(actor);
    // A non-hostile actor gets a trait of 0 and so can only be held back by drink. For a sober
    // hostile, a trait7 of 51 holds it back and 50 does not, provided it is active outside and did
    // not start in a building.
    const uint8_t trait = hostile != nullptr ? hostile->trait7 : 0;
    const bool startedInside = npc != nullptr && npc->inBuildingStart != 0;
    return actor->IsActiveOutsideBuilding() && trait > kCaller && !startedInside;
}

template <class T>
void RemoveEvery(CursorList<T>& list, const T& value)
{
    // The value is looked up afresh after each removal because the positions behind it shift; the
    // loop ends when IndexOf answers with a negative index.
    for (int32_t index = list.IndexOf(value, true); index >= 0; index = list.IndexOf(value, true))
        list.RemoveAt(index);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Calls for help.

void MWArtificialMalignity::CallForHelp(uint16_t radius)
{
    currentPriority = kCallRank;
    // Whatever an earlier call gathered is dropped, so the awaited list filled below holds only
    // those who answer this one.
    for (CursorList<MWElementActor*>& list : groupLists) list.RemoveAll();
    Say(kPhraseHelp, 0);
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || owner == nullptr) return;

    const VCGeoPoint2D here = PlaceOf(owner).GetPoint();
    const float reach = static_cast<float>(radius);
    auto* watched = dynamic_cast<MWElementActor*>(watchedActor);
    // A copy: each comrade's handler runs inside the call and may change the list.
    const std::vector<MWElementActorNPC*> npcs = engine->npcList;
    for (MWElementActorNPC* npc : npcs) {
        if (npc == nullptr || npc == owner) continue;
        MWArtificialMalignity* comrade = AsHostile(npc);
        if (comrade == nullptr || !npc->IsOnDuty()) continue;
        // A comrade has to see the caller to answer, unless it is the first in its building.
        if (!comrade->IsFirstInBuilding() && !npc->CanSeeActor(owner)) continue;
        const VCGeoVector2D apart = PlaceOf(npc).GetPoint().VectorFrom(here);
        const float dx = std::fabs(apart.x);
        const float dy = std::fabs(apart.y);
        // The larger axis is compared first, then the true distance by squares, which spares a
        // root. The edge is outside: with a radius of 100, a comrade 60 and 80 away gives 3600 +
        // 6400 = 10000 and is passed over.
        if (std::max(dx, dy) >= reach || dx * dx + dy * dy >= reach * reach) continue;
        // Filled in before the event goes out, because the comrade's reaction runs inside
        // HandleEvent and OnCalledForHelp reads callerForHelp to know where to turn.
        npc->callerForHelp = owner;
        npc->callerForHelpByte = 0;
        npc->buildingSearchFlag = buildingSearchFlag;
        npc->HandleEvent(
            MWAIEvent::FromElement(kEventCalledForHelp, MWAIEvent::kSourceElement, owner));
        if (watched != nullptr) npc->UnwatchActor(watched);
        // Only a comrade whose handler really took up the answering behaviour is awaited.
        // RegroupSearchParty holds the party back until this list is empty, so one that ignored
        // the call must not be on it.
        if (npc->behaviourCode == kAnsweringCall) groupLists[1].AddTail(npc);
    }
}

void MWArtificialMalignity::OnCalledForHelp()
{
    calledForHelp = 1;
    // The dispatcher classifies event 39 as 9 before it hands the event on, so an answer to it
    // runs at the same rank as the call itself.
    currentPriority = stimulusClass;
    SetState(kStateSearching, kAnsweringCall);
    if (owner == nullptr) return;
    // Without a caller the NPC still stops, goes on alert and waits; it just has nobody to turn
    // to.
    MWElement* caller = callerForHelp;
    if (caller != nullptr) TurnTowards(PlaceOf(caller), false);
    StopReaction();
    SetAlertState(1, false);
    if (caller != nullptr) owner->FaceActor(caller, true);
    owner->SetVisionMode(kVisionLooking);
    WaitReaction(30, 0);
}

// ---------------------------------------------------------------------------------------------
// Comrades met.

void MWArtificialMalignity::OnHailed(MWElement* comrade)
{
    if (owner == nullptr || comrade == nullptr) return;
    // Indoors the NPC neither faces nor approaches the comrade but picks a door and waits for the
    // timer. InBuildingArea is true only with a sprite, so the sprite is read below without
    // another test.
    if (InBuildingArea(*owner)) {
        watchedActor = comrade;
        SetState(kStateSearching, kHailedInBuilding);
        // The door to leave by is one of this area's.
        if (auto* area = dynamic_cast<MWSectorMotionArea*>(owner->sprite->motionArea)) {
            // An areaItem that already belongs to this area is kept; otherwise the area's first
            // connection takes its place, or null if it has none.
            if (area->connections.IndexOf(areaItem, true) < 0)
                areaItem = area->connections.IsEmpty() ? nullptr : *area->connections.GetAt(0);
        }
        StartReactionTimer(10);
        return;
    }
    // A comrade of villain kind is walked up to, with an arrival distance of 40; for others the
    // NPC stays where it is and only looks.
    if (MWElementKind::IsVillain(comrade->kind)) {
        owner->FaceActor(comrade, false);
        owner->SetVisionMode(kVisionLooking);
        watchedActor = comrade;
        owner->InterruptActions();
        StopReaction();
        SetState(kStateSearching, kHailedByComrade);
        SetAlertState(1, false);
        GoToLocation(PlaceOf(comrade), kHailArrival, 0);
        StartReactionTimer(20);
        return;
    }
    owner->InterruptActions();
    StopReaction();
    owner->FaceActor(comrade, true);
    owner->SetVisionMode(kVisionLooking);
    watchedActor = comrade;
    SetState(kStateSearching, kHailedByCivilian);
    StartReactionTimer(20);
}

void MWArtificialMalignity::OnToldOfPlace(const MWLocation& place, int32_t stamp,
                                          MWElement* comrade)
{
    // Older news never replaces newer, while an equal stamp is accepted: holding 100, the NPC
    // ignores 99 and takes 100.
    if (stamp < interestStamp) return;
    interestStamp = stamp;
    pointOfInterest = place;
    // The place and its stamp are already stored here, so an NPC in another state keeps the news
    // without setting off for it.
    if (owner == nullptr || (state != kStateSearching && state != kStateLooking)) return;
    if (comrade != nullptr) owner->FaceActor(comrade, true);
    owner->InterruptActions();
    // Only the lowest bit of the current movement flags carries over, so flags of 5 give 1 and
    // flags of 4 give 0.
    GoTo(pointOfInterest, static_cast<uint16_t>(goToFlags & kWalkingBit));
}

void MWArtificialMalignity::OnShownPlace(MWElement* element, const MWLocation& place)
{
    if (owner == nullptr || IsAtUsableTarget()) return;
    StopReaction();
    SetState(kStateLooking, kShownPlace);
    investigationKind = 0;
    pointOfInterest = place;
    // The NPC turns to the element that shows the place, not to the place itself; without one it
    // keeps its direction but still remembers the place.
    if (element != nullptr) {
        const MWLocation there = PlaceOf(element);
        TurnTowards(there, false);
        owner->FaceEventPoint(there, false);
    }
    owner->SetVisionMode(kVisionLooking);
    StartReactionTimer(10);
}

void MWArtificialMalignity::OnComradeMet(MWElement* other)
{
    MWElementActorNPC* npc = AsNPC(other);
    threeElements[1] = other;
    if (owner == nullptr || npc == nullptr) return;
    // The comrade's state decides what is said: one that is alerted, in its routine or engaged is
    // called over, one that is searching or looking is told of the place.
    switch (npc->state) {
    case kStateAlerted:
    case kStateRoutine:
    case kStateEngaged:
        targetsInRange.RemoveAll();
        Say(kPhraseGreeting, 0);
        npc->HandleEvent(
            MWAIEvent::FromElement(MWAIEvent::kComeToMe, MWAIEvent::kSourceElement, owner));
        owner->InterruptActions();
        StopReaction();
        SetState(kStateRoutine, kGreetingComrade);
        owner->FaceActor(other, true);
        owner->SetVisionMode(kVisionLooking);
        StartReactionTimer(10);
        break;
    case kStateSearching:
    case kStateLooking: {
        // This comrade is already on its way after a hail, so neither its course nor the owner's
        // is disturbed.
        if (npc->behaviourCode == kHailedByComrade) return;
        targetsInRange.RemoveAll();
        Say(kPhraseOverThere, 0);
        // The owner's own stamp travels with the place, which lets OnToldOfPlace refuse it when
        // the comrade already knows something newer.
        MWAIEvent told = MWAIEvent::FromElement(MWAIEvent::kToldPlace,
                                                MWAIEvent::kSourceLocationElementValue, owner);
        told.location = pointOfInterest;
        told.stamp = interestStamp;
        told.reason = interestReason;
        told.value = kWalkingBit;
        npc->HandleEvent(told);
        owner->InterruptActions();
        StopReaction();
        SetState(kStateRoutine, kTellingComrade);
        TurnAndUse(pointOfInterest);
        StartReactionTimer(30);
        break;
    }
    default: return;
    }
    // The stop cleared it; the comrade spoken to stays the one met.
    threeElements[1] = other;
}

// ---------------------------------------------------------------------------------------------
// Search parties.

bool MWArtificialMalignity::RegroupSearchParty(MWElement* element, bool join)
{
    // False means that no party is being formed, either from here or because nobody fit was left;
    // true also covers the time spent waiting for more answers.
    if (!IsPartyBehaviour(behaviourCode)) return false;
    MWElementActor* actor = element != nullptr && MWElementKind::IsActor(element->kind)
                                ? static_cast<MWElementActor*>(element)
                                : nullptr;
    currentPriority = kCallRank;
    CursorList<MWElementActor*>& squad = groupLists[0];
    CursorList<MWElementActor*>& awaited = groupLists[1];
    CursorList<MWElementActor*>& reserve = groupLists[2];
    // The comrade is struck off whether it joins or not, since a refusal must not keep the others
    // waiting either.
    RemoveEvery(awaited, actor);

    if (join && actor != nullptr) {
        (StaysInReserve(actor) ? reserve : squad).AddTail(actor);
        // Squad and reserve are counted together, so the phrase and the facing come once, for the
        // first to arrive, even if that one goes to the reserve.
        if (squad.GetCount() + reserve.GetCount() == 1 && owner != nullptr) {
            owner->FaceActor(actor, true);
            owner->SetVisionMode(kVisionFacing);
            watchedActor = actor;
            Say(kPhraseFirstComrade, 0);
            SetState(kStateSearching, kGatheringParty);
            StartReactionTimer(30);
        }
    }
    // The party is formed only by the last answer: with three comrades awaited, the first two
    // calls end here and the third goes on.
    if (!awaited.IsEmpty()) return true;

    // Only NPCs still searching go with the party.
    for (int32_t i = static_cast<int32_t>(squad.GetCount()) - 1; i >= 0; --i) {
        // Walking from the back keeps the indexes still to be visited valid after a removal.
        // Everyone left is an NPC, which the uses of AsNPC without a null test below rely on.
        MWElementActorNPC* member = AsNPC(*squad.GetAt(i));
        if (member == nullptr || !IsPartyBehaviour(member->behaviourCode)) squad.RemoveAt(i);
    }
    if (squad.IsEmpty()) {
        ResumeRoutine();
        return false;
    }
    // The owner joins only after the empty check, so it never makes up a party alone. Removing it
    // first prevents a double entry, and standing at the head lets it win a tie for leader.
    if (owner != nullptr && MWElementKind::IsVillain(owner->kind)) {
        RemoveEvery<MWElementActor*>(squad, owner);
        squad.AddHead(owner);
    }

    // The most vigilant leads; the first of equals.
    int32_t leaderIndex = 0;
    uint8_t best = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(squad.GetCount()); ++i) {
        const uint8_t vigilance = AsNPC(*squad.GetAt(i))->GetVigilance();
        // The first member is taken whatever its vigilance, so even a squad of zeros gets a
        // leader. With 40, 70 and 70 the second leads, as an equal value does not replace the
        // best.
        if (i == 0 || vigilance > best) {
            best = vigilance;
            leaderIndex = i;
        }
    }
    // The loop below relies on the leader being at index 0: it is the one member not told to keep
    // its distance.
    std::swap(*squad.GetAt(0), *squad.GetAt(leaderIndex));
    MWElementActorNPC* leader = AsNPC(*squad.GetAt(0));

    // A copy: the members' moves must not change the list being walked.
    CursorList<MWElementActor*> members = squad;
    const MWLocation leaderPlace = PlaceOf(leader);
    for (int32_t i = 0; i < static_cast<int32_t>(members.GetCount()); ++i) {
        MWElementActorNPC* member = AsNPC(*members.GetAt(i));
        member->SetLookState(1, false);
        member->callerForHelp = leader;
        member->callerForHelpByte = member == leader ? 1 : 0;
        member->pointOfInterest = pointOfInterest;
        // The owner is left out because squad and reserve are its own lists; the others get copies
        // and can carry on with the same party.
        if (member != owner) {
            member->groupLists[0] = squad;
            member->groupLists[2] = reserve;
        }
        if (i > 0) member->KeepDistance(leaderPlace, kPartyNear, kPartyFar);
    }
    // Sent last, so that by the time the leader reacts each member has the lists, the place and
    // its leader.
    leader->HandleEvent(MWAIEvent::FromElement(kEventLeadParty, MWAIEvent::kSourceElement, owner));
    return true;
}

void MWArtificialMalignity::ShareOutHorses()
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    // A copy: each rider's handler runs inside the call and may change the list.
    const std::vector<MWElementActorNPC*> npcs = engine->npcList;
    // The owner counts as a rider only if it is itself going for a horse; the horses the other
    // riders know of are pooled into its own list.
    CursorList<MWElement*> riders;
    for (MWElementActorNPC* npc : npcs) {
        if (npc == nullptr || npc->behaviourCode != kGoingToHorse) continue;
        riders.AddTail(npc);
        if (npc != owner) horsesOnTheWay.MergeUnique(npc->horsesOnTheWay);
    }
    // The event is sent even with a null horse, which is how a rider learns that none is left for
    // it.
    const auto give = [](MWElement* rider, MWElement* horse) {
        if (MWElementActorNPC* npc = AsNPC(rider))
            npc->HandleEvent(
                MWAIEvent::FromElement(kEventTakeHorse, MWAIEvent::kSourceElement9, horse));
    };

    // The scarcer side chooses. With two horses and three riders each horse looks for its nearest
    // rider and whoever is left gets null; with equal numbers the riders choose.
    if (horsesOnTheWay.GetCount() < riders.GetCount()) {
        CursorList<MWElement*> horses = horsesOnTheWay;
        for (int32_t h = 0; h < static_cast<int32_t>(horses.GetCount()); ++h) {
            MWElement* horse = *horses.GetAt(h);
            const uint16_t nearest = FindNearestInList(riders, horse, 1);
            // Nobody near enough: the horse goes to nobody.
            if (nearest == kNobody || nearest >= riders.GetCount()) continue;
            MWElement* rider = *riders.GetAt(nearest);
            // Taken out before the event is sent, so that the next horse cannot pick the same
            // rider.
            riders.RemoveAt(nearest);
            give(rider, horse);
        }
        while (!riders.IsEmpty()) {
            MWElement* rider = *riders.GetAt(0);
            riders.RemoveHead();
            give(rider, nullptr);
        }
        return;
    }
    for (int32_t r = 0; r < static_cast<int32_t>(riders.GetCount()); ++r) {
        MWElement* rider = *riders.GetAt(r);
        const uint16_t nearest = FindNearestInList(horsesOnTheWay, rider, 1);
        MWElement* horse = nullptr;
        if (nearest != kNobody && nearest < horsesOnTheWay.GetCount()) {
            horse = *horsesOnTheWay.GetAt(nearest);
            // Removed at once, so that no two riders are sent to the same horse.
            horsesOnTheWay.RemoveAt(nearest);
        }
        give(rider, horse);
    }
}

// ---------------------------------------------------------------------------------------------
// The patrol partner, a stray horse and the guard.

void MWArtificialMalignity::OnPartnerSeen(MWElement* actor)
{
    if (state == kStateSearching) Say(kPhrasePartner, 0);
    if (owner == nullptr) return;
    MWElementActorNPC* partner = AsNPC(threeElements[2]);
    // With no waypoint to meet at, no NPC as partner or no waypoint commands running, there is
    // nothing to keep in step, and the NPC just stops and watches.
    if (synchWaypoint == kNoWaypoint || partner == nullptr || commandsRunning == 0) {
        if (actor != nullptr) owner->FaceActor(actor, true);
        owner->SetVisionMode(kVisionStaring);
        owner->InterruptActions();
        SetAlertState(0, false);
        alertWords[4] = 0;
        investigationKind = 0;
        SetState(kStateLooking, kWatchingPartner);
        StartReactionTimer(50);
        return;
    }
    // A partner that has left its routine counts as arrived, otherwise the owner would wait for
    // someone no longer on patrol.
    bool partnerAtSync = partner->state != kStateRoutine;
    if (!partnerAtSync) {
        // While the partner runs commands its current waypoint counts, and once it walks on the
        // one it has just left. With 4 as the meeting point, a partner walking on from 4 still
        // counts as there.
        if (partner->commandsRunning != 0)
            partnerAtSync = partner->patrolWalker.current == synchWaypoint;
        else if (partner->behaviourCode == kWalkingOn)
            partnerAtSync = partner->patrolWalker.previous == synchWaypoint;
    }
    if (partnerAtSync) {
        SetState(kStateRoutine, kAtWaypoint);
        ExecuteWaypointCommands(false);
        return;
    }
    // Added only if not yet listed, so waiting repeatedly for the same partner leaves a single
    // entry.
    if (MWArtificialMalignity* hostile = AsHostile(partner))
        hostile->waitingComrades.AddTailUnique(owner);
    SetState(kStateRoutine, kWaitingForPartner);
    StartReactionTimer(20);
}

void MWArtificialMalignity::OnStrayHorseSeen(MWElement* horse)
{
    if (owner == nullptr || horse == nullptr) return;
    if (IsAtUsableTarget() || owner->horse != nullptr) return;
    const MWLocation there = PlaceOf(horse);
    if (!PassReactionGate(there)) return;
    // The reverse of StaysInReserve, read from the NPC's own fields: a sober NPC active outside
    // with trait7 at 60 and no start in a building only glances at the horse, while at 50 it
    // claims it.
    const bool claims = bloodAlcohol <= kDrunk && (!owner->IsActiveOutsideBuilding() ||
                                                   trait7 <= kCaller || inBuildingStart != 0);
    if (!claims) {
        owner->AlertToEvent(there, kGlanceTicks);
        return;
    }
    StopReaction();
    Say(kPhraseHorse, 0);
    currentPriority = stimulusClass;
    usedHorse = horse;
    // The claim and the cancelled steps apply only to a real horse actor; any other element is
    // still kept as usedHorse.
    if (auto* animal = dynamic_cast<MWElementActorHorse*>(horse)) {
        animal->npcClaimant = owner;
        animal->CancelSequence(kHorseStepPriority);
    }
    returnDirection = kNoDirection;
    owner->FaceActor(horse, true);
    owner->SetVisionMode(kVisionStaring);
    SetState(kStateRoutine, kClaimingHorse);
    WaitReaction(30, 0);
}

void MWArtificialMalignity::StartGuarding(MWElement* actor)
{
    if (owner == nullptr || actor == nullptr || IsAtUsableTarget()) return;
    const MWLocation there = PlaceOf(actor);
    if (!PassReactionGate(there)) return;
    currentPriority = stimulusClass;
    // Set before the guarding state begins, because IsRelayOfFlaggedMember reads the targetActor
    // of a guarding NPC and takes a null one for no relay.
    targetActor = actor;
    StopReaction();
    // An NPC already guarding quietly goes straight on to keeping guard, without turning, changing
    // its alert state or waiting.
    if (behaviourCode == kGuardingQuietly) {
        SetState(kStateGuarding, kKeepingGuard);
        return;
    }
    SetState(kStateGuarding, kStartingGuard);
    TurnTowards(there, false);
    owner->FaceActor(actor, true);
    owner->SetVisionMode(kVisionStaring);
    SetAlertState(2, false);
    WaitReaction(10, 0);
}
