// A sight obstacle: a solid volume of the level (wall, house, roof) given by its outline on the
// map and the top and bottom height at each vertex. The level's obstacles are owned by the grid;
// mobile elements own and move their own.
#pragma once

#include <cstdint>

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/MWBox3D.h"
#include "VCLIBNG/Geometry/MWTriangle3D.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DArray.h"

class VCFile;
class VCDrawManager;
class VCGeoVector2D;
class MWSectorPlane;
class MWSectorMaterial;
class MWElementActor;

class MWSightObstacle {
public:
    // Flag bits.
    static constexpr uint32_t kFlagStopsShots = 0x1;
    static constexpr uint32_t kFlagStopsSight = 0x2;
    static constexpr uint32_t kFlagHasArea = 0x4;
    static constexpr uint32_t kFlagFurtherProperty = 0x8;
    static constexpr uint32_t kDefaultFlags = kFlagStopsShots | kFlagStopsSight;
    // Layer and area id of an obstacle whose top belongs to no motion area.
    static constexpr uint16_t kNoArea = 0xFFFF;
    // What LoadFromLevel answers for a record that is truncated or has fewer than 3 vertices.
    static constexpr int kLoadFailed = -1;
    // Record sizes: count, per vertex, box, has-area byte, area part, trailing fields.
    static constexpr int kRecordCountBytes = 2;
    static constexpr int kRecordVertexBytes = 16;
    static constexpr int kRecordBoxBytes = 24;
    static constexpr int kRecordAreaBytes = 4;
    static constexpr int kRecordTailBytes = 17;

    struct Vertex {
        float x = 0.0f;
        float y = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
    };

    uint32_t flags = kDefaultFlags;
    uint32_t number = 0;
    uint8_t enabled = 1;
    MWBox3D volumeBox;
    VCGeoBoundingBox2D groundBox;
    VCGeoBoundingBox2D drawnTopBox;
    CursorList<Vertex> vertices;
    VCGeoPolygon2DArray outline;
    MWTriangle3D topTriangle;
    MWTriangle3D bottomTriangle;
    uint8_t onGround = 1;
    uint16_t layer = kNoArea;
    uint16_t areaId = kNoArea;
    float value1 = 0.0f;
    float value2 = 0.0f;
    uint32_t kindValue = 0;
    uint8_t value3 = 0;
    // Material zones that name this obstacle; their owner is the grid's sector table when the
    // obstacle has an area.
    CursorList<MWSectorMaterial*> materialZones;
    // Not owned: the grid's sector table holds it.
    MWSectorPlane* topSector = nullptr;

    MWSightObstacle();
    explicit MWSightObstacle(uint32_t initialFlags);
    MWSightObstacle(const MWSightObstacle&) = delete;
    MWSightObstacle& operator=(const MWSightObstacle&) = delete;
    ~MWSightObstacle() = default;

    // The program-wide number counter: every obstacle takes the next value; the world object
    // sets it back to 0 when a mission starts, so numbers follow the level's order of creation.
    static void ResetNumberCounter() { gNumberCounter = 0; }
    static uint32_t GetNumberCounter() { return gNumberCounter; }

    // Reads one obstacle record and answers its length, or LoadFailed.
    int LoadFromLevel(VCFile& file);
    // A new plane sector over the drawn top outline, referring back to this obstacle; the
    // caller owns it.
    MWSectorPlane* MakeTopSector();
    // Moves the volume on the ground; the outline and the top sector stay where they are.
    void Translate(const VCGeoVector2D& offset);
    // Debug wireframe: the vertical edges and the bottom and top rings, clipped to the view.
    void DrawOutline(VCDrawManager& drawManager, VCSurfaceId surface,
                     const VCGeoBoundingBox2D& viewBox, float zoom, uint16_t colour);

    // One remembered visibility rating of an actor standing at this obstacle, valid for the
    // tick in which it was stored.
    void SetMemo(const MWElementActor* actor, float value);
    float GetMemo(const MWElementActor* actor) const;
    void ClearMemo();
    // The same memo for actors on open ground, shared by the whole program.
    static void SetGroundMemo(const MWElementActor* actor, float value);
    static float GetGroundMemo(const MWElementActor* actor);
    static void ClearGroundMemo();

private:
    // The top and bottom planes through the first three vertices, the top facing up.
    void SetTriangles(const MWVector3D (&tops)[3], const MWVector3D (&bottoms)[3]);
    struct Memo {
        const MWElementActor* actor = nullptr;
        float value = 0.0f;
        uint32_t tick = 0;
    };
    static uint32_t CurrentTick();

    Memo m_memo;
    static Memo gGroundMemo;
    static uint32_t gNumberCounter;
};
