/*
 * Prepares and runs the drawing of a view cone. Initialize sets the level box, span routines, mask
 * raster and base alpha. Draw then rebuilds the cone, its surfaces and the occluders, and for each
 * surface builds the shadow and cone edges and sweeps them. Surfaces and occluders last until the
 * next ClearFrame, while ResetSurfaceState empties the edges, events and clipped chains between
 * surfaces.
 */
#include "View/MWShadowPolygon.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kShadowPolygonWarning = 1;
constexpr const char* kShadowPolygonSource = "MWShadowPolygon.cpp";

} // namespace

uint16_t MWdrawSurface::Layer() const { return obstacle != nullptr ? obstacle->layer : 0; }

MWShadowPolygon::MWShadowPolygon()
    : grid(MWFastFindGrid::gInstance), drawManager(VCDrawManager::gInstance),
      edgePool(std::make_unique<VCItemAllocator<MWdrawIterator>>(kItemsPerBlock)),
      eventPool(std::make_unique<VCItemAllocator<MWdrawEvent>>(kItemsPerBlock))
{}

MWShadowPolygon::~MWShadowPolygon() { ClearFrame(); }

int32_t MWShadowPolygon::ToInt(float value)
{
    // std::clamp would pass NaN through, and casting that to an integer is undefined, so it is
    // handled first. Of the rest, 3e9 becomes 1000000000, which fits 32 bits.
    if (std::isnan(value)) {
        ++gNanConversions;
        return 0;
    }
    // Beyond these no view coordinate means anything, and 16.16 rows of them stay defined.
    constexpr float kLimit = 1.0e9f;
    return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

uint16_t MWShadowPolygon::ScreenSide(float value)
{
    // The negated test makes NaN give 0 along with zero and negative sizes; 70000 gives 65535.
    if (!(value > 0.0f)) return 0;
    return static_cast<uint16_t>(std::min(value, 65535.0f));
}

void MWShadowPolygon::Initialize(bool dither, uint16_t width, uint16_t height)
{
    // Ten grid columns give a box from 0 to 639.
    if (grid != nullptr)
        levelBox = VCGeoBoundingBox2D(0.0f, 0.0f, 64.0f * grid->GetColumns() - 1.0f,
                                      64.0f * grid->GetRows() - 1.0f);
    SetDitherMode(dither);
    CreateRaster(width, height);
    red = green = blue = 255;
    const MWEngine* engine = MWEngine::Instance();
    // No engine counts as day, with a base alpha of 192; a set maskFlag lowers it to 120.
    night = engine != nullptr && engine->maskFlag != 0 ? 1 : 0;
    baseAlpha = night != 0 ? kNightAlpha : kDayAlpha;
}

void MWShadowPolygon::SetDitherMode(bool dither)
{
    // Half zoom has no dithered routine, so the flag changes only the other two.
    spanZoomHalf = &MWShadowPolygon::SpanHalf;
    spanZoom1 = dither ? &MWShadowPolygon::SpanFullDithered : &MWShadowPolygon::SpanFull;
    spanZoom2 = dither ? &MWShadowPolygon::SpanDoubleDithered : &MWShadowPolygon::SpanDouble;
}

void MWShadowPolygon::CreateRaster(uint16_t width, uint16_t height)
{
    raster.reset();
    // Rows rounded up to whole words, so that the cleared rectangles never leave a row.
    rasterPitch = (static_cast<int32_t>(width) + 3) & ~3;
    rasterHeight = height;
    const size_t size = static_cast<size_t>(rasterPitch) * height;
    // At least one byte is allocated, so raster is not null even for a zero size. A width of 801
    // gives a pitch of 804.
    raster = std::make_unique<uint8_t[]>(size > 0 ? size : 1);
    std::memset(raster.get(), 0, size > 0 ? size : 1);
    ClearRasterRect(VCGeoBoundingBox2D(0.0f, 0.0f, width - 1.0f, height - 1.0f));
}

void MWShadowPolygon::ClearRasterRect(const VCGeoBoundingBox2D& box)
{
    if (raster == nullptr) return;
    const int32_t top = std::max(0, ToInt(box.min.y));
    const int32_t bottom = std::min(rasterHeight, ToInt(box.max.y));
    // Columns widen to groups of four: 5 to 10 becomes 4 up to but not including 12. The limits 0
    // and rasterPitch keep memset inside the row.
    const int32_t left = std::max(0, ToInt(box.min.x) & ~3);
    const int32_t right = std::min(rasterPitch, (ToInt(box.max.x) + 3) & ~3);
    if (right <= left) return;
    for (int32_t row = top; row < bottom; ++row)
        std::memset(raster.get() + static_cast<size_t>(row) * rasterPitch + left, 0xFF,
                    static_cast<size_t>(right - left));
}

void MWShadowPolygon::ResetSurfaceState()
{
    // The lists hold pointers into the pools, so both are emptied together; a leftover entry would
    // point at an item that may be handed out again.
    edgePool->Reset();
    eventPool->Reset();
    edges.clear();
    activeEdges.clear();
    events.clear();
    m_nextEvent = 0;
    // The pools just took back the items these pointed at.
    topAlphaEdge = nullptr;
    bottomAlphaEdge = nullptr;
    // The occluders themselves stay for the next surface; only their chains clipped to the last
    // one go.
    for (auto& occluder : occluders) occluder->clippedChains.clear();
}

void MWShadowPolygon::ClearFrame()
{
    surfaces.clear();
    occluders.clear();
    currentSurface = nullptr;
    ResetSurfaceState();
}

void MWShadowPolygon::Draw(const VCGeoBoundingBox2D& view, float drawZoom, MWElementActor* actor,
                           const MWVector3D& eyePosition, const MWVisionSettings& vision,
                           VCSurfaceId target)
{
    if (view.min.x < 0.0f || view.min.y < 0.0f)
        ReportMessage(kShadowPolygonWarning, kShadowPolygonSource, __LINE__, "%s", kZoomWarning);
    targetSurface = target;
    const bool cone = SetupCone(view, drawZoom, actor, eyePosition, vision);
    // Runs even when SetupCone answers false, so no surface of an earlier Draw remains.
    ClearFrame();
    if (!cone) return;
    BuildSurfaces();
    BuildOccluders();
    BuildSilhouettes();
    DropChainsOutsideCone();
    RasterizeMasks();
    if (MWEngine* engine = MWEngine::Instance(); engine != nullptr && !surfaces.empty())
        engine->DrawEffectsInViewCone(this);
    for (auto& surface : surfaces) {
        ResetSurfaceState();
        if (!BuildShadows(*surface)) continue;
        BuildConeEdges();
        // The zoom member decides, not drawZoom: exactly 1 takes SweepZoom1, 1.5 takes SweepZoom2
        // and 0.5 takes SweepZoomHalf.
        if (zoom == 1.0f)
            SweepZoom1();
        else if (zoom > 1.0f)
            SweepZoom2();
        else
            SweepZoomHalf();
    }
}
