// The base of every entity of a level: its id, level type code, kind bits, active flag, its own
// event record and the sprite that carries its place, and the 28 virtual operations through
// which the world, the draw pass, sequences and behaviours drive it. The world owns elements.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/MWHandleRegistry.h"
#include "Elements/MWElementEvent.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

class VCDrawManager;
class VCFile;
class MWElementActor;
class MWFastFindGrid;
class MWFrameHolder;
class MWGraphicConfig;
class MWPathFinder;
class MWPositionInterface;
class MWRepulsiveLine;
class MWRepulsivePoint;
class MWSequenceElement;
class MWSequenceManager;
class MWPlayerProfile;
class MWSprite;

class MWElement : public MWHandled<MWElement> {
public:
    static constexpr int32_t kNoSurface = -1;
    static constexpr int32_t kNoMaskSector = -1;
    static constexpr uint16_t kNoMotionArea = 0xFFFF;
    // What GetIndex answers for elements that have no place in the engine's lists.
    static constexpr uint8_t kNoIndex = 42;
    // GetSizeClass of elements without one.
    static constexpr int kNoSizeClass = 3;

    MWElement();
    MWElement(const MWElement&) = delete;
    MWElement& operator=(const MWElement&) = delete;

    // Slot 0 and on, in the order the world relies on.
    virtual ~MWElement();
    virtual bool IsSpecialVillain();
    virtual bool GetSettingFlag();
    virtual bool ReservedQuery3();
    virtual bool IsCarrying();
    virtual bool ReservedQuery5();
    virtual int GetSizeClass();
    virtual uint8_t GetIndex();
    virtual VCGeoVector2D GetReferencePoint();
    virtual MWElementEvent* GetCursorEvent(MWElementActor* actor) = 0;
    virtual void PerformAction(uint16_t orderCode, const VCGeoPoint2D& point, uint32_t flags,
                               MWElementActor* actor) = 0;
    virtual bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor,
                                  int actionType) = 0;
    virtual MWElementEvent* Draw(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox,
                                 int32_t pass, uint32_t drawFlags) = 0;
    virtual bool Update() = 0;
    virtual float GetFrameStep();
    virtual void GetSightPoints(MWVector3D& first, MWVector3D& second, MWVector3D& third);
    virtual uint32_t LoadFromLevel(VCFile& file) = 0;
    virtual bool Serialize(VCFile& file);
    virtual void OnSequenceEnded(MWSequenceElement* step);
    virtual bool AcceptSequence(MWSequenceElement* step);
    virtual void HandleSequenceCommand(MWSequenceElement* step);
    virtual bool IsElementInFront(MWElement* other);
    virtual void OnDeath();
    virtual bool IsInAlertingAction();
    // Adds the element's own repulsive points and lines, unless `asker` is its own position.
    virtual void AddRepulsivePoints(CursorList<MWRepulsivePoint*>& points,
                                    CursorList<MWRepulsiveLine*>& lines,
                                    const MWPositionInterface* asker);
    virtual void SetMaskSector(int32_t id);
    virtual int32_t GetMaskSector();
    virtual int32_t RefreshMaskSector();

    // True when this element is drawn before the other: layer, then depth, then id.
    bool CompareDrawOrder(const MWElement& other) const;
    void PlaceAtActor(MWElementActor* actor, bool atCarryPoint);
    const VCGeoBoundingBox2D& GetSpriteBounds() const;
    uint16_t GetMotionAreaId() const;
    void SetMotionAreaById(uint16_t sectorId);
    void ApplyGraphicOption(const MWGraphicConfig& options);
    void SetPosture(int32_t posture);
    void RegisterWithRailroadSectors();

    // Accessors of the element family.
    const VCGeoPoint2D& GetPosition() const;
    bool IsHuman() const { return (kind & 7) == 7; }
    bool IsOpalSpecialActive() const;
    // True when some NPC's behaviour is aimed at this element; defined with the actor.
    bool IsTargetOfNPCBehaviour();
    void SyncSpriteFrame(const MWSprite& other);
    // The sprite shows the animation in its own direction at the other sprite's frame and tick;
    // nothing changes when the sprite has no such animation.
    void SyncAnimationFrame(uint32_t animation, const MWSprite& other);
    // The frames of one of the sprite's animations; 0 when it has none.
    uint16_t GetAnimationFrameCount(uint32_t animation) const;
    float GetAvoidanceRadius() const;

    // GetHandle and FromHandle (MWHandled): scripts pass elements by their handle, which is
    // non-zero and stable for the element's life; a released handle resolves to null.

    // The creation counter of element ids; the world object resets it for each mission.
    static uint32_t gElementCounter;

    uint32_t id = 0;
    uint16_t typeCode = 0;
    uint32_t kind = 0;
    uint8_t active = 1;
    // Set while a level script has taken the element off the level.
    uint8_t offLevel = 0;
    MWElementEvent eventRecord;
    MWSprite* sprite = nullptr;
    int32_t pictureSurface = kNoSurface;
    int32_t outlineSurface = kNoSurface;
    // The picture and outline surfaces of the sprite's frame size, the outline wider and taller
    // by the margin; none without a draw manager or a frame size.
    void CreateFrameSurfaces(uint16_t outlineMargin);
    MWSequenceManager* sequenceManager = nullptr;
    VCDrawManager* drawManager = nullptr;
    MWFastFindGrid* grid = nullptr;
    MWFrameHolder* frameHolder = nullptr;
    MWPathFinder* pathFinder = nullptr;
    uint8_t relocationPending = 0;
    VCGeoPoint2D relocationPoint;
    uint8_t reservedFlag = 0;
    uint16_t reservedWord = 0xFFFF;
    int32_t maskSector = kNoMaskSector;
    uint16_t minimapCode = 1;
    uint8_t tintOption = 1;
    uint16_t tintColour = 0;
    uint16_t colour1 = 0;
    uint16_t colour2 = 0;
    uint16_t colour3 = 0;
};

// The element of that id in the main list, then the item list, skipping empty entries; null
// when neither holds it.
MWElement* FindElementById(uint32_t id, const std::vector<MWElement*>& mainList,
                           const std::vector<MWElement*>& itemList);
