// MWEngine: the frame pass, the view's zoom transition, the world and the text layer.
#include "World/MWEngine.h"

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Picture/VCPicture.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "View/MWDrawManager.h"
#include "World/MWConnection.h"
#include "World/MWEngineShared.h"
#include "World/MWPatch.h"
#include "World/MWSector.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorMotionArea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using MWEngineShared::kViewSurfaceFlags;

// ---------------------------------------------------------------------------------------------
// Frame drawing.

namespace {

// Type code of effect elements; those at height 0 lie on the ground under everything.
constexpr uint16_t kEffectTypeCode = 0x1001;
// Draw flag of a highlighted player character.
constexpr uint32_t kHighlightDrawFlag = 0x80000000u;
// Tooltip icons still to draw after the last element.
constexpr float kLastIconDepth = 1000000.0f;
constexpr int32_t kLastIconLayer = 1000;
// The interface texts of the saved and loaded messages.
constexpr uint32_t kInterfaceTexts = 202;
constexpr uint32_t kSavedText = 151;
constexpr uint32_t kLoadedText = 152;
// A text-id list entry that does not exist.
constexpr uint32_t kNoText = 0xFFFFFFFFu;

bool IsBuilding(const MWSector* sector)
{
    return sector != nullptr && (sector->kindBits & MWSector::kKindBuilding) != 0;
}

// All four low bits have to be set, not just one of them: a kind of 0x1F passes, 0x07 does not.
bool IsPlayerCharacter(const MWElement& element) { return (element.kind & 0xF) == 0xF; }

// DrawWorld draws what passes this test in its first loop, and DrawElementsInOrder skips it by the
// same test. Change the test here, not in one of the two loops, or an element is drawn twice or
// left out.
bool IsGroundEffect(const MWElement& element)
{
    return element.typeCode == kEffectTypeCode && element.sprite != nullptr &&
           element.sprite->worldPoint.z == 0.0f;
}

// The part of an axis-aligned segment from a to b (a <= b) inside [low, high]; false when none.
bool ClipSpan(float& a, float& b, float low, float high)
{
    // The swap lets a caller pass an edge that runs backwards, as the bottom and left edges of
    // DrawMarkedBox do. Clipping -20..50 to 0..640 leaves 0..50; 700..800 becomes 700..640, which
    // is reversed and so counts as outside.
    if (a > b) std::swap(a, b);
    a = std::max(a, low);
    b = std::min(b, high);
    return a <= b;
}

} // namespace

// The size of the map area is in screen pixels, so it is divided by the zoom to get world units.
// With a map area 800 wide, a camera at x 100 and zoom 2, the box runs from 100 to 500.
VCGeoBoundingBox2D MWEngine::VisibleBox() const
{
    const VCGeoVector2D map = MapArea();
    return VCGeoBoundingBox2D(cameraPosition.x, cameraPosition.y, cameraPosition.x + map.x / zoom,
                              cameraPosition.y + map.y / zoom);
}

// Without a draw manager the blit counts as failed but still goes into the log, if one is set. A
// null box means the log entry keeps the default box of FrameBlit. The result matters on a redraw,
// where DrawFrame stores it as backgroundValid.
bool MWEngine::FrameBlitTo(VCSurfaceId source, const VCGeoBoundingBox2D* sourceBox,
                           VCSurfaceId destination, const VCGeoBoundingBox2D* destinationBox)
{
    const bool done = drawManager != nullptr &&
                      drawManager->Blit(source, sourceBox, destination, destinationBox, 0);
    if (frameBlitLog != nullptr) {
        FrameBlit blit;
        blit.source = source;
        if (sourceBox != nullptr) blit.sourceBox = *sourceBox;
        blit.destination = destination;
        if (destinationBox != nullptr) blit.destinationBox = *destinationBox;
        blit.done = done;
        frameBlitLog->push_back(blit);
    }
    return done;
}

// Stretches the visible part of the background to the map area, so one world unit covers as many
// pixels as the zoom says. Camera and zoom must have their new values before the call. Only the
// background is copied; the elements come from DrawWorld.
bool MWEngine::DrawBackground(VCSurfaceId surface)
{
    const VCGeoVector2D map = MapArea();
    const VCGeoBoundingBox2D from = VisibleBox();
    const VCGeoBoundingBox2D to(0.0f, 0.0f, map.x, map.y);
    FrameBlitTo(backgroundSurface, &from, surface, &to);
    return true;
}

void MWEngine::DrawFrame(GameInput& input)
{
    ++framesDrawn;
    thumbnailFromLoad = 0;
    // An invalid background overrides the request that was set. RenderWholeLevel relies on this:
    // it clears the flag before each part and so gets a full redraw at the new camera position.
    if (backgroundValid == 0) viewRequest = kViewRedraw;
    // A lightning frame replaces the whole frame and leaves the request to the next one.
    if (m_overlaySwitches.storm != 0 && viewRequest != kViewZoomStart &&
        viewRequest != kViewZoomStep && IsFlashFrame()) {
        // The flag is dropped only when the lightning picture reached the screen; if a surface
        // could not be locked, it stays set and the next frame tries again. The return also passes
        // over the sound listener, the marked box and the text layer for this frame.
        if (DrawLightningFrame(input)) flashFlag = 0;
        return;
    }

    bool drawn = true;
    switch (viewRequest) {
    case kViewScroll:
        // Moves are cut down to whole world units, and floor rounds towards the smaller number:
        // 2.7 becomes 2, -0.5 becomes -1. The case then runs on into the redraw, because the view
        // surface still holds the background of the old place.
        cameraMove.x = std::floor(cameraMove.x);
        cameraMove.y = std::floor(cameraMove.y);
        PlaceCamera(VCGeoPoint2D(cameraPosition.x + cameraMove.x, cameraPosition.y + cameraMove.y));
        [[fallthrough]];
    case kViewRedraw:
        DrawBackground(viewSurface);
        // The view surface keeps the background without elements, and the world is drawn on the
        // screen over the copy. If the copy fails, the flag becomes 0 and the next frame redraws.
        backgroundValid = FrameBlitTo(viewSurface, nullptr, kVCScreenSurfaceId, nullptr) ? 1 : 0;
        break;
    case kViewUnchanged:
        // Copying the clean background again wipes out the elements of the last frame. This works
        // only while nothing has drawn the world into the view surface; the lightning frame and
        // the zoom out do so, and both clear backgroundValid for that reason.
        FrameBlitTo(viewSurface, nullptr, kVCScreenSurfaceId, nullptr);
        backgroundValid = 1;
        break;
    case kViewZoomStart:
        // The first step follows in the same frame, so the transition starts to show at once.
        // Neither call counts as drawn: StepZoom copies prepared pictures to the screen and draws
        // the world itself on its last step.
        StartZoom(input);
        StepZoom(input);
        drawn = false;
        break;
    case kViewZoomStep:
        StepZoom(input);
        drawn = false;
        break;
    default:
        backgroundValid = 0;
        drawn = false;
        break;
    }
    if (drawn) {
        // Camera and zoom of the last full drawing of the world. StepZoom stores the same pair
        // when a transition ends, but not on the steps before, where the screen shows an
        // intermediate picture.
        previousCamera = cameraPosition;
        savedZoom = zoom;
        DrawWorld(kVCScreenSurfaceId, input);
    }

    if (sound != nullptr) {
        const VCGeoVector2D map = MapArea();
        // The listener sits in the middle of what is seen, in world units: half the map area
        // divided by the zoom, added to the camera corner. A camera at 100 with a map area 800
        // wide and zoom 2 gives 300.
        sound->SetListener(VCGeoPoint2D(cameraPosition.x + map.x * 0.5f / zoom,
                                        cameraPosition.y + map.y * 0.5f / zoom),
                           zoom);
    }
    DrawMarkedBox();
    // Only a zoom transition reaches here on a flash frame.
    if (m_overlaySwitches.storm != 0) {
        if (IsFlashFrame())
            DrawLightningFlash();
        else
            DrawRain();
    }
    DrawTextLayer();
    // A request lasts for one frame. A running transition therefore goes on only if kViewZoomStep
    // is requested again before the next call.
    viewRequest = kViewUnchanged;
}

// Prepares the two pictures StepZoom works with: A is scaled during the steps, B replaces it at
// the end. A set zoomPending[0] means zooming in, otherwise it zooms out. The old and new zoom
// have to differ by a factor of two, since StepZoom works out the old one as half or twice the new
// one.
void MWEngine::StartZoom(GameInput& input)
{
    const VCGeoVector2D map = MapArea();
    const float oldZoom = zoom;
    const float newZoom = viewState.zoomLevels[std::min<size_t>(viewState.zoomStep, 2)];
    // The pointer may lie on the strip under the head-up display: the zoom point is taken
    // inside the map area, else a zoom in would show rows below the level.
    const float mouseX = std::clamp(input.mousePoint.x, 0.0f, map.x);
    const float mouseY = std::clamp(input.mousePoint.y, 0.0f, map.y);
    // The way from the pointer to the middle of the view, in world units at the old zoom. With a
    // map area 800 wide, the pointer at 600 and zoom 1, s.x is (400 - 600) / 1 = -200.
    const VCGeoVector2D s((map.x * 0.5f - mouseX) / oldZoom, (map.y * 0.5f - mouseY) / oldZoom);
    const uint16_t width = static_cast<uint16_t>(viewSize.x);
    const uint16_t height = static_cast<uint16_t>(viewSize.y);
    VCSurfaceId& surfaceA = viewState.fadeSurfaces[kSurfaceA];
    VCSurfaceId& surfaceB = viewState.fadeSurfaces[kSurfaceB];

    if (viewState.zoomPending[0] != 0) {
        // A: the picture as it stands; B: the view surface, with the new background.
        surfaceA = drawManager != nullptr
                       ? drawManager->CreateSurface(width, height, kViewSurfaceFlags)
                       : kVCInvalidSurfaceId;
        surfaceB = viewSurface;
        // Picture A has to be finished before the camera and the zoom change below, because both
        // calls read them and A must show the old view.
        DrawBackground(surfaceA);
        DrawWorld(surfaceA, input);
        PlaceCamera(VCGeoPoint2D(cameraPosition.x + map.x / (2.0f * oldZoom),
                                 cameraPosition.y + map.y / (2.0f * oldZoom)));
        zoom = newZoom;
        // Keeps the world point under the pointer where it is on the screen. Take a camera at 0,
        // zoom 1 to 2, a map area 800 wide and the pointer at 600, so s.x is -200. PlaceCamera
        // gets the middle, 400; if it keeps that, the new corner is 400 - 200 + 100 = 300, and
        // world point 600 is again at (600 - 300) * 2 = 600.
        cameraPosition.x = std::floor(cameraPosition.x - map.x / (2.0f * newZoom) - s.x * 0.5f);
        cameraPosition.y = std::floor(cameraPosition.y - map.y / (2.0f * newZoom) - s.y * 0.5f);
        // Only half of s is stored when zooming in, and StepZoom doubles it again. The zoom out
        // stores s whole, so the two branches there must stay matched to the two here.
        m_framePass.zoomPointOffset = VCGeoVector2D(s.x * 0.5f, s.y * 0.5f);
        DrawBackground(viewSurface);
    } else {
        // The same rule the other way: with a camera at 300, zoom 2 to 1, a map area 800 wide and
        // the pointer at 600, s.x is -100 and f.x is 300 + 200 - 400 - 100 = 0. World point 600
        // stays at screen position 600.
        VCGeoPoint2D f(cameraPosition.x + map.x / (2.0f * oldZoom) - map.x / (2.0f * newZoom) + s.x,
                       cameraPosition.y + map.y / (2.0f * oldZoom) - map.y / (2.0f * newZoom) +
                           s.y);
        zoom = newZoom;
        m_framePass.zoomPointOffset = s;
        clampRemainder = VCGeoVector2D(0.0f, 0.0f);
        const float extentX = map.x / newZoom;
        const float extentY = map.y / newZoom;
        // Zooming out near an edge would show ground beyond the level, so the corner is pushed
        // back and clampRemainder keeps by how much. In a level 2000 wide with an extent of 800, a
        // corner at 1300 leaves a remainder of 100 and becomes 1200. StepZoom needs the remainder
        // to start from the view the player had.
        if (f.x < 0.0f) {
            clampRemainder.x = f.x;
            f.x = 0.0f;
        }
        if (f.y < 0.0f) {
            clampRemainder.y = f.y;
            f.y = 0.0f;
        }
        if (f.x + extentX >= levelSize.x) {
            clampRemainder.x = f.x + extentX - levelSize.x;
            f.x = levelSize.x - extentX;
        }
        if (f.y + extentY >= levelSize.y) {
            clampRemainder.y = f.y + extentY - levelSize.y;
            f.y = levelSize.y - extentY;
        }
        f.Floor();
        PlaceCamera(f);
        // A: the view surface, which gets the world; B: a clean copy of the new background.
        surfaceA = viewSurface;
        surfaceB = drawManager != nullptr
                       ? drawManager->CreateSurface(width, height, kViewSurfaceFlags)
                       : kVCInvalidSurfaceId;
        DrawBackground(viewSurface);
        // The copy has to be taken between the two drawing calls: B must hold the bare background,
        // while the view surface then gets the world on top and serves as picture A.
        FrameBlitTo(viewSurface, nullptr, surfaceB, nullptr);
        DrawWorld(viewSurface, input);
    }
    if (zoom == targetZoom) targetZoom = -1.0f;
    transitionStep = 0;
    m_framePass.transitionStepCount = kZoomSteps;
    transitionRunning = 1;
}

// Shows a part of picture A, stretched over the map area, and ends the transition when the step
// count is reached. StartZoom must have run before, as the surfaces, the pointer offset and the
// clamp remainder all come from there.
void MWEngine::StepZoom(GameInput& input)
{
    const bool zoomingIn = viewState.zoomPending[0] != 0;
    if (!zoomingIn && viewState.zoomPending[1] == 0) {
        // Nothing to carry on: the transition was ended elsewhere.
        transitionRunning = 0;
        // Makes the next frame redraw the background, whatever is on the screen now.
        backgroundValid = 0;
        return;
    }
    const VCGeoVector2D map = MapArea();
    const float k = static_cast<float>(transitionStep);
    const VCSurfaceId surfaceA = viewState.fadeSurfaces[kSurfaceA];
    const VCSurfaceId surfaceB = viewState.fadeSurfaces[kSurfaceB];
    float t = 0.0f;
    VCGeoPoint2D corner;
    if (zoomingIn) {
        const float oldZoom = zoom * 0.5f;
        const VCGeoVector2D s(m_framePass.zoomPointOffset.x * 2.0f,
                              m_framePass.zoomPointOffset.y * 2.0f);
        // The share of picture A that is shown shrinks from the whole towards half: step 0 gives
        // 1, step 4 gives (4 + 2) / 8 = 0.75. The 8 is written into the formula and does not
        // follow transitionStepCount.
        t = ((8.0f - k) + k * 0.5f) / 8.0f;
        // This comes down to (1 - t) times the pointer position. With the pointer at 600 in a map
        // area 800 wide and t at 0.75, the part runs from 150 to 750, and picture column 600 lands
        // at (600 - 150) / 0.75 = 600: the point under the pointer stands still.
        corner = VCGeoPoint2D(map.x * (1.0f - t) * 0.5f - s.x * (1.0f - t) * oldZoom,
                              map.y * (1.0f - t) * 0.5f - s.y * (1.0f - t) * oldZoom);
    } else {
        const float oldZoom = zoom * 2.0f;
        const VCGeoVector2D& s = m_framePass.zoomPointOffset;
        // Here A is already the new, wider picture, so the share grows from half towards the
        // whole: step 0 gives 0.5, step 4 gives 0.75. At step 0 the part shown is the old view as
        // it lies in the new picture; clampRemainder shifts it by what the level edge took away.
        t = ((8.0f - k) * 0.5f + k) / 8.0f;
        corner = VCGeoPoint2D(
            map.x * (1.0f - t) * 0.5f + (clampRemainder.x - s.x) * (1.0f - t) * oldZoom,
            map.y * (1.0f - t) * 0.5f + (clampRemainder.y - s.y) * (1.0f - t) * oldZoom);
    }
    const VCGeoBoundingBox2D from(corner.x, corner.y, corner.x + map.x * t, corner.y + map.y * t);
    const VCGeoBoundingBox2D to(0.0f, 0.0f, map.x, map.y);
    FrameBlitTo(surfaceA, &from, kVCScreenSurfaceId, &to);

    ++transitionStep;
    // The counter goes up after the picture is shown, so a transition shows as many scaled
    // pictures as there are steps; the last call then also does the closing work below.
    if (transitionStep != m_framePass.transitionStepCount) return;

    transitionRunning = 0;
    // B is the bare background at the new zoom in both directions. It covers the last scaled
    // picture, and the world is drawn over it at the end of this method.
    FrameBlitTo(surfaceB, nullptr, kVCScreenSurfaceId, nullptr);
    if (zoomingIn) {
        // Only the surface StartZoom created may be deleted; the other one is the view surface,
        // which lives on. After a zoom in it is B and holds a clean background, so it stays valid.
        // After a zoom out it is A with the world drawn into it, so the next frame has to redraw
        // it.
        if (drawManager != nullptr) drawManager->DeleteSurface(surfaceA);
        viewState.zoomPending[0] = 0;
        backgroundValid = 1;
    } else {
        if (drawManager != nullptr) drawManager->DeleteSurface(surfaceB);
        viewState.zoomPending[1] = 0;
        backgroundValid = 0;
    }
    viewState.fadeSurfaces = {};
    DrawWorld(kVCScreenSurfaceId, input);
    previousCamera = cameraPosition;
    savedZoom = zoom;
}

// Draws from the ground up: ground effects, view cone, selection marks, highlights and ground
// marks first, then the elements in their order, then what must lie above them. The target is the
// screen in a normal frame, but the view surface or a fade surface for lightning and zoom, so
// camera and zoom must be right before the call.
void MWEngine::DrawWorld(VCSurfaceId target, GameInput& input)
{
    const VCGeoBoundingBox2D box = VisibleBox();
    const int32_t surface = static_cast<int32_t>(target);

    // The grid is asked first, even when there are no elements. The mask sectors are renewed
    // before anything is drawn, so the elements of this pass already use the changed masks.
    if (grid.PollMaskChanges() && !elementList.empty())
        for (MWElement* element : elementList) element->RefreshMaskSector();

    if (MWDrawManager* shapes = MWDrawManager::Instance())
        shapes->SetUp(target, zoom,
                      VCGeoBoundingBox2D(cameraPosition.x, cameraPosition.y,
                                         cameraPosition.x + (viewSize.x - 1.0f) / zoom,
                                         cameraPosition.y + (viewSize.y - 39.0f) / zoom));
    titBits.PrepareDrawOrder();

    for (MWElement* element : elementList)
        if (IsGroundEffect(*element))
            DispatchElementEvents(element->Draw(surface, zoom, box, 0, 0));

    if (auto* npc = dynamic_cast<MWElementActorNPC*>(viewConeElement))
        npc->DrawViewCone(box, zoom, target);

    const bool ridesHorse = DrawSelectionMarks(target, box);

    if (input.modifierHeld != 0)
        DrawZoneHighlight(box, zoom);
    else
        DrawHoverHighlight();

    // The pointer is turned into a world point by dividing by the zoom and adding the camera:
    // pointer 600 at zoom 2 with the camera at 300 is world x 600. One mounted member of the
    // selection is enough for this.
    if (input.actionMode == 0 && ridesHorse && cursorId == kDefaultCursor)
        m_parkingAttendant.HighlightPlaceAt(
            VCGeoPoint2D(cameraPosition.x + input.mousePoint.x / zoom,
                         cameraPosition.y + input.mousePoint.y / zoom));

    groundMarks.UpdateAndDraw(target, zoom, box);
    powderMarks.Draw(target, zoom, box);

    const bool beaconDrawn = DrawElementsInOrder(target, box);

    for (MWElementMobile* mobile : mobileList) mobile->RefreshWaggonBuildings();
    titBits.DrawUpTo(target, zoom, box, kLastIconDepth, kLastIconLayer);
    // Needed when the beacon lies no lower in depth than the last element, or when the list gave
    // it no place; DrawElementsInOrder then returned false.
    if (!beaconDrawn) beacon.UpdateAndDraw(target, zoom, box, elementList);
    for (uint32_t i = 0; i < selection.GetCount(); ++i)
        if (MWElementActorPC* member = *selection.GetAt(static_cast<int32_t>(i)))
            member->DrawVisibilityHighlight(box, zoom);
    if (m_overlaySwitches.plannedPreview != 0) DrawPlannedAction(target, box, zoom);
    if (m_overlaySwitches.npcDebug != 0) DrawNpcLinks(box, zoom);
    if (eventLogSwitch != 0) DrawEventLog(box, zoom);
    // DrawHoverHighlight and DrawZoneHighlight set these flags earlier in the same pass. Clearing
    // them here means a highlight lasts only as long as it is set anew on each pass.
    for (MWPatch* patch : grid.GetPatchTable())
        if (patch != nullptr) patch->highlight = 0;

    DrawShotTraces(box);

    if (m_overlaySwitches.npcDebug != 0) DrawNpcBoxes(box, zoom);
    if (m_overlaySwitches.obstacleDisplay != 0) DrawObstacleOutlines(target, box, zoom, 2, 0xFFFF);
    DrawPathErrors(target, box, zoom);
    if (m_overlaySwitches.debugTraces != 0) DrawDebugTraces(target, box, zoom);
}

// The selection marks under the selected members, or the open doors of the building one is in;
// true when a selected member rides a horse.
bool MWEngine::DrawSelectionMarks(VCSurfaceId target, const VCGeoBoundingBox2D& box)
{
    bool ridesHorse = false;
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        MWElementActorPC* member = *selection.GetAt(static_cast<int32_t>(i));
        if (member == nullptr || member->sprite == nullptr) continue;
        const MWSprite& sprite = *member->sprite;
        if (sprite.posture == MWPositionInterface::kPostureMounted) ridesHorse = true;
        // Inside a building the mark would be hidden: its doors light up instead.
        auto* area = dynamic_cast<MWSectorMotionArea*>(sprite.motionArea);
        if (area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0)
            area->DrawOpenDoors();
        else if (sprite.posture != MWPositionInterface::kPostureLyingNoPathBox)
            selectionMark.Draw(target, zoom, box, sprite.GetPosition(), sprite.displayLayer, 0);
    }
    return ridesHorse;
}

// Every element but the ground effects in draw order, with the tooltip icons and the beacon
// between them at their depths; true when the beacon was drawn.
bool MWEngine::DrawElementsInOrder(VCSurfaceId target, const VCGeoBoundingBox2D& box)
{
    // Relies on elementList being sorted by depth. The beacon goes before the first element that
    // is strictly deeper: with the beacon at 500 and elements at 480, 500 and 520, it is drawn
    // just before the one at 520.
    const int32_t surface = static_cast<int32_t>(target);
    bool beaconDrawn = false;
    for (MWElement* element : elementList) {
        if (IsGroundEffect(*element)) continue;
        const MWSprite& sprite = *element->sprite;
        titBits.DrawUpTo(target, zoom, box, sprite.depth, sprite.displayLayer);
        if (!beaconDrawn && beacon.GetDepth() < sprite.depth) {
            beaconDrawn = true;
            // The view cone has been drawn by now, so an element handed back here shows its cone
            // on the next pass.
            if (MWElement* next = beacon.UpdateAndDraw(target, zoom, box, elementList))
                viewConeElement = next;
        }
        uint32_t flags = 0;
        if (IsPlayerCharacter(*element)) {
            for (uint32_t i = 0; i < selection.GetCount() && flags == 0; ++i)
                if (*selection.GetAt(static_cast<int32_t>(i)) == element)
                    flags = kHighlightDrawFlag;
        }
        DispatchElementEvents(element->Draw(surface, zoom, box, 0, flags));
    }
    return beaconDrawn;
}

// Shot traces: a short black dash on the screen at each point of this frame; next frame's
// points become this frame's.
void MWEngine::DrawShotTraces(const VCGeoBoundingBox2D& box)
{
    for (const MWVector3D& point : m_framePass.shotTraces) {
        // Height moves a point up on the map, so z is taken off y: (100, 200, 30) lies at y 170.
        // With the camera at (50, 100) and zoom 2 that is (100, 140) on the screen, and the dash
        // runs from x 99 to 101.
        const VCGeoPoint2D ground(point.x, point.y - point.z);
        if (!box.Contains(ground) || drawManager == nullptr) continue;
        const float x = zoom * (point.x - cameraPosition.x);
        const float y = zoom * (point.y - point.z - cameraPosition.y);
        drawManager->DrawLine(kVCScreenSurfaceId, VCGeoPoint2D(x - 1.0f, y),
                              VCGeoPoint2D(x + 1.0f, y), 0);
    }
    m_framePass.shotTraces = std::move(m_framePass.nextShotTraces);
    // A moved-from list is valid, but its content is not specified, so it is emptied before new
    // points are added.
    m_framePass.nextShotTraces.clear();
}

void MWEngine::DrawHoverHighlight()
{
    // The range is checked before the cast, which would otherwise turn -1 into sector 65535 and
    // 65536 into sector 0.
    MWSector* hovered = pickedSector >= 0 && pickedSector <= 0xFFFF
                            ? grid.GetSector(static_cast<uint16_t>(pickedSector))
                            : nullptr;
    if (hovered != nullptr && (hovered->kindBits & MWSector::kKindDoor) != 0) {
        auto* door = dynamic_cast<MWSectorDoor*>(hovered);
        MWConnection* connection = door != nullptr ? door->connection : nullptr;
        if (connection != nullptr && (connection->kind == MWConnection::kKindBuilding ||
                                      connection->kind == MWConnection::kKindBuildingNoCivilians)) {
            // A building door: the doors of the building it leads into or out of.
            if (IsBuilding(connection->sideB))
                connection->sideB->DrawOpenDoors();
            else if (IsBuilding(connection->sideA))
                connection->sideA->DrawOpenDoors();
        } else {
            hovered->DrawFilled(MWSector::kDoorColour, MWSector::kDoorValue, 0);
        }
    }
    if (hoveredPatch == nullptr) return;
    hoveredPatch->highlight = 1;
    // The doors of the area beyond the patch's door: its side B, or side A when side B is the
    // patch's own area.
    if (MWConnection* connection = hoveredPatch->door) {
        MWSectorMotionArea* sideB = connection->sideB;
        MWSectorMotionArea* other =
            sideB != nullptr && sideB->id == hoveredPatch->area ? connection->sideA : sideB;
        if (other != nullptr) other->DrawOpenDoors();
    }
}

// Points for this frame must be added before DrawWorld runs; added later, they replace nothing and
// are lost or shown only as the lists are passed on. Points for the next frame wait in the second
// list until DrawShotTraces moves them over.
void MWEngine::AddShotTrace(const MWVector3D& point, bool nextFrame)
{
    (nextFrame ? m_framePass.nextShotTraces : m_framePass.shotTraces).push_back(point);
}

// The two corners may come in any order. They are screen positions, since DrawMarkedBox uses them
// without camera or zoom.
void MWEngine::SetMarkedBox(const VCGeoPoint2D& first, const VCGeoPoint2D& second, uint16_t colour)
{
    markedBox =
        VCGeoBoundingBox2D(VCGeoPoint2D(std::min(first.x, second.x), std::min(first.y, second.y)),
                           VCGeoPoint2D(std::max(first.x, second.x), std::max(first.y, second.y)));
    m_markedBoxValue = colour;
    markedBoxShown = 1;
}

void MWEngine::DrawMarkedBox()
{
    if (markedBoxShown == 0 || drawManager == nullptr) return;
    const float x0 = markedBox.min.x, y0 = markedBox.min.y;
    const float x1 = markedBox.max.x, y1 = markedBox.max.y;
    // Top, right, bottom, left; each edge clipped to the view.
    const VCGeoPoint2D edges[4][2] = {
        {{x0, y0}, {x1, y0}}, {{x1, y0}, {x1, y1}}, {{x1, y1}, {x0, y1}}, {{x0, y1}, {x0, y0}}};
    for (const auto& edge : edges) {
        VCGeoPoint2D a = edge[0], b = edge[1];
        bool inside = true;
        // Edges with equal y are clipped along x, the others along y. In a view 800 wide, a box
        // from x 700 to 900 keeps its top and bottom from 700 to 800, and the right edge at 900 is
        // left out.
        if (a.y == b.y) {
            inside = a.y >= 0.0f && a.y <= viewSize.y && ClipSpan(a.x, b.x, 0.0f, viewSize.x);
        } else {
            inside = a.x >= 0.0f && a.x <= viewSize.x && ClipSpan(a.y, b.y, 0.0f, viewSize.y);
        }
        if (inside) drawManager->DrawLine(kVCScreenSurfaceId, a, b, m_markedBoxValue);
    }
}

void MWEngine::DrawTextLayer()
{
    VCFontRenderer* renderer = titBits.GetFontRenderer();
    VCResourceManager* resources =
        m_resourceManager != nullptr ? m_resourceManager : VCResourceManager::gInstance;
    const float lineHeight = static_cast<float>(titBits.GetLineHeight());
    auto show = [&](uint32_t textId, const std::u16string& text, const VCGeoBoundingBox2D& box,
                    uint32_t resource = 0) {
        ShowFrameText(renderer, textId, text, box, resource);
    };
    // A box above the head-up display, as many lines high as the text needs.
    auto showInTextBox = [&](uint32_t textId, const std::u16string& text, uint32_t resource) {
        const float inner = viewSize.x - 160.0f;
        const int32_t width = renderer != nullptr ? renderer->MeasureText(text) : 0;
        // The measured width gets a fifth on top before it is split into lines, as room for uneven
        // line ends. In a view 800 wide the inner width is 640, so a text of 1000 pixels gives
        // 1200 / 640 = 1.875, rounded up to 2 lines.
        const float lines =
            inner > 0.0f ? std::ceil(static_cast<float>(width) * 1.2f / inner) : 1.0f;
        show(textId, text,
             VCGeoBoundingBox2D(80.0f, viewSize.y - 82.0f - lines * lineHeight, viewSize.x - 80.0f,
                                viewSize.y - 82.0f),
             resource);
    };
    // The browsers' page number at the top of the screen.
    auto showItem = [&](uint16_t index) {
        // The longest text, "Item 65535", takes ten characters and the closing zero, so it fits.
        char narrow[12];
        std::snprintf(narrow, sizeof narrow, "Item %d", static_cast<int>(index));
        const std::u16string text(narrow, narrow + std::strlen(narrow));
        NoteFrameText(0, text, 0);
        if (renderer != nullptr)
            renderer->DrawText(text, kVCScreenSurfaceId, VCGeoPoint2D(viewSize.x * 0.5f, 0.0f));
    };
    auto fetch = [&](uint32_t resource, uint32_t textId) {
        std::u16string text;
        if (resources != nullptr) resources->GetText(resource, textId, text);
        return text;
    };

    if (textBrowseMode[1] != 0) {
        // A page of the second list under its title entry; the entries the list lacks are -1
        // and show nothing.
        const uint16_t index = textBrowseIndex[1];
        const std::vector<uint32_t>& ids = dialogue.inGameTextIds;
        const uint32_t resource = dialogue.inGameTextResource;
        auto entry = [&](size_t at) { return at < ids.size() ? ids[at] : kNoText; };
        showItem(index);
        // The list holds two groups, each opened by its title. With inGameFirstCount at 10, page 4
        // takes entry 0 as its title and page 12 takes entry 10.
        const uint32_t titleId =
            entry(index < dialogue.inGameFirstCount ? 0 : dialogue.inGameFirstCount);
        if (titleId != kNoText) {
            const std::u16string title = fetch(resource, titleId);
            NoteFrameText(titleId, title, resource);
            if (renderer != nullptr && !title.empty()) {
                const float width = static_cast<float>(renderer->MeasureText(title));
                renderer->DrawText(title, kVCScreenSurfaceId,
                                   VCGeoPoint2D((viewSize.x - width) * 0.5f, 240.0f));
            }
        }
        const uint32_t pageId = entry(index);
        if (pageId != kNoText)
            show(pageId, fetch(resource, pageId),
                 VCGeoBoundingBox2D(160.0f, 280.0f, viewSize.x - 160.0f, 440.0f), resource);
    }
    if (textBrowseMode[0] != 0) {
        const uint16_t index = textBrowseIndex[0];
        showInTextBox(index, fetch(dialogue.scriptTextResource, index),
                      dialogue.scriptTextResource);
        showItem(index);
    } else if (scriptTextShown != 0) {
        showInTextBox(0, scriptText, 0);
    }

    DrawSaveNotice(renderer, resources, lineHeight);
}

// A text of the text layer, recorded when asked.
void MWEngine::NoteFrameText(uint32_t textId, const std::u16string& text, uint32_t resource)
{
    if (frameTextLog != nullptr) frameTextLog->push_back({textId, text, resource});
}

// A text of the text layer in its box; an empty text is only recorded.
void MWEngine::ShowFrameText(VCFontRenderer* renderer, uint32_t textId, const std::u16string& text,
                             const VCGeoBoundingBox2D& box, uint32_t resource)
{
    NoteFrameText(textId, text, resource);
    if (renderer != nullptr && !text.empty())
        renderer->DrawTextInBox(text, kVCScreenSurfaceId, box, 1, 0);
}

// The game-saved or game-loaded message above the head-up display, for its countdown.
void MWEngine::DrawSaveNotice(VCFontRenderer* renderer, VCResourceManager* resources,
                              float lineHeight)
{
    // The countdown runs in drawn text layers, not in ticks: a value of 3 shows the message on
    // three frames and clears both flags on the third, a value of 0 shows it once. The saved
    // message wins when both flags are set.
    if (savedNotice != 0 || loadedNotice != 0) {
        const uint32_t textId = savedNotice != 0 ? kSavedText : kLoadedText;
        std::u16string text;
        if (resources != nullptr) resources->GetText(kInterfaceTexts, textId, text);
        ShowFrameText(renderer, textId, text,
                      VCGeoBoundingBox2D(80.0f, viewSize.y - 82.0f, viewSize.x - 80.0f,
                                         viewSize.y - 82.0f + lineHeight),
                      0);
        if (noticeCountdown > 0) --noticeCountdown;
        if (noticeCountdown == 0) savedNotice = loadedNotice = 0;
    }
}

// Draws the level part by part at zoom 1 through DrawFrame and gathers the parts from the screen
// into one surface. Each part is a full frame, so counters such as framesDrawn and the notice
// countdown move on too. Without a draw manager the picture is left as it was and the result is
// still true.
bool MWEngine::RenderWholeLevel(VCPicture& picture, GameInput& input)
{
    if (drawManager == nullptr) return true;
    const VCGeoVector2D map = MapArea();
    const VCSurfaceId level = drawManager->CreateSurface(static_cast<uint16_t>(levelSize.x),
                                                         static_cast<uint16_t>(levelSize.y), 0);
    const VCGeoPoint2D savedOrigin = cameraPosition;
    const float zoomBefore = zoom;
    zoom = 1.0f;
    const VCGeoBoundingBox2D mapArea(0.0f, 0.0f, map.x, map.y);
    for (float y = 0.0f; y < levelSize.y; y += map.y) {
        for (float x = 0.0f; x < levelSize.x; x += viewSize.x) {
            VCGeoPoint2D origin(x, y);
            ClampCamera(origin);
            cameraPosition = origin;
            backgroundValid = 0;
            DrawFrame(input);
            // The part is placed by origin, not by x and y, because ClampCamera may have moved it.
            // Parts at the far edges can then overlap, and each still lands where it belongs.
            const VCGeoBoundingBox2D at(origin.x, origin.y, origin.x + map.x, origin.y + map.y);
            FrameBlitTo(kVCScreenSurfaceId, &mapArea, level, &at);
        }
    }
    cameraPosition = savedOrigin;
    zoom = zoomBefore;
    // The view surface holds the last part at zoom 1, so the next frame has to redraw it for the
    // restored camera.
    backgroundValid = 0;
    picture.GrabSurface(*drawManager, level);
    drawManager->DeleteSurface(level);
    return true;
}
