// The gunpowder trails of the running mission: every dot Hollis has laid, the fire that runs
// along them one dot a tick towards his charge, the heating and stamping that light and stop it,
// their drawing and their part of a save. The world owns the one instance.
#pragma once

#include "Elements/MWLocation.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>
#include <memory>

class MWElementActor;
class MWElementActorPC;
class MWElementObject;
class MWFrameHolder;
class MWSector;
class MWSequence;
class MWSound;
class MWSoundSource;
class MWSprite;
class VCDrawManager;
class VCFile;
class VCGeoBoundingBox2D;
class VCResourceManager;
struct GameInput;

// One dot of a trail. Dots are never removed one by one, so `index` stays its place in the list.
struct MWPowderDot {
    // States: laid and unlit, burning in phases 1 to 3, spent (burnt, stamped out or hidden).
    static constexpr uint16_t kUnlit = 0;
    static constexpr uint16_t kLastPhase = 3;
    static constexpr uint16_t kSpent = 4;

    uint16_t layer = 0;
    uint16_t state = kUnlit;
    uint16_t index = 0;
    MWSector* area = nullptr;
    // (x, y - z) of the world position; every distance test uses it.
    VCGeoPoint2D screenPoint;
    MWVector3D worldPosition;
    // The dots the fire passes to from this one (not owned).
    CursorList<MWPowderDot*> neighbours;

    bool IsLive() const { return state < kSpent; }
    // Where an NPC walks to reach the dot.
    MWLocation GetLocation() const { return MWLocation{screenPoint.x, screenPoint.y, area, layer}; }
};

class MWPowderMark {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    static constexpr uint32_t kPicturesResource = 82;
    static constexpr uint32_t kFuseSound = 114;
    // Consecutive dots further apart than this in x or y break the chain; a front this close to
    // the charge sets it off.
    static constexpr float kLinkReach = 10.0f;
    // Hits on the same dot beyond this light it.
    static constexpr uint16_t kHeatHits = 20;
    static constexpr uint32_t kStartDots = 10;
    static constexpr uint32_t kOrderLight = 105;

    MWPowderMark();
    virtual ~MWPowderMark();
    MWPowderMark(const MWPowderMark&) = delete;
    MWPowderMark& operator=(const MWPowderMark&) = delete;

    // The running mission's trails; null when no world lives.
    static MWPowderMark* GetInstance();

    int32_t LoadResources(VCResourceManager* resources);

    // Laying.
    bool AddDot(const MWVector3D& position, MWSector* dotArea, uint16_t dotLayer, bool visible);
    // The ten hidden dots from the charge towards the character that start a trail.
    void LayStartDots(const MWElementActor* character);
    void BuildNeighbourLinks();

    // Lighting, burning and stopping.
    void Ignite(uint32_t index);
    bool UpdateBurning();
    bool HeatDotAt(const VCGeoPoint2D& point);
    bool FindDotNear(const VCGeoPoint2D& point, uint32_t& index);
    bool OrderIgnition(GameInput& record, const VCGeoPoint2D& point, uint16_t mouseEvents,
                       MWElementActorPC* character);
    void StampOut(uint32_t index);

    bool Draw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox);
    // Both directions; a bad count, index or marker fails the block.
    bool Serialize(VCFile& file);
    // Deletes every dot and empties the fronts and the fuse list (the sources stay the sound
    // system's).
    void Clear();

    // Queries of the NPCs and the hostile behaviour.
    MWPowderDot* GetDotAt(uint32_t index);
    uint32_t GetDotCount() const { return dots.GetCount(); }
    // Null when there is no such dot.
    const MWVector3D* GetLastDotPosition();
    const MWVector3D* GetIgnitionDotPosition();
    bool HasLiveTrail() const;
    bool IsChargeActive() const;

    // Fields, in record order.
    std::unique_ptr<MWSprite> sprite;
    VCSurfaceId scratchSurface = kVCInvalidSurfaceId;
    CursorList<MWPowderDot*> dots;
    uint8_t burning = 0;
    uint16_t heatCount = 0;
    uint16_t heatDot = kNone;
    MWElementObject* charge = nullptr;
    VCDrawManager* drawManager = nullptr;
    MWFrameHolder* frameHolder = nullptr;
    MWSequence* pendingSequence = nullptr;
    CursorList<MWPowderDot*> fronts;
    uint16_t ignitionDot = kNone;
    uint16_t lastDot = 0;
    uint8_t stampedOut = 0;
    CursorList<MWSoundSource*> fuseSounds;

private:
    // The newest live dot whose centre lies closer than the reach; -1 when none.
    int32_t FindLiveDot(const VCGeoPoint2D& point, float reach);
    VCGeoPoint2D HalfFrameSize() const;
    void UpdateFuseSounds(MWSound* sound, uint32_t frontCount);
    void BurnFront(MWPowderDot& front, MWSoundSource* source);
    void DrawDot(const MWPowderDot& dot, VCSurfaceId target, float zoom,
                 const VCGeoBoundingBox2D& visibleBox);
    bool SerializeDots(VCFile& file, uint32_t count);
    bool SerializeLinks(VCFile& file, uint32_t count);
    bool SerializeFronts(VCFile& file);
    bool SerializeFuses(VCFile& file);
    bool SerializeTail(VCFile& file);
    static MWSound* EnabledSound();

    static inline MWPowderMark* gInstance = nullptr;
};
