/*
 * Moves the map window between two resting states, the closed button in smallBox and the open map
 * in largeBox; expanded tells which one holds, and a nonzero animation marks the passage between
 * them. CreateEx has to run first, as it fetches the draw manager, world and level picture that
 * the boxes, hit tests and drawing work from. ProcessInput merely starts a passage; Draw advances
 * it one step a call and flips expanded at its end. MapToMinimap scales level points onto the map,
 * and LeftClick runs the same scaling backwards to move the camera.
 */
#include "UI/MWMinimap.h"

#include "Common/MWSaveRecord.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

namespace {

MWMinimap* gMinimap = nullptr;
constexpr const char* kSource = "MWMinimap";

VCGeoBoundingBox2D Shrunk(const VCGeoBoundingBox2D& box, float by)
{
    return VCGeoBoundingBox2D(box.min.x + by, box.min.y + by, box.max.x - by, box.max.y - by);
}

} // namespace

MWMinimap::MWMinimap()
{
    largeBox = VCGeoBoundingBox2D();
    smallBox = VCGeoBoundingBox2D();
    gMinimap = this;
}

MWMinimap::~MWMinimap()
{
    if (m_resourceManager != nullptr) m_resourceManager->UnloadPictures(kFrameResource);
    // A newer minimap may have registered itself already, so only the registered one clears the
    // pointer.
    if (gMinimap == this) gMinimap = nullptr;
}

MWMinimap* MWMinimap::Instance() { return gMinimap; }

bool MWMinimap::CreateEx(const std::u16string& windowTitle, const VCGeoBoundingBox2D& windowBox,
                         uint32_t windowId, VCResourceManager* resources)
{
    Create(windowTitle, windowBox, windowId, 0, resources);
    m_drawManager = VCDrawManager::gInstance;
    engine = MWEngine::Instance();
    levelPicture = engine != nullptr ? engine->minimapSurface : 0;
    SetBox(windowBox);
    return true;
}

VCSurfaceId MWMinimap::Picture(uint32_t resource, int32_t index) const
{
    VCSurfaceId surface = 0;
    if (m_resourceManager == nullptr || !m_resourceManager->GetSurface(resource, index, surface))
        return 0;
    return surface;
}

VCGeoVector2D MWMinimap::SurfaceSize(VCSurfaceId surface) const
{
    if (m_drawManager == nullptr || surface == 0) return VCGeoVector2D();
    return VCGeoVector2D(m_drawManager->GetSurfaceWidth(surface),
                         m_drawManager->GetSurfaceHeight(surface));
}

// Only the window's upper left corner counts; the sizes come from the pictures. With the corner at
// 500, 400, a frame of 100 by 60 and a level picture of 200 by 150, the closed box ends at 600,
// 460 and the open one starts at 400, 310.
void MWMinimap::SetBox(const VCGeoBoundingBox2D& windowBox)
{
    const VCGeoVector2D frame = SurfaceSize(Picture(kFrameResource, 0));
    m_box = VCGeoBoundingBox2D(windowBox.min.x, windowBox.min.y, windowBox.min.x + frame.x,
                               windowBox.min.y + frame.y);
    const VCGeoVector2D level = SurfaceSize(levelPicture);
    largeBox =
        VCGeoBoundingBox2D(m_box.max.x - level.x, m_box.max.y - level.y, m_box.max.x, m_box.max.y);
    smallBox = m_box;
}

void MWMinimap::StartOpening()
{
    animation = kOpeningStart;
    opening = 1;
}

void MWMinimap::StartClosing()
{
    animation = kClosingStart;
    opening = 0;
}

void MWMinimap::SetExpanded(bool expand, bool atOnce)
{
    // Testing expanded alone would not do, as it keeps its old value until the last step of an
    // animation.
    if (animation != 0.0f || (expanded != 0) == expand) return;
    if (atOnce) {
        expanded = expand ? 1 : 0;
        animation = 0.0f;
    } else if (expand) {
        StartOpening();
    } else {
        StartClosing();
    }
}

bool MWMinimap::HasLevelSize() const
{
    return engine != nullptr && engine->levelSize.x != 0.0f && engine->levelSize.y != 0.0f;
}

VCGeoPoint2D MWMinimap::MapToMinimap(const VCGeoPoint2D& point) const
{
    const VCGeoBoundingBox2D inner = Shrunk(largeBox, kMargin);
    const VCGeoVector2D level = engine != nullptr ? engine->levelSize : VCGeoVector2D();
    // A level without a size has no place on the map; its markers are not drawn at all.
    if (level.x == 0.0f || level.y == 0.0f) return inner.min;
    // In a level 2000 wide, on an inner box 200 wide, a point at 500 lands 50 right of the inner
    // edge. Nothing is clamped: a point outside the level lands outside the inner box.
    return VCGeoPoint2D(inner.min.x + (inner.max.x - inner.min.x) * (point.x / level.x),
                        inner.min.y + (inner.max.y - inner.min.y) * (point.y / level.y));
}

bool MWMinimap::IsOverMap(const VCGeoPoint2D& point)
{
    const VCSurfaceId picture = expanded != 0 ? levelPicture : Picture(kFrameResource, 0);
    // Negative values are turned away before the casts below, since converting them to an unsigned
    // type is undefined.
    if (picture == 0 || m_drawManager == nullptr || point.x < 0.0f || point.y < 0.0f) return false;
    VCViewport viewport;
    if (!m_drawManager->LockViewport(picture, viewport, kVCLockRead)) return false;
    bool over = false;
    const auto x = static_cast<uint32_t>(point.x);
    const auto y = static_cast<uint32_t>(point.y);
    // The pointer may rest on the box's last row or column, one past the picture.
    if (viewport.pixels != nullptr && x < viewport.width && y < viewport.height)
        over = viewport.GetPixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y)) !=
               viewport.colorKey;
    m_drawManager->ReleaseViewport(viewport);
    return over;
}

// Returns a member's address, so the event lasts only until the next call rewrites it.
VCUIEvent* MWMinimap::ProcessInput(VCUIInputState* state)
{
    m_windowEvent = VCUIEvent{};
    m_windowEvent.kind = VCUIEvent::kInWindow;
    m_windowEvent.source = this;
    m_windowEvent.value = 0;
    m_windowEvent.next = nullptr;
    if (!IsCreated() || state == nullptr) return nullptr;
    // Asked before the pointer's position, so the key works wherever the pointer rests.
    if (mapKey != 0 && state->keyboard != nullptr &&
        state->keyboard->GetKeyState(mapKey) == VCUIKeyboard::kKeyReleased) {
        if (expanded != 0) {
            pointerState = kPointerClicked;
            StartClosing();
        } else {
            StartOpening();
        }
        return &m_windowEvent;
    }
    // While an animation runs, expanded still has its old value, so the box and picture tested are
    // those of the state being left.
    const VCGeoBoundingBox2D box = expanded != 0 ? largeBox : smallBox;
    const VCGeoPoint2D point = state->point;
    if (box.IsOnBorder(point) || !box.Contains(point) ||
        !IsOverMap(VCGeoPoint2D(point.x - box.min.x, point.y - box.min.y))) {
        pointerState = kPointerOff;
        return nullptr;
    }
    if ((state->mouseFlags & kLeftButton) != 0) LeftClick(box, point);
    if ((state->mouseFlags & kRightButton) != 0 && expanded != 0) StartClosing();
    if (state->mouseFlags == 0) pointerState = kPointerOn;
    return &m_windowEvent;
}

void MWMinimap::LeftClick(const VCGeoBoundingBox2D& box, const VCGeoPoint2D& point)
{
    if (expanded == 0) {
        pointerState = kPointerClicked;
        StartOpening();
        return;
    }
    // With an inner box from 100 to 300, a click at 150 gives 0.25, which in a level 2000 wide is
    // 500. The check below keeps a click on the margin from naming a point outside the level.
    const VCGeoBoundingBox2D inner = Shrunk(box, kMargin);
    if (!inner.Contains(point) || engine == nullptr) return;
    const float fx = (point.x - inner.min.x) / (inner.max.x - inner.min.x);
    const float fy = (point.y - inner.min.y) / (inner.max.y - inner.min.y);
    engine->ExecuteViewCommand(kStopCameraCommand);
    engine->CenterCameraOnPoint(VCGeoPoint2D(engine->levelSize.x * fx, engine->levelSize.y * fy));
}

bool MWMinimap::BlitAt(VCSurfaceId surface, const VCGeoBoundingBox2D& to, VCSurfaceId target)
{
    if (m_drawManager == nullptr || surface == 0) return false;
    return m_drawManager->Blit(surface, nullptr, target, &to, kVCBlitColorKey);
}

void MWMinimap::Draw()
{
    if (m_drawManager == nullptr) return;
    const VCGeoBoundingBox2D box = expanded != 0 ? largeBox : smallBox;
    if (expanded == 0 && animation == 0.0f) {
        // A button still held on the map after it closed shows the pointer's look.
        BlitAt(Picture(kFrameResource, pointerState == kPointerOff ? 0 : 1), box,
               kVCScreenSurfaceId);
        return;
    }
    if (animation != 0.0f) {
        DrawAnimation();
        return;
    }
    // The order matters: markers cover the level picture, and the frame's opaque pixels cover
    // both, hiding whatever part of a marker reaches under them.
    BlitAt(levelPicture, largeBox, m_targetSurface);
    DrawMarkers();
    const VCSurfaceId frame = Picture(kFrameResource, 2);
    const VCGeoVector2D size = SurfaceSize(frame);
    BlitAt(frame,
           VCGeoBoundingBox2D(largeBox.min.x, largeBox.min.y, largeBox.min.x + size.x,
                              largeBox.min.y + size.y),
           m_targetSurface);
}

// Takes one step and draws it. Opening goes 0.5, 0.25, 0.125, 0.0625, then 0.03125 falls under
// kOpenBelow and ends it with the full picture. Closing goes 0.2, 0.4, 0.8 and ends there, having
// shown 0.8, 0.6 and 0.2 of each side.
void MWMinimap::DrawAnimation()
{
    if (opening != 0) {
        animation *= 0.5f;
        if (animation < kOpenBelow) {
            animation = 0.0f;
            expanded = 1;
        }
    } else {
        animation *= 2.0f;
        // A restored closing value such as 0.6 doubles to 1.2, which would make the shown part
        // negative.
        if (animation >= 1.0f) animation = kClosedFrom;
    }
    // Worked out before the end of closing resets animation to 0; taken after that, it would show
    // the whole map on the last frame.
    const float shown = 1.0f - animation;
    const float w = shown * (largeBox.max.x - largeBox.min.x);
    const float h = shown * (largeBox.max.y - largeBox.min.y);
    // Source and target have the same size, so the picture is not scaled: its upper left part
    // slides out of the lower right corner.
    const VCGeoBoundingBox2D source(0.0f, 0.0f, w, h);
    const VCGeoBoundingBox2D to(largeBox.max.x - w, largeBox.max.y - h, largeBox.max.x,
                                largeBox.max.y);
    // The map is closed from the next frame on; this one still draws.
    if (animation >= kClosedFrom && opening == 0) {
        animation = 0.0f;
        expanded = 0;
    }
    if (levelPicture != 0 && w > 0.0f && h > 0.0f)
        m_drawManager->Blit(levelPicture, &source, m_targetSurface, &to, kVCBlitColorKey);
}

void MWMinimap::DrawViewRectangle()
{
    const float zoom = engine->zoom != 0.0f ? engine->zoom : 1.0f;
    const VCGeoPoint2D origin = engine->cameraPosition;
    const VCGeoPoint2D a = MapToMinimap(origin);
    // The covered strip is taken off after the division by zoom, so it counts in level units: from
    // 100, with a view 480 high at zoom 2, the lower edge is 100 + 240 - 58 = 282.
    const VCGeoPoint2D b =
        MapToMinimap(VCGeoPoint2D(origin.x + engine->viewSize.x / zoom,
                                  origin.y + engine->viewSize.y / zoom - kCoveredViewBottom));
    m_drawManager->DrawRect(
        m_targetSurface,
        VCGeoBoundingBox2D(std::floor(a.x), std::floor(a.y), std::floor(b.x), std::floor(b.y)), 0,
        0);
}

void MWMinimap::DrawMarkers()
{
    if (!HasLevelSize()) return;
    DrawViewRectangle();
    const bool olmedo = engine->olmedo != nullptr;
    // This sorts the world's own list in place, so the drawing order has to be put back after the
    // loop; a return in between would leave the list in map order. Later elements' markers cover
    // earlier ones.
    std::stable_sort(engine->elementList.begin(), engine->elementList.end(), CompareMapOrder);
    for (const MWElement* element : engine->elementList) {
        if (element == nullptr || element->active != 1) continue;
        const int32_t marker = MarkerFor(*element, olmedo);
        if (marker != kNoMarker) DrawMarker(*element, marker, largeBox);
    }
    engine->SortElementsForDrawing();
}

void MWMinimap::DrawMarker(const MWElement& element, int32_t marker, const VCGeoBoundingBox2D& box)
{
    if (element.sprite == nullptr) return;
    const VCSurfaceId picture = Picture(kMarkerResource, marker);
    if (picture == 0) return;
    const VCGeoVector2D size = SurfaceSize(picture);
    VCGeoPoint2D point = element.sprite->GetPosition();
    if (MWElementKind::IsHorse(element.kind)) point.y += kHorseMarkerDrop;
    const VCGeoPoint2D at = MapToMinimap(point);
    const VCGeoPoint2D corner(at.x - static_cast<float>(static_cast<int32_t>(size.x) / 2),
                              at.y - static_cast<float>(static_cast<int32_t>(size.y) / 2));
    // Judged by the upper left corner alone, so a marker may reach past the right and lower edges
    // by nearly its own size.
    if (!box.Contains(corner)) return;
    BlitAt(picture, VCGeoBoundingBox2D(corner.x, corner.y, corner.x + size.x, corner.y + size.y),
           m_targetSurface);
}

bool MWMinimap::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSource);
    // Reading and writing share this sequence, which is the block's layout; the reserved fields
    // hold their places in it.
    record.Field(orderFlag).Field(opening).Field(expanded).Field(reservedByte);
    record.Field(animation).Field(reservedWord);
    if (!record.Ok()) return false;
    // Opening halves from 1.0 and closing doubles from 0.1: a value outside 0 to 1 (or NaN)
    // would animate for ever, or hold the end of the mission's close.
    if (file.IsReading() && !(animation >= 0.0f && animation <= kOpeningStart)) return false;
    // A reference that cannot be read fails the block: the fields after it would be shifted.
    return SerializeElementRef(file, companion);
}
