#include "VCLIBNG/Draw/VCSurfaceRecord.h"

#include "Platform/RenderTarget.h"

#include <GL/glew.h>

void VCSurfaceRecord::Upload()
{
    pixelsDirty = 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The store is sized by the writing lock that made it dirty; guard anyway so a short
    // store can never be read past its end.
    if (pixels.size() >= static_cast<std::size_t>(width) * height)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                        pixels.data());
    if (counters) ++counters->uploads;
}

std::uint32_t VCSurfaceRecord::GetTexture()
{
    if (pixelsDirty) Upload();
    return texture;
}

void VCSurfaceRecord::BindAsTarget()
{
    if (framebuffer == 0) framebuffer = CreateRenderTarget(width, height, texture).framebuffer;
    if (pixelsDirty) Upload();
    if (counters && (gForceFramebufferBind || CurrentFramebuffer != framebuffer))
        ++counters->targetBinds;
    BindRenderTarget(RenderTarget{framebuffer, texture, width, height});
    gpuNewer = 1;
}

void VCSurfaceRecord::ReadBack()
{
    // Framebuffer 0 would read the window instead.
    if (framebuffer == 0) framebuffer = CreateRenderTarget(width, height, texture).framebuffer;
    if (counters && (gForceFramebufferBind || CurrentFramebuffer != framebuffer))
        ++counters->targetBinds;
    BindRenderTarget(RenderTarget{framebuffer, texture, width, height});
    if (pixels.size() >= static_cast<std::size_t>(width) * height)
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels.data());
    if (counters) ++counters->readBacks;
}
