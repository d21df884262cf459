// The player character's level record and its start action.
#include "Posse/MWElementActorPC.h"

#include "Common/MWRecordReader.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"

#include <cmath>

namespace {

const char* const kPCLevelSource = "code/Game/Posse/MWElementActorPCLevel.cpp";
constexpr const char* kNoHorse = "Hero on (%u, %u) didn't find a horse !";
// Start actions with a meaning of their own.
constexpr uint32_t kStartNone = 0;
constexpr uint32_t kStartLying = 7;
constexpr uint32_t kStartRiding = 16;
// A horse this far or farther is never mounted at the start.
constexpr uint32_t kHorseReach = 54321;

// A ground coordinate as the warning prints it.
unsigned Coordinate(float value) { return static_cast<uint16_t>(static_cast<int32_t>(value)); }

} // namespace

uint32_t MWElementActorPC::LoadFromLevel(VCFile& file)
{
    const uint32_t spriteBytes = sprite->LoadFromLevel(file, MWSprite::kModeActor);
    if (spriteBytes == 0) return 0;
    MWRecordReader reader(file);
    uint16_t length = 0;
    if (!reader.Read(length) || length > MWRecordReader::BytesLeft(file)) return 0;
    // The bytes are not used; skipped in pieces so that a long run needs no large buffer.
    uint8_t skipped[64];
    for (uint32_t left = length; left != 0;) {
        const uint32_t piece = left < sizeof(skipped) ? left : sizeof(skipped);
        if (!reader.ReadBytes(skipped, piece)) return 0;
        left -= piece;
    }
    uint16_t action = 0;
    if (!reader.Read(action)) return 0;
    startAction = action;

    // The two work pictures: the frame, and the outline 4 pixels wider. One the draw manager
    // refuses stays none.
    if (drawManager != nullptr && sprite->frameWidth != 0 && sprite->frameHeight != 0) {
        const uint16_t width = sprite->frameWidth;
        const uint16_t height = sprite->frameHeight;
        const VCSurfaceId picture = drawManager->CreateSurface(width, height, 0);
        pictureSurface =
            picture != kVCInvalidSurfaceId ? static_cast<int32_t>(picture) : kNoSurface;
        const VCSurfaceId outline =
            drawManager->CreateSurface(static_cast<uint16_t>(width + 4), height, 0);
        outlineSurface =
            outline != kVCInvalidSurfaceId ? static_cast<int32_t>(outline) : kNoSurface;
    }
    return spriteBytes + reader.Consumed();
}

void MWElementActorPC::RunSpecialAction()
{
    switch (startAction) {
    case kStartNone: return;
    case kStartLying:
        SetPosture(2);
        actionCode = kStartLying;
        return;
    case kStartRiding: break;
    default: actionCode = static_cast<int32_t>(startAction); return;
    }

    // The nearest free horse within reach; the first found wins a tie.
    MWEngine* engine = MWEngine::Instance();
    MWElementActorHorse* nearest = nullptr;
    uint32_t nearestDistance = kHorseReach;
    if (engine != nullptr) {
        const MWVector3D& own = sprite->worldPoint;
        for (MWElement* element : engine->elementList) {
            if (element == nullptr || element->kind != MWElementKind::kHorse) continue;
            auto* horse = dynamic_cast<MWElementActorHorse*>(element);
            if (horse == nullptr || horse->rider != nullptr) continue;
            const MWVector3D& at = horse->sprite->worldPoint;
            const float dx = at.x - own.x;
            const float dy = at.y - own.y;
            const float dz = at.z - own.z;
            // A distance past the 16-bit range counts as the farthest, never as a near one.
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            const uint32_t distance = d < 65535.0f ? static_cast<uint32_t>(d) : 65535u;
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = horse;
            }
        }
    }
    if (nearest != nullptr) {
        MountHorse(nearest);
        return;
    }
    const VCGeoPoint2D& ground = GetPosition();
    ReportMessage(1, kPCLevelSource, __LINE__, kNoHorse, Coordinate(ground.x),
                  Coordinate(ground.y));
}
