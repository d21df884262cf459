// The object's appearance, its level record and the answers it gives the cursor.
#include "Elements/MWElementObject.h"

#include "Common/MWCursorIds.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementEvent.h"
#include "Elements/MWFirearm.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWRepulsivePoint.h"

#include <cstdlib>

namespace {

constexpr const char* kObjectSource = "code/Game/Elements/MWElementObject.cpp";
constexpr const char* kSerializeFailed = "Serialize failed reason is %s";
// Colours 2 and 3 of every object: (255, 247, 90) in RGB565.
constexpr uint16_t kObjectColour = 0xFFAB;
constexpr uint32_t kSnake = 7;
constexpr uint32_t kDagger = 8;
constexpr uint32_t kFlasks = 9;
constexpr uint32_t kSaddle = 11;
constexpr uint32_t kMachineGun = 12;
constexpr uint32_t kBarrel = 18;
// The resting animation of the snake and the saddle.
constexpr uint32_t kRestingAnimation = 7;
// Cursors: the dagger's, the barrel's and every other object's.
constexpr uint16_t kCursorDagger = MWCursorIds::kKnife;
constexpr uint16_t kCursorBarrel = MWCursorIds::kBarrel;
constexpr uint16_t kCursorObject = MWCursorIds::kBody;
// The outline surface is this much wider than the picture.
constexpr uint16_t kOutlineMargin = 2;

} // namespace

MWElementObject::MWElementObject() : repulsivePoint(std::make_unique<MWRepulsivePoint>())
{
    kind = MWElementKind::kObject;
    active = 0;
    colour1 = 0;
    colour2 = kObjectColour;
    colour3 = kObjectColour;
    repulsivePoint->SetRadii(kRepulsiveInner, kRepulsiveWidth);
}

// Defined here because the header only forward-declares MWRepulsivePoint, and the unique_ptr needs
// the complete type to delete it.
MWElementObject::~MWElementObject() = default;

void MWElementObject::SetSubtype(uint32_t value)
{
    subtype = value;
    // Going through SetAnimationId means the sprite's row is released only when the animation
    // really changes.
    SetAnimationId(value == kSnake || value == kSaddle ? kRestingAnimation : kDefaultAnimation);
}

void MWElementObject::SetAnimationId(uint32_t animation)
{
    if (animation == animationId) return;
    animationId = animation;
    sprite->ReleaseCurrentRow();
}

bool MWElementObject::CopyAppearance(bool activeFlag, const MWElement* source)
{
    if (subtype != 0 || source == nullptr) return false;
    // The template is kept as a plain pointer and is not owned, so it must outlive any use of this
    // field.
    appearanceSource = source;
    typeCode = source->typeCode;
    // The subtype is written directly, not through SetSubtype, so animationId stays as it was. A
    // template that is not an object leaves the subtype at 0.
    if (const auto* object = dynamic_cast<const MWElementObject*>(source))
        subtype = object->subtype;
    active = activeFlag ? 1 : 0;
    if (drawManager != nullptr) {
        // Surfaces of the template's sizes, each only when the template has one.
        const auto copySurface = [this](int32_t from, int32_t& to) {
            // A surface this object already has is kept, and a failed creation leaves the id at
            // kNoSurface without failing the copy.
            if (from == kNoSurface || to != kNoSurface) return;
            const auto id = static_cast<VCSurfaceId>(from);
            const VCSurfaceId made = drawManager->CreateSurface(
                drawManager->GetSurfaceWidth(id), drawManager->GetSurfaceHeight(id), 0);
            if (made != kVCInvalidSurfaceId) to = static_cast<int32_t>(made);
        };
        copySurface(source->pictureSurface, pictureSurface);
        copySurface(source->outlineSurface, outlineSurface);
    }
    sprite->CopyProfileFrom(*source->sprite);
    sprite->SetPosture(source->sprite->posture);
    sprite->SetPosition(VCGeoPoint2D(0.0f, 0.0f));
    return true;
}

bool MWElementObject::IsDirectionAllowed(uint16_t& direction) const
{
    const int32_t d = direction;
    // The second test serves arcs that wrap past 15. With an arc of 14 to 18, direction 1 fails
    // the first test, but 1 + 16 = 17 lies inside.
    if ((d >= directionMinimum && d <= directionMaximum) ||
        (d + 16 >= directionMinimum && d + 16 <= directionMaximum))
        return true;
    // The ends are brought back to 0..15 before they are compared and stored. With an arc of 14 to
    // 18 the upper end is 2: direction 5 becomes 2 (3 against 9), and direction 8, at 6 from both,
    // becomes 14, since a tie goes to the minimum.
    const int32_t upper = directionMaximum % 16;
    direction = static_cast<uint16_t>(
        std::abs(upper - d) < std::abs(directionMinimum - d) ? upper : directionMinimum % 16);
    return false;
}

bool MWElementObject::IsOnHorse() const
{
    // Only the animation is tested, so the answer has meaning for a saddle alone; another object
    // at animation 123 would also get true.
    return animationId != 1 && animationId != 7 && animationId != 21;
}

MWElementEvent* MWElementObject::GetCursorEvent(MWElementActor*)
{
    // One record for every object: the cursor is all it carries.
    static MWElementEvent record;
    uint16_t cursor = kCursorObject;
    if (subtype == kDagger)
        cursor = kCursorDagger;
    else if (subtype == kBarrel)
        cursor = kCursorBarrel;
    // The next call on any object overwrites this record, so a caller must read the cursor before
    // then and must not delete the record.
    record.SetCursor(cursor, nullptr, nullptr);
    return &record;
}

// The subtype must be set before the call, because it decides whether four arc bytes follow the
// count. Fields filled before a failed read keep their new values.
uint32_t MWElementObject::LoadFromLevel(VCFile& file)
{
    const uint32_t spriteBytes = sprite->LoadFromLevel(file, MWSprite::kModeObject);
    const auto failed = [&file] {
        ReportMessage(0, kObjectSource, __LINE__, kSerializeFailed, file.GetErrorText().c_str());
        return 0u;
    };
    if (spriteBytes == 0) return failed();
    active = sprite->placed;
    ownerIndex = sprite->ownerIndex;
    // An animation outside the sprite's range leaves animationId as SetSubtype or the constructor
    // set it.
    if (sprite->currentAnimation >= 0 &&
        sprite->currentAnimation < static_cast<int32_t>(MWSprite::kAnimationCount))
        animationId = static_cast<uint32_t>(sprite->currentAnimation);
    uint8_t count[2];
    if (file.Serialize(count, sizeof count) != VCFileNoError) return failed();
    // The low byte comes first: bytes 44 and 1 give 44 + 256 = 300.
    quantity = static_cast<uint16_t>(count[0] | count[1] << 8);
    uint32_t bytes = spriteBytes + sizeof count;
    if (subtype == kMachineGun) {
        uint8_t arc[4];
        if (file.Serialize(arc, sizeof arc) != VCFileNoError) return failed();
        bytes += sizeof arc;
        directionMinimum = static_cast<uint16_t>(arc[0] | arc[1] << 8);
        directionMaximum = static_cast<uint16_t>(arc[2] | arc[3] << 8);
        // An arc across direction 0 is kept as one range past 15.
        if (directionMaximum < directionMinimum) directionMaximum += 16;
        // PerformOnMachineGun falls back to this direction when the gunner's body does not fit at
        // the current firing point.
        homeDirection = sprite->direction;
        // The gun's ammunition is the catalogue's; a catalogue without the gun leaves it empty.
        const MWArmsTrader* catalogue = MWArmsTrader::Instance();
        const MWFirearm* gun = catalogue != nullptr
                                   ? catalogue->GetSpecialFirearm(MWArmsTrader::kMachineGunId)
                                   : nullptr;
        // This replaces the count read above, which still had to be read to bring the file to the
        // arc.
        quantity = gun != nullptr ? gun->roundsPerLoad : 0;
    }
    // A surface that cannot be made does not fail the load; its id just stays unset.
    if (drawManager != nullptr && sprite->frameWidth != 0 && sprite->frameHeight != 0) {
        const VCSurfaceId picture =
            drawManager->CreateSurface(sprite->frameWidth, sprite->frameHeight, 0);
        if (picture != kVCInvalidSurfaceId) pictureSurface = static_cast<int32_t>(picture);
        if (subtype == kFlasks) {
            const VCSurfaceId outline = drawManager->CreateSurface(
                static_cast<uint16_t>(sprite->frameWidth + kOutlineMargin), sprite->frameHeight, 0);
            if (outline != kVCInvalidSurfaceId) outlineSurface = static_cast<int32_t>(outline);
        }
    }
    // The total is the sprite's bytes plus 2, or plus 6 for a machine gun, so a successful load
    // never returns the 0 that means failure.
    return bytes;
}
