// The view cone's geometry without a screen: the cone outline and its box, the surfaces and their
// radii (with the night light), the occluders' silhouettes, the six chain clippers, the
// projection codes, the far-point joins and the shadows a surface gets or does not get.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "Elements/MWVisionSettings.h"
#include "View/MWShadowPolygon.h"
#include "World/MWSectorPlane.h"
#include "World/MWSectorShadow.h"
#include "support/World/GridTestSupport.h"

namespace {

// Vision settings as the NPC keeps them: the gaze, the half angle, the range and the two sides.
MWVisionSettings Vision(VCGeoVector2D gaze, float half, uint16_t range)
{
    MWVisionSettings v;
    v.gaze = gaze;
    v.finalHalfAngle = half;
    v.finalRange = range;
    v.firstSide = gaze.Rotated(-half);
    v.firstSide.y *= MWShadowPolygon::kSquash;
    v.secondSide = gaze.Rotated(half);
    v.secondSide.y *= MWShadowPolygon::kSquash;
    return v;
}

class ConeGeometry : public LevelGrid {
protected:
    void SetUp() override
    {
        SetUpGrid(2);
        cone.grid = &grid;
        cone.drawManager = nullptr;
        cone.levelBox = VCGeoBoundingBox2D(0, 0, 959, 639);
    }

    MWSightObstacle* Add(const SightObstacleRecord& record)
    {
        MWSightObstacle* obstacle = ReadObstacle(record);
        EXPECT_TRUE(grid.RegisterSightObstacle(obstacle, 0, true));
        return obstacle;
    }
    // A floor-carrying block on the layer whose flat top is `top` high.
    MWSightObstacle* AddFloor(float x0, float y0, float x1, float y1, float top, uint16_t layer)
    {
        SightObstacleRecord r = BlockRecord(x0, y0, x1, y1, top);
        r.hasArea = 1;
        r.layer = layer;
        MWSightObstacle* obstacle = Add(r);
        obstacle->topSector = obstacle->MakeTopSector();
        EXPECT_TRUE(grid.RegisterSector(obstacle->topSector, 0, true));
        return obstacle;
    }
    // Everything up to the silhouettes, as Draw does it.
    void Build(const MWVector3D& eye, const MWVisionSettings& vision)
    {
        if (!compacted) {
            ASSERT_TRUE(grid.CompactTables());
        }
        compacted = true;
        settings = vision;
        ASSERT_TRUE(
            cone.SetupCone(VCGeoBoundingBox2D(0, 0, 960, 640), 1.0f, nullptr, eye, settings));
        cone.ClearFrame();
        cone.BuildSurfaces();
        cone.BuildOccluders();
        cone.BuildSilhouettes();
        cone.DropChainsOutsideCone();
    }
    MWdrawSurface* SurfaceOf(const MWSightObstacle* obstacle)
    {
        for (auto& surface : cone.surfaces)
            if (surface->obstacle == obstacle) return surface.get();
        return nullptr;
    }
    size_t ShadowEdges() const
    {
        size_t n = cone.events.size();
        for (const auto* edge : cone.edges) n += edge->boundary == 0 ? 1 : 0;
        return n;
    }

    MWShadowPolygon cone;
    MWVisionSettings settings;
    bool compacted = false;
};

TEST_F(ConeGeometry, OutlineCountsAndFacing)
{
    struct Case {
        float half;
        uint16_t range;
        bool made;
        int points;
    };
    // floor(2 x half x range / 90) arc points between the two sides, after the eye.
    const Case cases[] = {{0.3927f, 500, true, 7}, {0.5f, 90, true, 4},
                          {0.5f, 0, false, 0},     {0.0f, 400, true, 3},
                          {-0.2f, 400, false, 0},  {std::nanf(""), 400, false, 0}};
    for (const Case& c : cases) {
        const MWVisionSettings v = Vision(VCGeoVector2D(0, 1), c.half, c.range);
        ASSERT_EQ(cone.SetupCone(VCGeoBoundingBox2D(0, 0, 960, 640), 1.0f, nullptr,
                                 MWVector3D(100, 100, 50), v),
                  c.made)
            << c.half << " " << c.range;
        if (c.made) {
            EXPECT_EQ(cone.coneOutline.GetPointCount(), c.points) << c.half;
        }
    }
    // A zero gaze faces right.
    for (const VCGeoVector2D gaze : {VCGeoVector2D(0, 0)}) {
        ASSERT_TRUE(cone.SetupCone(VCGeoBoundingBox2D(0, 0, 960, 640), 1.0f, nullptr,
                                   MWVector3D(100, 100, 50), Vision(gaze, 0.3f, 300)));
        EXPECT_EQ(cone.facing, VCGeoVector2D(1, 0));
    }
    // The view loses its last row and column; the cone box holds the eye and the rim.
    EXPECT_EQ(cone.viewBox.max, VCGeoPoint2D(959, 639));
    EXPECT_EQ(cone.coneBox.min.x, 100.0f);
    // Two arc points at -0.1 and 0.1 between the sides: none straight ahead.
    EXPECT_EQ(cone.coneOutline.GetPointCount(), 5);
    EXPECT_NEAR(cone.coneBox.max.x, 100.0f + 300.0f * std::cos(0.1f), 0.01f);
    EXPECT_NEAR(cone.coneBox.max.y - 100.0f, 300.0f * std::sin(0.3f) * MWShadowPolygon::kSquash,
                0.01f);
}

// Cones that reach nowhere or face no direction tint nothing (and divide by nothing); only a
// zero gaze stands for facing right, and a gaze too long for a float still has its direction.
TEST_F(ConeGeometry, DegenerateConesAreRefused)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        VCGeoVector2D gaze;
        uint16_t range;
        bool made;
        VCGeoVector2D facing;
    } cases[] = {
        {"range 0", {0, 1}, 0, false, {}},
        {"NaN gaze", {nan, 1}, 300, false, {}},
        {"NaN gaze, both", {nan, nan}, 300, false, {}},
        {"infinite gaze", {inf, 0}, 300, false, {}},
        {"zero gaze", {0, 0}, 300, true, {1, 0}},
        {"huge gaze", {3e38f, 3e38f}, 300, true, {0.70710678f, 0.70710678f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A NaN half angle would refuse the cone on its own: the settings' sides are not used.
        const MWVisionSettings v = Vision(c.gaze, 0.3f, c.range);
        ASSERT_EQ(cone.SetupCone(VCGeoBoundingBox2D(0, 0, 960, 640), 1.0f, nullptr,
                                 MWVector3D(100, 100, 50), v),
                  c.made);
        if (c.made) {
            EXPECT_NEAR(cone.facing.x, c.facing.x, 1e-6f);
            EXPECT_NEAR(cone.facing.y, c.facing.y, 1e-6f);
        } else {
            EXPECT_EQ(cone.coneOutline.GetPointCount(), 0);
        }
    }
}

// A post hides nothing unless its outline encloses something: three points on one line, or a
// point given twice beside one other, make no occluder; a thin triangle does.
TEST_F(ConeGeometry, PostsWithoutAnInsideCastNoShadow)
{
    const auto post = [](std::vector<std::array<float, 2>> points) {
        SightObstacleRecord r = BlockRecord(0, 0, 1, 1, 80);
        std::vector<SightObstacleRecord::Vertex> vertices;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& p : points) {
            vertices.push_back({p[0], p[1], 0, 80});
            x0 = std::min(x0, p[0]), y0 = std::min(y0, p[1]);
            x1 = std::max(x1, p[0]), y1 = std::max(y1, p[1]);
        }
        r.SetVertices(vertices);
        r.boxMin[0] = x0, r.boxMin[2] = y0;
        r.boxMax[0] = x1, r.boxMax[2] = y1;
        return r;
    };
    const struct {
        const char* name;
        std::vector<std::array<float, 2>> points;
        bool hides;
    } cases[] = {
        {"three on a line", {{600, 250}, {620, 260}, {640, 270}}, false},
        {"a point twice", {{600, 340}, {600, 340}, {620, 350}}, false},
        {"four on a line", {{650, 300}, {660, 300}, {670, 300}, {680, 300}}, false},
        {"a thin triangle", {{700, 290}, {720, 290}, {710, 291}}, true},
    };
    std::vector<MWSightObstacle*> obstacles;
    for (const auto& c : cases) obstacles.push_back(Add(post(c.points)));
    Build(MWVector3D(500, 300, 60), Vision(VCGeoVector2D(1, 0), 0.6f, 400));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const bool occludes =
            std::any_of(cone.occluders.begin(), cone.occluders.end(),
                        [&](const auto& o) { return o->obstacle == obstacles[i]; });
        EXPECT_EQ(occludes, cases[i].hides) << cases[i].name;
    }
}

// Every float the cone turns into a pixel coordinate saturates; a NaN gives 0 and is counted,
// since it means a fault in the geometry before it.
TEST(ConeConversions, SaturateAndCountNaN)
{
    MWShadowPolygon::gNanConversions = 0;
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, int32_t> ints[] = {
        {3.7f, 3}, {-3.7f, -3}, {1.0e12f, 1000000000}, {-inf, -1000000000}, {std::nanf(""), 0}};
    for (const auto& [value, expected] : ints) EXPECT_EQ(MWShadowPolygon::ToInt(value), expected);
    EXPECT_EQ(MWShadowPolygon::gNanConversions, 1u);
    const std::pair<float, uint16_t> sides[] = {
        {1366.0f, 1366}, {1.0e6f, 65535}, {-5.0f, 0}, {std::nanf(""), 0}};
    for (const auto& [value, expected] : sides)
        EXPECT_EQ(MWShadowPolygon::ScreenSide(value), expected);
    MWShadowPolygon::gNanConversions = 0;
}

TEST_F(ConeGeometry, BoxMeetsConeInEveryQuadrant)
{
    // The eye at (500, 300); a box 200 ahead in the gaze always meets it, one 200 behind never.
    const VCGeoVector2D gazes[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0.7f, 0.7f}, {-0.7f, -0.7f}};
    for (const VCGeoVector2D& gaze : gazes) {
        ASSERT_TRUE(cone.SetupCone(VCGeoBoundingBox2D(0, 0, 960, 640), 1.0f, nullptr,
                                   MWVector3D(500, 300, 50), Vision(gaze, 0.4f, 400)));
        const auto box = [&](float d) {
            const VCGeoPoint2D c(500 + d * gaze.x, 300 + d * gaze.y * MWShadowPolygon::kSquash);
            return VCGeoBoundingBox2D(c.x - 10, c.y - 10, c.x + 10, c.y + 10);
        };
        EXPECT_TRUE(cone.BoxMeetsCone(box(200))) << gaze.x << "," << gaze.y;
        EXPECT_FALSE(cone.BoxMeetsCone(box(-200))) << gaze.x << "," << gaze.y;
    }
}

TEST_F(ConeGeometry, SurfaceRadiiAndTheNightLight)
{
    MWSightObstacle* roof = AddFloor(600, 200, 700, 400, 100, 1);
    // An eye exactly the range above the roof: radius 0 there, and no roof surface.
    Build(MWVector3D(500, 300, 400), Vision(VCGeoVector2D(1, 0), 0.5f, 300));
    MWdrawSurface ground;
    EXPECT_NEAR(cone.ComputeSurfaceRadius(ground), 0.0f, 0.0f);
    MWdrawSurface top;
    top.obstacle = roof;
    EXPECT_EQ(cone.ComputeSurfaceRadius(top), 0.0f);
    EXPECT_EQ(SurfaceOf(roof), nullptr);
    EXPECT_TRUE(cone.surfaces.empty()) << "the eye is the whole range above the ground too";

    Build(MWVector3D(500, 300, 240), Vision(VCGeoVector2D(1, 0), 0.5f, 300));
    EXPECT_NEAR(cone.ComputeSurfaceRadius(ground), 180.0f, 0.01f);
    EXPECT_NEAR(cone.ComputeSurfaceRadius(top), std::sqrt(300.0f * 300 - 140.0f * 140), 0.01f);
    ASSERT_NE(SurfaceOf(roof), nullptr);
    EXPECT_EQ(cone.surfaces.front()->obstacle, nullptr) << "the ground's layer 0 comes first";

    // At night without lights every cone is half as long.
    cone.night = 1;
    Build(MWVector3D(500, 300, 240), Vision(VCGeoVector2D(1, 0), 0.5f, 300));
    ASSERT_FALSE(cone.surfaces.empty());
    EXPECT_NEAR(cone.surfaces.front()->radius, 90.0f, 0.01f);
    EXPECT_NEAR(cone.surfaces.front()->plainRadius, 180.0f, 0.01f);
}

TEST_F(ConeGeometry, LightFactorsByDistance)
{
    // The gaze sample lies half the radius ahead of the eye: (600, 300) for radius 200.
    auto* light = MakeSector<MWSectorShadow>(MWSector::kKindShadow,
                                             {{590, 290}, {610, 290}, {610, 310}, {590, 310}});
    ASSERT_TRUE(grid.RegisterSector(light, 0, true));
    Build(MWVector3D(500, 300, 60), Vision(VCGeoVector2D(1, 0), 0.3f, 300));
    MWdrawSurface ground;
    const std::array<std::pair<float, float>, 4> cases = {
        {{0.0f, 1.0f}, {10.0f, 1.0f}, {60.0f, 0.75f}, {110.0f, 0.5f}}};
    for (const auto& [distance, factor] : cases) {
        light->groundPoint = MWVector3D(600 + distance, 300, 0);
        EXPECT_NEAR(cone.ApplyLightFactor(200.0f, ground), 200.0f * factor, 0.01f) << distance;
    }
}

TEST_F(ConeGeometry, SilhouettesByEyeHeight)
{
    // A floating slab from 50 to 60, seen from its left.
    SightObstacleRecord r = BlockRecord(600, 250, 700, 350, 60);
    for (auto& vertex : r.vertices) vertex.bottom = 50;
    r.boxMin[1] = 50;
    Add(r);
    struct Case {
        float eyeZ;
        uint8_t top, underside;
        size_t chains;
    };
    const Case cases[] = {{200, 1, 0, 1}, {20, 0, 1, 1}, {55, 0, 0, 1}};
    for (const Case& c : cases) {
        Build(MWVector3D(500, 300, c.eyeZ), Vision(VCGeoVector2D(1, 0), 0.5f, 400));
        ASSERT_EQ(cone.occluders.size(), 1u);
        const MWdrawOccluder& o = *cone.occluders[0];
        EXPECT_EQ(o.seesTop, c.top) << c.eyeZ;
        EXPECT_EQ(o.seesUnderside, c.underside) << c.eyeZ;
        ASSERT_EQ(o.chains.size(), c.chains) << c.eyeZ;
        const auto& entries = o.chains[0].entries;
        ASSERT_FALSE(entries.empty());
        // Between the faces: the tops back along the run, then the bottoms forward.
        if (c.top == 0 && c.underside == 0) {
            ASSERT_EQ(entries.size() % 2, 0u);
            const size_t half = entries.size() / 2;
            for (size_t i = 0; i < entries.size(); ++i) {
                EXPECT_EQ(entries[i].top, i < half ? 1 : 0) << i;
                EXPECT_EQ(entries[i].vertex, entries[entries.size() - 1 - i].vertex) << i;
            }
        } else {
            // One closed chain in which the facing changes twice, each time at both heights.
            int changes = 0;
            for (size_t i = 0; i < entries.size(); ++i)
                changes += entries[i].top != entries[(i + 1) % entries.size()].top ? 1 : 0;
            EXPECT_EQ(changes, 2) << c.eyeZ;
        }
    }
}

// A wall from (0, 0) to (100, 0) whose top is 100 high at the far end and `nearTop` at the near
// one, as one chain: up the near edge, along the top, down the far edge.
MWdrawOccluder Wall(float nearTop)
{
    MWdrawOccluder o;
    o.outline = {{0, 0}, {100, 0}};
    o.tops = {nearTop, 100};
    o.bottoms = {0, 0};
    o.chains.push_back(MWdrawChain{{{0, 0}, {0, 1}, {1, 1}, {1, 0}}});
    return o;
}

using Points = std::vector<std::array<float, 3>>;

Points Flat(const std::vector<MWVector3D>& chain)
{
    Points out;
    for (const MWVector3D& p : chain) out.push_back({p.x, p.y, p.z});
    return out;
}

TEST_F(ConeGeometry, SixClippers)
{
    // The plane clippers work on a roof whose flat top is 30 high.
    MWSightObstacle* roof = AddFloor(-10, -10, 200, 10, 30, 1);
    MWdrawSurface surface;
    surface.obstacle = roof;
    cone.currentSurface = &surface;
    using Clipper = void (MWShadowPolygon::*)(MWdrawOccluder&);
    const std::tuple<const char*, Clipper, Points> cases[] = {
        {"ground",
         &MWShadowPolygon::ClipChainsToGround,
         {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}}},
        {"ground raised",
         &MWShadowPolygon::ClipChainsToGroundRaised,
         {{0, 0, 0}, {0, 0, 60}, {100, 0, 60}, {100, 0, 0}}},
        {"below ground raised",
         &MWShadowPolygon::ClipChainsBelowGroundRaised,
         {{0, 0, -40}, {0, 0, 0}, {100, 0, 0}, {100, 0, -40}}},
        {"plane",
         &MWShadowPolygon::ClipChainsToPlane,
         {{0, 0, 0}, {0, 0, 70}, {100, 0, 70}, {100, 0, 0}}},
        {"plane raised",
         &MWShadowPolygon::ClipChainsToPlaneRaised,
         {{0, 0, 0}, {0, 0, 30}, {100, 0, 30}, {100, 0, 0}}},
        {"below plane raised",
         &MWShadowPolygon::ClipChainsBelowPlaneRaised,
         {{0, 0, -70}, {0, 0, 0}, {100, 0, 0}, {100, 0, -70}}},
    };
    for (const auto& [what, clip, expected] : cases) {
        MWdrawOccluder wall = Wall(100);
        (cone.*clip)(wall);
        ASSERT_EQ(wall.clippedChains.size(), 1u) << what;
        EXPECT_EQ(Flat(wall.clippedChains[0]), expected) << what;
    }
    // A top that rises through the raised ground: both crossings at x 25, the near end gone.
    MWdrawOccluder sloped = Wall(20);
    cone.ClipChainsToGroundRaised(sloped);
    EXPECT_EQ(Flat(sloped.clippedChains[0]),
              (Points{{25, 0, 0}, {25, 0, 0}, {100, 0, 60}, {100, 0, 0}}));
}

TEST_F(ConeGeometry, ProjectionCodes)
{
    ASSERT_TRUE(cone.SetupCone(VCGeoBoundingBox2D(0, 0, 960, 640), 1.0f, nullptr,
                               MWVector3D(0, 0, 100), Vision(VCGeoVector2D(1, 0), 0.5f, 300)));
    struct Case {
        MWVector3D point;
        float eye;
        bool down;
        int32_t code;
        VCGeoPoint2D at;
    };
    const Case cases[] = {
        {{10, 5, 0}, 100, true, 0, {10, 5}},      // on the surface
        {{10, 5, 99.8f}, 100, true, 3, {}},       // at eye height
        {{10, 0, 50}, 100, true, 0, {20, 0}},     // cast down, doubled
        {{200, 0, 99}, 100, true, 1, {20000, 0}}, // too far
        {{10, 0, 150}, 100, true, 2, {-20, 0}},   // above the eye: behind it
        {{10, 0, -20}, -40, false, 0, {20, 0}},   // cast up from below
        {{10, 0, -60}, -40, false, 2, {-20, 0}},  // below the eye looking up
        {{10, 5, -30}, 100, true, 0, {10, 5}},    // anything else stays
    };
    for (const Case& c : cases) {
        VCGeoPoint2D at;
        EXPECT_EQ(cone.ProjectPoint(c.point, c.eye, c.down, at), c.code) << c.point.z;
        if (c.code != 3) {
            EXPECT_NEAR(at.x, c.at.x, 0.01f) << c.point.z;
            EXPECT_NEAR(at.y, c.at.y, 0.01f) << c.point.z;
        }
    }
}

TEST_F(ConeGeometry, FarPointsJoinAlongTheTop)
{
    MWdrawSurface surface;
    surface.viewBox = VCGeoBoundingBox2D(0, 0, 100, 50);
    surface.mapBox = VCGeoBoundingBox2D(0, 0, 100, 50);
    cone.currentSurface = &surface;
    cone.firstColumn = -1000;
    cone.lastColumn = 1000;
    cone.topRow = -1000;
    cone.bottomRow = 1000;
    cone.viewBox = VCGeoBoundingBox2D(0, 0, 959, 639);
    using Edge = std::array<int32_t, 5>; // x0, y0, x1, y1, direction
    const Edge ab{30, 10, 60, 20, 0}, atr{30, 10, 100, 0, 0}, tlb{0, 0, 60, 20, 0},
        tltr{0, 0, 100, 0, 0};
    const int32_t sides[] = {MWShadowPolygon::kSideUp, MWShadowPolygon::kSideRight,
                             MWShadowPolygon::kSideDown, MWShadowPolygon::kSideLeft};
    const std::vector<Edge> expected[4][4] = {
        {{ab}, {atr}, {atr}, {atr}},
        {{tlb}, {}, {}, {}},
        {{tlb}, {tltr}, {tltr}, {}},
        {{tlb}, {tltr}, {tltr}, {tltr}},
    };
    const auto join = [&](VCGeoPoint2D a, int32_t sa, VCGeoPoint2D b, int32_t sb) {
        cone.ResetSurfaceState();
        cone.JoinFarPoints(a, sa, b, sb, 0);
        std::vector<Edge> made;
        for (const auto* e : cone.edges) made.push_back({e->x0, e->y0, e->x1, e->y1, e->direction});
        return made;
    };
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(join({30, 10}, sides[a], {60, 20}, sides[b]), expected[a][b]) << a << b;
    // Up to up backwards goes round by the corners; right to right upwards crosses the top.
    EXPECT_EQ(join({30, 10}, sides[0], {20, 20}, sides[0]),
              (std::vector<Edge>{atr, {0, 0, 20, 20, 0}}));
    EXPECT_EQ(join({30, 40}, sides[1], {60, 20}, sides[1]), std::vector<Edge>{tltr});
    // A zero direction finds no far point.
    VCGeoPoint2D far;
    EXPECT_EQ(cone.FarPointOnRay({10, 10}, VCGeoVector2D(0, 0), far), 0);
    EXPECT_EQ(cone.FarPointOnRay({10, 10}, VCGeoVector2D(0, -1), far), MWShadowPolygon::kSideUp);
    EXPECT_EQ(far, VCGeoPoint2D(10, -100));
    EXPECT_EQ(cone.FarPointOnRay({10, 10}, VCGeoVector2D(1, 1), far), MWShadowPolygon::kSideRight);
}

TEST_F(ConeGeometry, ShadowsFallOnlyWhereTheyShould)
{
    // A post ahead of the eye, one far off to the left of the cone, and a roof with a post on it.
    Add(BlockRecord(600, 290, 620, 310, 100));
    Add(BlockRecord(560, 60, 580, 80, 100));
    MWSightObstacle* roof = AddFloor(500, 420, 560, 470, 20, 1);
    Build(MWVector3D(500, 300, 60), Vision(VCGeoVector2D(1, 0), 0.5f, 400));
    // The post outside the cone lost its chains before any projection.
    size_t withChains = 0;
    for (const auto& o : cone.occluders) withChains += o->chains.empty() ? 0 : 1;
    EXPECT_EQ(withChains, 1u);
    ASSERT_FALSE(cone.surfaces.empty());
    MWdrawSurface& ground = *cone.surfaces.front();
    cone.ResetSurfaceState();
    ASSERT_TRUE(cone.BuildShadows(ground));
    EXPECT_GT(ShadowEdges(), 0u) << "the post ahead shadows the ground";

    // Seen from above, the roof never shadows its own top.
    Build(MWVector3D(530, 445, 200), Vision(VCGeoVector2D(0, 1), 0.5f, 400));
    MWdrawSurface* top = SurfaceOf(roof);
    ASSERT_NE(top, nullptr);
    cone.ResetSurfaceState();
    ASSERT_TRUE(cone.BuildShadows(*top));
    EXPECT_EQ(ShadowEdges(), 0u);
}

TEST_F(ConeGeometry, EyeAtTheGroundDrawsNoGround)
{
    Build(MWVector3D(500, 300, 0), Vision(VCGeoVector2D(1, 0), 0.5f, 400));
    EXPECT_TRUE(cone.surfaces.empty());
    EXPECT_FALSE(cone.surfacesBox.IsValid());
}

} // namespace
