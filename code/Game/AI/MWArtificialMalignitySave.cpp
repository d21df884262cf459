// The hostile behaviour's save record, written after the base's: personality, tension and
// suspicion, the search plan with its seek points, the known targets and the rest of the state
// its reactions keep. One routine serves both directions. Loading trusts no count or index of
// the file: counts are bounded by the bytes left before anything is allocated, and an index
// that names nothing is either refused or read as none.
#include "AI/MWArtificialMalignity.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AI/MWBehaviourRecord.h"
#include "Elements/MWCharacterProfile.h"
#include "Platform/Shell.h"
#include "Posse/MWPowderMark.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWAmbushPoint.h"
#include "World/MWEngine.h"
#include "World/MWSeekPoint.h"

namespace {

constexpr const char* kHostileSaveSource = "..\\code\\Game\\AI\\MWArtificialMalignity";
constexpr const char* kIndexPastList = "Saved %s index %u lies past its list of %u: read as none";

// Streams from these versions on carry the animal's direction, the animal-act flag and the
// noticed-phrase flag; streams numbered below 256 come before the numbering and carry all three.
constexpr uint32_t kFirstVersionWithAnimalDirection = 292;
constexpr uint32_t kFirstVersionWithAnimalAct = 288;
constexpr uint32_t kFirstVersionWithNoticedPhrase = 283;
constexpr uint32_t kFirstNumberedVersion = 256;

// A check remembers at most this many points to look at.
constexpr uint8_t kMaxLookPoints = 3;

bool Carries(uint32_t version, uint32_t first)
{
    return version >= first || version < kFirstNumberedVersion;
}

void ReportPastList(const char* what, uint32_t index, uint32_t size)
{
    ReportMessage(1, kHostileSaveSource, __LINE__, kIndexPastList, what, unsigned{index},
                  unsigned{size});
}

// The posse's entries of the per-member bytes; the engine's posse decides how many are saved.
uint32_t PosseCount()
{
    const MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? engine->posseList.GetCount() : 0;
}

// A 32-bit count and the locations, owned by the list; on load the old ones are deleted first.
bool OwnedPlaces(MWBehaviourRecord& r, CursorList<MWLocation*>& places)
{
    uint32_t count = places.GetCount();
    r.Field(count);
    if (!r.Ok()) return false;
    if (!r.Reading()) {
        for (uint32_t i = 0; i < count; ++i) {
            MWLocation* place = *places.GetAt(static_cast<int32_t>(i));
            MWLocation none;
            if (!r.Location(place != nullptr ? *place : none)) return false;
        }
        return true;
    }
    if (!r.Require(count <= MWRecordReader::BytesLeft(r.File()) /
                                MWBehaviourRecord::kLocationBytes))
        return false;
    places.DeleteAllPayloads();
    for (uint32_t i = 0; i < count; ++i) {
        auto* place = new MWLocation;
        if (!r.Location(*place)) {
            delete place;
            return false;
        }
        places.AddTail(place);
    }
    return true;
}

// The same for a list that holds its locations itself.
bool Places(MWBehaviourRecord& r, CursorList<MWLocation>& places)
{
    uint32_t count = places.GetCount();
    r.Field(count);
    if (!r.Ok()) return false;
    if (!r.Reading()) {
        for (uint32_t i = 0; i < count; ++i)
            if (!r.Location(*places.GetAt(static_cast<int32_t>(i)))) return false;
        return true;
    }
    if (!r.Require(count <= MWRecordReader::BytesLeft(r.File()) /
                                MWBehaviourRecord::kLocationBytes))
        return false;
    places.RemoveAll();
    for (uint32_t i = 0; i < count; ++i) {
        MWLocation place;
        if (!r.Location(place)) return false;
        places.AddTail(place);
    }
    return true;
}

// A 32-bit count and the 16-bit words; on load the list is refilled.
bool Words(MWBehaviourRecord& r, CursorList<uint16_t>& words)
{
    uint32_t count = words.GetCount();
    r.Field(count);
    if (!r.Ok()) return false;
    if (!r.Reading()) {
        for (uint32_t i = 0; i < count; ++i) r.Field(*words.GetAt(static_cast<int32_t>(i)));
        return r.Ok();
    }
    if (!r.Require(count <= MWRecordReader::BytesLeft(r.File()) / sizeof(uint16_t))) return false;
    words.RemoveAll();
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t word = 0;
        r.Field(word);
        if (!r.Ok()) return false;
        words.AddTail(word);
    }
    return true;
}

// A 32-bit count and each point's index in the level's ambush-point list; points no longer
// listed are not written, indexes past the list are read as none.
bool AmbushPoints(MWBehaviourRecord& r, CursorList<MWAmbushPoint*>& watched)
{
    CursorList<MWAmbushPoint*>& level = MWAmbushPoint::GlobalList();
    const uint32_t levelCount = level.GetCount();
    if (!r.Reading()) {
        std::vector<uint32_t> indexes;
        for (uint32_t i = 0; i < watched.GetCount(); ++i) {
            const int32_t index = level.IndexOf(*watched.GetAt(static_cast<int32_t>(i)), true);
            if (index >= 0) indexes.push_back(static_cast<uint32_t>(index));
        }
        uint32_t count = static_cast<uint32_t>(indexes.size());
        r.Field(count);
        for (uint32_t& index : indexes) r.Field(index);
        return r.Ok();
    }
    uint32_t count = 0;
    r.Field(count);
    if (!r.Ok() || !r.Require(count <= MWRecordReader::BytesLeft(r.File()) / sizeof(uint32_t)))
        return false;
    watched.RemoveAll();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        r.Field(index);
        if (!r.Ok()) return false;
        if (index < levelCount)
            watched.AddTail(*level.GetAt(static_cast<int32_t>(index)));
        else
            ReportPastList("ambush point", index, levelCount);
    }
    return true;
}

} // namespace

uint16_t MWArtificialMalignity::GetVoiceSet()
{
    return profile != nullptr ? profile->reserved : 0;
}

bool MWArtificialMalignity::SerializeDerived(VCFile& file)
{
    MWBehaviourRecord r(file, kHostileSaveSource);
    const bool reading = r.Reading();
    const uint32_t version = file.version;

    if (Carries(version, kFirstVersionWithAnimalDirection)) r.Field(animalDirection);
    if (Carries(version, kFirstVersionWithAnimalAct)) r.Field(animalAct);
    if (Carries(version, kFirstVersionWithNoticedPhrase)) r.Field(noticedPhrase);
    r.Field(searchFacing.x).Field(searchFacing.y).Field(stimulusNoticed);
    if (!r.Location(stimulusPlace) || !r.ElementIndex(lookedAtElement)) return false;
    r.Field(lookDirection).Field(wentToLook).Field(unhurtTestFlag).Field(combatEntryFlag);
    if (!r.Ok() || !OwnedPlaces(r, routePoints)) return false;

    r.Field(combatDecisionFlag).Field(prisonerNoticeFlag);
    r.Field(currentPriority).Field(basePriority).Field(stimulusClass);
    for (VCGeoPoint2D& point : lookPoints) r.Field(point.x).Field(point.y);
    uint8_t pointCount = lookPointCount;
    r.Field(pointCount);
    // A check that looked at more points than it can remember would read past them.
    if (!r.Ok() || !r.Require(pointCount <= kMaxLookPoints)) return false;
    lookPointCount = pointCount;
    r.Field(lastLookDirection).Field(lookStep);
    if (!r.Ok()) return false;

    using Entries = MWBehaviourRecord::Entries;
    if (!r.ElementList(checkedActors, Entries::Humans) ||
        !r.ElementList(actorsToCheck, Entries::Humans))
        return false;
    r.Field(idleActionPermit);
    if (!r.Ok() || !AmbushPoints(r, watchedAmbushPoints)) return false;

    // The attributes in the record's order, then the trait and the two health bytes.
    static constexpr uint32_t kAttributeOrder[] = {2, 1, 6, 3, 4, 5, 0};
    for (uint32_t index : kAttributeOrder) r.Field(attributes[index]);
    r.Field(trait7).Field(healthSeen).Field(healthAtStart);
    if (reading)
        for (uint8_t& attribute : attributes) attribute = std::max<uint8_t>(attribute, 1);
    for (uint8_t& level : suspicion) r.Field(level);
    r.Field(stress).Field(smoothedStress).Field(tension);
    if (!r.Ok() || !r.ElementList(waitingComrades, Entries::Humans) ||
        !r.ElementList(knownTargets, Entries::Targets))
        return false;
    r.Field(combatDecisionWord).Field(combatOffset).Field(combatOffsetFlag);

    // One byte per posse member, no count: a byte beyond the posse is not the posse's and
    // starts afresh.
    const uint32_t posseCount = PosseCount();
    if (reading) perMemberBytes.assign(posseCount, 0);
    for (uint32_t i = 0; i < posseCount; ++i) {
        uint8_t value = i < perMemberBytes.size() ? perMemberBytes[i] : 0;
        r.Field(value);
        if (reading) perMemberBytes[i] = value;
    }

    r.Field(specialPlaceFlag).Field(routeStartDelay).Field(routeRoundWord);
    if (!r.Ok() || !Places(r, groupRoutePoints)) return false;
    r.Field(handlerVector.x).Field(handlerVector.y).Field(handlerVector.z);
    r.Field(ambushStatesValid);
    // One state per ambush point of the level, no count.
    const uint32_t ambushCount = MWAmbushPoint::GlobalList().GetCount();
    if (reading) ambushStates.assign(ambushCount, 0);
    for (uint32_t i = 0; i < ambushCount; ++i) {
        uint32_t value = i < ambushStates.size() ? ambushStates[i] : 0;
        r.Field(value);
        if (reading) ambushStates[i] = value;
    }
    r.Field(aimFlag).Field(rounds).Field(returnFlag);
    if (!r.Ok() || !r.Location(returnPlace)) return false;
    r.Field(returnDirection).Field(rankWait).Field(buildingRank).Field(outsideFlag);
    if (!r.Ok() || !SerializeSeekPoints(r)) return false;

    if (!r.Location(searchCentre)) return false;
    // The look directions once more: a reader takes this copy.
    if (!Words(r, lookDirections)) return false;
    r.Field(searchFlags).Field(pendingCombatDecision).Field(pendingDecisionReset);
    r.Field(animalWatched).Field(endOfSearchPhrase).Field(exactPlace);
    r.Field(patrolResumed);
    r.Field(synchWaypoint);
    if (!r.Ok() || !r.Location(animalPlace)) return false;
    r.Field(bodySeen).Field(ambushWatch).Field(thoroughSearch);

    // The trail dot by its index in the trails' list.
    uint8_t hasDot = powderDot != nullptr ? 1 : 0;
    r.Field(hasDot);
    if (!r.Ok() || !r.Require(hasDot <= 1)) return false;
    if (hasDot != 0) {
        uint16_t index = powderDot != nullptr ? powderDot->index : 0;
        r.Field(index);
        if (!r.Ok()) return false;
        if (reading) {
            MWPowderMark* marks = MWPowderMark::GetInstance();
            powderDot = marks != nullptr ? marks->GetDotAt(index) : nullptr;
            if (powderDot == nullptr)
                ReportPastList("trail dot", index, marks != nullptr ? marks->GetDotCount() : 0);
        }
    } else if (reading) {
        powderDot = nullptr;
    }
    r.Field(levelStartReference);
    return r.Marker();
}

bool MWArtificialMalignity::SerializeSeekPoints(MWBehaviourRecord& r)
{
    std::vector<MWSeekPoint*>& level = MWSeekPoint::GlobalVector();
    const uint32_t levelCount = static_cast<uint32_t>(level.size());
    const auto codeOf = [&](const MWSeekPoint* point) -> uint32_t {
        if (point == nullptr) return kNoSeekPointCode;
        if (point == ownSeekPoint1) return kOwnSeekPoint1Code;
        if (point == ownSeekPoint2) return kOwnSeekPoint2Code;
        return point->index;
    };

    if (!r.Reading()) {
        for (int32_t i = static_cast<int32_t>(seekPoints.GetCount()) - 1; i >= 0; --i)
            if (*seekPoints.GetAt(i) == nullptr) seekPoints.RemoveAt(i);
        uint32_t count = seekPoints.GetCount();
        r.Field(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t code = codeOf(*seekPoints.GetAt(static_cast<int32_t>(i)));
            r.Field(code);
        }
        uint32_t current = codeOf(currentSeekPoint);
        r.Field(current);
        if (!r.Ok() || !Words(r, lookDirections)) return false;
        for (MWSeekPoint* own : {ownSeekPoint1, ownSeekPoint2}) {
            uint8_t present = own != nullptr ? 1 : 0;
            r.Field(present);
            if (!r.Ok()) return false;
            if (own != nullptr && !own->Serialize(r.File())) return r.Fail();
        }
        return true;
    }

    uint32_t count = 0;
    r.Field(count);
    if (!r.Ok() || !r.Require(count <= MWRecordReader::BytesLeft(r.File()) / sizeof(uint32_t)))
        return false;
    seekPoints.RemoveAll();
    bool ownListed[2] = {false, false};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t code = 0;
        r.Field(code);
        if (!r.Ok()) return false;
        if (code == kOwnSeekPoint1Code)
            ownListed[0] = true;
        else if (code == kOwnSeekPoint2Code)
            ownListed[1] = true;
        else if (code < levelCount)
            seekPoints.AddTail(level[code]);
        else
            ReportPastList("seek point", code, levelCount);
    }
    uint32_t current = kNoSeekPointCode;
    r.Field(current);
    if (!r.Ok() || !Words(r, lookDirections)) return false;

    // The own seek points are made anew, without the random draw of a fresh one: their record
    // gives their directions.
    MWSeekPoint* own[2] = {ownSeekPoint1, ownSeekPoint2};
    static constexpr uint16_t kOwnCodes[2] = {kOwnSeekPoint1Code, kOwnSeekPoint2Code};
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        delete own[i];
        own[i] = nullptr;
        if (!ok) continue;
        uint8_t present = 0;
        r.Field(present);
        if (!r.Ok() || !r.Require(present <= 1)) {
            ok = false;
            continue;
        }
        if (present == 0) continue;
        auto* point = new MWSeekPoint(MWLocation{}, 0);
        if (!point->Serialize(r.File())) {
            delete point;
            r.Fail();
            ok = false;
            continue;
        }
        point->index = kOwnCodes[i];
        own[i] = point;
    }
    ownSeekPoint1 = own[0];
    ownSeekPoint2 = own[1];
    // The list never points at the seek points just deleted.
    if (!ok) {
        currentSeekPoint = nullptr;
        return false;
    }
    if (ownListed[0] && ownSeekPoint1 != nullptr) seekPoints.AddHead(ownSeekPoint1);
    if (ownListed[1] && ownSeekPoint2 != nullptr) seekPoints.AddTail(ownSeekPoint2);

    if (current == kNoSeekPointCode)
        currentSeekPoint = nullptr;
    else if (current == kOwnSeekPoint1Code)
        currentSeekPoint = ownSeekPoint1;
    else if (current == kOwnSeekPoint2Code)
        currentSeekPoint = ownSeekPoint2;
    else if (current < levelCount)
        currentSeekPoint = level[current];
    else {
        ReportPastList("current seek point", current, levelCount);
        currentSeekPoint = nullptr;
    }
    return true;
}
