// How a posse member is shown: its fade, the ghost of its planned aim and of its last move, its
// picture (an outline behind scenery, a silhouette inside a building), and the outline of what
// the inspected NPC sees of it. Also how far a shooting target lies for the shooting preview.
#include "Posse/MWElementActorPC.h"

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "Posse/MWCheatConsole.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "World/MWSectorShadow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// The world drawing sets this draw flag on a selected character: its fade starts.
constexpr uint32_t kFadeStartFlag = 0x80000000u;
// Fade ticks per unit of fade level, and the fade's opacity range in percent.
constexpr float kFadeTicksPerLevel = 20.0f;
constexpr int64_t kFadeLow = 40;
constexpr int64_t kFadeSpan = 60;
// The planned-target ghost and the invisible character are drawn at half opacity.
constexpr uint16_t kHalfOpacity = 50;
constexpr uint16_t kFullOpacity = 100;
// The aiming frames the planned-target ghost shows, by its flag.
constexpr uint32_t kAimAnimation = 143;
constexpr uint32_t kAimOtherAnimation = 144;
// Actions of a character carried by someone else: nothing of it shows inside a building.
constexpr int32_t kCarriedFirst = 108;
constexpr int32_t kCarriedLast = 110;
// The outline is two pixels thick.
constexpr uint16_t kOutlineThickness = 2;
constexpr uint32_t kShiftOutline = 1;
// The squares round a lying character's seen points, half their side in pixels.
constexpr float kSeenSquareHalf = 9.0f;
// The shooting range rating: no penalty below the near share of the view distance, by day a
// quarter, by night an eighth.
constexpr float kDayNear = 0.25f;
constexpr float kNightNear = 0.125f;
// The vertical distances count a third more (the view is squashed).
constexpr float kVerticalStretch = 1.33f;
// Night: the shadow sectors within this of the target light it; fully within kFullLight, not
// beyond kNoLight, the darkest factor without light.
constexpr float kLightSearch = 100.0f;
constexpr float kFullLight = 10.0f;
constexpr float kNoLight = 110.0f;
constexpr float kDarkFactor = 0.5f;
constexpr uint16_t kMaxPenalty = 100;

// The fade's length in ticks for a fade level; saturating, a NaN or negative level gives none.
int32_t FadeTicksFor(float level)
{
    const float ticks = level * kFadeTicksPerLevel;
    if (ticks >= static_cast<float>(INT32_MAX)) return INT32_MAX;
    return ticks > 0.0f ? static_cast<int32_t>(ticks) : 0;
}

bool HasSurface(int32_t surface) { return surface != MWElement::kNoSurface; }

// Puts the sprite at another ground point for a moment and back where it was afterwards, with its
// animation state.
class SpriteMoved {
public:
    SpriteMoved(MWSprite& sprite, const VCGeoPoint2D& point)
        : m_sprite(sprite), m_ground(sprite.groundPoint), m_topLeft(sprite.topLeft),
          m_world(sprite.worldPoint), m_box(sprite.boundingBox), m_bounds(sprite.bounds),
          m_flags(sprite.validFlags)
    {
        sprite.SaveAnimationState();
        sprite.groundPoint = point;
        sprite.topLeft = VCGeoPoint2D(std::floor(point.x - sprite.hotPoint.x),
                                      std::floor(point.y - sprite.hotPoint.y));
        sprite.validFlags = MWPositionInterface::kGroundValid | MWPositionInterface::kTopLeftValid;
    }
    ~SpriteMoved()
    {
        m_sprite.RestoreAnimationState();
        m_sprite.groundPoint = m_ground;
        m_sprite.topLeft = m_topLeft;
        m_sprite.worldPoint = m_world;
        m_sprite.boundingBox = m_box;
        m_sprite.bounds = m_bounds;
        m_sprite.validFlags = m_flags;
    }
    SpriteMoved(const SpriteMoved&) = delete;
    SpriteMoved& operator=(const SpriteMoved&) = delete;

private:
    MWSprite& m_sprite;
    VCGeoPoint2D m_ground;
    VCGeoPoint2D m_topLeft;
    MWVector3D m_world;
    VCGeoBoundingBox2D m_box;
    VCGeoBoundingBox2D m_bounds;
    uint32_t m_flags;
};

// The 18-pixel square round a body point, in the picture's coordinates.
VCGeoBoundingBox2D SeenSquare(const MWVector3D& point, const VCGeoPoint2D& pictureCorner)
{
    const float x = point.x - pictureCorner.x;
    const float y = point.y - point.z - pictureCorner.y;
    return VCGeoBoundingBox2D(x - kSeenSquareHalf, y - kSeenSquareHalf, x + kSeenSquareHalf,
                              y + kSeenSquareHalf);
}

bool IsLyingOrDead(int32_t posture)
{
    return posture == MWPositionInterface::kPostureLying ||
           posture == MWPositionInterface::kPostureDead;
}

// One frame of the character's fade: a selected character (the draw flag) or a fade that an
// order started runs from its first frame, and the frame after it ends stops it.
void StepFade(MWElementActorPC& pc, uint32_t drawFlags)
{
    if ((drawFlags & kFadeStartFlag) == 0 && pc.fadeTicksLeft <= 0) {
        pc.fading = 0;
        return;
    }
    if (pc.fading == 0) {
        pc.fadeTicks = FadeTicksFor(pc.fadeSeconds);
        pc.fadeTicksLeft = pc.fadeTicks;
        pc.fading = 1;
    } else if (pc.fadeTicksLeft > 0) {
        --pc.fadeTicksLeft;
    }
    if (pc.fadeTicksLeft < 0) pc.fadeTicksLeft = 0;
    if (pc.fadeTicksLeft == 0) {
        pc.fadeFalling = 1;
        pc.fadeSeconds = 1.0f;
        return;
    }
    // A loaded length below the ticks left is raised to them: no division by zero.
    if (pc.fadeTicks < pc.fadeTicksLeft) pc.fadeTicks = pc.fadeTicksLeft;
    const int64_t left = pc.fadeTicksLeft;
    const int64_t length = pc.fadeTicks;
    const int64_t shown = pc.fadeFalling != 0 ? left : length - left;
    pc.fadePercent = static_cast<uint16_t>(kFadeLow + kFadeSpan * shown / length);
}

// Renders the sprite's frame into the character's first work picture: translucent, the level's
// masks cut it down to its outline in the character's first colour. False when there is nothing
// to render into (the draw manager refused the picture).
bool RenderPicture(MWElementActorPC& pc, bool eraseMasked, bool translucent)
{
    if (pc.drawManager == nullptr || !HasSurface(pc.pictureSurface)) return false;
    MWSpriteRenderRequest request;
    request.surface = pc.pictureSurface;
    request.eraseMasked = eraseMasked ? 1 : 0;
    // The outline runs serve the visibility highlight.
    request.flags = MWSpriteRenderRequest::kBuildOutline;
    request.maskSource = MWSpriteRenderRequest::kMasksAroundFoot;
    request.applyMasks = translucent ? 1 : 0;
    request.outlineColour = pc.colour1;
    // In a mask region the character takes the level's tint.
    if (pc.GetMaskSector() != MWElement::kNoMaskSector) {
        MWEngine* engine = MWEngine::Instance();
        request.flags |= MWSpriteRenderRequest::kSilhouette;
        request.silhouetteColour =
            engine != nullptr
                ? static_cast<uint16_t>(engine->QueryState(MWEngine::kStateTintColour))
                : pc.tintColour;
    }
    return pc.sprite->RenderFrame(request);
}

// The sprite's frame where it stands for the moment, copied onto the target at the opacity.
void DrawGhost(MWElementActorPC& pc, VCSurfaceId target, float zoom,
               const VCGeoBoundingBox2D& visibleBox, bool eraseMasked, bool translucent,
               uint16_t percent)
{
    if (!pc.sprite->UpdateFrameRect(visibleBox)) return;
    if (!RenderPicture(pc, eraseMasked, translucent)) return;
    VCGeoBoundingBox2D source, destination;
    if (!pc.sprite->ComputeBlitRects(visibleBox, zoom, source, destination)) return;
    pc.drawManager->CopySurface(static_cast<VCSurfaceId>(pc.pictureSurface), &source, target,
                                &destination, percent, kVCBlitColorKey);
}

// Hidden inside a building: only a running fade renders its picture, which the visibility
// highlight outlines.
void DrawHidden(MWElementActorPC& pc, const VCGeoBoundingBox2D& visibleBox, bool eraseMasked)
{
    pc.relocationPending = 0;
    if (pc.fadeTicksLeft > 0 && pc.sprite->UpdateFrameRect(visibleBox)) {
        RenderPicture(pc, eraseMasked, true);
    } else {
        pc.sprite->UpdateTopLeft();
        pc.sprite->UpdateBounds();
    }
}

// The aiming frame in the planned direction, half seen; a sprite without it shows no ghost.
void DrawPlannedAimGhost(MWElementActorPC& pc, VCSurfaceId target, float zoom,
                         const VCGeoBoundingBox2D& visibleBox, bool eraseMasked)
{
    MWSprite& sprite = *pc.sprite;
    const uint32_t animation = pc.plannedTargetFlag != 0 ? kAimOtherAnimation : kAimAnimation;
    const uint16_t row = sprite.GetAnimationRowIndex(animation, pc.plannedTargetValue & 15);
    if (!HasSurface(pc.pictureSurface) || row == MWSprite::kNoRow ||
        sprite.GetRowFrameCount(row) == 0)
        return;
    SpriteMoved moved(sprite, pc.plannedTargetPoint);
    sprite.currentRow = row;
    sprite.currentFrame = 0;
    sprite.currentAnimation = static_cast<int32_t>(animation);
    DrawGhost(pc, target, zoom, visibleBox, eraseMasked, pc.fadeTicksLeft > 0, kHalfOpacity);
}

// The character and its move ghost cross-fade over the ghost's ticks: the ghost's share.
uint16_t DrawMoveGhost(MWElementActorPC& pc, VCSurfaceId target, float zoom,
                       const VCGeoBoundingBox2D& visibleBox, bool eraseMasked)
{
    const uint32_t total =
        pc.previewTotal != 0 ? pc.previewTotal : MWElementActorPC::kPreviewLength;
    const auto ghostPercent = static_cast<uint16_t>(
        std::min<uint32_t>(uint32_t(pc.previewTicks) * kFullOpacity / total, kFullOpacity));
    if (HasSurface(pc.pictureSurface)) {
        SpriteMoved moved(*pc.sprite, pc.previewPoint);
        DrawGhost(pc, target, zoom, visibleBox, eraseMasked, true, ghostPercent);
    }
    --pc.previewTicks;
    return ghostPercent;
}

// The character's picture: half seen while the posse is invisible, fading against its ghost,
// tinted like the level, or plain.
void BlitCharacter(MWElementActorPC& pc, VCSurfaceId target, const VCGeoBoundingBox2D& source,
                   const VCGeoBoundingBox2D& destination, bool invisible, bool ghost,
                   uint16_t ghostPercent)
{
    const auto picture = static_cast<VCSurfaceId>(pc.pictureSurface);
    if (invisible) {
        pc.drawManager->CopySurface(picture, &source, target, &destination, kHalfOpacity,
                                    kVCBlitColorKey);
    } else if (ghost) {
        pc.drawManager->CopySurface(picture, &source, target, &destination,
                                    static_cast<uint16_t>(kFullOpacity - ghostPercent),
                                    kVCBlitColorKey);
    } else if (pc.tintOption == 1) {
        const uint16_t percent = pc.frameHolder != nullptr ? pc.frameHolder->cacheSetting : 0;
        pc.drawManager->BlitBlended(picture, &source, target, &destination, pc.tintColour, percent,
                                    kVCBlitColorKey);
    } else {
        pc.drawManager->Blit(picture, &source, target, &destination, kVCBlitColorKey);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The frame.

MWElementEvent* MWElementActorPC::Draw(int32_t surface, float zoom,
                                       const VCGeoBoundingBox2D& visibleBox, int32_t pass,
                                       uint32_t drawFlags)
{
    TickVoiceCooldowns();
    StepFade(*this, drawFlags);
    const auto target = static_cast<VCSurfaceId>(surface);
    const bool eraseMasked = (pass & 0xFF) != 0;
    if (active == 0) {
        DrawHidden(*this, visibleBox, eraseMasked);
        return nullptr;
    }
    MWElementEvent* result = nullptr;
    if (const uint16_t sound = sprite->PollFrameSound(); sound != 0) {
        eventRecord.SetSound(sound, sprite->groundPoint, sprite->projectionValue, nullptr);
        result = &eventRecord;
    }
    if (plannedTargetPending == 1) {
        plannedTargetPending = 0;
        DrawPlannedAimGhost(*this, target, zoom, visibleBox, eraseMasked);
    }
    const bool ghost = previewTicks > 0;
    const uint16_t ghostPercent =
        ghost ? DrawMoveGhost(*this, target, zoom, visibleBox, eraseMasked) : 0;

    if (!sprite->UpdateFrameRect(visibleBox)) return result;
    const auto* area = sprite->motionArea;
    if (area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0) {
        const int32_t action = GetActionCode();
        const bool carried = action >= kCarriedFirst && action <= kCarriedLast;
        if (!carried && HasSurface(pictureSurface) && HasSurface(outlineSurface))
            DrawSilhouette(visibleBox, zoom, colour3, colour1, true);
        return result;
    }
    const bool invisible = PosseInvisibilitySwitch() != 0;
    if (!RenderPicture(*this, eraseMasked, !invisible && !ghost)) return result;
    VCGeoBoundingBox2D source, destination;
    if (!sprite->ComputeBlitRects(visibleBox, zoom, source, destination)) return result;
    BlitCharacter(*this, target, source, destination, invisible, ghost, ghostPercent);
    return result;
}

// ---------------------------------------------------------------------------------------------
// The outlines drawn over the world.

void MWElementActorPC::DrawVisibilityHighlight(const VCGeoBoundingBox2D& visibleBox, float zoom)
{
    ++visibilityHighlights;
    if (!sprite->UpdateFrameRect(visibleBox)) return;
    if (drawManager == nullptr || !HasSurface(outlineSurface)) return;
    const auto outline = static_cast<VCSurfaceId>(outlineSurface);
    const bool hasOutline = sprite->outlineRuns != nullptr;
    VCGeoPoint2D offset;
    VCGeoBoundingBox2D source, destination;

    if (fadeTicksLeft > 0 && hasOutline) {
        drawManager->Fill(outline, nullptr, drawManager->GetColorKey(outline), 0);
        sprite->PaintOutline(outline, colour1, kOutlineThickness, offset, kShiftOutline);
        if (sprite->ComputeBlitRectsAt(visibleBox, zoom, source, destination, offset))
            drawManager->CopySurface(outline, &source, kVCScreenSurfaceId, &destination,
                                     fadePercent, kVCBlitColorKey);
    }

    MWEngine* engine = MWEngine::Instance();
    auto* inspected = engine != nullptr && engine->viewConeElement != nullptr &&
                              MWElementKind::IsNPC(engine->viewConeElement->kind)
                          ? dynamic_cast<MWElementActorNPC*>(engine->viewConeElement)
                          : nullptr;
    const std::array<uint8_t, 3> seen = {uint8_t(visiblePart[0] != 0), uint8_t(visiblePart[1] != 0),
                                         uint8_t(visiblePart[2] != 0)};
    const int seenCount = seen[0] + seen[1] + seen[2];
    if (inspected == nullptr || seenCount == 0 || !hasOutline) return;

    drawManager->Fill(outline, nullptr, drawManager->GetColorKey(outline), 0);
    uint8_t r = 0, g = 0, b = 0;
    inspected->GetViewConeColour(r, g, b);
    const uint16_t colour = VCDrawManager::MakeColor(r, g, b);
    if (!IsLyingOrDead(sprite->posture)) {
        sprite->PaintOutlineBands(outline, colour, kOutlineThickness, offset, kShiftOutline,
                                  static_cast<uint16_t>(seen.size()), seen.data());
    } else if (seenCount == 3) {
        sprite->PaintOutline(outline, colour, kOutlineThickness, offset, kShiftOutline);
    } else {
        // Lying, the seen points lie side by side: the outline round them, one rectangle.
        const MWSpriteFrame* frame = sprite->GetFrame(sprite->currentRow, sprite->currentFrame);
        const VCGeoPoint2D corner =
            sprite->topLeft.Plus(frame != nullptr ? frame->offset : VCGeoPoint2D(0.0f, 0.0f));
        VCGeoBoundingBox2D rect;
        bool first = true;
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i] == 0) continue;
            MWVector3D point;
            if (i == 0)
                GetBodyPoint(point);
            else if (i == 1)
                GetChestPoint(point);
            else
                GetFootPoint(point);
            const VCGeoBoundingBox2D square = SeenSquare(point, corner);
            if (first) {
                rect = square;
                first = false;
            } else {
                rect = VCGeoBoundingBox2D(
                    std::min(rect.min.x, square.min.x), std::min(rect.min.y, square.min.y),
                    std::max(rect.max.x, square.max.x), std::max(rect.max.y, square.max.y));
            }
        }
        sprite->PaintOutlineClipped(outline, colour, kOutlineThickness, offset, kShiftOutline, rect,
                                    rect, false);
    }
    if (sprite->ComputeBlitRectsAt(visibleBox, zoom, source, destination, offset))
        drawManager->Blit(outline, &source, kVCScreenSurfaceId, &destination, kVCBlitColorKey);
    visiblePart.fill(0);
}

// ---------------------------------------------------------------------------------------------
// The shooting preview.

namespace {

// At night: the brightest light that a shadow sector seen from the character's body throws on
// the target, at least the darkest factor.
float LightAt(MWElementActorPC& pc, const VCGeoPoint2D& at, uint16_t layer)
{
    const MWFastFindGrid* grid = pc.grid;
    if (grid == nullptr) return kDarkFactor;
    MWVector3D eye;
    pc.GetBodyPoint(eye);
    CursorList<MWSector*> lit;
    grid->GatherSectorsInBox(lit, layer,
                             VCGeoBoundingBox2D(at.x - kLightSearch, at.y - kLightSearch,
                                                at.x + kLightSearch, at.y + kLightSearch),
                             MWSector::kKindShadow);
    float best = kDarkFactor;
    for (int32_t i = 0; i < static_cast<int32_t>(lit.GetCount()); ++i) {
        const auto* light = dynamic_cast<const MWSectorShadow*>(*lit.GetAt(i));
        if (light == nullptr || light->layer != layer) continue;
        if (!grid->IsLineClear3D(eye, light->groundPoint, 1)) continue;
        const float c = std::hypot(at.x - light->centroid.x, at.y - light->centroid.y);
        float factor = 1.05f - 0.005f * c;
        if (c < kFullLight) factor = 1.0f;
        if (c > kNoLight) factor = kDarkFactor;
        best = std::max(best, factor);
    }
    return best;
}

} // namespace

uint16_t MWElementActorPC::GetRangePenalty(MWElement* element, const VCGeoPoint2D& point,
                                           uint32_t mode, bool night)
{
    // Only the shooting modes are rated; a throw (mode 10) counts as out of range.
    if (mode != 1 && mode != 29 && mode != 30) return kMaxPenalty;
    VCGeoPoint2D at = point;
    uint16_t layer = 0;
    if (element != nullptr && element->sprite != nullptr) {
        at = element->sprite->groundPoint;
        layer = element->sprite->layer;
    } else if (grid != nullptr) {
        MWSector* sector = nullptr;
        int16_t found = -1;
        grid->FindSectorAt(at, sector, found);
        if (found >= 0) layer = static_cast<uint16_t>(found);
    }
    const VCGeoPoint2D& from = sprite->groundPoint;
    const float dx = at.x - from.x;
    const float dy = (at.y - from.y) * kVerticalStretch;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float range = static_cast<float>(MWArtificialIntelligence::gAlertTimeBase);
    // Without a view distance only the character's own place is in range.
    if (range <= 0.0f) return d == 0.0f ? 0 : kMaxPenalty;
    // Beyond the range, or no distance at all (a broken position).
    if (!(d <= range)) return kMaxPenalty;
    const float nearShare = night ? kNightNear : kDayNear;
    const float nearRange = range * nearShare;
    if (d < nearRange) return 0;
    float far = range;
    if (night) far = range * LightAt(*this, at, layer);
    const float penalty = (d - nearRange) * kMaxPenalty / (far - nearRange);
    if (!(penalty < static_cast<float>(kMaxPenalty))) return kMaxPenalty;
    return penalty > 0.0f ? static_cast<uint16_t>(penalty) : 0;
}
