// Placeholder for the gunpowder trails of the level, owned by the world: the tick advances the
// burning ones, the overlays load their sprites and NPCs look at the trail's dots. The player-character subsystem replaces it.
// Replaced by: the gunpowder trails that a player character lays, lights and that burn along to
//   their end.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Elements/MWLocation.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/MWVector3D.h"

#include <cstdint>
#include <vector>

class MWElement;
class MWElementActor;
class VCGeoPoint2D;
struct GameInput;
class MWSector;
class VCFile;
class VCResourceManager;
class VCGeoBoundingBox2D;

// One dot of a laid trail: where it lies, the point at which observers look, and its place in
// the trail's list when it was laid (dots are never removed one by one, so it stays its place).
struct MWPowderDot {
    MWLocation location;
    MWVector3D lookPosition;
    uint16_t index = 0;
    // The dot on the map (the location's point at height 0), and the layer and area it lies
    // on, as the NPCs that run to stamp it out read them.
    MWVector3D worldPosition{};
    uint16_t layer = 0;
    MWSector* area = nullptr;
};

class MWPowderMark {
public:
    // The world's one trail list becomes the instance GetInstance answers while it lives.
    MWPowderMark();
    virtual ~MWPowderMark();
    MWPowderMark(const MWPowderMark&) = delete;
    MWPowderMark& operator=(const MWPowderMark&) = delete;

    // The running mission's trails; null when no world lives.
    static MWPowderMark* GetInstance();

    // Every dot of every trail in the order laid, owned; none when no trail lies.
    CursorList<MWPowderDot*> dots;
    // Appends a dot whose index is its place in the list; it becomes the newest.
    MWPowderDot* AddDot(const MWLocation& location, const MWVector3D& lookPosition);
    // The index of the newest dot laid; 0 with none. It may lie past the list after a Clear.
    uint32_t lastDot = 0;
    // An NPC stamps the dot out; the trails that burn are the player-character subsystem's, so
    // only the dots asked for are kept, in order.
    void StampOut(const MWPowderDot* dot) { stampedDots.push_back(dot); }
    std::vector<const MWPowderDot*> stampedDots;
    // The dot at a 0-based index; null past the list.
    MWPowderDot* GetDotAt(uint32_t index);
    uint32_t GetDotCount() const { return dots.GetCount(); }
    // Deletes every dot.
    void Clear();

    // The dot within 10 of the point and the order to walk to one and light it belong to the
    // trails that burn; until they exist no dot is found and no order is given.
    bool FindDotNear(const VCGeoPoint2D& point, uint32_t& index) const
    {
        (void)point;
        (void)index;
        return false;
    }
    bool OrderIgnition(GameInput& record, const VCGeoPoint2D& point, uint16_t mouseEvents,
                       MWElementActor* character)
    {
        (void)record;
        (void)point;
        (void)mouseEvents;
        (void)character;
        return false;
    }

    // How many trails burn, the dot burning now (null when none) and whether an NPC has
    // reported it, and the element attached to the trail's end.
    uint16_t burningCount = 0;
    const MWPowderDot* burningPoint = nullptr;
    uint8_t burningReported = 0;
    MWElement* trailEndElement = nullptr;

    void UpdateBurning() { ++burnUpdates; }
    bool LoadResources(VCResourceManager* resources);

    uint32_t burnUpdates = 0;
    uint32_t resourceLoads = 0;

    // Its part of a save.
    bool Serialize(VCFile& file);

    // Draws the trails; none are drawn yet, the calls are counted.
    bool Draw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox)
    {
        (void)target;
        (void)zoom;
        (void)visibleBox;
        ++drawCalls;
        return true;
    }
    uint32_t drawCalls = 0;

private:
    static inline MWPowderMark* gInstance = nullptr;
};
