// Health, the stun level with its hysteresis (knocked out at 70, awake below 30), and the fading
// silhouette a person is drawn as for a while.
#include "Elements/MWElementActorHuman.h"

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The tit-bit kind of the stun marker.
constexpr uint32_t kStunMarker = 1;
constexpr int32_t kHeldPosture = 6;
constexpr int32_t kOutState = 6;
constexpr float kTicksPerSecond = 20.0f;
// The silhouette's opacity runs between these percentages.
constexpr int32_t kFadeLow = 40;
constexpr int32_t kFadeSpan = 60;
constexpr uint16_t kOpaque = 100;

// Held, carried or tied: the person stays stunned.
bool KeepsStunned(int32_t code)
{
    switch (code) {
    case 108:
    case 109:
    case 110:
    case 139:
    case 243:
    case 272: return true;
    default: return false;
    }
}

} // namespace

bool MWElementActorHuman::WouldBeStunned(int32_t amount) const
{
    return stunned == 0 && static_cast<int32_t>(stunLevel) + amount > kStunKnockOut;
}

void MWElementActorHuman::AddStun(int32_t amount)
{
    SetStunLevel(static_cast<uint16_t>(static_cast<int32_t>(stunLevel) + amount), false);
}

void MWElementActorHuman::SetStunLevel(uint16_t value, bool keep)
{
    const uint16_t old = stunLevel;
    uint16_t level = (value & 0x8000u) != 0 ? 0 : std::min(value, kMaxStun);
    const auto* npc =
        MWElementKind::IsNPC(kind) ? dynamic_cast<const MWElementActorNPC*>(this) : nullptr;
    const bool locked = npc != nullptr && npc->locked != 0;
    if (actorState == kOutState || sprite->posture == kHeldPosture ||
        (locked && old >= kStunAwake && !keep))
        level = std::max(level, kStunAwake);
    if (stunned != 0 && level < kStunAwake) {
        if (KeepsStunned(GetActionCode()))
            level = kStunAwake;
        else
            stunned = 0;
    }
    stunLevel = level;
    if (stunned == 0 && level >= kStunKnockOut) {
        if (MWEngine* engine = MWEngine::Instance()) {
            MWVector3D head;
            GetHeadPoint(head);
            engine->titBits.Add(head, sprite->layer, kStunMarker, this, 0, nullptr, false,
                                sprite->displayLayer);
        }
        stunned = 1;
    }
}

void MWElementActorHuman::ChangeHealth(int32_t amount)
{
    const int32_t changed = static_cast<int32_t>(health) + amount;
    health = static_cast<int16_t>(std::clamp<int32_t>(changed, INT16_MIN, INT16_MAX));
}

// ---------------------------------------------------------------------------------------------
// Fading.

void MWElementActorHuman::StartFade(float seconds, bool falling)
{
    fadeSeconds = seconds;
    fadeFalling = falling ? 1 : 0;
    // Saturating: a NaN or negative length gives no fade, a huge one the longest.
    const float ticks = seconds * kTicksPerSecond;
    int32_t whole = 0;
    if (ticks >= static_cast<float>(INT32_MAX))
        whole = INT32_MAX;
    else if (ticks > 0.0f)
        whole = static_cast<int32_t>(ticks);
    fadeTicks = whole;
    fadeTicksLeft = whole;
}

void MWElementActorHuman::UpdateFade()
{
    // A loaded fade may say anything: a negative count ends it, a length below the count left
    // is raised to it, so that no step divides by zero and every fade ends.
    if (fadeTicksLeft < 0) fadeTicksLeft = 0;
    if (fadeTicksLeft == 0) return;
    if (fadeTicks < fadeTicksLeft) fadeTicks = fadeTicksLeft;
    const int32_t n = fadeTicksLeft;
    fadeTicksLeft = n - 1;
    if (n == 1) {
        fadeFalling = 1;
        fadeSeconds = 1.0f;
        return;
    }
    const int64_t left = n - 1;
    const int64_t length = fadeTicks;
    const int64_t done = fadeFalling != 0 ? left : length - left;
    fadePercent = static_cast<uint16_t>(done * kFadeSpan / length + kFadeLow);
}

bool MWElementActorHuman::DrawSilhouette(const VCGeoBoundingBox2D& viewBox, float zoom,
                                         uint16_t outlineColour, uint16_t paintColour, bool force)
{
    if ((fadeTicksLeft == 0 && !force) || drawManager == nullptr) return false;
    MWSpriteRenderRequest request;
    request.surface = pictureSurface;
    request.eraseMasked = 0;
    request.flags = MWSpriteRenderRequest::kBuildOutline;
    request.maskSource = MWSpriteRenderRequest::kMasksAroundFoot;
    request.applyMasks = 1;
    request.outlineColour = outlineColour;
    sprite->RenderFrame(request);

    const auto outline = static_cast<VCSurfaceId>(outlineSurface);
    drawManager->Fill(outline, nullptr, drawManager->GetColorKey(outline), 0);
    VCGeoPoint2D offset;
    sprite->PaintOutline(outline, paintColour, 2, offset, 1);
    VCGeoBoundingBox2D source;
    VCGeoBoundingBox2D destination;
    sprite->ComputeBlitRectsAt(viewBox, zoom, source, destination, offset);
    auto wellFormed = [](const VCGeoBoundingBox2D& box) {
        return box.IsValid() && box.IsWellFormed();
    };
    if (!wellFormed(source) || !wellFormed(destination)) return false;
    // Keyed: only the painted outline reaches the screen, never the key it was painted over.
    return drawManager->CopySurface(outline, &source, kVCScreenSurfaceId, &destination,
                                    force ? kOpaque : fadePercent, kVCBlitColorKey);
}
