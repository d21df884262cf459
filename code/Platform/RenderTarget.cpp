/*
 * Creates the textures, framebuffers and vertex buffers used for drawing, and draws quads and
 * vertex lists given in pixels. CreateVertexArray and CreateVertexBuffers must run before a draw,
 * since both draw functions rely on their objects. BindRenderTarget picks the destination and sets
 * ViewportSize, which the draws divide by to turn pixels into clip space, so a target has to be
 * bound first. It skips repeated binds by comparing with CurrentFramebuffer, where 0 stands for
 * the window.
 */
#include "Platform/RenderTarget.h"

#include "Platform/Shell.h"

#include <SDL.h>

ShellSize WindowSize;
GLuint WindowFramebuffer = 0;
GLuint CurrentFramebuffer = 0;
// Starts true so that the first window bind reaches GL, although CurrentFramebuffer already reads
// 0.
bool gForceFramebufferBind = true;
ShellSize ViewportSize;
GLuint gVertexArray = 0;
GLuint QuadBuffer = 0;
GLuint DynamicBuffer = 0;

namespace {

// The unit quad's corners as a triangle strip.
constexpr float kQuadCorners[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};

// The attribute pointer captures whichever buffer is bound at the call, so the bind comes first.
// The buffer stays bound afterwards, which DrawPrimitives needs for its upload.
void PointAttributeAtBuffer(GLuint buffer)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
}

} // namespace

void CreateVertexArray()
{
    glGenVertexArrays(1, &gVertexArray);
    glBindVertexArray(gVertexArray);
    glEnableVertexAttribArray(0);
}

void CreateVertexBuffers()
{
    glGenBuffers(1, &QuadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, QuadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuadCorners, kQuadCorners, GL_STATIC_DRAW);
    glGenBuffers(1, &DynamicBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, DynamicBuffer);
    glBufferData(GL_ARRAY_BUFFER, kDynamicBufferBytes, nullptr, GL_DYNAMIC_DRAW);
    // The quad's strip winds clockwise with y up, so culling under GL's default front face could
    // drop it.
    glDisable(GL_CULL_FACE);
}

GLuint CreateTexture565(uint32_t width, uint32_t height, GLint filter, const void* pixels)
{
    GLuint texture = 0;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so filter must
    // be a non-mipmap one or the texture is incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
    return texture;
}

// A texture passed in is later deleted by DeleteRenderTarget along with the framebuffer. The
// caller's framebuffer binding is put back, which keeps CurrentFramebuffer true.
RenderTarget CreateRenderTarget(uint32_t width, uint32_t height, GLuint texture)
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (texture == 0) texture = CreateTexture565(width, height, GL_LINEAR, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return {framebuffer, texture, width, height};
}

void DeleteRenderTarget(const RenderTarget& target)
{
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteTextures(1, &target.texture);
    // A later framebuffer may reuse the name: do not let the bind cache skip it.
    if (CurrentFramebuffer == target.framebuffer && target.framebuffer != 0)
        gForceFramebufferBind = true;
}

void BindRenderTarget(const RenderTarget& target)
{
    if (!gForceFramebufferBind && CurrentFramebuffer == target.framebuffer) return;
    CurrentFramebuffer = target.framebuffer;
    gForceFramebufferBind = false;
    if (target.framebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        ViewportSize = {static_cast<int32_t>(target.width), static_cast<int32_t>(target.height)};
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, WindowFramebuffer);
        ViewportSize = WindowSize;
    }
    glViewport(0, 0, ViewportSize.width, ViewportSize.height);
}

void ResetWindowTarget()
{
    if (MainWindow) SDL_GL_GetDrawableSize(MainWindow, &WindowSize.width, &WindowSize.height);
    // The window may already be current with an old size; without forcing, the bind would return
    // early and keep the stale viewport.
    gForceFramebufferBind = true;
    BindRenderTarget(RenderTarget{});
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void DrawTexturedQuad(ShaderProgram& record, float x, float y, float w, float h, float uOffset,
                      float vOffset, float uScale, float vScale)
{
    const float vw = static_cast<float>(ViewportSize.width);
    const float vh = static_cast<float>(ViewportSize.height);
    // With a viewport 640 wide, x = 160 and w = 320 give scale 1 and offset -0.5, so the quad
    // spans -0.5 to 0.5.
    SetProgramUniform(record, kShaderTransform, 2.0f * w / vw, 2.0f * h / vh, 2.0f * x / vw - 1.0f,
                      2.0f * y / vh - 1.0f);
    SetProgramUniform(record, kShaderUv, uScale, vScale, uOffset, vOffset);
    BindProgramTextures(record);
    PointAttributeAtBuffer(QuadBuffer);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void DrawPrimitives(ShaderProgram& record, GLenum mode, int count, const float* vertices)
{
    // The buffer holds 128 vertices; more would write past it.
    if (count <= 0 || !vertices) return;
    // Vertices past the limit are dropped; a triangle list cut to 128 draws 42 whole triangles.
    if (count > kDynamicBufferVertices) count = kDynamicBufferVertices;
    const float vw = static_cast<float>(ViewportSize.width);
    const float vh = static_cast<float>(ViewportSize.height);
    // Vertices are already in pixels: x = 0 maps to -1 and x = vw to 1.
    SetProgramUniform(record, kShaderTransform, 2.0f / vw, 2.0f / vh, -1.0f, -1.0f);
    SetProgramUniform(record, kShaderUv, 0.0f, 0.0f, 0.0f, 0.0f);
    BindProgramTextures(record);
    PointAttributeAtBuffer(DynamicBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * 8, vertices);
    glDrawArrays(mode, 0, count);
}
