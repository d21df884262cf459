/*
 * Keeps 16-bit surfaces in a map by id and draws between them; a surface has a texture and, once
 * it is locked for pixels, a pixel store in memory. Blits check ids and rectangles, then go to
 * GpuBlit, which draws a quad into the destination, or to MemoryBlit, which copies between stores.
 * Marks on each record tell whether store or texture is newer, so that pixels cross only when
 * needed. Initialize makes the screen and back buffer records and has to run before anything is
 * drawn to them. FindSurface answers the screen id with the back buffer.
 */
#include "VCLIBNG/Draw/VCDrawManager.h"

#include "Platform/FramePresentation.h"
#include "Platform/NameHash.h"
#include "Platform/RenderTarget.h"
#include "Platform/ShaderProgram.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCBlitLocks.h"
#include "VCLIBNG/Draw/VCMemoryBlit.h"
#include "VCLIBNG/Draw/VCThickLineRasterizer.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

VCDrawManager* VCDrawManager::gInstance = nullptr;

namespace {

constexpr const char* kDrawManagerSource = "..\\code\\Game\\VCLIBNG\\VCDrawManager";
constexpr int kError = 0;
constexpr int kWarning = 1;

constexpr const char* kDeleteMissing = "The surface you try to delete does not exist (%d)!";
constexpr const char* kDeleteMain = "You tried to delete the main surface and this is WRONG !";
constexpr const char* kLockMissing = "Trying to get a viewport on an inexisting surface";
constexpr const char* kReleaseMissing = "Trying to release an inexisting surface";
constexpr const char* kAccessMissing = "Trying to access an inexisting surface";
constexpr const char* kGetKeyMissing = "Getting the color key of an unexisting surface";
constexpr const char* kSetKeyMissing = "Setting the color key of an unexisting surface";
constexpr const char* kInvalidBlit = "Invalid surface for the blit";
constexpr const char* kInvalidFill = "Invalid surface for the fill";
constexpr const char* kNoSourceViewport = "Cannot get source surface viewport";
constexpr const char* kNoSourceViewportId = "Cannot get source surface viewport id = %d";
constexpr const char* kNoDestinationViewport = "Cannot get destination surface viewport";
constexpr const char* kNoDestinationViewportId = "Cannot get destination surface viewport id = %d";
constexpr const char* kNoAlphaViewport = "Cannot get alpha surface viewport";
constexpr const char* kReleaseDestination = "Cannot release destination surface viewport";
constexpr const char* kReleaseAlpha = "Cannot release alpha surface viewport";
constexpr const char* kReleaseSource = "Cannot release source surface viewport";
constexpr const char* kSizeMismatch =
    "Source surface has a different size from the destination one";
constexpr const char* kSourceReleaseFailed = "Release of the source surface failed";
constexpr const char* kDestinationReleaseFailed = "Release of the destination surface failed";

// Alpha-source bits that keep BlitWithAlphaSurface from defaulting to the blue channel.
constexpr std::uint32_t kAlphaSourceBits = 0x100 | 0x200 | 0x400 | 0x4000;

// Drawing to the screen means drawing to the back buffer, which Flip presents. Mapping an id twice
// changes nothing, so callers may map it before FindSurface does so again.
VCSurfaceId MainIfScreen(VCSurfaceId id)
{
    return id == kVCScreenSurfaceId ? kVCBackBufferSurfaceId : id;
}

VCRectF RectOf(const VCGeoBoundingBox2D& box)
{
    return {box.min.x, box.min.y, box.max.x, box.max.y};
}

// Leaves the box's valid flag as it was; ClipRects sets it afterwards.
void StoreRect(VCGeoBoundingBox2D& box, const VCRectF& rect)
{
    box.min.x = rect.x1;
    box.min.y = rect.y1;
    box.max.x = rect.x2;
    box.max.y = rect.y2;
}

// An RGB565 value as the shaders see it: each channel over its own maximum.
struct Rgb {
    float r, g, b;
};
// Green has six bits and the others five, hence the different divisors: 0xFFFF gives 1, 1, 1 and
// 0x07E0 gives 0, 1, 0.
Rgb Channels565(std::uint16_t color)
{
    return {static_cast<float>((color >> 11) & 0x1F) / 31.0f,
            static_cast<float>((color >> 5) & 0x3F) / 63.0f,
            static_cast<float>(color & 0x1F) / 31.0f};
}

// A locked blit's rectangles, planned on the locked sizes: a copy is never scaled.
VCBlitPlan PlanBlit(bool copy, const VCGeoBoundingBox2D* sourceRect, const VCViewport& from,
                    const VCGeoBoundingBox2D* destinationRect, const VCViewport& to)
{
    // The copies only give the pointers below something to point at. A null rectangle has to stay
    // null, because the plan takes null for the whole surface and would take a zeroed rectangle
    // for an empty one.
    const VCRectF sourceF = sourceRect ? RectOf(*sourceRect) : VCRectF{};
    const VCRectF destinationF = destinationRect ? RectOf(*destinationRect) : VCRectF{};
    return VCBlitGeometry::PlanLockedBlit(sourceRect ? &sourceF : nullptr, from.width, from.height,
                                          destinationRect ? &destinationF : nullptr, to.width,
                                          to.height,
                                          copy ? VCBlitScaling::Copy : VCBlitScaling::HalveShrink);
}

// The pixels a vertex list can touch: its bounding box, two pixels wider on each side for the
// rasteriser's rounding and line ends.
VCBlitRect VertexBounds(const float* vertices, int count)
{
    if (!vertices || count <= 0) return {};
    float x1 = vertices[0], y1 = vertices[1], x2 = x1, y2 = y1;
    for (int i = 1; i < count; ++i) {
        x1 = std::min(x1, vertices[2 * i]);
        x2 = std::max(x2, vertices[2 * i]);
        y1 = std::min(y1, vertices[2 * i + 1]);
        y2 = std::max(y2, vertices[2 * i + 1]);
    }
    // Not a number anywhere: the whole surface.
    if (!(x1 <= x2 && y1 <= y2)) return {};
    // The far corner is exclusive, so adding 3 leaves two spare pixels: vertices from x 10 to 20
    // give 8 to 23, which covers pixels 8 to 22.
    return {
        VCBlitGeometry::Truncate(std::floor(x1)) - 2, VCBlitGeometry::Truncate(std::floor(y1)) - 2,
        VCBlitGeometry::Truncate(std::ceil(x2)) + 3, VCBlitGeometry::Truncate(std::ceil(y2)) + 3};
}

// One report per surface of a lock set that would not release (bits by role).
void ReportReleases(unsigned failed)
{
    // The role number is the index, so the entries must stay in the order of VCBlitLocks::Role.
    constexpr const char* kReleaseFailures[] = {kReleaseSource, kReleaseDestination, kReleaseAlpha};
    for (int role = VCBlitLocks::Source; role <= VCBlitLocks::Alpha; ++role)
        if (failed & (1u << role))
            ReportMessage(kError, kDrawManagerSource, __LINE__, "%s", kReleaseFailures[role]);
}

} // namespace

// The newest manager takes over the shared pointer from any earlier one.
VCDrawManager::VCDrawManager() { gInstance = this; }

VCDrawManager::~VCDrawManager()
{
    // Textures and framebuffers go with their records while a context still exists to take them.
    if (SDL_GL_GetCurrentContext()) {
        for (auto& [id, record] : m_surfaces) {
            if (record.texture != 0 || record.framebuffer != 0)
                DeleteRenderTarget(
                    RenderTarget{record.framebuffer, record.texture, record.width, record.height});
        }
    }
    m_surfaces.clear();
    // A manager built after this one has replaced the pointer and keeps it.
    if (gInstance == this) gInstance = nullptr;
}

// The depth is set before the back buffer is made, because CreateSurfaceWithId picks the default
// colour key by it. The screen record gets neither texture nor pixels: lookups through FindSurface
// go to the back buffer instead.
bool VCDrawManager::Initialize(std::uint16_t width, std::uint16_t height, std::uint32_t initFlags)
{
    m_screenWidth = width;
    m_screenHeight = height;
    m_flags = initFlags;
    m_depth = 16;
    VCSurfaceRecord screen;
    screen.width = width;
    screen.height = height;
    screen.counters = &m_counters;
    m_surfaces.emplace(kVCScreenSurfaceId, std::move(screen));
    CreateSurfaceWithId(kVCBackBufferSurfaceId, width, height, initFlags);
    MakePixelStore(kVCBackBufferSurfaceId);
    // CreateSurface searches upwards from here.
    m_nextFreeId = 2;
    return true;
}

VCSurfaceId VCDrawManager::CreateSurface(std::uint16_t width, std::uint16_t height,
                                         std::uint32_t createFlags)
{
    // Ids taken through CreateSurfaceWithId are stepped over, so no two surfaces share one.
    while (m_nextFreeId != kVCInvalidSurfaceId && m_surfaces.count(m_nextFreeId)) ++m_nextFreeId;
    // The search ends at the invalid id, so that id is not handed out. The counter then stays
    // there and later calls fail as well. CreateSurface only counts up, so an id below the counter
    // that DeleteSurface has freed is not used again by it.
    if (m_nextFreeId == kVCInvalidSurfaceId) return kVCInvalidSurfaceId;
    const VCSurfaceId id = m_nextFreeId;
    if (!CreateSurfaceWithId(id, width, height, createFlags)) return kVCInvalidSurfaceId;
    ++m_nextFreeId;
    return id;
}

// An id already in use answers true and keeps its old size and pixels. A caller that wants another
// size must delete the surface first, as ResizeBackBuffer does.
bool VCDrawManager::CreateSurfaceWithId(VCSurfaceId id, std::uint16_t width, std::uint16_t height,
                                        std::uint32_t)
{
    // An id in use keeps its record; making a texture first would only leak it.
    if (m_surfaces.count(id)) return true;

    VCSurfaceRecord record;
    record.width = width;
    record.height = height;
    record.colorKey = m_depth == 16 ? kVCDefaultColorKey : 0x03E0;
    record.counters = &m_counters;
    record.MarkChanged();

    // Linear filtering would mix pixels of the key colour with their neighbours in a scaled blit,
    // and the mixed colours would no longer match the key.
    const GLint filter = id <= kVCBackBufferSurfaceId ? GL_LINEAR : GL_NEAREST;
    // The cast comes before the product because two 16-bit sizes multiply as int, which 65535 x
    // 65535 would overflow. A surface without width or height has no pixels to point at and passes
    // null.
    const std::vector<std::uint16_t> black(static_cast<std::size_t>(width) * height, 0);
    record.texture =
        CreateTexture565(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                         filter, black.empty() ? nullptr : black.data());

    m_surfaces.emplace(id, std::move(record));
    return true;
}

bool VCDrawManager::CreateViewSurface(const VCGeoBoundingBox2D& box)
{
    // Works once: a later call answers false and leaves the first box and surface in place.
    if (m_viewSurfaceMade) return false;
    m_viewSurfaceId = CreateSurface(m_screenWidth, m_screenHeight, 0);
    m_viewBox = box;
    m_viewSurfaceMade = 1;
    return true;
}

bool VCDrawManager::DeleteSurface(VCSurfaceId id)
{
    if (id == kVCScreenSurfaceId)
        ReportMessage(kWarning, kDrawManagerSource, __LINE__, kDeleteMain);
    // The id is looked up as given, not through FindSurface, so the screen id does not reach the
    // back buffer's record here.
    auto found = m_surfaces.find(id);
    if (found == m_surfaces.end()) {
        ReportMessage(kWarning, kDrawManagerSource, __LINE__, kDeleteMissing, static_cast<int>(id));
        return false;
    }
    VCSurfaceRecord& record = found->second;
    // GL may hand this framebuffer's name to the next surface, of another size:
    // DeleteRenderTarget makes sure the shell's bind cache does not skip that bind.
    if (record.texture != 0 || record.framebuffer != 0)
        DeleteRenderTarget(
            RenderTarget{record.framebuffer, record.texture, record.width, record.height});
    m_surfaces.erase(found);
    return true;
}

bool VCDrawManager::ResizeBackBuffer(std::uint16_t width, std::uint16_t height)
{
    // False means that the size is unchanged and the back buffer was left alone, pixels included.
    if (width == m_screenWidth && height == m_screenHeight) return false;
    m_screenWidth = width;
    m_screenHeight = height;
    // The old record has to go first, since CreateSurfaceWithId keeps an id that is in use.
    // Pointers to it from an earlier FindSurface are invalid from here on, and the new back buffer
    // starts black.
    DeleteSurface(kVCBackBufferSurfaceId);
    CreateSurfaceWithId(kVCBackBufferSurfaceId, width, height, m_flags);
    MakePixelStore(kVCBackBufferSurfaceId);
    return true;
}

// The record belongs to the map, so the pointer must not be used after its surface is deleted. An
// unknown id gives null without a report; callers decide whether to report it.
VCSurfaceRecord* VCDrawManager::FindSurface(VCSurfaceId id)
{
    auto found = m_surfaces.find(MainIfScreen(id));
    return found == m_surfaces.end() ? nullptr : &found->second;
}

// Fills the viewport with the surface's size, key and, when pixels are asked for, the address of
// its store. With neither the read nor the write flag no store is made and the pixel pointer is
// null, which is enough for LockedBlit.
bool VCDrawManager::LockViewport(VCSurfaceId id, VCViewport& viewport, std::uint32_t lockFlags)
{
    id = MainIfScreen(id);
    VCSurfaceRecord* record = FindSurface(id);
    if (!record) {
        ReportMessage(kError, kDrawManagerSource, __LINE__, kLockMissing);
        return false;
    }
    // The lock is a flag, not a count: locking a locked surface succeeds, and a single release
    // clears it for both holders.
    record->locked = 1;
    viewport.locked = 1;
    if (lockFlags & (kVCLockRead | kVCLockWrite)) {
        // The store gets its full size before its address is taken. Resizing keeps the pixels of a
        // store that already has this size; only a new one is zeroed.
        record->pixels.resize(static_cast<std::size_t>(record->width) * record->height, 0);
        viewport.pixels = record->pixels.data();
    } else {
        viewport.pixels = nullptr;
    }
    viewport.surfaceId = id;
    viewport.width = record->width;
    viewport.height = record->height;
    // The pitch is in bytes at two per pixel: a surface 640 wide has a pitch of 1280.
    viewport.pitch = static_cast<std::uint32_t>(record->width) * 2;
    viewport.bitsPerPixel = m_depth;
    viewport.colorKey = static_cast<std::uint16_t>(record->colorKey);
    // Reading comes before the write mark. In a lock for both, newer GPU drawing has to reach the
    // store before the store is marked as the newer side, or it would be lost.
    if (lockFlags & kVCLockRead) record->MakeStoreCurrent();
    // The mark is set at lock time, before the caller has written anything; ReleaseViewport does
    // not set one.
    if (lockFlags & kVCLockWrite) record->MarkStoreWritten();
    return true;
}

// Locking for reading is what makes the store and brings it up to date. The release leaves the
// surface unlocked, with its pixels in memory for MemoryBlit to use.
bool VCDrawManager::MakePixelStore(VCSurfaceId id)
{
    VCViewport viewport;
    if (!LockViewport(id, viewport, kVCLockRead)) return false;
    return ReleaseViewport(viewport);
}

// Goes by the id that LockViewport stored, which for a lock on the screen is already the back
// buffer's.
bool VCDrawManager::ReleaseViewport(VCViewport& viewport)
{
    viewport.locked = 0;
    return ReleaseSurface(viewport.surfaceId);
}

// Fails only when the surface does not exist; releasing one that is not locked succeeds.
bool VCDrawManager::ReleaseSurface(VCSurfaceId id)
{
    VCSurfaceRecord* record = FindSurface(id);
    if (!record) {
        ReportMessage(kError, kDrawManagerSource, __LINE__, kReleaseMissing);
        return false;
    }
    record->locked = 0;
    return true;
}

// A missing surface answers 0 without a report, unlike the size getters below.
std::uint64_t VCDrawManager::GetChangeStamp(VCSurfaceId id)
{
    const VCSurfaceRecord* record = FindSurface(id);
    return record ? record->changeStamp : 0;
}

// A missing surface is reported and has width 0. SurfaceThumbnail::Create relies on this to refuse
// it.
std::uint16_t VCDrawManager::GetSurfaceWidth(VCSurfaceId id)
{
    const VCSurfaceRecord* record = FindSurface(id);
    if (!record) {
        ReportMessage(kError, kDrawManagerSource, __LINE__, kAccessMissing);
        return 0;
    }
    return record->width;
}

std::uint16_t VCDrawManager::GetSurfaceHeight(VCSurfaceId id)
{
    const VCSurfaceRecord* record = FindSurface(id);
    if (!record) {
        ReportMessage(kError, kDrawManagerSource, __LINE__, kAccessMissing);
        return 0;
    }
    return record->height;
}

std::uint16_t VCDrawManager::GetColorKey(VCSurfaceId id)
{
    // Tested before the lookup, because FindSurface would lead to the back buffer and its own key.
    if (id == kVCScreenSurfaceId) return kVCDefaultColorKey;
    const VCSurfaceRecord* record = FindSurface(id);
    if (!record) {
        ReportMessage(kError, kDrawManagerSource, __LINE__, kGetKeyMissing);
        return 0;
    }
    return static_cast<std::uint16_t>(record->colorKey);
}

bool VCDrawManager::SetColorKey(VCSurfaceId id, std::uint16_t key)
{
    VCSurfaceRecord* record = FindSurface(id);
    if (!record) {
        ReportMessage(kError, kDrawManagerSource, __LINE__, kSetKeyMissing);
        return false;
    }
    // No pixel changes here: blits read the key when they draw, so a new key takes effect from the
    // next one.
    record->colorKey = key;
    return true;
}

// Takes 8-bit channels and drops the low bits that RGB565 has no room for; bits above the eighth
// are masked off. Red 255, green 128 and blue 0 give 0xF800 | 0x0400 = 0xFC00.
std::uint16_t VCDrawManager::MakeColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return static_cast<std::uint16_t>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) |
                                      ((blue & 0xFF) >> 3));
}

bool VCDrawManager::SetBlankFlag(bool on)
{
    // Only the change from off to on blackens the view surface; setting the flag again while it is
    // on does not erase what was drawn since.
    if (!m_blankFlag && on) Fill(m_viewSurfaceId, nullptr, 0, 0);
    m_blankFlag = on ? 1 : 0;
    return true;
}

bool VCDrawManager::Print(std::string_view text, VCPrintRow row)
{
    // The observer is told before the page takes the text.
    if (m_printObserver) m_printObserver(text, row);
    m_printPage.Print(text, row);
    return true;
}

bool VCDrawManager::Flip()
{
    VCSurfaceRecord* back = FindSurface(kVCBackBufferSurfaceId);
    // Without a back buffer nothing is presented, and the call still answers true.
    if (!back) return true;
    const GLuint texture = back->GetTexture();
    PresentFrame(RenderTarget{0, texture, back->width, back->height}, nullptr, true);
    return true;
}

// Draws one textured quad: picks the shader from the key and alpha flags, sets its uniforms and
// textures, then binds the destination and draws. A null rectangle stands for the whole surface,
// and an alpha id of 0 for no mask. A missing surface ends the call without drawing or reporting,
// so callers check their ids first. Rectangles are not clipped here.
void VCDrawManager::GpuBlit(VCSurfaceId source, VCSurfaceId alpha, const VCBlitRect* sourceRect,
                            VCSurfaceId destination, const VCBlitRect* destinationRect,
                            std::uint32_t blitFlags, std::uint16_t colorKey, std::uint16_t tint,
                            float alpha1, float alpha2)
{
    if (source == 0 || destination == 0) return;
    VCSurfaceRecord* from = FindSurface(source);
    VCSurfaceRecord* to = FindSurface(destination);
    VCSurfaceRecord* mask = alpha != 0 ? FindSurface(alpha) : nullptr;
    if (!from || !to || (alpha != 0 && !mask)) return;

    const bool keyed = (blitFlags & kVCBlitColorKey) != 0;
    // The red flag is tested before the blue one and wins when both are set. The key flag then
    // picks the keyed variant of whichever program was chosen, so a key and an alpha source can be
    // combined.
    std::uint32_t program = keyed ? kShaderKeyColorKey : kShaderKeyOpaque;
    if (blitFlags & kVCBlitAlphaRed)
        program = keyed ? kShaderKeyAlphaRedColorKey : kShaderKeyAlphaRed;
    else if (blitFlags & kVCBlitAlphaBlue)
        program = keyed ? kShaderKeyAlphaBlueColorKey : kShaderKeyAlphaBlue;
    ShaderProgram& record = UseShaderProgram(program);

    if (keyed) {
        const Rgb key = Channels565(colorKey);
        SetProgramUniform(record, kShaderColorKey, key.r, key.g, key.b, alpha1);
    }
    const bool tinted = (blitFlags & kVCBlitTint) != 0;
    if (tinted) {
        const Rgb tone = Channels565(tint);
        SetProgramUniform(record, kShaderAlphaKey, tone.r, tone.g, tone.b, alpha1);
    } else {
        // Surface channels lie between 0 and 1, so 2 is a colour that no pixel can have.
        SetProgramUniform(record, kShaderAlphaKey, 2.0f, 2.0f, 2.0f, 1.0f);
    }
    if (blitFlags & kVCBlitInvertAlpha)
        SetProgramUniform(record, kShaderAlphaConstants, -1.0f, 1.0f, alpha2, 0.0f);
    else
        SetProgramUniform(record, kShaderAlphaConstants, 1.0f, 0.0f, alpha2, 0.0f);
    const float c = (blitFlags & kVCBlitBlackColor) ? 0.0f : 1.0f;
    // A tinted blit carries its opacity in the tint uniform set above, so the alpha here stays 1
    // for it.
    SetProgramUniform(record, kShaderConstantColor, c, c, c, tinted ? 1.0f : alpha1);
    // Every fragment of an untinted blit without alpha source at full opacity has alpha 1:
    // blending would give the source exactly, at several times the cost of a plain write.
    if (!tinted && !(blitFlags & (kVCBlitAlphaRed | kVCBlitAlphaBlue)) && alpha1 >= 1.0f)
        glDisable(GL_BLEND);

    SetProgramSampler(record, kShaderSamplerRgb, from->GetTexture());
    if (mask) SetProgramSampler(record, kShaderSamplerAlpha, mask->GetTexture());

    const VCBlitRect whole{0, 0, from->width, from->height};
    const VCBlitRect& src = sourceRect ? *sourceRect : whole;
    const VCBlitRect target{0, 0, to->width, to->height};
    const VCBlitRect& dst = destinationRect ? *destinationRect : target;
    const float sourceW = from->width, sourceH = from->height;
    // Texture coordinates are fractions of the source size: x 64 to 128 of a surface 256 wide
    // gives u 0.25 and du 0.25. A rectangle whose second corner lies before its first has a
    // negative extent and is drawn mirrored, since IsEmpty only tests for equal corners.
    const float u = static_cast<float>(src.x1) / sourceW;
    const float v = static_cast<float>(src.y1) / sourceH;
    const float du = static_cast<float>(src.Width()) / sourceW;
    const float dv = static_cast<float>(src.Height()) / sourceH;

    to->BindAsTarget(&dst);
    DrawTexturedQuad(record, static_cast<float>(dst.x1), static_cast<float>(dst.y1),
                     static_cast<float>(dst.Width()), static_cast<float>(dst.Height()), u, v, du,
                     dv);
}

bool VCDrawManager::Blit(VCSurfaceId source, const VCGeoBoundingBox2D* sourceRect,
                         VCSurfaceId destination, const VCGeoBoundingBox2D* destinationRect,
                         std::uint32_t blitFlags)
{
    // At 100 percent CopyOpacity is exactly 1, so the blit may still be done in memory.
    return BlitWithOpacity(source, sourceRect, destination, destinationRect, 100, blitFlags);
}

// Stretches the source rectangle onto the destination rectangle, in memory when MemoryBlit accepts
// the job and on the GPU otherwise. No surface is locked, and the two extents may differ, which
// CopySurface refuses when it has no source rectangle.
bool VCDrawManager::BlitWithOpacity(VCSurfaceId source, const VCGeoBoundingBox2D* sourceRect,
                                    VCSurfaceId destination,
                                    const VCGeoBoundingBox2D* destinationRect,
                                    std::uint16_t percent, std::uint32_t blitFlags)
{
    source = MainIfScreen(source);
    destination = MainIfScreen(destination);
    const VCSurfaceRecord* from = FindSurface(source);
    if (!from || !FindSurface(destination)) {
        ReportMessage(kError, kDrawManagerSource, __LINE__, kInvalidBlit);
        return false;
    }
    VCBlitRect src, dst;
    if (sourceRect) {
        src = VCBlitGeometry::TruncateRect(RectOf(*sourceRect));
        // An empty rectangle answers false without a report. This is tested after truncation:
        // corners at 3.2 and 3.9 both become 3, so such a rectangle draws nothing.
        if (src.IsEmpty()) return false;
    }
    if (destinationRect) {
        dst = VCBlitGeometry::TruncateRect(RectOf(*destinationRect));
        if (dst.IsEmpty()) return false;
    }
    // Capping the percentage keeps the opacity at 1 or below. Already 99 percent gives 253/256,
    // which rules out the memory path.
    const float opacity = VCBlitGeometry::CopyOpacity(std::min<std::uint16_t>(percent, 100));
    if (MemoryBlit(source, sourceRect ? &src : nullptr, destination,
                   destinationRect ? &dst : nullptr, blitFlags, opacity))
        return true;
    GpuBlit(source, 0, sourceRect ? &src : nullptr, destination, destinationRect ? &dst : nullptr,
            blitFlags, static_cast<std::uint16_t>(from->colorKey), 0, opacity, 1.0f);
    return true;
}

// Copies between two pixel stores without the GPU. False is not an error but means that the caller
// has to draw with GpuBlit. True means that the blit is finished, including the case where nothing
// was left to copy. Only opaque copies, with or without a colour key, qualify.
bool VCDrawManager::MemoryBlit(VCSurfaceId source, const VCBlitRect* sourceRect,
                               VCSurfaceId destination, const VCBlitRect* destinationRect,
                               std::uint32_t blitFlags, float opacity)
{
    // A surface drawn onto itself stays with the GPU, which reads it as it was.
    if ((blitFlags & ~kVCBlitColorKey) != 0 || opacity < 1.0f || source == destination)
        return false;
    VCSurfaceRecord* from = FindSurface(source);
    VCSurfaceRecord* to = FindSurface(destination);
    // This path does not make stores: unless both surfaces already hold pixels, the blit goes to
    // the GPU.
    if (!from || !to || !from->HoldsPixels() || !to->HoldsPixels()) return false;
    VCBlitRect src = sourceRect ? *sourceRect : VCBlitRect{0, 0, from->width, from->height};
    VCBlitRect dst = destinationRect ? *destinationRect : VCBlitRect{0, 0, to->width, to->height};
    bool nothing = false;
    if (!VCMemoryBlit::Clip(src, from->width, from->height, dst, to->width, to->height, nothing))
        return false;
    // Counts as done, so that the caller does not send the same blit to the GPU.
    if (nothing) return true;
    const bool keyed = (blitFlags & kVCBlitColorKey) != 0;
    // GPU drawing newer than a store comes down first, unless this blit replaces every pixel.
    from->MakeStoreCurrent();
    if (keyed || dst != VCBlitRect{0, 0, to->width, to->height}) to->MakeStoreCurrent();
    // When the download was skipped, these marks would still call the texture newer, and the next
    // MakeStoreCurrent could overwrite the pixels copied below.
    to->gpuNewer = 0;
    to->gpuNewerArea = {};

    // Row start plus column: x 10, y 2 in a store 640 wide is element 1290. The casts depend on
    // the clipping above, as a negative corner would turn into a huge offset.
    const std::uint16_t* in = from->pixels.data() + static_cast<std::size_t>(src.y1) * from->width +
                              static_cast<std::size_t>(src.x1);
    std::uint16_t* out = to->pixels.data() + static_cast<std::size_t>(dst.y1) * to->width +
                         static_cast<std::size_t>(dst.x1);
    // Pixels are copied one to one, so the destination's extent serves for both sides.
    if (keyed)
        VCMemoryBlit::CopyKeyed(in, from->width, out, to->width, dst.Width(), dst.Height(),
                                static_cast<std::uint16_t>(from->colorKey));
    else
        VCMemoryBlit::Copy(in, from->width, out, to->width, dst.Width(), dst.Height());
    to->MarkStoreWritten(&dst);
    ++m_counters.memoryBlits;
    return true;
}

// The common body of BlitWithAlphaSurface, CopySurface and BlitBlended. It locks the surfaces for
// their sizes and key, plans the rectangles on those sizes, draws with GpuBlit and releases. The
// locks ask for no pixels, so no store is made, and MemoryBlit is not tried. Opacity arrives
// already converted from a percentage.
bool VCDrawManager::LockedBlit(LockedBlitKind kind, VCSurfaceId source,
                               const VCGeoBoundingBox2D* sourceRect, VCSurfaceId destination,
                               const VCGeoBoundingBox2D* destinationRect, VCSurfaceId alpha,
                               std::uint32_t blitFlags, std::uint16_t tint, float alpha1)
{
    const bool copy = kind == LockedBlitKind::Copy;
    const bool withAlpha = kind == LockedBlitKind::AlphaSurface;
    // Mapped before locking, because VCBlitLocks compares ids: the screen and the back buffer
    // named in one blit must count as one surface.
    source = MainIfScreen(source);
    destination = MainIfScreen(destination);
    alpha = MainIfScreen(alpha);

    // Every fault reports and returns false; the lock set releases what it holds.
    VCBlitLocks locks(*this);
    VCViewport from, to, mask;
    if (!locks.Lock(source, from)) {
        if (copy)
            ReportMessage(kError, kDrawManagerSource, __LINE__, kNoSourceViewportId,
                          static_cast<int>(source));
        else
            ReportMessage(kError, kDrawManagerSource, __LINE__, kNoSourceViewport);
        return false;
    }
    if (!locks.Lock(destination, to)) {
        if (copy)
            ReportMessage(kError, kDrawManagerSource, __LINE__, kNoDestinationViewportId,
                          static_cast<int>(destination));
        else
            ReportMessage(kError, kDrawManagerSource, __LINE__, kNoDestinationViewport);
        return false;
    }
    if (withAlpha && !locks.Lock(alpha, mask)) {
        ReportMessage(kError, kDrawManagerSource, __LINE__, kNoAlphaViewport);
        return false;
    }

    const VCBlitPlan plan = PlanBlit(copy, sourceRect, from, destinationRect, to);
    // An empty destination ends an alpha or blended blit quietly with false; a copy goes on and
    // answers by its releases.
    if (plan.empty && !copy) {
        ReportReleases(locks.ReleaseAll());
        return false;
    }
    // A copy may only be scaled when it names a source rectangle. A whole 64 x 64 source for a 32
    // x 32 destination is reported as a mismatch, while the same source given as a rectangle is
    // shrunk.
    if (copy && !sourceRect && plan.scaled) {
        ReportMessage(kError, kDrawManagerSource, __LINE__, kSizeMismatch);
        ReportReleases(locks.ReleaseAll());
        return false;
    }

    const std::uint16_t key = static_cast<std::uint16_t>(from.colorKey);
    if (withAlpha) {
        if ((blitFlags & kAlphaSourceBits) == 0) blitFlags |= kVCBlitAlphaBlue;
        GpuBlit(source, alpha, &plan.source, destination, &plan.destination, blitFlags,
                (blitFlags & kVCBlitColorKey) ? key : 0, 0, 1.0f, 1.0f);
        // A failed release is only reported here and the answer stays true, because the blit has
        // been drawn. The other two kinds answer false in that case.
        ReportReleases(locks.ReleaseAll());
        return true;
    }
    // An unscaled blit is skipped only when its flags equal kVCBlitSkipUnscaled exactly; one more
    // flag and it is drawn. A skipped blit still releases its surfaces and can answer true.
    if (plan.scaled || blitFlags != kVCBlitSkipUnscaled) {
        const bool blended = kind == LockedBlitKind::Blended;
        // A blended blit sets the tint flag itself, so its callers pass just the colour.
        GpuBlit(source, 0, &plan.source, destination, &plan.destination,
                blended ? (blitFlags | kVCBlitTint) : blitFlags, key, blended ? tint : 0, alpha1,
                1.0f);
    }
    switch (locks.ReleaseUntilFailure()) {
    case VCBlitLocks::Source:
        ReportMessage(kError, kDrawManagerSource, __LINE__, kSourceReleaseFailed);
        return false;
    case VCBlitLocks::Destination:
        ReportMessage(kError, kDrawManagerSource, __LINE__, kDestinationReleaseFailed);
        return false;
    // Reached when no release failed: the alpha role is not locked on this path. When source and
    // destination are one surface, only the source role has anything to release.
    default: return true;
    }
}

bool VCDrawManager::BlitWithAlphaSurface(VCSurfaceId source, const VCGeoBoundingBox2D* sourceRect,
                                         VCSurfaceId destination,
                                         const VCGeoBoundingBox2D* destinationRect,
                                         VCSurfaceId alpha, std::uint32_t blitFlags)
{
    // The opacity is fixed at 1, so transparency comes from the alpha channel that the flags
    // select.
    return LockedBlit(LockedBlitKind::AlphaSurface, source, sourceRect, destination,
                      destinationRect, alpha, blitFlags, 0, 1.0f);
}

bool VCDrawManager::CopySurface(VCSurfaceId source, const VCGeoBoundingBox2D* sourceRect,
                                VCSurfaceId destination, const VCGeoBoundingBox2D* destinationRect,
                                std::uint16_t percent, std::uint32_t blitFlags)
{
    return LockedBlit(LockedBlitKind::Copy, source, sourceRect, destination, destinationRect, 0,
                      blitFlags, 0, VCBlitGeometry::CopyOpacity(percent));
}

bool VCDrawManager::BlitBlended(VCSurfaceId source, const VCGeoBoundingBox2D* sourceRect,
                                VCSurfaceId destination, const VCGeoBoundingBox2D* destinationRect,
                                std::uint16_t tint, std::uint16_t percent, std::uint32_t blitFlags)
{
    // Since LockedBlit adds the tint flag, this opacity reaches the shader together with the tint
    // colour.
    return LockedBlit(LockedBlitKind::Blended, source, sourceRect, destination, destinationRect, 0,
                      blitFlags, tint, VCBlitGeometry::BlendOpacity(percent));
}

// Answers true even when nothing is left on screen; callers have to look at the valid flags. The
// bounds are the current screen size, so they follow ResizeBackBuffer.
bool VCDrawManager::ClipRects(VCGeoBoundingBox2D& screenRect, VCGeoBoundingBox2D& companion)
{
    VCRectF screen = RectOf(screenRect);
    VCRectF other = RectOf(companion);
    const bool left = VCBlitGeometry::ClipRects(screen, other, m_screenWidth, m_screenHeight);
    StoreRect(screenRect, screen);
    StoreRect(companion, other);
    // Nothing left on screen: both are marked empty (and collapsed, so no blit can mirror them).
    screenRect.valid = left ? 1 : 0;
    companion.valid = left ? 1 : 0;
    return true;
}

bool VCDrawManager::Fill(VCSurfaceId id, const VCGeoBoundingBox2D* rect, std::uint16_t color,
                         std::uint32_t)
{
    VCSurfaceRecord* record = FindSurface(id);
    if (!record) {
        ReportMessage(kError, kDrawManagerSource, __LINE__, kInvalidFill);
        return false;
    }
    // Without a rectangle the whole surface is filled. An empty one answers false without a
    // report, as in BlitWithOpacity.
    VCBlitRect area{0, 0, record->width, record->height};
    if (rect) {
        area = VCBlitGeometry::TruncateRect(RectOf(*rect));
        if (area.IsEmpty()) return false;
    }
    // The fill is drawn by the GPU even when the surface has a store, so a later read lock or
    // memory blit first has to bring the pixels down.
    record->BindAsTarget(&area);
    ShaderProgram& program = UseShaderProgram(kShaderKeyFill);
    const Rgb fill = Channels565(color);
    SetProgramUniform(program, kShaderFillColor, fill.r, fill.g, fill.b, 1.0f);
    DrawTexturedQuad(program, static_cast<float>(area.x1), static_cast<float>(area.y1),
                     static_cast<float>(area.Width()), static_cast<float>(area.Height()), 0.0f,
                     0.0f, 1.0f, 1.0f);
    return true;
}

// Draws the points as one triangle strip in a single colour. Unlike Fill, it takes eight bits per
// channel, with red in bits 16 to 23, and a separate alpha from 0 to 255. A missing surface
// answers false without a report.
bool VCDrawManager::FillStrip(std::uint32_t, VCSurfaceId id, CursorList<VCGeoPoint2D>& points,
                              std::uint32_t factor, std::uint32_t originX, std::uint32_t originY,
                              std::uint32_t color, std::uint32_t alpha)
{
    VCSurfaceRecord* record = FindSurface(id);
    if (!record) return false;
    const std::int32_t count = static_cast<std::int32_t>(points.GetCount());
    // Half the factor is the scale: with factor 4 and origin 100, a point at x 110 lands at (110 -
    // 100) * 2 = 20.
    const float scale = static_cast<float>(factor) * 0.5f;
    std::vector<float> vertices;
    vertices.reserve(static_cast<std::size_t>(count) * 2);
    for (std::int32_t i = 0; i < count; ++i) {
        const VCGeoPoint2D* point = points.GetAt(i);
        vertices.push_back((point->x - static_cast<float>(originX)) * scale);
        vertices.push_back((point->y - static_cast<float>(originY)) * scale);
    }

    const VCBlitRect bounds = VertexBounds(vertices.data(), count);
    record->BindAsTarget(&bounds);
    ShaderProgram& program = UseShaderProgram(BlendedFill);
    SetProgramUniform(program, kShaderFillColor, static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(color & 0xFF) / 255.0f,
                      static_cast<float>(alpha) / 255.0f);
    // The dynamic vertex buffer holds kDynamicBufferVertices points: a longer strip goes in
    // parts that share their two boundary points, so every triangle is drawn exactly once.
    for (std::int32_t start = 0; start + 2 < count; start += kDynamicBufferVertices - 2) {
        // With room for 6 points, a strip of 10 goes out as points 0 to 5 and 4 to 9, which is 4 +
        // 4 triangles, the 8 that the whole strip has. Fewer than three points form no triangle,
        // so the loop does not run and the call still answers true.
        const std::int32_t part = std::min<std::int32_t>(kDynamicBufferVertices, count - start);
        DrawPrimitives(program, GL_TRIANGLE_STRIP, part,
                       vertices.data() + static_cast<std::size_t>(start) * 2);
    }
    return true;
}

// Draws the lines of DrawRect and DrawLine in an opaque RGB565 colour. The array must hold count
// pairs of x and y, and the mode decides how they are joined.
void VCDrawManager::DrawOutline(VCSurfaceRecord& target, std::uint32_t mode, const float* vertices,
                                int count, std::uint16_t color)
{
    const VCBlitRect bounds = VertexBounds(vertices, count);
    target.BindAsTarget(&bounds);
    ShaderProgram& program = UseShaderProgram(BlendedFill);
    const Rgb line = Channels565(color);
    SetProgramUniform(program, kShaderFillColor, line.r, line.g, line.b, 1.0f);
    DrawPrimitives(program, mode, count, vertices);
}

bool VCDrawManager::DrawRect(VCSurfaceId id, const VCGeoBoundingBox2D& rect, std::uint16_t color,
                             std::uint32_t)
{
    VCSurfaceRecord* record = FindSurface(id);
    if (!record) return false;
    // The corners go round the box in order, and a line loop joins the last to the first, so no
    // fifth vertex is needed. Any other order would draw diagonals.
    const float loop[] = {rect.min.x, rect.min.y, rect.max.x, rect.min.y,
                          rect.max.x, rect.max.y, rect.min.x, rect.max.y};
    DrawOutline(*record, GL_LINE_LOOP, loop, 4, color);
    return true;
}

bool VCDrawManager::DrawLine(VCSurfaceId id, const VCGeoPoint2D& first, const VCGeoPoint2D& second,
                             std::uint16_t color)
{
    VCSurfaceRecord* record = FindSurface(id);
    if (!record) return false;
    const float line[] = {first.x, first.y, second.x, second.y};
    DrawOutline(*record, GL_LINES, line, 2, color);
    return true;
}

// Draws with the CPU into the pixel store, unlike DrawLine. The lock is for reading as well as
// writing because the line covers only some pixels and the others must be current before the store
// counts as the newer side.
bool VCDrawManager::DrawThickLine(VCSurfaceId id, const VCGeoPoint2D& first,
                                  const VCGeoPoint2D& second, float width, std::uint16_t color)
{
    // Two equal points give no direction to widen the line across, so this is refused before the
    // surface is locked.
    if (first.x == second.x && first.y == second.y) return false;
    VCViewport viewport;
    if (!LockViewport(id, viewport, kVCLockRead | kVCLockWrite)) {
        ReportMessage(kError, kDrawManagerSource, __LINE__, kNoSourceViewport);
        return false;
    }
    // The result is kept until after the release, so the surface is unlocked whether or not
    // anything was drawn.
    const bool drawn =
        VCThickLineRasterizer::Draw(viewport, first.x, first.y, second.x, second.y, width, color);
    ReleaseViewport(viewport);
    return drawn;
}
