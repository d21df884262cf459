// A passage between two walkable areas: a door, a free-standing passage or gate, or one of the
// two gates of a lift. Side A and side B are joined through the point on A, a middle point and
// the point on B. Owned by the geometry database's connection table.
#pragma once

#include <cstdint>

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class ConnectionLink;
class MWElement;
class MWLocation;
class MWPatch;
class MWSectorDoor;
class MWSectorMotionArea;
class VCFile;
class MWFastFindGrid;
class MWSectorBuilding;

class MWConnection {
public:
    // Kinds: 0 and 3 free-standing, 1 and 2 building doors (2 never lets civilians in),
    // 4 and 5 the gates of a lift.
    static constexpr uint32_t kKindDefault = 0;
    static constexpr uint32_t kKindBuilding = 1;
    static constexpr uint32_t kKindBuildingNoCivilians = 2;
    static constexpr uint32_t kKindGate = 3;
    static constexpr uint32_t kKindLiftGate4 = 4;
    static constexpr uint32_t kKindLiftGate5 = 5;
    // Directions.
    static constexpr uint8_t kDirectionBToA = 0;
    static constexpr uint8_t kDirectionAToB = 1;
    // Movement code of a plain walk, every code's default.
    static constexpr uint32_t kWalkCode = 3;
    // Distance (larger of |dx| and |dy|) within which a location is near an end point.
    static constexpr float kNearEndDistance = 12.0f;
    // Cost of a door-graph link across a building.
    static constexpr float kBuildingLinkCost = 500.0f;

    uint32_t kind = kKindDefault;
    // 0: impassable for everybody but authorised player characters.
    uint8_t usable = 1;
    uint8_t lockedForPlayers = 0;
    uint8_t closedToHostiles = 0;
    // Also closes the passage to horses and animals of subtype 7.
    uint8_t closedToCivilians = 0;
    // Parson may pass a door locked for player characters.
    uint8_t lockPickable = 0;
    MWSectorMotionArea* sideA = nullptr;
    MWSectorMotionArea* sideB = nullptr;
    VCGeoPoint2D pointA;
    VCGeoPoint2D pointB;
    VCGeoPoint2D middlePoint;
    uint16_t layerA = 0;
    uint16_t layerB = 0;
    // Door-graph edges to the other connections of each side; the links are owned globally.
    CursorList<ConnectionLink*> linksB;
    CursorList<ConnectionLink*> linksA;
    uint32_t approachAToB = kWalkCode;
    uint32_t passAToB = kWalkCode;
    uint32_t approachBToA = kWalkCode;
    uint32_t passBToA = kWalkCode;
    // Not owned; null when none.
    MWSectorDoor* doorPolygon = nullptr;
    MWPatch* doorPicture = nullptr;
    uint8_t authorisationOn = 0;
    // A bit per player character (see PlayerBit).
    uint16_t authorisationAToB = 0;
    uint16_t authorisationBToA = 0;
    // Belongs to a wagon of a train; such a door asks for a refresh instead of being drawn.
    uint8_t wagonDoor = 0;
    uint8_t refreshRequest = 0;
    // Scratch of the door-route search.
    float costSoFar = 0.0f;
    float estimate = 0.0f;
    float total = 0.0f;
    uint8_t reached = 0;
    uint8_t searchDirection = 0;
    ConnectionLink* predecessor = nullptr;

    MWConnection() = default;
    MWConnection(const MWConnection&) = delete;
    MWConnection& operator=(const MWConnection&) = delete;

    // Kind and movement codes of a door record's type 0 to 3; other types change nothing.
    void SetDoorType(uint8_t doorType);

    bool CanPass(uint8_t direction, const MWElement* actor) const;
    uint32_t GetApproachCode(uint8_t direction, uint32_t code) const;
    uint32_t GetPassAnimation(uint8_t direction, uint32_t code) const;
    bool IsNearEndPoint(const MWLocation& location) const;
    // Links this and other across every area they share.
    void LinkTo(MWConnection* other);
    // Lets a player character through in a direction and turns the authorisation check on.
    void SetAuthorisation(const MWElement* playerCharacter, uint8_t direction);
    bool PassAuthorisation(const MWElement* actor, uint8_t direction) const;
    // The lock and authorisation state, closed by the marker; the usable byte is not saved.
    bool Serialize(VCFile& file);

    // The authorisation bit of a player character's kind; 0 for any other kind.
    static uint16_t PlayerBit(uint32_t kind);

private:
    bool PlayerMayPass(const MWElement* actor) const;
    bool HumanMayPass(const MWElement* actor, bool civiliansAllowed) const;
    static uint32_t AdjustCode(uint32_t ownCode, uint32_t code, bool passCode);

    // ---------------------------------------------------------------------------------------
    // Level record.
public:
    // The door record: lock bytes, door polygon, the three points with their sides, the door
    // picture. Side A (and side B without a building) must name motion areas on layers below
    // L, and a picture index an entry of the patch table; the connection joins both areas'
    // lists and its polygon is registered on the last layer. With a building, the building is
    // side B on the last layer. Answers the bytes read, or MWFastFindGrid::kHunkFailed.
    uint32_t Load(VCFile& file, MWFastFindGrid& grid, MWSectorBuilding* building);
};
