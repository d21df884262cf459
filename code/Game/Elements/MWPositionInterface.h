// Where an element is: its world point, the ground point it is seen and tested at, the top-left
// of its picture, its posture box, facing and the state of its current straight move. The base
// of every sprite, so each element's sprite is also its position; owned with the sprite.
#pragma once

#include <cstdint>
#include <vector>

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

class VCFile;
class MWConnection;
class MWElement;
class MWElementActor;
class MWElementMobile;
class MWLocation;
class MWRepulsiveLine;
class MWRepulsivePoint;
class MWSector;
class MWSightObstacle;
class MWTriangle3D;

class MWPositionInterface {
public:
    // Valid flags: which forms of the place are up to date.
    static constexpr uint32_t kWorldValid = 1;
    static constexpr uint32_t kGroundValid = 2;
    static constexpr uint32_t kTopLeftValid = 4;
    static constexpr uint32_t kAllValid = 7;
    // Motion flags: which forms of the motion vector are up to date.
    static constexpr uint32_t kScreenMotionValid = 1;
    static constexpr uint32_t kWorldMotionValid = 2;
    static constexpr uint32_t kMotionSettled = 7;
    // Postures with rules of their own.
    static constexpr int32_t kPostureStanding = 0;
    static constexpr int32_t kPostureMounted = 1;
    static constexpr int32_t kPostureLying = 2;
    static constexpr int32_t kPostureHeld = 6;
    static constexpr int32_t kPostureLyingNoPathBox = 8;
    static constexpr int32_t kPostureCarrying = 11;
    static constexpr int32_t kPostureDead = 14;
    static constexpr uint16_t kNoBoxIndex = 0xFFFF;
    static constexpr float kDefaultRadius = 4.0f;
    // Stuck counts above this give up the move.
    static constexpr uint16_t kStuckLimit = 50;

    MWPositionInterface();
    virtual ~MWPositionInterface() = default;
    MWPositionInterface(const MWPositionInterface&) = default;
    MWPositionInterface& operator=(const MWPositionInterface&) = default;

    // Placement.
    void SetPosition(const VCGeoPoint2D& point);
    void SetLocation(const MWLocation& location);
    void GetLocation(MWLocation& location) const;
    void SetTopLeft(const VCGeoPoint2D& point);
    const VCGeoPoint2D& GetPosition() const { return groundPoint; }
    uint16_t GetLayer() const { return layer; }
    const VCGeoBoundingBox2D& GetBoundingBox() const { return boundingBox; }
    void SetPosture(int32_t newPosture);
    VCGeoBoundingBox2D GetPostureRect(int32_t postureValue) const;
    uint16_t GetPathBoxIndex(int32_t postureValue) const;
    VCGeoBoundingBox2D GetCurrentPosturePosition() const { return GetPostureRect(posture); }
    VCGeoPoint2D GetPostureBoxCorner() const { return GetCurrentPosturePosition().max; }
    void SetViewArea(MWSightObstacle* obstacle);
    void SetViewAreaAndProjection(MWSightObstacle* obstacle);

    // Keeping the three forms consistent.
    void Update();
    void UpdateWorld();
    void UpdateAnchor();
    void UpdateTopLeft();

    // Direction and turning.
    void SetDirection(uint16_t d) { targetDirection = static_cast<uint16_t>(d & 15); }
    bool TurnStep();
    bool TurnStepFast();
    bool TurnStepDelayed(uint8_t delay);

    // Motion.
    void UpdateMotionVector(bool setTargetDirection);
    void InvalidateMotion() { motionFlags = 0; }
    void SetVelocity(float stepLength, float frameCount);
    bool HasArrived() const;
    bool NoteProgress(const VCGeoPoint2D& point);
    bool IsStuck() const { return stuckCount > kStuckLimit; }
    void ResetProgress();
    bool IsAvoiding() const { return avoiding != 0; }
    void SetAvoiding(bool on) { avoiding = on ? 1 : 0; }
    float GetRadius() const { return radius; }
    bool StepWithAvoidance(float stepLength, bool& blockedByMobile);
    // Sorts the gathered obstacles by clearance along the step to `step` and drops those that
    // lie clear of it.
    void RankObstacles(const VCGeoPoint2D& step, CursorList<MWRepulsivePoint*>& points,
                       CursorList<MWRepulsiveLine*>& lines) const;
    bool IsBlockedByMobile(const VCGeoPoint2D& from, const VCGeoPoint2D& to,
                           const CursorList<MWElementMobile*>& mobiles);

    bool Serialize(VCFile& file);

    uint32_t validFlags = 0;
    uint32_t motionFlags = 0;
    MWVector3D worldPoint;
    VCGeoPoint2D topLeft;
    VCGeoPoint2D groundPoint;
    MWVector3D previousWorldPoint;
    VCGeoPoint2D sparePoint;
    VCGeoPoint2D previousGroundPoint;
    VCGeoPoint2D targetPoint;
    VCGeoPoint2D waypointPoint;
    MWVector3D destinationWorldPoint;
    MWVector3D worldMotionVector;
    VCGeoVector2D screenMotionVector;
    uint8_t backwards = 0;
    float arrivalDistance = 0.0f;
    VCGeoVector2D hotPoint;
    int32_t posture = 0;
    int32_t previousPosture = 0;
    uint16_t standingBoxIndex = kNoBoxIndex;
    uint16_t lyingBoxIndex = kNoBoxIndex;
    VCGeoBoundingBox2D standingBox;
    VCGeoBoundingBox2D lyingBox;
    uint8_t upright = 0;
    VCGeoBoundingBox2D boundingBox;
    uint16_t direction = 0;
    uint16_t targetDirection = 0;
    uint8_t turnDelay = 2;
    int8_t turnBias = 0;
    uint16_t layer = 0;
    MWSector* motionArea = nullptr;
    uint16_t destinationLayer = 0;
    MWSector* destinationArea = nullptr;
    MWSightObstacle* viewArea = nullptr;
    const MWTriangle3D* viewAreaPlane = nullptr;
    MWConnection* transitConnection = nullptr;
    uint8_t transitSide = 0;
    int32_t projectionValue = 0;
    uint8_t straightLineCheck = 0;
    uint8_t avoidanceEnabled = 1;
    uint8_t avoiding = 0;
    uint16_t stuckCount = 0;
    VCGeoBoundingBox2D progressBox;
    float radius = kDefaultRadius;
    float defaultRadius = kDefaultRadius;
    MWElement* followedElement = nullptr;
    uint8_t spareByte = 0;
    VCGeoPoint2D sparePoint2;
    MWElement* blockingElement = nullptr;
    MWVector3D velocity;

private:
    // The parts of a step with avoidance.
    bool CanReachTargetFrom(const VCGeoPoint2D& from, const VCGeoPoint2D& half) const;
    void GatherNearBodies(const VCGeoBoundingBox2D& searchBox,
                          CursorList<MWRepulsivePoint*>& points,
                          CursorList<MWRepulsiveLine*>& lines,
                          std::vector<MWElementActor*>& nearActors);
    void GatherLevelObstacles(const VCGeoBoundingBox2D& searchBox,
                              CursorList<MWRepulsivePoint*>& points,
                              CursorList<MWRepulsiveLine*>& lines) const;
    // Steers the step round each ranked obstacle in turn; true when any moved it.
    bool DetourObstacles(VCGeoPoint2D& step, float stepLength,
                         CursorList<MWRepulsivePoint*>& points,
                         CursorList<MWRepulsiveLine*>& lines);
    bool TakeFallbackStep(const VCGeoPoint2D& step, const VCGeoBoundingBox2D& body,
                          const VCGeoPoint2D& half, const CursorList<MWElementMobile*>& mobiles,
                          bool mobilesNear, float stepLength, VCGeoVector2D& stepVector);
    void AskToStepAside(const std::vector<MWElementActor*>& nearActors,
                        const VCGeoVector2D& stepVector);
    // The world point from the ground point through the view-area plane (z = 0 without one).
    void WorldFromGround();
    void GroundFromWorld();
    void TopLeftFromGround();
    void GroundFromTopLeft();
    void PlaceBox() { boundingBox = PlacedBox(posture, groundPoint); }
    VCGeoBoundingBox2D PlacedBox(int32_t postureValue, const VCGeoPoint2D& at) const;
    // One ±1 turn step towards the target, with the avoidance hysteresis when asked.
    void StepTowardsTarget(uint16_t d, bool withBias);
    // How far an obstacle lies clear of the step from the ground point to `step`.
    float PointClearance(const MWRepulsivePoint& point, const VCGeoPoint2D& step) const;
    float LineClearance(const MWRepulsiveLine& line, const VCGeoPoint2D& step) const;
};
