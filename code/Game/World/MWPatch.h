// A picture patch: a piece of the level's background that is swapped in and out at run time
// (a door that opens, a roof taken away, a wall broken), switching level geometry and a door's
// lock state with it. Read from the level file and owned by the grid through its layer's patch
// list; the sectors, masks, obstacles and lines it switches belong to the grid.
#pragma once

#include <cstdint>
#include <vector>

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWConnection;
class MWElement;
class MWElementFX;
class MWFastFindGrid;
class MWLine;
class MWMask;
class MWSector;
class MWSectorPatch;
class MWSightObstacle;
class VCFile;

class MWPatch {
public:
    // Animations of the effect element: shown when released, the transition, shown when applied.
    static constexpr uint16_t kAnimationReleased = 148;
    static constexpr uint16_t kAnimationTransition = 149;
    static constexpr uint16_t kAnimationApplied = 150;
    // Kinds of the patch's polygons.
    static constexpr uint32_t kPictureKind = 0x44;
    static constexpr uint32_t kWallKind = 0x42;
    static constexpr uint32_t kPresenceKind = 0x104;
    static constexpr uint32_t kSecondKind = 0x04;
    // Added to both with kind variant 0: the grid gives the presence polygon edge lines.
    static constexpr uint32_t kReactingEdgesBit = 0x80;
    // Cells of the record's box are 64 map units and 64 pixels.
    static constexpr uint32_t kCellPixels = 64;
    // What Load answers when the record cannot be used.
    static constexpr uint32_t kLoadFailed = 0xFFFFFFFFu;

    MWPatch() = default;
    MWPatch(const MWPatch&) = delete;
    MWPatch& operator=(const MWPatch&) = delete;
    // Deletes the picture surface and the sectors the grid never took over.
    ~MWPatch();

    // Reads the record and applies its mask and obstacle references; answers the bytes read, or
    // kLoadFailed for a record that names what does not exist or does not fit the background.
    uint32_t Load(VCFile& file, MWFastFindGrid& grid);
    // Switches the patch (with its transition when it has one).
    void Update();
    // The switch itself: apply, or release an applied patch that is not locked.
    void Toggle();
    // Back to the released state, background and door as before the patch was applied.
    void Restore();
    void OnActorEnter(MWElement* actor);
    void OnActorLeave(MWElement* actor);
    bool FindActor(MWElement* actor);
    // Enables the geometry of one state and disables that of the other.
    void ApplyState(bool appliedState);
    // Exchanges the picture and the background under it, and refreshes the view over it.
    void SwapPicture();
    // Exchanges the door's four lock bytes with the patch's alternate bytes.
    void SwapDoorState();
    bool Serialize(VCFile& file);

    // The sectors the patch still owns (made by Load, not yet registered in the grid). The grid
    // takes them over one by one as it registers them.
    void HandOver(MWSector* sector);

    uint8_t applied = 0;
    uint8_t locked = 0;
    uint8_t reacting = 0;
    uint8_t initialReacting = 0;
    uint8_t kindVariant = 0;
    uint8_t zero = 0;
    uint8_t initialKindVariant = 0;
    uint8_t animated = 0;
    uint8_t animateOnRelease = 0;
    uint8_t animateOnSwitch = 0;
    uint8_t animateOnApply = 0;
    uint8_t transitionRunning = 0;
    VCGeoPoint2D position;
    // Size in pixels of the picture and the background box it covers.
    uint16_t width = 0;
    uint16_t height = 0;
    VCSurfaceId picture = 0;
    MWElementFX* element = nullptr;
    CursorList<MWMask*> masksReleased;
    CursorList<MWMask*> masksApplied;
    CursorList<MWSightObstacle*> obstaclesReleased;
    CursorList<MWSightObstacle*> obstaclesApplied;
    CursorList<MWSector*> sectorsReleased;
    CursorList<MWSector*> sectorsApplied;
    CursorList<MWLine*> linesReleased;
    CursorList<MWLine*> linesApplied;
    // The layer the patch is registered on.
    uint16_t layer = 0;
    uint16_t area = 0;
    VCGeoPoint2D referencePoint;
    MWSectorPatch* presencePolygon = nullptr;
    MWSectorPatch* secondPolygon = nullptr;
    MWSectorPatch* picturePolygons[2] = {nullptr, nullptr};
    // The door whose picture this patch is; set by the connection reader.
    MWConnection* door = nullptr;
    // Locked for player characters, lock-pickable, closed to hostile NPCs, closed to civilians:
    // the lock state the door takes when the patch switches.
    uint8_t alternateDoorBytes[4] = {0, 0, 0, 0};
    CursorList<MWElement*> actorsInside;
    // Set by the view while the pointer is over the patch (or the modifier lights every
    // patch): the effect that shows the patch then fills the patch's sectors.
    uint8_t highlight = 0;

private:
    // The parts of Load; each false for a record it cannot use.
    bool ReadHeader(VCFile& file);
    bool ReadPicture(VCFile& file);
    bool ReadReferences(VCFile& file, MWFastFindGrid& grid);
    bool ReadPolygons(VCFile& file, MWFastFindGrid& grid);
    // The element becomes active and shows the animation stopped on its first or last frame.
    void ShowElement(uint16_t animation, bool lastFrame);
    void HideElement();

    std::vector<MWSector*> m_ownSectors;

public:
    // The picture sector of the current state: the applied one while applied, the released one
    // otherwise; none while the patch switches.
    MWSector* GetCurrentSector() const;
};
