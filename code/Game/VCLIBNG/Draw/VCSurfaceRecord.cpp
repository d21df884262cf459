#include "VCLIBNG/Draw/VCSurfaceRecord.h"

#include "Platform/RenderTarget.h"

#include <GL/glew.h>

#include <algorithm>

namespace {

// The part of `area` inside a width x height surface; null or nothing inside gives the whole
// surface, so that an unknown area is always taken as everything.
VCBlitRect InsideOrWhole(const VCBlitRect* area, std::uint16_t width, std::uint16_t height)
{
    const VCBlitRect whole{0, 0, width, height};
    if (!area) return whole;
    const VCBlitRect inside{std::max(area->x1, 0), std::max(area->y1, 0),
                            std::min(area->x2, std::int32_t{width}),
                            std::min(area->y2, std::int32_t{height})};
    return inside.x1 < inside.x2 && inside.y1 < inside.y2 ? inside : whole;
}

// The smallest rectangle holding both; an empty one stands for the whole surface.
VCBlitRect Join(const VCBlitRect& a, const VCBlitRect& b)
{
    if (a.IsEmpty() || b.IsEmpty()) return {};
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// The last change stamp handed out; the first is 1.
std::uint64_t gLastChangeStamp = 0;

// The area a flag's rectangle names: the whole surface for an empty one.
VCBlitRect AreaOrWhole(const VCBlitRect& area, std::uint16_t width, std::uint16_t height)
{
    return area.IsEmpty() ? VCBlitRect{0, 0, width, height} : area;
}

} // namespace

void VCSurfaceRecord::Upload()
{
    pixelsDirty = 0;
    const VCBlitRect area = AreaOrWhole(dirtyArea, width, height);
    dirtyArea = {};
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The store is sized by the writing lock that made it dirty; guard anyway so a short
    // store can never be read past its end.
    if (HoldsPixels() && !pixels.empty()) {
        // Only the rows and columns that changed go up.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
        glTexSubImage2D(GL_TEXTURE_2D, 0, area.x1, area.y1, area.Width(), area.Height(), GL_RGB,
                        GL_UNSIGNED_SHORT_5_6_5,
                        pixels.data() + static_cast<std::size_t>(area.y1) * width + area.x1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    if (counters) ++counters->uploads;
}

std::uint32_t VCSurfaceRecord::GetTexture()
{
    if (pixelsDirty) Upload();
    return texture;
}

void VCSurfaceRecord::BindFramebuffer()
{
    // Framebuffer 0 would be the window instead.
    if (framebuffer == 0) framebuffer = CreateRenderTarget(width, height, texture).framebuffer;
    if (counters && (gForceFramebufferBind || CurrentFramebuffer != framebuffer))
        ++counters->targetBinds;
    BindRenderTarget(RenderTarget{framebuffer, texture, width, height});
}

void VCSurfaceRecord::BindAsTarget(const VCBlitRect* area)
{
    if (framebuffer == 0) framebuffer = CreateRenderTarget(width, height, texture).framebuffer;
    if (pixelsDirty) Upload();
    BindFramebuffer();
    const VCBlitRect drawn = InsideOrWhole(area, width, height);
    gpuNewerArea = gpuNewer ? Join(gpuNewerArea, drawn) : drawn;
    gpuNewer = 1;
    MarkChanged();
}

void VCSurfaceRecord::ReadBack()
{
    const VCBlitRect area =
        gpuNewer ? AreaOrWhole(gpuNewerArea, width, height) : VCBlitRect{0, 0, width, height};
    BindFramebuffer();
    if (HoldsPixels() && !pixels.empty()) {
        glPixelStorei(GL_PACK_ROW_LENGTH, width);
        glReadPixels(area.x1, area.y1, area.Width(), area.Height(), GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                     pixels.data() + static_cast<std::size_t>(area.y1) * width + area.x1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    if (counters) ++counters->readBacks;
}

void VCSurfaceRecord::MakeStoreCurrent()
{
    if (!gpuNewer) return;
    GetTexture();
    ReadBack();
    gpuNewer = 0;
    gpuNewerArea = {};
}

void VCSurfaceRecord::MarkChanged() { changeStamp = ++gLastChangeStamp; }

void VCSurfaceRecord::MarkStoreWritten(const VCBlitRect* area)
{
    MarkChanged();
    const VCBlitRect written = InsideOrWhole(area, width, height);
    dirtyArea = pixelsDirty ? Join(dirtyArea, written) : written;
    pixelsDirty = 1;
}
