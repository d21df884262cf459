// The hostile NPC's searches once it has lost sight of what alarmed it: the seek points round a
// place, chosen by their weights and visited one by one; the group search round a building
// along its surround; the walk along a missing comrade's way; the look round a corner; the dot
// of a burning trail worth stamping out; and the ends of a surround to fall back along.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWArtificialMalignityElements.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWPowderMark.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/IActorNPCScript.h"
#include "ScriptAPI/ScriptEventCall.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRallyPoint.h"
#include "World/MWSectorSurround.h"
#include "World/MWSeekPoint.h"

using malignity::AsHostile;

namespace {

// Behaviour codes.
constexpr int32_t kBehaviourGroupRoute = 44;
constexpr int32_t kBehaviourRoundPlace = 49;
constexpr int32_t kBehaviourComradeWay = 69;
constexpr int32_t kBehaviourToSeekPoint = 70;
constexpr int32_t kBehaviourSearchStart = 78;
constexpr int32_t kBehaviourLookingRound = 119;
constexpr int32_t kBehaviourToRally = 208;
constexpr int32_t kStateRally = 6;

// Events to comrades.
constexpr int32_t kEventLeadGroup = 41;
constexpr int32_t kEventBuildingSearch = 42;

// Phrases.
constexpr int32_t kPhraseBuildingSearch = 29;
constexpr int32_t kPhraseSearchOver = 38;
constexpr int32_t kPhraseComradeMissing = 43;

// Vision modes.
constexpr uint32_t kVisionGroup = 2;
constexpr uint32_t kVisionLookRound = 8;
constexpr uint32_t kVisionSearch = 9;

// Walking flags.
constexpr uint16_t kWalkBriskly = 64;
constexpr uint16_t kWalkSearching = 4609;
constexpr uint16_t kWalkGroup = 0x201;
constexpr uint16_t kWalkToRally = 193;
constexpr uint16_t kWalkComradeWay = 1;

// The rank of a search's reactions, and of the comrade search.
constexpr uint16_t kSearchRank = 6;
constexpr uint16_t kComradeRank = 5;
constexpr uint8_t kFullTension = 100;

// The seek points of a search.
constexpr float kOtherLayerKey = 250.0f;
constexpr float kFarKey = 1000000.0f;
constexpr float kNoneNear = 65432.0f;
constexpr float kDirectionXScale = 0.57357645f;
constexpr uint8_t kThoroughWeight = 90;
constexpr float kSearcherRange = 250000.0f;
constexpr float kSearcherFactor = 1.2f;
constexpr uint8_t kThoroughTension = 80;
constexpr uint8_t kHastyAttribute = 39;
constexpr uint8_t kExhausted = 89;
constexpr uint32_t kPostponeSteps = 50;
constexpr uint16_t kSearchStartTicks = 3;
constexpr uint16_t kRallyCompanions = 2;

// The building search.
constexpr uint16_t kRoundPlaceReach = 80;
constexpr float kLayerDetour = 250.0f;
constexpr uint16_t kStartDelayExtra = 3;
constexpr uint16_t kRoundWordStep = 25;
constexpr float kRouteScale = 0.167f;
constexpr float kGroupSpacing = 10.0f;

// The look round a corner.
constexpr uint8_t kLookRounds = 6;
constexpr uint16_t kLookRoundTicks = 60;

// The trail: dots nearer the end than this many are burnt already or about to be.
constexpr uint32_t kFirstTrailDot = 3;
constexpr float kTrailYScale = 1.7434468f;
constexpr float kTrailDotScale = 0.167f;
constexpr float kTrailDotSlack = 20.0f;

// The script event asked before a missing comrade is searched for.
constexpr int32_t kScriptEventComradeMissing = 21;

// A floating-point size as the 16-bit word it is kept in: truncated, never wrapped.
uint16_t ToWord(double value)
{
    if (!(value > 0.0)) return 0;
    if (value >= 65535.0) return 65535;
    return static_cast<uint16_t>(value);
}

float Chessboard(const VCGeoPoint2D& a, const VCGeoPoint2D& b) { return a.VectorFrom(b).MaxNorm(); }

MWElementActorNPC* AsNPC(MWElement* element)
{
    return element != nullptr && MWElementKind::IsNPC(element->kind)
               ? static_cast<MWElementActorNPC*>(element)
               : nullptr;
}

// A seek point with its key; the search sorts these.
struct KeyedSeekPoint {
    MWSeekPoint* point;
    float key;
};

// The level's seek points keyed round the centre: the near ones (key below the far key) sorted
// nearest first, how many lie within the radius, and the extra point to look at first.
struct KeyedSeekPoints {
    std::vector<KeyedSeekPoint> near;
    uint32_t within = 0;
    MWSeekPoint* extra = nullptr;
};

// Every seek point's key: its squared distance, more on another layer. Ahead and beside count
// only on the centre's layer.
KeyedSeekPoints KeySeekPoints(const MWLocation& centre, uint16_t radius, uint16_t facing)
{
    KeyedSeekPoints keyed;
    const VCGeoPoint2D c = centre.GetPoint();
    const float reach = static_cast<float>(radius) * static_cast<float>(radius);
    MWSeekPoint* ahead = nullptr;
    MWSeekPoint* beside = nullptr;
    float aheadKey = kNoneNear;
    float besideKey = kNoneNear;
    const std::vector<MWSeekPoint*>& all = MWSeekPoint::GlobalVector();
    keyed.near.reserve(all.size());
    for (MWSeekPoint* point : all) {
        if (point == nullptr) continue;
        float key = point->location.GetPoint().VectorFrom(c).SquaredLength();
        const bool sameLayer = point->location.layer == centre.layer;
        if (!sameLayer) key += kOtherLayerKey;
        if (key < reach) ++keyed.within;
        if (facing != MWArtificialMalignity::kAnyFacing && sameLayer) {
            const int32_t direction =
                point->location.GetPoint().VectorFrom(c).GetDirection16(kDirectionXScale);
            const int32_t d = ((direction - facing) % 16 + 16) % 16;
            if ((d == 0 || d == 1 || d == 15) && key < aheadKey) {
                aheadKey = key;
                ahead = point;
            } else if ((d == 2 || d == 14) && key < besideKey) {
                besideKey = key;
                beside = point;
            }
        }
        if (key < kFarKey) keyed.near.push_back({point, key});
    }
    keyed.extra = ahead != nullptr ? ahead : beside;
    // Nearest first; equal keys keep the level's order.
    std::stable_sort(
        keyed.near.begin(), keyed.near.end(),
        [](const KeyedSeekPoint& a, const KeyedSeekPoint& b) { return a.key < b.key; });
    return keyed;
}

// The chosen seek points, each worth its weight, in a shuffled order, until their weights reach
// the target.
std::vector<MWSeekPoint*> ChooseSeekPoints(const std::vector<KeyedSeekPoint>& near, double target)
{
    std::vector<MWSeekPoint*> chosen;
    double sum = 0.0;
    for (const KeyedSeekPoint& entry : near) {
        const uint8_t weight = entry.point->UpdateWeight();
        if (ShellRand() % 100 >= weight) continue;
        const auto at = static_cast<size_t>(ShellRand()) % (chosen.size() + 1);
        chosen.insert(chosen.begin() + static_cast<std::ptrdiff_t>(at), entry.point);
        sum += weight / 100.0;
        if (sum >= target) break;
    }
    return chosen;
}

bool IsCheckpoint(const MWSectorSurround& surround, size_t index)
{
    return index < surround.bytes.size() && surround.bytes[index] != 0;
}

uint16_t RunningLength(const MWSectorSurround& surround, size_t index)
{
    return index < surround.runningLengths.size() ? surround.runningLengths[index] : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The seek-point search.

MWArtificialMalignity::SearchObserver MWArtificialMalignity::gSearchObserver = nullptr;

void MWArtificialMalignity::StartSearch(const MWLocation& centre, uint16_t radius, uint16_t flags,
                                        uint16_t facing)
{
    if (gSearchObserver != nullptr) gSearchObserver(*this, centre, radius, flags, facing);
    thoroughSearch = (flags & kSearchThorough) != 0 ? 1 : 0;
    if (thoroughSearch != 0 && tension < kThoroughTension && attributes[4] > kHastyAttribute)
        thoroughSearch = 0;
    if ((flags & kSearchKeepCheckedActor) == 0) watchedActor = nullptr;
    currentPriority = kSearchRank;
    if (owner == nullptr) return;

    // A body or a comrade to look at comes before any seek point.
    if (CheckNextActor()) return;

    searchCentre = centre;
    seekPoints.RemoveAll();
    searchFlags = flags;

    const KeyedSeekPoints keyed = KeySeekPoints(centre, radius, facing);
    if (!keyed.near.empty() && keyed.near.front().point->UpdateWeight() < kThoroughWeight)
        thoroughSearch = 0;
    const uint16_t size = SearchSize(keyed.within);
    lastSearchSize = size;
    const double target = SearchTarget(size);
    if (target > 0.0)
        for (MWSeekPoint* point : ChooseSeekPoints(keyed.near, target)) InsertIntoSearchTour(point);
    AddOwnSeekPoints(flags, keyed.extra);

    lookDirections.RemoveAll();
    SetState(kStateLooking, kBehaviourSearchStart);
    StartReactionTimer(kSearchStartTicks);
}

// The horses in sight and the searchers about make the search larger.
uint16_t MWArtificialMalignity::SearchSize(uint32_t within)
{
    MWEngine* engine = MWEngine::Instance();
    uint32_t horses = 0;
    uint32_t searchers = 1;
    double factor = 1.0;
    if (engine != nullptr) {
        for (MWElementActorHorse* horse : engine->horseList)
            if (horse != nullptr && owner->CanSeeElementPosition(horse)) ++horses;
        const VCGeoPoint2D here = GetElementLocation(owner, false).GetPoint();
        for (MWElementActorNPC* npc : engine->npcList) {
            if (npc == nullptr || npc == owner) continue;
            MWArtificialMalignity* other = AsHostile(npc);
            if (other == nullptr || other->alertState == 0) continue;
            if (GetElementLocation(npc, false).GetPoint().VectorFrom(here).SquaredLength() >=
                kSearcherRange)
                continue;
            ++searchers;
            factor *= kSearcherFactor;
            if ((other->behaviourCode == kBehaviourToSeekPoint ||
                 other->behaviourCode == kBehaviourSearchStart) &&
                other->thoroughSearch != 0)
                thoroughSearch = 0;
        }
    }
    const double share = static_cast<double>(std::min(searchers, horses)) / searchers;
    return ToWord((1.0 + within) * ((share + 1.0) * factor));
}

// The weight the chosen seek points must reach: the size, or a thorough searcher's draw below it.
double MWArtificialMalignity::SearchTarget(uint16_t size)
{
    if (thoroughSearch == 0) return size;
    AddTraitVote(20, 1);
    // The draw's bounds are signed words: a size past their range draws up to its top.
    const auto top = static_cast<int16_t>(std::min<uint16_t>(size, 32767));
    const auto low = static_cast<int16_t>(static_cast<int32_t>(size * 0.1));
    return std::max<int16_t>(RandomByVote(0, std::min(low, top), top), 0);
}

// The own seek points where the NPC stands, first or last; the extra point first of all.
void MWArtificialMalignity::AddOwnSeekPoints(uint16_t flags, MWSeekPoint* extra)
{
    const MWLocation here = GetElementLocation(owner, false);
    if ((flags & kSearchOwnPointFirst) != 0) {
        if (currentSeekPoint == ownSeekPoint1) currentSeekPoint = nullptr;
        delete ownSeekPoint1;
        ownSeekPoint1 = new MWSeekPoint(here);
        ownSeekPoint1->index = kOwnSeekPoint1Code;
        seekPoints.AddHead(ownSeekPoint1);
    }
    if ((flags & kSearchOwnPointHere) != 0) {
        if (currentSeekPoint == ownSeekPoint2) currentSeekPoint = nullptr;
        delete ownSeekPoint2;
        ownSeekPoint2 = new MWSeekPoint(here);
        ownSeekPoint2->index = kOwnSeekPoint2Code;
        seekPoints.AddTail(ownSeekPoint2);
    }
    if (extra != nullptr) {
        // Looked at first, and only once.
        const int32_t listed = seekPoints.IndexOf(extra, true);
        if (listed >= 0) seekPoints.RemoveAt(listed);
        seekPoints.AddHead(extra);
    }
}

void MWArtificialMalignity::VisitNextSeekPoint()
{
    if (currentSeekPoint != nullptr) currentSeekPoint->flag = 0;
    currentSeekPoint = nullptr;
    if (stress > kExhausted) seekPoints.RemoveAll();
    suspicion.fill(0);
    currentPriority = kSearchRank;

    for (;;) {
        while (!seekPoints.IsEmpty() && *seekPoints.GetAt(0) == nullptr) seekPoints.RemoveHead();
        if (seekPoints.IsEmpty()) break;
        MWSeekPoint* point = *seekPoints.GetAt(0);
        seekPoints.RemoveHead();
        // A point another searcher has taken stays his: it is passed over, not made current.
        if (point->flag != 0) continue;
        if (ShellRand() % 100 >= point->UpdateWeight()) continue;
        currentSeekPoint = point;
        point->Postpone(kPostponeSteps);
        point->flag = 1;
        SetState(kStateSearching, kBehaviourToSeekPoint);
        if (owner != nullptr) owner->SetVisionMode(kVisionSearch);
        GoTo(point->location,
             (searchFlags & kSearchWalkBriskly) != 0 ? kWalkBriskly : kWalkSearching);
        return;
    }

    // Nothing left to look at.
    if (thoroughSearch != 0) {
        bool atPlace = false;
        MWRallyPoint* rally = FindRallyPoint(atPlace, true, kRallyCompanions);
        if (rally != nullptr) {
            if (owner != nullptr) owner->SetVisionMode(kVisionGroup);
            SetState(kStateRally, kBehaviourToRally);
            buildingSearchFlag = 0;
            GoToLocation(rally->location,
                         static_cast<uint16_t>(std::min<uint32_t>(rally->value, 65535)),
                         kWalkToRally);
            return;
        }
        ResumeRoutine();
        return;
    }
    ResumeRoutine();
    if (endOfSearchPhrase != 0 && gAlertMaximumAll == 0) Say(kPhraseSearchOver, 0);
}

// ---------------------------------------------------------------------------------------------
// The group search round a building.

MWSectorSurround* MWArtificialMalignity::FindSurroundAt(const VCGeoPoint2D& point)
{
    CursorList<MWSectorSurround*>& surrounds = MWSectorSurround::GlobalList();
    const auto count = static_cast<int32_t>(surrounds.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWSectorSurround* surround = *surrounds.GetAt(i);
        if (surround != nullptr && surround->Contains(point)) return surround;
    }
    return nullptr;
}

CursorList<MWLocation*>* MWArtificialMalignity::BuildSurroundRoute(MWSectorSurround* surround,
                                                                   uint16_t from, uint16_t to,
                                                                   uint16_t& length)
{
    auto* route = new CursorList<MWLocation*>;
    length = 0;
    if (surround == nullptr) return route;
    MWSectorSurround& ring = *surround;
    if (ring.places.size() != ring.entries.size()) ring.MakePlaces();
    const size_t count = ring.places.size();
    if (from >= count || to >= count) return route;
    if (to < from) {
        // The same walk the other way, turned round.
        std::unique_ptr<CursorList<MWLocation*>> forward(
            BuildSurroundRoute(surround, to, from, length));
        for (int32_t i = static_cast<int32_t>(forward->GetCount()) - 1; i >= 0; --i)
            route->AddTail(*forward->GetAt(i));
        return route;
    }

    auto append = [&](size_t index) {
        if (index == from || index == to || !IsCheckpoint(ring, index))
            route->AddTail(&ring.places[index]);
    };
    const float total = ring.runningLengths.empty() ? 0.0f : ring.runningLengths.back();
    const float between =
        static_cast<float>(RunningLength(ring, to)) - static_cast<float>(RunningLength(ring, from));
    float walked = between;
    if (ring.closed != 0 && total < 2.0f * between) {
        // Here to is above from, so at least 1: the walk down from the last index ends there.
        for (size_t i = from + 1; i-- > 0;) append(i);
        for (size_t i = count - 1; i >= to; --i) append(i);
        walked = total - between;
    } else {
        for (size_t i = from; i <= to; ++i) append(i);
    }
    double out = walked * kRouteScale;
    const auto points = static_cast<int32_t>(route->GetCount());
    if (points >= 2) {
        const MWLocation& a = **route->GetAt(points - 2);
        const MWLocation& b = **route->GetAt(points - 1);
        out += a.GetPoint().VectorFrom(b.GetPoint()).Length();
    }
    length = ToWord(out);
    return route;
}

bool MWArtificialMalignity::IsPlaceFreeOfGroup(const MWLocation& location)
{
    CursorList<MWElementActor*>& group = groupLists[0];
    const auto count = static_cast<int32_t>(group.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWElementActor* member = *group.GetAt(i);
        if (member == nullptr || member == owner) continue;
        if (Chessboard(GetElementLocation(member, false).GetPoint(), location.GetPoint()) <
            kGroupSpacing)
            return false;
    }
    return true;
}

void MWArtificialMalignity::PlanBuildingSearch()
{
    Say(kPhraseBuildingSearch, 0);
    // Copies: each watcher's and member's handler runs inside the call.
    std::vector<MWElementActor*> watching;
    for (uint32_t i = 0; i < watchers.GetCount(); ++i)
        watching.push_back(*watchers.GetAt(static_cast<int32_t>(i)));
    for (MWElementActor* watcher : watching)
        if (MWElementActorNPC* npc = AsNPC(watcher))
            if (npc != owner) npc->HandleEvent(MWAIEvent::Bare(kEventBuildingSearch));
    std::vector<MWElementActor*> group;
    for (uint32_t i = 0; i < groupLists[0].GetCount(); ++i)
        group.push_back(*groupLists[0].GetAt(static_cast<int32_t>(i)));

    MWSectorSurround* surround =
        buildingSearchFlag != 0 ? FindSurroundAt(pointOfInterest.GetPoint()) : nullptr;
    std::vector<uint16_t> checkpoints;
    uint16_t start = 0;
    if (surround != nullptr && !surround->entries.empty() && owner != nullptr) {
        start = NearestRingPoint(*surround);
        checkpoints = PickCheckpoints(*surround, group.size());
    }
    if (checkpoints.empty())
        SearchRoundThePlace(group);
    else
        SearchRoundTheBuilding(*surround, start, checkpoints, group);
}

// The ring point nearest to the NPC, another layer counting as a detour.
uint16_t MWArtificialMalignity::NearestRingPoint(MWSectorSurround& surround)
{
    if (surround.places.size() != surround.entries.size()) surround.MakePlaces();
    const MWLocation here = GetElementLocation(owner, false);
    float best = 0.0f;
    uint16_t start = 0;
    for (size_t i = 0; i < surround.places.size(); ++i) {
        const MWLocation& place = surround.places[i];
        float d = Chessboard(place.GetPoint(), here.GetPoint());
        if (place.layer != here.layer) d += kLayerDetour;
        if (i == 0 || d < best) {
            best = d;
            start = static_cast<uint16_t>(i);
        }
    }
    return start;
}

// The ring's checkpoints, dropped at random down to one per member.
std::vector<uint16_t> MWArtificialMalignity::PickCheckpoints(const MWSectorSurround& surround,
                                                             size_t members)
{
    std::vector<uint16_t> checkpoints;
    for (size_t i = 0; i < surround.entries.size() && i < 0xFFFF; ++i)
        if (IsCheckpoint(surround, i)) checkpoints.push_back(static_cast<uint16_t>(i));
    while (checkpoints.size() > members) {
        const auto drop = static_cast<size_t>(ShellRand()) % checkpoints.size();
        checkpoints.erase(checkpoints.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    return checkpoints;
}

// No building to go round, or nothing on it to check: the group goes round the place.
void MWArtificialMalignity::SearchRoundThePlace(const std::vector<MWElementActor*>& group)
{
    for (MWElementActor* member : group) {
        MWArtificialMalignity* hostile = AsHostile(member);
        if (hostile == nullptr) continue;
        hostile->routePoints.DeleteAllPayloads();
        if (hostile != this) AsNPC(member)->HandleEvent(MWAIEvent::Bare(kEventLeadGroup));
    }
    SetState(kStateSearching, kBehaviourRoundPlace);
    searchFacing = VCGeoVector2D(0.0f, 0.0f);
    if (owner != nullptr) owner->SetVisionMode(kVisionGroup);
    GoToLocation(pointOfInterest, kRoundPlaceReach, kWalkGroup);
}

// One route to each checkpoint, handed to the members in turn, the shorter routes starting
// later; then the NPC sets off on its own.
void MWArtificialMalignity::SearchRoundTheBuilding(MWSectorSurround& surround, uint16_t start,
                                                   const std::vector<uint16_t>& checkpoints,
                                                   const std::vector<MWElementActor*>& group)
{
    groupRoutePoints.RemoveAll();
    std::vector<std::unique_ptr<CursorList<MWLocation*>>> routes;
    std::vector<uint16_t> lengths;
    uint16_t longest = 0;
    for (uint16_t checkpoint : checkpoints) {
        uint16_t length = 0;
        routes.emplace_back(BuildSurroundRoute(&surround, start, checkpoint, length));
        lengths.push_back(length);
        longest = std::max(longest, length);
        if (checkpoint != start) groupRoutePoints.AddTail(surround.places[checkpoint]);
    }
    for (size_t k = 0; k < group.size(); ++k) {
        MWArtificialMalignity* hostile = AsHostile(group[k]);
        if (hostile == nullptr) continue;
        const size_t r = k % routes.size();
        hostile->CopyLocationList(*routes[r],
                                  static_cast<uint16_t>(longest - lengths[r] + kStartDelayExtra));
        hostile->routeRoundWord = static_cast<uint16_t>(kRoundWordStep * (k / routes.size()));
        if (hostile != this) AsNPC(group[k])->HandleEvent(MWAIEvent::Bare(kEventLeadGroup));
    }

    SetState(kStateSearching, kBehaviourGroupRoute);
    currentPriority = kSearchRank;
    searchFacing = VCGeoVector2D(0.0f, 0.0f);
    if (owner != nullptr) owner->SetVisionMode(kVisionGroup);
    if (routePoints.IsEmpty()) {
        // Not in its own group: it has no route of its own and goes round the place.
        GoToLocation(pointOfInterest, kRoundPlaceReach, kWalkGroup);
        return;
    }
    GoTo(**routePoints.GetAt(0), kWalkGroup);
    DeleteFirstRoutePoint();
}

// ---------------------------------------------------------------------------------------------
// The missing comrade, the corner and the trail.

void MWArtificialMalignity::SearchForMissingComrade()
{
    Say(kPhraseComradeMissing, 0);
    MWElementActorNPC* comrade = AsNPC(threeElements[1]);
    if (owner == nullptr || comrade == nullptr || comrade->active == 0) {
        // Nobody left to look for.
        ResumeRoutine();
        return;
    }
    if (scriptBound != 0 && GameSettings::Current().scriptOptions != 0) {
        CurrentScriptElement::Scope scope(owner);
        int32_t answer = 0;
        // Only a filter that ran and answered 0 keeps the NPC from the search.
        const bool ran = ScriptEventCall::TryRaise(
            owner->script, IActorNPCScript::kFilterEvent,
            {ScriptEventCall::HandleOf(comrade), kScriptEventComradeMissing}, answer);
        if (ran && answer == 0) {
            ResumeRoutine();
            return;
        }
    }

    routePoints.DeleteAllPayloads();
    commandsRunning = 0;
    currentPriority = kComradeRank;
    ambushWatch = 1;
    tension = kFullTension;

    const MWHikingGuide::Way* way =
        comrade->hasPatrolPath != 0 ? comrade->patrolWalker.GetWay() : nullptr;
    const size_t count = way != nullptr ? std::min<size_t>(way->size(), 256) : 0;
    if (count > 0) {
        const VCGeoPoint2D here = GetElementLocation(owner, false).GetPoint();
        size_t nearest = 0;
        float best = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            const float d = Chessboard((*way)[i]->GetPlace().GetPoint(), here);
            if (i == 0 || d < best) {
                best = d;
                nearest = i;
            }
        }
        comrade->patrolWalker.SetWaypointIndex(static_cast<uint8_t>(nearest));
        const VCGeoPoint2D at = (*way)[nearest]->GetPlace().GetPoint();
        const VCGeoPoint2D next = (*way)[(nearest + 1) % count]->GetPlace().GetPoint();
        size_t first = nearest;
        if (at.VectorFrom(here).Dot(next.VectorFrom(at)) < 0.0f) first = (nearest + 1) % count;
        for (size_t i = 0; i < count; ++i)
            routePoints.AddTail(new MWLocation((*way)[(first + i) % count]->GetPlace()));
    } else {
        // A comrade without a way (or a way without waypoints) is looked for at his post.
        routePoints.AddTail(new MWLocation(comrade->postLocation));
    }

    SetState(kStateSearching, kBehaviourComradeWay);
    owner->SetVisionMode(kVisionGroup);
    SetAlertState(1, false);
    GoTo(**routePoints.GetAt(0), kWalkComradeWay);
}

void MWArtificialMalignity::LookAroundCorner()
{
    LookBehind();
    // The looking loop counts its turns on the base's look-around counter.
    investigationKind = kLookRounds;
    LookAtPlace(pointOfInterest, kVisionLookRound, true);
    SetState(kStateLooking, kBehaviourLookingRound);
    StartReactionTimer(kLookRoundTicks);
}

const MWPowderDot* MWArtificialMalignity::FindPowderDotToStamp()
{
    MWPowderMark* marks = MWPowderMark::GetInstance();
    if (marks == nullptr || owner == nullptr) return nullptr;
    const uint32_t newest = marks->lastDot;
    // A newest index past the list names no dot.
    if (newest <= kFirstTrailDot || newest >= marks->GetDotCount()) return nullptr;
    const MWLocation here = GetElementLocation(owner, false);
    const MWPowderDot* last = marks->GetDotAt(newest);
    if (last == nullptr || last->layer != here.layer || last->area != here.area) return nullptr;

    const MWPowderDot* best = nullptr;
    float bestDistance = kNoneNear;
    uint32_t walked = 0;
    for (uint32_t i = newest - 1; i >= kFirstTrailDot; --i) {
        ++walked;
        const MWPowderDot* dot = marks->GetDotAt(i);
        if (dot == nullptr) continue;
        const double dx = static_cast<double>(dot->worldPosition.x) - here.x;
        const double dy = (static_cast<double>(dot->worldPosition.y) - here.y) * kTrailYScale;
        const float distance = ToWord(std::sqrt(dx * dx + dy * dy));
        if (static_cast<float>(walked) > distance * kTrailDotScale + kTrailDotSlack &&
            distance < bestDistance) {
            bestDistance = distance;
            best = dot;
        }
    }
    if (best == nullptr) return nullptr;
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    const VCGeoPoint2D to(best->worldPosition.x, best->worldPosition.y);
    if (grid == nullptr || !grid->IsSegmentFree(here.GetPoint(), to, best->layer)) return nullptr;
    return best;
}

bool MWArtificialMalignity::FindSurroundEnds(MWSectorSurround* surround, uint16_t& exit,
                                             uint16_t& mark)
{
    exit = 0;
    mark = 0;
    if (surround == nullptr || owner == nullptr || surround->entries.empty()) return false;
    if (surround->places.size() != surround->entries.size()) surround->MakePlaces();
    // The exit: the ring point nearest to the NPC. The mark: the checkpoint farthest from the
    // target, where the NPC can hold out longest.
    const MWLocation here = GetElementLocation(owner, false);
    const VCGeoPoint2D target = targetActor != nullptr
                                    ? GetElementLocation(targetActor, false).GetPoint()
                                    : here.GetPoint();
    float nearest = 0.0f;
    float farthest = -1.0f;
    bool marked = false;
    for (size_t i = 0; i < surround->places.size() && i < 0xFFFF; ++i) {
        const MWLocation& place = surround->places[i];
        float d = Chessboard(place.GetPoint(), here.GetPoint());
        if (place.layer != here.layer) d += kLayerDetour;
        if (i == 0 || d < nearest) {
            nearest = d;
            exit = static_cast<uint16_t>(i);
        }
        if (!IsCheckpoint(*surround, i)) continue;
        const float away = Chessboard(place.GetPoint(), target);
        if (away > farthest) {
            farthest = away;
            mark = static_cast<uint16_t>(i);
            marked = true;
        }
    }
    return marked;
}
