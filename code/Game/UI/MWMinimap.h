// The map window of the head-up display: closed, a small framed button in the lower right
// corner; open, the level's overview picture with the view's rectangle and one marker per
// element. A left click on the open map moves the camera there; the map key or a right click
// closes it; opening and closing roll the map out of and back into the corner. The mission
// object owns it; the world, the orders, the level load and the save reach it through
// Instance().
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "VCLIBNG/UI/VCFrameWnd.h"

#include <cstdint>
#include <string>

class MWElement;
class MWEngine;
class VCFile;

class MWMinimap : public VCFrameWnd {
public:
    // Frame pictures: 0 the closed map, 1 the closed map under the pointer, 2 the frame laid
    // over the open map.
    static constexpr uint32_t kFrameResource = 185;
    // Twelve markers, chosen by MarkerFor.
    static constexpr uint32_t kMarkerResource = 186;
    static constexpr int32_t kNoMarker = -1;
    static constexpr float kMargin = 5.0f;
    // The bottom of the view that the head-up display covers.
    static constexpr float kCoveredViewBottom = 58.0f;
    static constexpr float kHorseMarkerDrop = 20.0f;
    static constexpr float kOpeningStart = 1.0f;
    static constexpr float kClosingStart = 0.1f;
    static constexpr float kOpenBelow = 0.05f;
    static constexpr float kClosedFrom = 0.8f;
    // Pointer states.
    static constexpr uint32_t kPointerOff = 0;
    static constexpr uint32_t kPointerOn = 1;
    static constexpr uint32_t kPointerClicked = 2;
    static constexpr uint16_t kLeftButton = 0x001;
    static constexpr uint16_t kRightButton = 0x002;
    // The camera stops following before it is centred.
    static constexpr uint16_t kStopCameraCommand = 6;

    MWMinimap();
    ~MWMinimap() override;

    // The minimap of the running mission; null when none exists.
    static MWMinimap* Instance();

    // Create's fields, the global draw manager and world and the world's overview picture,
    // then the boxes as SetBox lays them out.
    bool CreateEx(const std::u16string& windowTitle, const VCGeoBoundingBox2D& windowBox,
                  uint32_t windowId, VCResourceManager* resources);
    // The closed map at the box's corner with frame picture 0's size; the open map grows up
    // and to the left from the closed map's lower right corner.
    void SetBox(const VCGeoBoundingBox2D& windowBox) override;
    // Starts opening or closing (at once: no animation); nothing while an animation runs or
    // the map is already so.
    void SetExpanded(bool expand, bool atOnce);
    VCUIEvent* ProcessInput(VCUIInputState* state) override;
    void Draw() override;

    // A level point on the open map's inner box; the level's size must not be 0.
    VCGeoPoint2D MapToMinimap(const VCGeoPoint2D& point) const;
    // Whether the picture under a window-relative point is opaque there.
    bool IsOverMap(const VCGeoPoint2D& point);
    // The map's drawing order: objects, then posse, villains, horses and animals on top;
    // then by sprite depth and id.
    static bool CompareMapOrder(const MWElement* a, const MWElement* b);
    // The marker picture of an element (kNoMarker for none); olmedoInLevel decides subtype 15.
    static int32_t MarkerFor(const MWElement& element, bool olmedoInLevel);
    bool Serialize(VCFile& file);

    const VCGeoBoundingBox2D& GetLargeBox() const { return largeBox; }
    const VCGeoBoundingBox2D& GetSmallBox() const { return smallBox; }

    VCSurfaceId levelPicture = 0;
    // The player's map key; 0 for none.
    uint16_t mapKey = 0;
    MWEngine* engine = nullptr;
    uint8_t reservedByte = 0;
    uint16_t reservedWord = 0;
    // The element Fenwu holds linked, set at level load; saved, otherwise unused.
    MWElement* companion = nullptr;
    VCGeoBoundingBox2D largeBox;
    VCGeoBoundingBox2D smallBox;
    uint8_t expanded = 0;
    // Direction of the running animation: 1 opening, 0 closing.
    uint8_t opening = 0;
    // Set by the player's orders in Fenwu's action mode; saved.
    uint8_t orderFlag = 0;
    // 0 when no animation runs.
    float animation = 0.0f;
    uint32_t pointerState = kPointerOff;

private:
    VCSurfaceId Picture(uint32_t resource, int32_t index) const;
    VCGeoVector2D SurfaceSize(VCSurfaceId surface) const;
    bool BlitAt(VCSurfaceId surface, const VCGeoBoundingBox2D& to, VCSurfaceId target);
    void StartOpening();
    void StartClosing();
    void LeftClick(const VCGeoBoundingBox2D& box, const VCGeoPoint2D& point);
    void DrawAnimation();
    void DrawMarkers();
    void DrawViewRectangle();
    void DrawMarker(const MWElement& element, int32_t marker, const VCGeoBoundingBox2D& box);
    bool HasLevelSize() const;
};
