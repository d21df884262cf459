/*
 * Runs an animated effect of the level: it loads its record, advances its sprite each tick and
 * draws it either into a view or into the level's background surface. Both ways render the frame
 * into a private picture surface first and blit from there. At load a ground effect copies the
 * ground beneath it into savedBackground; backgroundSaved then tells that a picture stands painted
 * in the background, and the copy is what takes it out again. An effect with a patch also plays
 * that patch's transition and toggles the patch when the animation ends.
 */
#include "Elements/MWElementFX.h"

#include "Common/MWGraphicConfig.h"
#include "Common/MWProfileView.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWFrameHolder.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "View/MWShadowPolygon.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWPatch.h"
#include "World/MWSector.h"
#include "World/MWSectorPatch.h"

#include <cmath>

namespace {

constexpr const char* kElementFXSource = "code/Game/Elements/MWElementFX.cpp";

// Save versions that hold the always-drawn byte, the background-saved byte, or neither.
constexpr uint32_t kFirstWithoutFlags = 0x100;
constexpr uint32_t kFirstWithSavedFlag = 0x10B;
constexpr uint32_t kLastWithoutAlwaysDrawn = 0x11B;

// Animation modes of the update: forwards, and backwards while a patch's transition runs.
constexpr int32_t kModeForward = 0;
constexpr int32_t kModeBackward = 13;

// The fill of a highlighted patch's sectors.
constexpr uint16_t kPatchHighlightColour = 0x60D0;
constexpr uint32_t kPatchHighlightAlpha = 0x60;

// Zoom falls into three scales: below 0.75 half size, above 1.5 double size, and one to one in
// between, both limits included.
constexpr float kZoomHalfBelow = 0.75f;
constexpr float kZoomDoubleAbove = 1.5f;

// Stricter than IsValid: a box without width or height fails too, since these boxes give surface
// sizes and blit rectangles.
bool WellFormed(const VCGeoBoundingBox2D& box)
{
    return box.IsValid() && box.min.x < box.max.x && box.min.y < box.max.y;
}

} // namespace

MWElementFX::MWElementFX()
{
    active = 1;
    kind = MWElementKind::kEffect;
}

MWElementFX::~MWElementFX()
{
    if (drawManager != nullptr && savedBackground != kNoSurface)
        drawManager->DeleteSurface(static_cast<VCSurfaceId>(savedBackground));
}

// Actors can do nothing with an effect: it offers no cursor, ignores actions and answers no to the
// check.
MWElementEvent* MWElementFX::GetCursorEvent(MWElementActor*) { return nullptr; }

void MWElementFX::PerformAction(uint16_t, const VCGeoPoint2D&, uint32_t, MWElementActor*) {}

bool MWElementFX::CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) { return false; }

// ---------------------------------------------------------------------------------------------
// Level record

uint32_t MWElementFX::LoadFromLevel(VCFile& file)
{
    // Returns the bytes taken by the sprite's record plus the effect's own; 0 means failure, so a
    // sprite that read nothing ends the load.
    const uint32_t spriteBytes = sprite->LoadFromLevel(file, MWSprite::kModeEffect);
    if (spriteBytes == 0) return 0;
    sprite->UpdateTopLeft();
    sprite->previousGroundPoint = sprite->topLeft;

    uint8_t own[kOwnRecordBytes];
    if (file.Serialize(own, sizeof own) != VCFileNoError) return 0;
    // Only the value 1 chooses blending; any other byte means plain drawing.
    drawMode = own[0] == 1 ? kDrawBlended : 0;
    active = own[1];
    alwaysDrawn = own[2];

    // The picture surface is as large as the sprite's frame. Without one, rendering, blitting and
    // the pixel test all decline.
    if (drawManager != nullptr && sprite->frameWidth != 0 && sprite->frameHeight != 0) {
        const VCSurfaceId surface =
            drawManager->CreateSurface(sprite->frameWidth, sprite->frameHeight, 0);
        if (surface != kVCInvalidSurfaceId) pictureSurface = static_cast<int32_t>(surface);
    }

    // Only effects standing at height 0, with the low three bits of kind clear, get a saved
    // background.
    if ((kind & 7) == 0 && sprite->worldPoint.z == 0.0f) {
        const VCGeoPoint2D topLeft = sprite->topLeft;
        VCGeoBoundingBox2D extent;
        sprite->GetFramesExtent(extent);
        // The extent is relative to the sprite's top left, so it is moved into the level, clipped
        // there and moved back. With top left (100,50), extent (0,0)-(40,30) and a level ending at
        // x 120, the clipped box (100,50)-(120,80) is stored as (0,0)-(20,30).
        VCGeoBoundingBox2D clipped = extent.IsValid() ? extent.Plus(topLeft) : extent;
        if (grid != nullptr) clipped = clipped.Intersection(grid->GetLevelBox());
        if (clipped.IsValid())
            box = clipped.Minus(topLeft);
        else
            box.Clear();
        // Outside the level, the box's size would wrap to a huge surface: no saved background.
        if (!WellFormed(box) || box.min.x < 0.0f || box.min.y < 0.0f) {
            ReportMessage(1, kElementFXSource, __LINE__, kLeftLevel);
        } else if (drawManager != nullptr) {
            // Sized by the far corner rather than by the extent, so that box itself is the
            // rectangle within the surface: a box (4,2)-(20,30) takes a surface of 20 by 30.
            const auto width = static_cast<uint16_t>(box.max.x);
            const auto height = static_cast<uint16_t>(box.max.y);
            const VCSurfaceId surface = drawManager->CreateSurface(width, height, 0);
            if (surface != kVCInvalidSurfaceId) {
                savedBackground = static_cast<int32_t>(surface);
                // Takes the ground under the box; PutBackgroundBack blits the same two rectangles
                // the other way.
                const VCGeoBoundingBox2D placed = PlacedBox();
                if (LevelBackground() != 0)
                    drawManager->Blit(LevelBackground(), &placed, surface, &box, 0);
            }
        }
    }
    return spriteBytes + kOwnRecordBytes;
}

// ---------------------------------------------------------------------------------------------
// Tick

bool MWElementFX::Update()
{
    // An inactive effect holds its frame, and a running patch transition waits with it.
    if (active == 0) return true;
    if (patch == nullptr) {
        sprite->AdvanceAnimation(kModeForward);
        return true;
    }
    // The transition of a patch already applied plays backwards, that of one not yet applied
    // forwards. Outside a transition the animation runs forwards.
    const bool backward = patch->applied != 0 && patch->transitionRunning != 0;
    const int32_t result = sprite->AdvanceAnimation(backward ? kModeBackward : kModeForward);
    if (result == MWSprite::kPlayEnded && patch->transitionRunning != 0) {
        // Clearing the flag keeps a later end of play from toggling the patch again until another
        // transition starts.
        patch->transitionRunning = 0;
        patch->Toggle();
    }
    return true;
}

void MWElementFX::FreezeAnimation(uint16_t animation, bool lastFrame)
{
    // An animation the sprite does not have is passed over, and the current one is frozen instead.
    if (sprite->GetAnimationRow(animation, 0) != nullptr) {
        sprite->SetAnimationRow(animation, 0);
        sprite->currentAnimation = animation;
    }
    sprite->FreezeAnimation(lastFrame);
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool MWElementFX::DetailOptionOn()
{
    // Without a profile the option counts as on.
    const MWProfileView* profile = GetActiveProfileView();
    return profile == nullptr || profile->GetGraphicConfig().optionByte0 != 0;
}

bool MWElementFX::IsOptionalGroundEffect() const
{
    return patch == nullptr && sprite->worldPoint.z == 0.0f;
}

VCGeoBoundingBox2D MWElementFX::PlacedBox() const
{
    // Turns the box, stored relative to the top left, into level coordinates. An invalid box comes
    // back unshifted, so callers can still test it.
    return box.IsValid() ? box.Plus(sprite->topLeft) : box;
}

// Answers 0 when there is no engine; callers compare with 0 before they blit.
VCSurfaceId MWElementFX::LevelBackground() const
{
    const MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? engine->backgroundSurface : 0;
}

bool MWElementFX::RenderIntoPicture(bool applyMasks)
{
    if (pictureSurface == kNoSurface) return false;
    MWSpriteRenderRequest request;
    request.surface = pictureSurface;
    request.eraseMasked = 1;
    request.applyMasks = applyMasks ? 1 : 0;
    return sprite->RenderFrame(request);
}

MWElementEvent* MWElementFX::PollSoundEvent()
{
    const uint16_t sound = sprite->PollFrameSound();
    if (sound == 0) return nullptr;
    // The record is a member and is filled anew by the next sound, so the caller must use it
    // before the effect is polled again.
    eventRecord.SetSound(sound, sprite->groundPoint, 0, nullptr);
    return &eventRecord;
}

bool MWElementFX::HitsVisiblePixel(const VCGeoPoint2D& point)
{
    if (pictureSurface == kNoSurface) return false;
    return sprite->IsOpaqueAt(point, static_cast<VCSurfaceId>(pictureSurface));
}

void MWElementFX::BlitPicture(VCSurfaceId destination, const VCGeoBoundingBox2D& source,
                              const VCGeoBoundingBox2D& destinationRect)
{
    if (drawManager == nullptr || pictureSurface == kNoSurface) return;
    const auto picture = static_cast<VCSurfaceId>(pictureSurface);
    // Blending needs both the draw mode and the tint option. The strength comes from the frame
    // holder and is 0 without one.
    if (drawMode == kDrawBlended && tintOption == 1) {
        const uint16_t percent = frameHolder != nullptr ? frameHolder->cacheSetting : 0;
        drawManager->BlitBlended(picture, &source, destination, &destinationRect, tintColour,
                                 percent, kVCBlitColorKey);
    } else {
        drawManager->Blit(picture, &source, destination, &destinationRect, kVCBlitColorKey);
    }
}

// Callers must check savedBackground first, because the cast here would turn kNoSurface into a
// surface id.
void MWElementFX::PutBackgroundBack()
{
    const VCSurfaceId background = LevelBackground();
    if (drawManager != nullptr && background != 0 && WellFormed(box)) {
        const VCGeoBoundingBox2D placed = PlacedBox();
        drawManager->Blit(static_cast<VCSurfaceId>(savedBackground), &box, background, &placed, 0);
    }
    // Cleared even when nothing could be blitted.
    backgroundSaved = 0;
}

void MWElementFX::RestoreBackground()
{
    // Does not ask backgroundSaved, so the ground is put back even when no picture was painted
    // over it.
    if (savedBackground == kNoSurface) return;
    PutBackgroundBack();
}

void MWElementFX::DrawInShadowPolygon(VCSurfaceId surface, const MWShadowPolygon* cone, float zoom)
{
    if (cone == nullptr || sprite->worldPoint.z != 0.0f || !cone->surfacesBox.IsValid()) return;
    if (!WellFormed(box) || !PlacedBox().Intersects(cone->surfacesBox)) return;
    // The earlier picture has to go before the next is painted, or frames would pile up in the
    // background.
    if (backgroundSaved != 0 && savedBackground != kNoSurface) PutBackgroundBack();
    // Without a copy of what lies under it, a blended picture would darken the ground each time.
    if (savedBackground == kNoSurface && drawMode == kDrawBlended && tintOption == 1) return;
    PaintIntoBackground(surface, zoom, cone->viewBox);
}

void MWElementFX::PaintIntoBackground(VCSurfaceId background, float zoom,
                                      const VCGeoBoundingBox2D& visibleBox)
{
    // The background is painted at its own scale, whatever the view shows.
    (void)zoom;
    if (active == 0) return;
    if (IsOptionalGroundEffect() && !DetailOptionOn()) return;
    // A one-pixel frame is not painted: the saved ground returns and the flag falls. The copy goes
    // to the surface passed in, whereas PutBackgroundBack writes to the engine's.
    if (backgroundSaved != 0 && savedBackground != kNoSurface && sprite->IsSinglePixelFrame()) {
        if (drawManager != nullptr && WellFormed(box)) {
            const VCGeoBoundingBox2D placed = PlacedBox();
            drawManager->Blit(static_cast<VCSurfaceId>(savedBackground), &box, background, &placed,
                              0);
        }
        backgroundSaved = 0;
        return;
    }
    if (!sprite->UpdateFrameRect(visibleBox)) return;
    RenderIntoPicture(false);
    VCGeoBoundingBox2D source, destination;
    if (!sprite->ComputeBlitRects(visibleBox, 1.0f, source, destination)) return;
    // The blit rectangle is relative to the visible box, the background is addressed in level
    // coordinates: with the box starting at (200,100), a destination corner (10,20) becomes
    // (210,120).
    destination.AddInPlace(visibleBox.min);
    // Set even when there is no saved copy, which is why the drawing code tests the flag together
    // with savedBackground.
    backgroundSaved = 1;
    BlitPicture(background, source, destination);
}

// Rectangles for showing the saved ground in a view. False when the placed box and the view do not
// overlap, or when nothing is left after scaling.
bool MWElementFX::ComputeZoomRects(const VCGeoBoundingBox2D& visibleBox, float zoom,
                                   VCGeoBoundingBox2D& source,
                                   VCGeoBoundingBox2D& destination) const
{
    const VCGeoBoundingBox2D placed = PlacedBox();
    const VCGeoBoundingBox2D clipped = placed.Intersection(visibleBox);
    if (!WellFormed(clipped)) return false;
    const VCGeoPoint2D origin = visibleBox.min;
    const VCGeoPoint2D start = clipped.min.Minus(placed.min);
    if (zoom < kZoomHalfBelow) {
        // Whole source pixels onto whole destination pixels: two source pixels per pixel,
        // starting on an even view coordinate.
        const float mins[2] = {clipped.min.x - origin.x, clipped.min.y - origin.y};
        const float maxs[2] = {clipped.max.x - origin.x, clipped.max.y - origin.y};
        const float starts[2] = {start.x, start.y};
        float sourceMin[2], sourceMax[2], destinationMin[2], destinationMax[2];
        for (int axis = 0; axis < 2; ++axis) {
            const auto a = static_cast<int32_t>(mins[axis]);
            const auto b = static_cast<int32_t>(maxs[axis]);
            // For a view span of 5 to 20, low is 3 and high is 9. The odd start skips one source
            // pixel, so with starts at 0 the source runs from 1 to 13: twelve pixels onto six.
            const int32_t low = static_cast<int32_t>(std::ceil(a / 2.0));
            const int32_t high = static_cast<int32_t>(std::floor((b - 1) / 2.0));
            destinationMin[axis] = static_cast<float>(low);
            destinationMax[axis] = static_cast<float>(high);
            sourceMin[axis] = std::floor(starts[axis]) + ((a & 1) != 0 ? 1.0f : 0.0f);
            sourceMax[axis] = sourceMin[axis] + 2.0f * static_cast<float>(high - low);
        }
        source = VCGeoBoundingBox2D(sourceMin[0], sourceMin[1], sourceMax[0], sourceMax[1]);
        destination = VCGeoBoundingBox2D(destinationMin[0], destinationMin[1], destinationMax[0],
                                         destinationMax[1]);
    } else {
        source = VCGeoBoundingBox2D(start, start.Plus(clipped.max.Minus(clipped.min)));
        destination = clipped.Minus(origin);
        // Position and size both double while the source stays, so (10,20)-(30,40) becomes
        // (20,40)-(60,80) and the blit stretches.
        if (zoom > kZoomDoubleAbove) destination.MultiplyInPlace(2.0f);
    }
    // Catches spans too narrow to halve: 4 to 6 gives low 2 and high 2, which has no width.
    return WellFormed(source) && WellFormed(destination);
}

MWElementEvent* MWElementFX::Draw(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox,
                                  int32_t, uint32_t)
{
    if (active == 0) return nullptr;
    // alwaysDrawn overrides the detail option here but not in PaintIntoBackground. An effect left
    // out this way is not polled for sound either.
    if ((kind & 7) == 0 && alwaysDrawn == 0 && IsOptionalGroundEffect() && !DetailOptionOn())
        return nullptr;

    // Polled before the visibility test, so an effect outside the view is still heard; the later
    // returns therefore hand back result, not null.
    MWElementEvent* result = PollSoundEvent();

    const auto destination = static_cast<VCSurfaceId>(surface);
    // The one-pixel frame uncovers the ground: the saved copy goes to the view and to the level
    // background. PutBackgroundBack clears the flag, so this happens once for each painting.
    if (backgroundSaved != 0 && savedBackground != kNoSurface && sprite->IsSinglePixelFrame()) {
        VCGeoBoundingBox2D from, to;
        if (drawManager != nullptr && PlacedBox().Intersects(visibleBox) &&
            ComputeZoomRects(visibleBox, zoom, from, to))
            drawManager->Blit(static_cast<VCSurfaceId>(savedBackground), &from, destination, &to,
                              0);
        PutBackgroundBack();
        return result;
    }

    if (!sprite->UpdateFrameRect(visibleBox)) return result;
    RenderIntoPicture(false);
    VCGeoBoundingBox2D source, target;
    if (!sprite->ComputeBlitRects(visibleBox, zoom, source, target)) return result;
    BlitPicture(destination, source, target);
    // Reached only when the effect itself was drawn in this view, so a patch whose effect is out
    // of sight shows no highlight.
    if (patch != nullptr && patch->highlight != 0) {
        if (const MWSector* current = patch->GetCurrentSector())
            current->DrawFilled(kPatchHighlightColour, kPatchHighlightAlpha, 0);
        if (patch->secondPolygon != nullptr)
            patch->secondPolygon->DrawFilled(kPatchHighlightColour, kPatchHighlightAlpha, 0);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Saves

bool MWElementFX::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kElementFXSource);
    if (grid != nullptr) {
        if (!grid->SerializePatchRef(file, patch)) return false;
    } else {
        // No level: the reference is written as none and read past.
        uint16_t none = MWFastFindGrid::kNoReference;
        // A load without a level leaves patch as it was.
        record.Field(none);
    }
    // Versions 0x100 to 0x10A hold neither byte, 0x10B to 0x11B only backgroundSaved, and those
    // below or above both. A wrong choice here shifts the rest of the record.
    const uint32_t version = file.version;
    if (version < kFirstWithoutFlags || version > kLastWithoutAlwaysDrawn)
        record.Field(alwaysDrawn).Field(backgroundSaved);
    else if (version >= kFirstWithSavedFlag)
        record.Field(backgroundSaved);
    if (!record.Ok()) return false;
    // A shifted record answers false: reading on would take every later field from the wrong
    // place.
    if (!record.EndWithMarker()) return false;
    // The base element's fields follow the marker in the file, so this call has to stay last.
    return MWElement::Serialize(file);
}
