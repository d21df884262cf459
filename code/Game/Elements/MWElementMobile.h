// A vehicle of the level (a waggon, a locomotive, a handcar): a group of visible parts (masked
// effects that the element list owns and draws) moved as one along a way of waypoints, at the
// speed its waypoints' commands set. It carries its blocking outline, sight obstacles and
// repulsive points with it, may make engine and brake sounds, and runs over the humans in its
// way. A train also lays a railroad sector along its track; a mobile with an operating point is
// driven by Olmedo. The mobile itself is invisible.
//
// Level record (CART hunk, read by LoadFromLevel), positions relative to the mobile's origin:
//   u16 part count; per part a u16 type code (skipped) and an effect record
//   u16 sight obstacle count; per obstacle a sight obstacle record
//   footprint polygon: u16 count, count pairs of i16 x, y
//   u8 has sounds [i16 a, b, c: sound point (a, b + c, c)]
//   u8 shake
//   u8 operable [i16 x, y: operating point]
//   u16 way index, u16 start waypoint, u16 reference waypoint (0xFFFF the track's end)
//   u8 train [u32 track half-width, u16 display order]
//   u16 view area: index of a sight obstacle in the grid's table, 0 none
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AI/MWPath.h"
#include "Elements/MWElement.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DArray.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

struct GameInput;
class MWConnection;
class MWElementFXMasked;
class MWLine;
class MWLineDisplayOrder;
class MWSaveRecord;
class MWSector;
class MWSectorRailroad;
class MWRepulsiveLine;
class MWRepulsivePoint;
class MWSightObstacle;
class MWSoundSource;
class MWWaypoint;

class MWElementMobile : public MWElement {
public:
    // What BuildRailroadSectors made of a mobile.
    enum class RailroadResult {
        NotATrain,
        Built,
        Failed
    };

    // Opcodes of the waypoint command lists.
    static constexpr uint8_t kCommandAnimation = 128;
    static constexpr uint8_t kCommandSpeed = 129;
    static constexpr uint8_t kCommandAccelerate = 130;
    static constexpr uint8_t kCommandWait = 131;
    static constexpr uint8_t kCommandLoop = 132;
    static constexpr uint8_t kCommandPartsAnimation = 133;
    static constexpr uint8_t kCommandDirection = 134;
    static constexpr uint16_t kNoReferenceWaypoint = 0xFFFF;
    // The animation speed factor of parts that stand still.
    static constexpr float kStillFactor = 1000000.0f;

    MWElementMobile();
    ~MWElementMobile() override;
    MWElementMobile(const MWElementMobile&) = delete;
    MWElementMobile& operator=(const MWElementMobile&) = delete;

    // ---------------------------------------------------------------------------------------
    // Element slots.
    bool IsSpecialVillain() override { return false; }
    bool GetSettingFlag() override { return false; }
    bool ReservedQuery3() override { return false; }
    bool IsCarrying() override { return false; }
    bool ReservedQuery5() override { return false; }
    int GetSizeClass() override { return 3; }
    MWElementEvent* GetCursorEvent(MWElementActor* actor) override;
    void PerformAction(uint16_t orderCode, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor) override;
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor,
                          int actionType) override;
    MWElementEvent* Draw(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox,
                         int32_t pass, uint32_t drawFlags) override;
    bool Update() override;
    uint32_t LoadFromLevel(VCFile& file) override;
    bool Serialize(VCFile& file) override;
    void OnSequenceEnded(MWSequenceElement*) override {}
    bool AcceptSequence(MWSequenceElement*) override { return false; }
    void HandleSequenceCommand(MWSequenceElement* step) override;
    bool IsElementInFront(MWElement*) override { return false; }
    void OnDeath() override {}
    bool IsInAlertingAction() override { return false; }
    void AddRepulsivePoints(CursorList<MWRepulsivePoint*>&, CursorList<MWRepulsiveLine*>&,
                            const MWPositionInterface*) override
    {}
    int32_t GetMaskSector() override { return -1; }
    int32_t RefreshMaskSector() override { return -1; }

    // The action with the player's input: plan mode builds the plan instead of acting.
    void PerformAction(GameInput& input, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor);

    // ---------------------------------------------------------------------------------------
    // Operations.

    // For a train: the railroad sector and its two display-order lines (the engine's grid owns
    // them once registered). A train whose footprint the track line does not cross twice, or
    // whose way's ends coincide, fails (reported).
    RailroadResult BuildRailroadSectors(uint32_t trainCount, MWSector*& sector, MWLine*& first,
                                        MWLine*& second);
    // Two engine sources and a brake source with the engine's sound system, for a mobile with
    // sounds.
    void CreateSoundSources();
    // An item of a building that travels with the train.
    void AddWaggonBuilding(MWConnection* item);
    // Fills the sectors of carried items whose debug drawing was deferred to the mobile.
    void RefreshWaggonBuildings();
    void SetOperatorPC(MWElement* character) { operatorPC = character; }
    // The 16-step direction from the first to the last waypoint of its way; 0 without a way.
    uint16_t GetWayDirection() const;
    void SetPartsAnimation(uint32_t animation);
    void SetDirection(uint16_t newDirection);
    void MoveBy(const VCGeoVector2D& v);
    void StepMovement();
    void RunWaypointCommands();
    // Runs the command at the command position; false when the commands pause.
    bool RunWaypointCommand();
    void ScareAnimalsNearTrain();

    // The unit vector of the track, last point of the path minus the first; zero without one.
    void GetTrackVector(VCGeoVector2D& out) const
    {
        out = path.size() < 2 ? VCGeoVector2D() : path.back().VectorFrom(path.front());
    }
    // The direction the mobile last set out in.
    VCGeoVector2D GetFacingVector() const { return facing; }
    // The waypoint the walker stands at; null without one.
    MWWaypoint* GetWalkerWaypoint() const;

    // ---------------------------------------------------------------------------------------
    // Fields.
    uint8_t stopped = 0;
    // The visible parts; the level's element list owns them.
    std::vector<MWElementFXMasked*> parts;
    std::vector<MWSightObstacle*> sightObstacles;
    // The outline the mobile covers (kind 0x42), carried along; outline and boundingBox name its
    // polygon and box.
    std::unique_ptr<MWSector> footprint;
    MWSector& outline;
    VCGeoBoundingBox2D& boundingBox;
    CursorList<MWRepulsivePoint*> points;
    CursorList<MWRepulsiveLine*> lines;
    MWPath walker;
    // The waypoint whose commands run; null while driving.
    MWWaypoint* currentWaypoint = nullptr;
    // Next command to run, inside the current waypoint's command bytes; null when none.
    const uint8_t* commandPosition = nullptr;
    uint16_t commandBytesLeft = 0;
    uint32_t waitTicks = 0;
    float speed = 10.0f;
    float targetSpeed = 0.0f;
    float acceleration = 0.0f;
    // Box of the sight obstacles.
    VCGeoBoundingBox2D bounds;
    uint8_t shake = 0;
    std::vector<VCGeoPoint2D> partOffsets;
    uint32_t partsAnimation = 0;
    uint8_t operable = 0;
    VCGeoPoint2D operatingPoint;
    MWElement* operatorPC = nullptr;
    uint8_t hasSounds = 0;
    float soundPoint[3] = {0.0f, 0.0f, 0.0f};
    uint32_t noiseCountdown = 10;
    uint32_t noisePeriod = 5;
    // The train byte: a train lays a railroad sector, and walkers whose step its parts block
    // board it.
    uint8_t moving = 0;
    MWSectorRailroad* railroad = nullptr;
    uint16_t referenceWaypoint = kNoReferenceWaypoint;
    // Stored plus 1.
    uint16_t displayOrder = 0;
    float trackHalfWidth = 0.0f;
    // Where the track line through the anchor leaves the outline: r1 behind (the back point),
    // r2 ahead (the front point); r3 the front point with the mobile at the reference waypoint
    // (the front reference; the back one is backReference). The railroad keeps the reference
    // point itself.
    VCGeoPoint2D r1;
    VCGeoPoint2D r2;
    VCGeoPoint2D r3;
    VCGeoPoint2D backReference;
    CursorList<MWConnection*> waggonBuildings;
    uint8_t nextEngineSource = 1;
    MWSoundSource* engineSources[2] = {nullptr, nullptr};
    MWSoundSource* brakeSource = nullptr;
    uint8_t braking = 0;
    CursorList<MWElement*> animalsNear;

    // The track's two ends (ordered by x) and the unit moving direction.
    std::vector<VCGeoPoint2D> path;
    VCGeoVector2D facing{1.0f, 0.0f};
    // The move of this tick; zero when the mobile did not move.
    VCGeoVector2D lastMove;
    MWLineDisplayOrder* frontLine = nullptr;
    MWLineDisplayOrder* backLine = nullptr;

    // One countdown for the engine sounds of all mobiles.
    static uint32_t gEngineSoundCountdown;

private:
    // A waypoint's place as a point.
    static VCGeoPoint2D PointOf(const MWWaypoint& waypoint);
    // The start waypoint's point; the position is saved relative to it.
    VCGeoPoint2D StartPoint() const;
    // Moves everything the mobile carries but its sprite and parts.
    void TranslateCarried(const VCGeoVector2D& v);
    // The level record's sections, in their order; each reports what it cannot read.
    bool LoadParts(VCFile& file);
    bool LoadSightObstacles(VCFile& file);
    bool LoadFootprint(VCFile& file);
    bool LoadTail(VCFile& file, uint16_t& wayIndex, uint16_t& viewIndex);
    bool TakeWay(uint16_t wayIndex);
    void PlaceAtStartWaypoint(const MWWaypoint& first, MWSightObstacle* viewArea);
    // The railroad's steps: the track's ends on the outline, the sector, the display lines.
    bool FindTrackEnds(const VCGeoVector2D& track);
    MWSectorRailroad* MakeRailroad(const VCGeoPoint2D& a, const VCGeoPoint2D& b);
    void AddTrackDisplayLines(MWSectorRailroad& rail, const VCGeoPoint2D& a, const VCGeoPoint2D& b,
                              int32_t level);
    void UpdateSounds();
    void SetPartsSpeedFactor();
    // The save record's sections, in their order.
    bool SerializePlace(MWSaveRecord& record, VCFile& file);
    bool SerializeWaypointCursor(MWSaveRecord& record, VCFile& file);
    bool SerializeMotion(MWSaveRecord& record, VCFile& file);
    bool SerializeAnimalsNear(MWSaveRecord& record, VCFile& file);
    bool SerializeSoundSources(MWSaveRecord& record, VCFile& file);

    uint16_t m_startWaypoint = 0;
};
