// The drawer of one NPC's view cone, one per world: the engine makes it, every NPC keeps its
// pointer, and the NPC shown to the player writes its cone colour into the three colour fields
// and asks for the drawing. Each Draw recomputes everything: the cone from the eye, the surfaces
// it lies on (the ground and the tops of obstacles that carry a floor), the obstacles that hide
// parts of it with their silhouettes and shadows, then a column sweep that tints the frame in
// place, brightest at the eye and fading to the rim, at half intensity where only a standing
// person would still be seen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "VCLIBNG/Containers/VCItemAllocator.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DList.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

class MWElementActor;
class MWFastFindGrid;
class MWMask;
class MWSector;
class MWSightObstacle;
class MWVisionSettings;
class VCDrawManager;

// One surface the cone is drawn on: the ground (no obstacle) or an obstacle's top.
struct MWdrawSurface {
    MWSightObstacle* obstacle = nullptr;
    VCGeoBoundingBox2D mapBox;
    VCGeoBoundingBox2D screenBox;
    VCGeoBoundingBox2D viewBox;
    VCGeoPolygon2DList conePolygon;
    VCGeoPolygon2DList clippedPolygon;
    float radius = 0.0f;
    float plainRadius = 0.0f;
    // The obstacle's layer, 0 for the ground.
    uint16_t Layer() const;
};

// A silhouette chain: outline vertex indexes, each at the obstacle's top (1) or bottom (0).
struct MWdrawChain {
    struct Entry {
        uint16_t vertex = 0;
        uint8_t top = 0;
    };
    std::vector<Entry> entries;
};

// A sight obstacle that may hide parts of the cone, with its silhouettes as seen from the eye.
struct MWdrawOccluder {
    MWSightObstacle* obstacle = nullptr;
    uint8_t seesTop = 0;
    uint8_t seesUnderside = 0;
    uint8_t hidesSurface = 0;
    uint8_t hidesRaised = 0;
    // The obstacle's outline, copied once for indexed reading.
    std::vector<VCGeoPoint2D> outline;
    std::vector<float> tops;
    std::vector<float> bottoms;
    std::vector<MWdrawChain> chains;
    // The chains clipped to the reference surface in use: (x, y, height above it).
    std::vector<std::vector<MWVector3D>> clippedChains;
};

class MWShadowPolygon {
public:
    static constexpr const char* kZoomWarning =
        "Shadow polygon : unable to zoom in because of too small map !";
    static constexpr int32_t kItemsPerBlock = 500;
    static constexpr float kSquash = 0.57357645f;
    static constexpr float kRaise = 40.0f;
    static constexpr float kFar = 10000.0f;
    static constexpr uint16_t kDayAlpha = 192;
    static constexpr uint16_t kNightAlpha = 120;
    static constexpr int32_t kMinAlpha = 4;
    // Event kinds and actions.
    static constexpr int32_t kEventActive = 0;
    static constexpr int32_t kEventCounter = 1;
    static constexpr int32_t kEventAlpha = 2;
    static constexpr int32_t kActionInsert = 3;
    static constexpr int32_t kActionRemove = 4;
    // Sides of FarPointOnRay.
    static constexpr int32_t kSideUp = 1;
    static constexpr int32_t kSideRight = 2;
    static constexpr int32_t kSideDown = 4;
    static constexpr int32_t kSideLeft = 8;

    // An edge of the column sweep; rows and alphas are 16.16.
    struct MWdrawIterator {
        uint8_t direction;
        uint8_t boundary;
        uint8_t mode;
        int32_t x0, y0, x1, y1;
        int32_t row;
        int32_t slope;
        int32_t alpha;
        int32_t alphaSlope;
    };
    struct MWdrawEvent {
        uint8_t mode;
        int32_t kind;
        int32_t action;
        MWdrawIterator* edge;
        int32_t column;
    };
    // A span routine: (layer, column, first row, last row, alpha at the first row, its step).
    using SpanRoutine = void (MWShadowPolygon::*)(int32_t, int32_t, int32_t, int32_t, int32_t,
                                                  int32_t);

    MWShadowPolygon();
    ~MWShadowPolygon();
    MWShadowPolygon(const MWShadowPolygon&) = delete;
    MWShadowPolygon& operator=(const MWShadowPolygon&) = delete;

    // Set-up (MWShadowPolygon.cpp).
    void Initialize(bool dither, uint16_t width, uint16_t height);
    void SetDitherMode(bool dither);
    void CreateRaster(uint16_t width, uint16_t height);
    void ClearRasterRect(const VCGeoBoundingBox2D& box);
    void ClearFrame();
    void ResetSurfaceState();
    // The cone of the viewer (null for a test eye) seen from the eye, with the settings' gaze,
    // half-angle and range, over the view rectangle (map units) at the zoom, onto the target.
    void Draw(const VCGeoBoundingBox2D& view, float zoom, MWElementActor* viewer,
              const MWVector3D& eye, const MWVisionSettings& settings, VCSurfaceId target);

    // The cone and its surfaces (MWShadowPolygonCone.cpp).
    // False when the settings give no cone (no number or a negative arc count).
    bool SetupCone(const VCGeoBoundingBox2D& view, float zoom, MWElementActor* viewer,
                   const MWVector3D& eye, const MWVisionSettings& settings);
    bool BoxMeetsCone(const VCGeoBoundingBox2D& box) const;
    float ComputeSurfaceRadius(const MWdrawSurface& surface) const;
    float ApplyLightFactor(float radius, const MWdrawSurface& surface) const;
    void BuildSurfaces();
    void BuildOccluders();
    void BuildSilhouettes();
    bool ChainMeetsCone(const MWdrawOccluder& occluder, const MWdrawChain& chain) const;
    void DropChainsOutsideCone();

    // Shadows (MWShadowPolygonShadows.cpp).
    bool BuildShadows(MWdrawSurface& surface);
    bool ChainBoxMeetsSurface(const std::vector<MWVector3D>& chain) const;
    void ClipChainsToGround(MWdrawOccluder& occluder);
    void ClipChainsToGroundRaised(MWdrawOccluder& occluder);
    void ClipChainsBelowGroundRaised(MWdrawOccluder& occluder);
    void ClipChainsToPlane(MWdrawOccluder& occluder);
    void ClipChainsToPlaneRaised(MWdrawOccluder& occluder);
    void ClipChainsBelowPlaneRaised(MWdrawOccluder& occluder);
    bool RisesAbovePlane(const MWdrawOccluder& occluder) const;
    bool RisesAboveGround(const MWdrawOccluder& occluder) const;
    bool ReachesBelowPlane(const MWdrawOccluder& occluder) const;
    bool ReachesBelowGround(const MWdrawOccluder& occluder) const;
    void CastShadowsDown(MWdrawOccluder& occluder, int32_t mode);
    void CastShadowsUp(MWdrawOccluder& occluder);
    // Code 0 projected, 1 too far, 2 behind the eye, 3 at eye height (no point).
    int32_t ProjectPoint(const MWVector3D& point, float eyeHeight, bool down,
                         VCGeoPoint2D& result) const;
    int32_t FarPointOnRay(const VCGeoPoint2D& origin, const VCGeoVector2D& direction,
                          VCGeoPoint2D& result) const;
    void JoinFarPoints(const VCGeoPoint2D& a, int32_t sideA, const VCGeoPoint2D& b, int32_t sideB,
                       int32_t mode);
    VCGeoPoint2D ToViewPoint(const VCGeoPoint2D& point) const;

    // Mask raster, edges and sweep (MWShadowPolygonRaster.cpp, MWShadowPolygonSweep.cpp).
    void RasterizeMasks();
    void BuildConeEdges();
    void AddBoundaryEdge(const VCGeoPoint2D& p, const VCGeoPoint2D& q);
    void AddShadowEdge(const VCGeoPoint2D& p, const VCGeoPoint2D& q, int32_t mode);
    void AddGradientEdge(const VCGeoPoint2D& p, int32_t alphaP, const VCGeoPoint2D& q,
                         int32_t alphaQ);
    void InsertEvent(MWdrawEvent* event);
    void InsertActiveEdge(MWdrawIterator* edge);
    void RemoveActiveEdge(MWdrawIterator* edge);
    void SortActiveEdges();
    void SweepZoom1();
    void SweepZoom2();
    void SweepZoomHalf();
    void SpanFull(int32_t layer, int32_t column, int32_t first, int32_t last, int32_t alpha,
                  int32_t step);
    void SpanFullDithered(int32_t layer, int32_t column, int32_t first, int32_t last, int32_t alpha,
                          int32_t step);
    void SpanDouble(int32_t layer, int32_t column, int32_t first, int32_t last, int32_t alpha,
                    int32_t step);
    void SpanDoubleDithered(int32_t layer, int32_t column, int32_t first, int32_t last,
                            int32_t alpha, int32_t step);
    void SpanHalf(int32_t layer, int32_t column, int32_t first, int32_t last, int32_t alpha,
                  int32_t step);
    // The RGB565 pixel moved towards the colour by alpha (16.16, 1/256 units; above full counts
    // as full). Green keeps five bits. Inline: the sweep calls it for every pixel it tints.
    static uint16_t Blend(uint16_t pixel, uint32_t alpha, uint32_t r, uint32_t g, uint32_t b)
    {
        constexpr uint32_t kFull = 16777216; // 256 << 16
        const uint32_t a = alpha < kFull ? alpha : kFull;
        const uint32_t w = kFull - a;
        const uint32_t r5 = (pixel >> 11) & 0x1F;
        const uint32_t g6 = (pixel >> 5) & 0x3F;
        const uint32_t b5 = pixel & 0x1F;
        const uint32_t red = ((w * r5) / 8192 + (a * r) / 65536) & 0xF800;
        const uint32_t green = ((((a * g) >> 16) + (w * g6) / 16384) >> 5) & 0x07C0;
        const uint32_t blue = ((((w * b5) / 8192) + ((a * b) >> 16)) >> 11) & 0x1F;
        return static_cast<uint16_t>(red | green | blue);
    }

    // Float to an integer view coordinate, saturated far beyond any view (NaN gives 0); the
    // 16.16 values made from these saturate too.
    static int32_t ToInt(float value);
    // NaNs that ToInt has turned into 0: each is a fault of the geometry before it, which the
    // saturation only keeps from doing harm. Tests sweep many cones and expect none.
    static inline uint32_t gNanConversions = 0;
    // A screen side in pixels as the raster takes it, saturated.
    static uint16_t ScreenSide(float value);

    // Fields, in the design's order.
    MWFastFindGrid* grid = nullptr;
    VCDrawManager* drawManager = nullptr;
    VCViewport targetLock;
    uint16_t* targetPixels = nullptr;
    int32_t targetPitch = 0;
    VCSurfaceId targetSurface = 0;
    std::unique_ptr<uint8_t[]> raster;
    int32_t rasterPitch = 0;
    uint8_t night = 0;
    VCGeoBoundingBox2D levelBox;
    VCGeoBoundingBox2D viewBox;
    float zoom = 1.0f;
    VCGeoVector2D facing;
    float range = 0.0f;
    MWVector3D eye;
    VCGeoPoint2D eyePoint;
    float eyeHeight = 0.0f;
    MWElementActor* viewer = nullptr;
    uint16_t baseAlpha = kDayAlpha;
    // The cone colour, 0 to 255 each; the caller writes it before each Draw.
    uint16_t red = 255;
    uint16_t green = 255;
    uint16_t blue = 255;
    VCGeoVector2D leftSide;
    VCGeoVector2D rightSide;
    VCGeoPolygon2DList coneOutline;
    VCGeoBoundingBox2D coneBox;
    VCGeoBoundingBox2D surfacesBox;
    MWdrawSurface* currentSurface = nullptr;
    std::vector<std::unique_ptr<MWdrawSurface>> surfaces;
    std::vector<std::unique_ptr<MWdrawOccluder>> occluders;
    int32_t firstColumn = 0;
    int32_t lastColumn = 0;
    int32_t topRow = 0;
    int32_t bottomRow = 0;
    int16_t counters[2] = {0, 0};
    std::unique_ptr<VCItemAllocator<MWdrawIterator>> edgePool;
    std::unique_ptr<VCItemAllocator<MWdrawEvent>> eventPool;
    std::vector<MWdrawIterator*> edges;
    std::vector<MWdrawIterator*> activeEdges;
    std::vector<MWdrawEvent*> events;
    MWdrawIterator* topAlphaEdge = nullptr;
    MWdrawIterator* bottomAlphaEdge = nullptr;
    SpanRoutine spanZoom1 = &MWShadowPolygon::SpanFull;
    SpanRoutine spanZoom2 = &MWShadowPolygon::SpanDouble;
    SpanRoutine spanZoomHalf = &MWShadowPolygon::SpanHalf;
    // Raster size in cells, for the bounds of every raster access.
    int32_t rasterHeight = 0;
    // The settings of this Draw, for the night light search that the NPC's sight shares.
    const MWVisionSettings* settings = nullptr;

private:
    // Named steps of the operations above.
    void BuildGroundSurface();
    void BuildObstacleSurface(MWSightObstacle* obstacle);
    bool FacesEye(const MWdrawOccluder& occluder, const std::vector<float>& heights,
                  bool below) const;
    void BuildClosedChain(MWdrawOccluder& occluder, const std::vector<float>& value,
                          bool underside);
    void BuildRunChains(MWdrawOccluder& occluder, const std::vector<float>& value,
                        bool negativeRuns);
    void CastFromAbove(MWdrawOccluder& occluder, bool ground);
    void ClipChains(MWdrawOccluder& occluder, bool plane, float offset, bool keepBelow);
    void CastShadows(MWdrawOccluder& occluder, bool down, int32_t mode);
    void CastChain(const std::vector<MWVector3D>& chain, bool down, int32_t mode);
    float SurfaceHeightAt(float x, float y) const;
    void AddEnclosures(const MWdrawSurface& surface);
    void AddSectorEdges(const MWSector& sector, bool reverse, bool bothModes);
    void AddShadowEdgePiece(const VCGeoPoint2D& p, const VCGeoPoint2D& q, int32_t mode,
                            int32_t depth);
    void SplitSteepEdge(const VCGeoPoint2D& p, const VCGeoPoint2D& q, int32_t mode, int32_t depth);
    MWdrawIterator* NewEdge(uint8_t direction, uint8_t boundary, uint8_t mode, int32_t x0,
                            int32_t y0, int32_t x1, int32_t y1);
    void AddEvent(int32_t kind, int32_t action, uint8_t mode, MWdrawIterator* edge, int32_t column);
    void DrawMaskIntoRaster(const MWMask& mask, const VCGeoBoundingBox2D& clip,
                            uint16_t columnOffset, uint16_t rowOffset, uint16_t layer);
    void DrawMaskIntoRasterHalf(const MWMask& mask, const VCGeoBoundingBox2D& clip,
                                uint16_t columnOffset, uint16_t rowOffset, uint16_t layer);
    void DrawMaskCells(const MWMask& mask, const VCGeoBoundingBox2D& clip, uint16_t columnOffset,
                       uint16_t rowOffset, uint16_t layer, int32_t every);
    void Sweep(SpanRoutine span, int32_t every);
    bool SweepColumn(SpanRoutine span, int32_t column, int32_t every, bool& locked);
    bool DrawSpan(SpanRoutine span, bool half, int32_t column, int32_t first, int32_t last,
                  bool& locked);
    bool ClipSpan(int32_t column, int32_t scale, int32_t& first, int32_t& last, int32_t& alpha,
                  int32_t step) const;
    // Every `every`th view cell of the column from the first row to the last, each a 2 x 2 block.
    void BlendBlocks(int32_t layer, int32_t column, int32_t first, int32_t last, int64_t alpha,
                     int32_t every, int64_t step);
    // `count` cells down a column: each pixel under a cell below the layer is blended.
    void BlendRun(const uint8_t* cell, size_t cellStride, uint16_t* pixel, size_t pixelStride,
                  int32_t count, int64_t alpha, int64_t step, int32_t layer) const;
    void ApplyEvent(const MWdrawEvent& event);
    bool LockTarget();
    void ReleaseTarget();

    size_t m_nextEvent = 0;
    int32_t m_alphaStep = 0;
    // Whether this frame's raster holds any mask cell: when not, the spans skip reading it.
    bool m_masksDrawn = true;
};
