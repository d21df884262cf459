// A thrown item: an object that flies along a flight planned in full at launch (gravity,
// bounces, collisions with the level) and stored as path points that each tick consumes. The
// engine keeps one more projectile for the aiming display, which draws its path as dots.
#pragma once

#include "Elements/MWElementObject.h"
#include "Elements/MWLocation.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class MWElementActorHuman;
class MWFastFindGrid;
class MWSector;
class MWSightObstacle;
class VCFile;

// A point of a planned flight and the ticks taken to reach it from the point before.
struct MWFlightPathPoint {
    MWFlightPathPoint() = default;
    MWFlightPathPoint(const MWVector3D& at, uint16_t tickCount = 0) : point(at), ticks(tickCount) {}
    MWVector3D point;
    uint16_t ticks = 0;
};

// A floor point under a stone's flight and the sight obstacle whose top it lies on (null for
// the ground).
struct MWFlightFloorRecord {
    MWVector3D point;
    MWSightObstacle* obstacle = nullptr;
};

// The launch velocity that carries a throw over delta with the given apex height and gravity
// factor; a moving target's sprite movement leads the throw. Written to velocity and answered.
MWVector3D& ComputeThrowVelocity(MWVector3D& velocity, const MWVector3D& delta, float apex,
                                 float gravityFactor, const MWElement* movingTarget);

class MWElementProjectile : public MWElementObject {
public:
    MWElementProjectile();
    ~MWElementProjectile() override;

    // ---------------------------------------------------------------------------------------
    // Flight planning
    // Simulates the flight from start with the velocity and stores it as the path; sets the
    // subtype's fuse, the splash flag and the landing layer and area.
    void Launch(const MWVector3D& start, const MWVector3D& velocity);
    // The ground track that a flying item released at start would take (aiming display).
    void SimulateFlightPath(const MWVector3D& start);
    // Fills the path with the ring that a sound at centre is heard within (aiming display).
    void BuildHearingRing(const MWVector3D& centre);
    void ClearFlightPath();
    // The planned flight of an item set down at the point: a straight path from where the
    // projectile is to the point, which also becomes where the throw aims.
    void PlanFlightToPoint(const VCGeoPoint2D& point);
    // Draws the path as dots, one every 7 units, into the surface.
    void DrawFlightPath(VCSurfaceId surface, const VCGeoBoundingBox2D& viewBox, float zoom,
                        uint32_t brightness);
    // The animation of an item being thrown; with the flag a flask becomes a flying item.
    void SetThrownAnimation(bool flag);
    // Where the projectile comes down: the last path point, or where it is with no path.
    void GetAimPoint(MWVector3D& out) const;
    // A stone that landed on no layer rolls to the nearest walkable floor point under its
    // flight; the floor points go either way.
    void FindRestingPoint();
    // Keeps a floor point under a stone in flight unless its obstacle has no walkable top, it
    // repeats the last one kept, or kMaxFloorPoints are kept already.
    void RecordFloorPoint(const MWVector3D& point, MWSightObstacle* obstacle);

    // Whether a flight that ends at the point, on the obstacle hit (null: the ground), ends on
    // water; a falling item asks it too.
    static bool IsOnWater(const MWVector3D& point, const MWSightObstacle* obstacle);
    // Whether every coordinate is a number and not infinite (planned and saved points must be).
    static bool IsFinite(const MWVector3D& v);

    // The launch parameters of a subtype that is thrown with Launch.
    struct LaunchParameters {
        uint16_t fuse = 0xFFFF;
        float gravity = 0.0f;
        bool bounces = false;
        float horizontal = 0.0f;
        float vertical = 0.0f;
    };
    // False for a subtype that is not launched (the thrown weapon, the flying item).
    static bool GetLaunchParameters(uint16_t subtype, LaunchParameters& out);

    static constexpr int kMaxSimulationSteps = 50;
    static constexpr uint16_t kFullStepTicks = 4;
    static constexpr uint16_t kFlying = 0xFFFF;
    static constexpr uint16_t kNoLayer = 0xFFFF;
    static constexpr size_t kMaxFloorPoints = 0xFFFF;

    // ---------------------------------------------------------------------------------------
    // Projectile life: flight step, subtype effects, drawing and save record (their own files)
    bool Update() override;
    MWElementEvent* Draw(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox,
                         int32_t pass, uint32_t drawFlags) override;
    bool Serialize(VCFile& file) override;

private:
    // The drawing's steps: the shadow on the floor, the picture's blit, the outline.
    void DrawShadow(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox,
                    uint8_t eraseMasked, bool canDraw, bool effect);
    void BlitPicture(int32_t surface, const VCGeoBoundingBox2D& source,
                     const VCGeoBoundingBox2D& target);
    void DrawOutline(float zoom, const VCGeoBoundingBox2D& visibleBox);
    // Update by subtype.
    bool UpdateLure();
    bool UpdateDynamite();
    bool UpdateFlask();
    bool UpdateStone();
    bool UpdateThrownWeapon();
    bool UpdateFlyingItem();
    // One tick along the path: false when the path has run out (the movement is then 0).
    bool StepAlongPath();
    void MoveBy(const MWVector3D& step);
    // An effect or rest animation from its first frame, and one tick of the current one.
    void StartEffectAnimation(uint32_t animation);
    int32_t PlayOwnAnimation(int32_t mode);
    // Tells every NPC of a happening at the projectile's location and height.
    void BroadcastHere(uint32_t type);
    // After landing: the display layer and the trains' knowledge of what lies on the track.
    void SettleOnGround();
    // The thrown weapon's hit, and where it drops when it does not stick.
    void HitTarget();
    void HitHuman(MWElementActorHuman& human);
    void PlaceAt(const VCGeoPoint2D& point, uint16_t layer, MWSector* area);
    // A building keeps a weapon that falls into it (inactive); false for any other area.
    bool KeptBy(MWSector* area);
    // A flying item that has come down becomes a burst flask.
    void Land();
    // Whether the sprite's screen bounds still meet the level.
    bool IsInLevel();
    // The save record's parts.
    bool SerializeFloorPoints(VCFile& file);
    bool SerializeFlightPath(VCFile& file);
    // The projectile's grid, or the running one.
    MWFastFindGrid* FlightGrid() const;
    // Launch's flights, without and with bounces, and where a bouncing one comes to rest.
    void FlyStraight(MWVector3D p, MWVector3D v, float g, const MWFastFindGrid* grid);
    void FlyBouncing(MWVector3D p, MWVector3D v, const LaunchParameters& parameters,
                     const MWFastFindGrid* grid);
    void ComeToRest(const MWFastFindGrid& grid, const MWSightObstacle* lastObstacle,
                    const MWVector3D& p);

public:
    // ---------------------------------------------------------------------------------------
    // Fields
    // Ticks left until the current path point is reached.
    uint16_t stepTicks = 0;
    // 0xFFFF while a launched item flies, a dynamite's ticks to the blast, a thrown weapon's
    // flight ticks; 0 once the flight has ended.
    uint16_t fuse = 0;
    // The planned flight, consumed from the front.
    std::deque<MWFlightPathPoint> flightPath;
    MWVector3D startPoint;
    // Where the throw aims; written by the thrower, read by the hostile behaviour.
    MWLocation targetLocation;
    // The compass direction of the launch, 0 to 15; blows the projectile deals come from there.
    uint16_t direction = 0;
    // Set when the flight ends on water.
    uint8_t splash = 0;
    // A flying item climbs to this height.
    float cruiseHeight = 0.0f;
    // A flying item's drift per tick (the level's drift vector).
    VCGeoVector2D levelVector;
    // The sideways offset a flying item applied last.
    VCGeoVector2D wobble;
    // The thrown weapon's target.
    MWElement* target = nullptr;
    // Asks Draw for an outline once.
    uint8_t highlight = 0;
    // The thrown weapon's strength, set by the thrower; not saved.
    uint16_t hitValue = 0;
    // A stone's floor points under its flight, for its resting point.
    std::vector<MWFlightFloorRecord> floorPoints;
    // Set while a projectile stuck in an NPC is carried by it.
    uint8_t flying = 0;
};
