// The owner of every 16-bit surface: creates and deletes them, locks them as viewports for
// CPU access, moves pixels lazily between pixel store and texture, and draws blits, fills
// and lines on the GPU. One instance, made by the launcher and reached through Instance.
#pragma once

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Draw/VCBlitGeometry.h"
#include "VCLIBNG/Draw/VCDrawCounters.h"
#include "VCLIBNG/Draw/VCPrintPage.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Draw/VCSurfaceRecord.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

// Lock flags.
inline constexpr std::uint32_t kVCLockRead = 0x40000; // the pixel store must show what the GPU drew
inline constexpr std::uint32_t kVCLockWrite = 0x80000; // the caller will change pixels

// Blit flags.
inline constexpr std::uint32_t kVCBlitColorKey = 0x1;
inline constexpr std::uint32_t kVCBlitAlphaRed = 0x100;
inline constexpr std::uint32_t kVCBlitAlphaBlue = 0x400;
inline constexpr std::uint32_t kVCBlitSkipUnscaled = 0x800;
inline constexpr std::uint32_t kVCBlitInvertAlpha = 0x1000;
inline constexpr std::uint32_t kVCBlitBlackColor = 0x2000;
inline constexpr std::uint32_t kVCBlitTint = 0x100000;

class VCDrawManager {
public:
    // The one draw manager, set by the constructor and cleared by the destructor.
    static VCDrawManager* gInstance;

    VCDrawManager();
    ~VCDrawManager();
    VCDrawManager(const VCDrawManager&) = delete;
    VCDrawManager& operator=(const VCDrawManager&) = delete;

    // Surfaces and viewports.
    bool Initialize(std::uint16_t width, std::uint16_t height, std::uint32_t flags);
    VCSurfaceId CreateSurface(std::uint16_t width, std::uint16_t height, std::uint32_t flags);
    bool CreateSurfaceWithId(VCSurfaceId id, std::uint16_t width, std::uint16_t height,
                             std::uint32_t flags);
    bool CreateViewSurface(const VCGeoBoundingBox2D& box);
    bool DeleteSurface(VCSurfaceId id);
    bool ResizeBackBuffer(std::uint16_t width, std::uint16_t height);
    bool LockViewport(VCSurfaceId id, VCViewport& viewport, std::uint32_t flags);
    bool ReleaseViewport(VCViewport& viewport);
    bool ReleaseSurface(VCSurfaceId id);
    // Makes the surface's pixel store now (with any newer GPU drawing read back), so that the
    // unscaled opaque and colour-keyed blits into it are drawn in memory from the first on.
    // The back buffer has one from its start.
    bool MakePixelStore(VCSurfaceId id);
    // The surface's change stamp: equal stamps mean its picture has not changed between them;
    // 0 for an unknown surface.
    std::uint64_t GetChangeStamp(VCSurfaceId id);
    std::uint16_t GetSurfaceWidth(VCSurfaceId id);
    std::uint16_t GetSurfaceHeight(VCSurfaceId id);
    std::uint16_t GetColorKey(VCSurfaceId id);
    bool SetColorKey(VCSurfaceId id, std::uint16_t key);
    static std::uint16_t MakeColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue);
    bool SetBlankFlag(bool on);
    bool Flip();
    // Puts a text on the print page (the typed command line's line and its answers), which the
    // game shows on the blanked screen; always true.
    bool Print(std::string_view text, VCPrintRow row = VCPrintRow::Message);
    const VCPrintPage& GetPrintPage() const { return m_printPage; }
    // Called with every print as it is made; empty for none (tests follow the prints here).
    using PrintObserver = std::function<void(std::string_view text, VCPrintRow row)>;
    void SetPrintObserver(PrintObserver observer) { m_printObserver = std::move(observer); }

    // Blits, fills and lines. Null rectangles stand for the whole surface.
    bool Blit(VCSurfaceId source, const VCGeoBoundingBox2D* sourceRect, VCSurfaceId destination,
              const VCGeoBoundingBox2D* destinationRect, std::uint32_t flags);
    // Like Blit, the source drawn at a constant opacity of percent (0 to 100).
    bool BlitWithOpacity(VCSurfaceId source, const VCGeoBoundingBox2D* sourceRect,
                         VCSurfaceId destination, const VCGeoBoundingBox2D* destinationRect,
                         std::uint16_t percent, std::uint32_t flags);
    bool BlitWithAlphaSurface(VCSurfaceId source, const VCGeoBoundingBox2D* sourceRect,
                              VCSurfaceId destination, const VCGeoBoundingBox2D* destinationRect,
                              VCSurfaceId alpha, std::uint32_t flags);
    bool CopySurface(VCSurfaceId source, const VCGeoBoundingBox2D* sourceRect,
                     VCSurfaceId destination, const VCGeoBoundingBox2D* destinationRect,
                     std::uint16_t percent, std::uint32_t flags);
    bool BlitBlended(VCSurfaceId source, const VCGeoBoundingBox2D* sourceRect,
                     VCSurfaceId destination, const VCGeoBoundingBox2D* destinationRect,
                     std::uint16_t tint, std::uint16_t percent, std::uint32_t flags);
    bool ClipRects(VCGeoBoundingBox2D& screenRect, VCGeoBoundingBox2D& companion);
    bool Fill(VCSurfaceId id, const VCGeoBoundingBox2D* rect, std::uint16_t color,
              std::uint32_t unused);
    bool FillStrip(std::uint32_t unused, VCSurfaceId id, CursorList<VCGeoPoint2D>& points,
                   std::uint32_t factor, std::uint32_t originX, std::uint32_t originY,
                   std::uint32_t color, std::uint32_t alpha);
    bool DrawRect(VCSurfaceId id, const VCGeoBoundingBox2D& rect, std::uint16_t color,
                  std::uint32_t unused);
    bool DrawLine(VCSurfaceId id, const VCGeoPoint2D& first, const VCGeoPoint2D& second,
                  std::uint16_t color);
    bool DrawThickLine(VCSurfaceId id, const VCGeoPoint2D& first, const VCGeoPoint2D& second,
                       float width, std::uint16_t color);

    // The record of a surface (0 taken as 1), or null.
    VCSurfaceRecord* FindSurface(VCSurfaceId id);
    const VCDrawCounters& GetCounters() const { return m_counters; }
    VCSurfaceId GetViewSurfaceId() const { return m_viewSurfaceId; }
    const VCGeoBoundingBox2D& GetViewBox() const { return m_viewBox; }
    bool GetBlankFlag() const { return m_blankFlag != 0; }
    std::uint16_t GetScreenWidth() const { return m_screenWidth; }
    std::uint16_t GetScreenHeight() const { return m_screenHeight; }

private:
    void GpuBlit(VCSurfaceId source, VCSurfaceId alpha, const VCBlitRect* sourceRect,
                 VCSurfaceId destination, const VCBlitRect* destinationRect, std::uint32_t flags,
                 std::uint16_t colorKey, std::uint16_t tint, float alpha1, float alpha2);
    // An unscaled opaque or colour-keyed blit at full opacity drawn in memory, when the
    // source's store is current and the destination's is current or wholly replaced; false
    // when it must go to the GPU.
    bool MemoryBlit(VCSurfaceId source, const VCBlitRect* sourceRect, VCSurfaceId destination,
                    const VCBlitRect* destinationRect, std::uint32_t flags, float opacity);
    // The common frame of the three locking blits.
    enum class LockedBlitKind {
        AlphaSurface,
        Copy,
        Blended
    };
    bool LockedBlit(LockedBlitKind kind, VCSurfaceId source, const VCGeoBoundingBox2D* sourceRect,
                    VCSurfaceId destination, const VCGeoBoundingBox2D* destinationRect,
                    VCSurfaceId alpha, std::uint32_t flags, std::uint16_t tint, float alpha1);
    // Draws a vertex list in the blended-fill program into a surface.
    void DrawOutline(VCSurfaceRecord& target, std::uint32_t mode, const float* vertices, int count,
                     std::uint16_t color);

    std::uint32_t m_nextFreeId = 0;
    std::unordered_map<VCSurfaceId, VCSurfaceRecord> m_surfaces;
    std::uint32_t m_flags = 0;
    VCSurfaceId m_viewSurfaceId = kVCInvalidSurfaceId;
    std::uint16_t m_depth = 0;
    std::uint16_t m_screenWidth = 0;
    std::uint16_t m_screenHeight = 0;
    std::uint8_t m_blankFlag = 0;
    std::uint8_t m_viewSurfaceMade = 0;
    VCGeoBoundingBox2D m_viewBox;
    VCDrawCounters m_counters;
    VCPrintPage m_printPage;
    PrintObserver m_printObserver;
};
