// The horse's life outside its orders: construction, reservation and parking, the tick, the
// mission start, the level record and the save record.
#include "Elements/MWElementActorHorse.h"

#include <algorithm>
#include <cmath>

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWParkingAttendant.h"
#include "AI/MWSequenceManager.h"
#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWHollis.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRepulsivePoint.h"

namespace {

const char* const kHorseSource = "code/Game/Elements/MWElementActorHorse.cpp";
constexpr const char* kReferenceFailed = "Serialization failed";
// Saves from this version on hold the reserved rider; older ones hold 4 bytes in its place.
constexpr uint32_t kFirstWithReservedRider = 270;
// Saves of these versions lack the user-input byte.
constexpr uint32_t kFirstWithoutUserInput = 256;
constexpr uint32_t kLastWithoutUserInput = 286;
// The tolerance values of a new horse's position.
constexpr float kStartTolerance = 10.0f;
// The priority from which a reserved user gives up its way to the horse.
constexpr int32_t kUserCancelPriority = 8;
// The snake frightens a horse within this chessboard distance in front of it.
constexpr float kShyDistance = 100.0f;
// The saddle object's animation once thrown off.
constexpr uint32_t kSaddleThrown = 21;
// The screen's y against the ground's.
constexpr float kScreenY = 0.57357645f;

// The failure is reported here, so callers need only pass the false on.
bool Reference(VCFile& file, MWElement*& element)
{
    if (SerializeElementRef(file, element)) return true;
    ReportMessage(0, kHorseSource, __LINE__, kReferenceFailed);
    return false;
}

// Serves both directions through a plain MWElement pointer. Writing leaves the link alone; reading
// accepts null or an element that casts to T, and an element of another class fails and leaves the
// link as it was.
template <typename T>
bool TypedReference(VCFile& file, T*& element)
{
    MWElement* plain = element;
    if (!Reference(file, plain)) return false;
    if (file.IsReading()) {
        auto* typed = dynamic_cast<T*>(plain);
        // A reference to an element of another class cannot be this link.
        if (plain != nullptr && typed == nullptr) {
            ReportMessage(0, kHorseSource, __LINE__, "Serialize failed reason is %s",
                          "a horse link to an element of the wrong class");
            return false;
        }
        element = typed;
    }
    return true;
}

} // namespace

bool MWElementActorHorse::SerializeAreaRef(VCFile& file, MWSector*& area)
{
    // The horse's own grid is preferred and the global one is the fallback. The reference goes
    // through a local copy, so a failure leaves the area unchanged.
    MWFastFindGrid* sectors = grid != nullptr ? grid : MWFastFindGrid::gInstance;
    if (sectors != nullptr) {
        MWSector* transferred = area;
        if (!sectors->SerializeSectorRef(file, transferred)) return false;
        area = transferred;
        return true;
    }
    // Without a level no sector exists: only none can be written or read.
    MWSaveRecord record(file, kHorseSource);
    // When writing, the value goes out and stays equal to kNoReference, so the test passes. When
    // reading, any other value names a sector that nothing here can resolve, and the call fails.
    uint16_t none = MWFastFindGrid::kNoReference;
    record.Field(none);
    if (!record.Ok() || none != MWFastFindGrid::kNoReference) return false;
    area = nullptr;
    return true;
}

// Without an engine the horse is simply not listed. Every change to the list is announced through
// NoteHorseListChanged.
MWElementActorHorse::MWElementActorHorse()
{
    kind = MWElementKind::kHorse;
    active = 1;
    colour3 = kDisplayColour;
    sprite->radius = kStartTolerance;
    sprite->defaultRadius = kStartTolerance;
    if (MWEngine* engine = MWEngine::Instance()) {
        engine->horseList.push_back(this);
        engine->NoteHorseListChanged();
    }
}

MWElementActorHorse::~MWElementActorHorse()
{
    // The level's horses go together: the list is emptied, not searched.
    if (MWEngine* engine = MWEngine::Instance()) {
        engine->horseList.clear();
        engine->NoteHorseListChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// Reservation, will and parking

void MWElementActorHorse::ReserveFor(MWElementActor* actor)
{
    // An existing reservation is dissolved before the new one is considered, so the former user
    // loses its sequences even if the horse then takes nobody. Reserving again for the same actor
    // has that effect too.
    if (reservedUser != nullptr) {
        if (auto* character = dynamic_cast<MWElementActorPC*>(reservedUser))
            character->goingToHorse = 0;
        reservedUser->CancelSequence(kUserCancelPriority);
        if (MWSequenceManager::gInstance != nullptr)
            MWSequenceManager::gInstance->AbortActorSequences(reservedUser);
    }
    // A horse with a will of its own takes no new user. Otherwise a null actor just lifts the
    // reservation, as the cast below then gives null as well.
    if (ownWill != 0) return;
    reservedUser = actor;
    if (auto* character = dynamic_cast<MWElementActorPC*>(actor)) character->goingToHorse = 1;
}

// Only the value 1 drops the reservation, and it clears nothing but the pointer. Any other value
// except 0 keeps it, yet still stops ReserveFor from taking a new user.
void MWElementActorHorse::SetWill(uint8_t will)
{
    ownWill = will;
    if (will == 1) reservedUser = nullptr;
}

// The horse's sequence is cancelled on each call, also when null is passed to take the rider off.
void MWElementActorHorse::SetRider(MWElementActorHuman* human)
{
    rider = human;
    CancelSequence(kRiderStepPriority);
}

// Judges by the place alone, whereas InitHorseBehaviour also looks at rider and saddle. Without an
// attendant the horse counts as not parked.
void MWElementActorHorse::CheckParking()
{
    const MWParkingAttendant* attendant = MWParkingAttendant::Instance();
    MWLocation location;
    sprite->GetLocation(location);
    parked = attendant != nullptr && attendant->FindParkingAt(location) != nullptr ? 1 : 0;
}

// The starting place becomes the home only if it is a parking place; otherwise hasHome keeps its
// value. A riderless horse with a saddle starts parked even away from such a place, while one with
// a rider does not start parked anywhere.
void MWElementActorHorse::InitHorseBehaviour()
{
    const MWParkingAttendant* attendant = MWParkingAttendant::Instance();
    MWLocation location;
    sprite->GetLocation(location);
    const bool onPlace = attendant != nullptr && attendant->FindParkingAt(location) != nullptr;
    if (onPlace) {
        hasHome = 1;
        homeParkingPlace = location;
    }
    parked = rider == nullptr && (onPlace || saddleElement != nullptr) ? 1 : 0;
}

bool MWElementActorHorse::HasNPCRider() const
{
    // Only the low four bits of the kind are compared, so 0x17 and 0x27 would both match.
    return rider != nullptr && (rider->kind & 0xF) == 7;
}

// ---------------------------------------------------------------------------------------------
// The tick

bool MWElementActorHorse::Update()
{
    // Worked out before the early return below, so the flag is also brought up to date, to 0, for
    // a horse ridden by an NPC. It takes a saddled horse that has a home, is not parked, and has
    // neither rider nor claimant.
    stray = rider == nullptr && npcClaimant == nullptr && saddleElement != nullptr &&
                    hasHome != 0 && parked == 0
                ? 1
                : 0;
    // The NPC's own update drives the ride.
    if (HasNPCRider()) return true;
    MWElementActorAnimal::Update();

    const auto* saddle = dynamic_cast<const MWElementObject*>(saddleElement);
    // A loosened saddle throws the rider. The blow is dealt while the links still stand, because
    // it is called through the rider; only then are they cut. With saddleElement null this branch
    // cannot run again on the next tick.
    if (rider != nullptr && saddle != nullptr && saddle->loosened == 1) {
        MWSprite& thrown = *saddleElement->sprite;
        thrown.SetDepthNear(this, true);
        // Switches only if the saddle's sprite has a row for this animation in its present
        // direction; otherwise it keeps the one it shows.
        if (thrown.GetAnimationRowIndex(kSaddleThrown, thrown.direction) != MWSprite::kNoRow)
            thrown.SetAnimationRow(kSaddleThrown, thrown.direction);
        rider->ReceiveBlow(0, this, 0);
        saddleElement = nullptr;
        // Both sides let go, so that the thrown rider does not think itself still mounted.
        if (rider->horse == this) rider->horse = nullptr;
        rider = nullptr;
        reservedRider = nullptr;
        return true;
    }

    // The animal's number goes into the choice of tick, so the tick counter alone does not decide.
    // Without an engine there is no counter and the periodic part is skipped.
    if (const MWEngine* engine = MWEngine::Instance();
        engine != nullptr && IsSecondPassTick(engine->tickCounter, animalNumber))
        PeriodicBehaviour();
    CheckShying();
    return true;
}

void MWElementActorHorse::CheckShying()
{
    // While the cooldown runs no snake is looked for. After a fright the next kShyCooldown calls
    // only count down, and the one after them tests again.
    if (shyCooldown != 0) {
        --shyCooldown;
        return;
    }
    const MWEngine* engine = MWEngine::Instance();
    const MWHollis* hollis = engine != nullptr ? engine->hollis : nullptr;
    const MWElement* snake = hollis != nullptr ? hollis->personalObject : nullptr;
    if (snake == nullptr || snake->active == 0 ||
        snake->sprite->posture == MWPositionInterface::kPostureDead)
        return;
    const float vx = snake->sprite->worldPoint.x - sprite->worldPoint.x;
    const float vy = snake->sprite->worldPoint.y - sprite->worldPoint.y;
    if (std::max(std::fabs(vx), std::fabs(vy)) >= kShyDistance) return;
    const VCGeoVector2D facing = GetFacingVector();
    // The sign of the dot product separates front from behind. Facing (1, 0), a snake at offset
    // (-20, 50) gives -20 and is ignored; one at (0, 50), exactly to the side, gives 0 and still
    // frightens.
    if (vx * facing.x + vy * facing.y < 0.0f) return;
    // The threat point is in place before Flee runs.
    threatPoint = snake->sprite->groundPoint;
    shyCooldown = kShyCooldown;
    Flee(false);
}

// ---------------------------------------------------------------------------------------------
// Repulsion

void MWElementActorHorse::AddRepulsivePoints(CursorList<MWRepulsivePoint*>& points,
                                             CursorList<MWRepulsiveLine*>& lines,
                                             const MWPositionInterface* asker)
{
    (void)lines;
    // The list receives pointers to the horse's own two points, whose values are rewritten on
    // every call. A caller has to use them before the next asker's call changes them.
    VCGeoVector2D f;
    f.SetDirection16(sprite->direction, 1.0f);
    // Shortening y and normalising again turns the direction while keeping its length at 1:
    // (0.707, 0.707) becomes about (0.867, 0.498). The distances along it below are therefore true
    // lengths in these coordinates.
    f = VCGeoVector2D(f.x, f.y * kScreenY).Normalized();
    const VCGeoVector2D p = f.Perpendicular(true);
    const VCGeoPoint2D& at = sprite->groundPoint;
    const auto along = [&](float amount) {
        return VCGeoPoint2D(at.x + amount * f.x, at.y + amount * f.y);
    };
    const VCGeoPoint2D front = along(28.0f);
    const VCGeoPoint2D back = along(-20.0f);
    // With the front at 28 and the back at -20, the centre lies 4 ahead of the ground point.
    const VCGeoPoint2D centre((front.x + back.x) / 2.0f, (front.y + back.y) / 2.0f);
    MWRepulsivePoint& first = *bodyRepulsion;
    MWRepulsivePoint& second = *secondRepulsion;
    const auto place = [](MWRepulsivePoint& point, const VCGeoPoint2D& where, float inner,
                          float outer) {
        point.x = where.x;
        point.y = where.y;
        // Set on every call, because an earlier one may have narrowed the point to a sector for
        // the rider.
        point.kind |= MWRepulsivePoint::kKindFullCircle;
        // The second value is the width beyond the inner radius: 17 and 25 are passed as 17 and 8.
        point.SetRadii(inner, outer - inner);
    };

    // An asker in posture 2 gets two small circles on the horse's axis, 36.5 apart, in place of
    // the two around a common centre.
    if (asker != nullptr && asker->posture == 2) {
        place(first, along(19.5f), 4.0f, 20.0f);
        place(second, along(-17.0f), 4.0f, 20.0f);
        points.AddTail(&first);
        points.AddTail(&second);
        return;
    }
    place(second, centre, 8.0f, 10.0f);
    points.AddTail(&second);
    place(first, centre, 17.0f, 25.0f);
    if (rider != nullptr && asker == rider->sprite) {
        // The rider may stand over the horse's side: only the wedge below it repels.
        const VCGeoVector2D e1(front.x - 8.0f * p.x - centre.x, front.y - 8.0f * p.y - centre.y);
        // Front and back both lie 24 from the centre, so the two edges are 24f - 8p and -24f - 8p:
        // both lean to the side away from p.
        const VCGeoVector2D e2(back.x - 8.0f * p.x - centre.x, back.y - 8.0f * p.y - centre.y);
        first.SetSector(e1, e2);
    }
    points.AddTail(&first);
}

// ---------------------------------------------------------------------------------------------
// Level record and save record

uint32_t MWElementActorHorse::LoadFromLevel(VCFile& file)
{
    // Returns the bytes used by the sprite and the horse's record together, or 0 on any failure.
    const uint32_t spriteBytes = sprite->LoadFromLevel(file, MWSprite::kModeActor);
    if (spriteBytes == 0) return 0;
    MWRecordReader reader(file);
    uint16_t length = 0;
    // The length is checked against the bytes left before a string of that size is created, so a
    // damaged length fails here.
    if (!reader.Read(length) || length > MWRecordReader::BytesLeft(file)) return 0;
    std::string name(length, '\0');
    uint16_t skipped = 0;
    // Both values are read only to move past them; they are not kept but do count towards the
    // consumed bytes.
    if (!reader.ReadBytes(name.data(), length) || !reader.Read(skipped)) return 0;
    CreateFrameSurfaces(0);
    SetRoamBox();
    return spriteBytes + reader.Consumed();
}

bool MWElementActorHorse::Serialize(VCFile& file)
{
    // The same calls write and read, so their order is the layout of the record: moving one would
    // make existing saves unreadable.
    MWSaveRecord record(file, kHorseSource);
    record.Field(parked).Field(ownWill).Field(forbidden).Field(hasHome).Field(stray);
    // The home place as its 16 raw bytes: the area's slot and the padding as zeros, the area
    // itself as a sector reference further on.
    uint32_t areaSlot = 0;
    uint16_t padding = 0;
    // x, y and the area's slot take 4 bytes each, layer and padding 2 each.
    record.Field(homeParkingPlace.x).Field(homeParkingPlace.y).Field(areaSlot);
    record.Field(homeParkingPlace.layer).Field(padding);
    const uint32_t version = file.version;
    // Versions 255 and 287 have the byte, 256 and 286 do not. Where it is absent the member keeps
    // its value.
    if (version < kFirstWithoutUserInput || version > kLastWithoutUserInput)
        record.Field(takesUserInput);
    // The references below go straight to the file, so a failed field has to stop the work before
    // them.
    if (!record.Ok()) return false;
    if (version >= kFirstWithReservedRider) {
        if (!TypedReference(file, reservedRider)) return false;
    } else {
        // The old bytes are passed over, and reservedRider keeps its value.
        uint32_t skipped = 0;
        record.Field(skipped);
    }
    record.Field(shyCooldown);
    if (!record.Ok()) return false;
    if (!SerializeAreaRef(file, homeParkingPlace.area)) {
        ReportMessage(0, kHorseSource, __LINE__, kReferenceFailed);
        return false;
    }
    // The short circuit keeps the four links in their fixed order and stops at the first that
    // fails; the helpers have already reported it.
    if (!TypedReference(file, rider) || !Reference(file, saddleElement) ||
        !TypedReference(file, npcClaimant) || !TypedReference(file, reservedUser))
        return false;
    // The marker closes the horse's own part, and the animal's part follows it.
    if (!record.EndWithMarker()) return false;
    return MWElementActorAnimal::Serialize(file);
}
