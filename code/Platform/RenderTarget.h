// Render targets (a texture with its framebuffer), the window target, the shell's drawing
// state and the two drawing primitives every GPU draw goes through. Main thread only.
#pragma once

#include "Platform/ShaderProgram.h"

#include <GL/glew.h>

#include <cstdint>

struct RenderTarget {
    GLuint framebuffer = 0; // 0 stands for the window
    GLuint texture = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct ShellSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Bytes of the dynamic vertex buffer: 128 vertices of two floats.
inline constexpr int kDynamicBufferBytes = 1024;
inline constexpr int kDynamicBufferVertices = kDynamicBufferBytes / 8;

extern ShellSize WindowSize;
extern GLuint WindowFramebuffer;
extern GLuint CurrentFramebuffer;
extern bool gForceFramebufferBind;
extern ShellSize ViewportSize;
extern GLuint gVertexArray;
extern GLuint QuadBuffer;
extern GLuint DynamicBuffer;

// The vertex array, bound for good with attribute 0 enabled.
void CreateVertexArray();
// The static unit quad and the dynamic vertex buffer; face culling off.
void CreateVertexBuffers();

// A texture of RGB 5-6-5 pixels (rows as given, pixels may be null for none yet), made on
// unit 0 and left bound there, clamped at its edges and sampled with the given filter.
GLuint CreateTexture565(uint32_t width, uint32_t height, GLint filter, const void* pixels);

RenderTarget CreateRenderTarget(uint32_t width, uint32_t height, GLuint texture);
void DeleteRenderTarget(const RenderTarget& target);
void BindRenderTarget(const RenderTarget& target);
// Reads the window size, binds the window and clears it to opaque black.
void ResetWindowTarget();

void DrawTexturedQuad(ShaderProgram& record, float x, float y, float w, float h, float uOffset,
                      float vOffset, float uScale, float vScale);
// count pairs of floats in pixels of the bound target; at most kDynamicBufferVertices.
void DrawPrimitives(ShaderProgram& record, GLenum mode, int count, const float* vertices);
