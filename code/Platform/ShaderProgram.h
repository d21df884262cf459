// One registered GPU program with its blending and its per-draw sampler bookkeeping.
// Records live in the shader registry for the life of the process.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <map>

// Names the shader sources and the drawing code share (each source in shaders/ says what its uniforms mean).
inline constexpr const char* kShaderPositionAttribute = "tz3d_position0";
inline constexpr const char* kShaderTransform = "tz3d_transform";
inline constexpr const char* kShaderUv = "tz3d_uv";
inline constexpr const char* kShaderConstantColor = "constant_color";
inline constexpr const char* kShaderColorKey = "colorkey_rgb";
inline constexpr const char* kShaderAlphaKey = "alphakey_rgb";
inline constexpr const char* kShaderAlphaConstants = "alpha_constants";
inline constexpr const char* kShaderFillColor = "fillcolor";
inline constexpr const char* kShaderSamplerRgb = "TEXTURE_RGB";
inline constexpr const char* kShaderSamplerAlpha = "TEXTURE_ALPHA";
inline constexpr const char* kShaderSamplerVideoY = "TEXTURE_VIDEO_Y";
inline constexpr const char* kShaderSamplerVideoU = "TEXTURE_VIDEO_U";
inline constexpr const char* kShaderSamplerVideoV = "TEXTURE_VIDEO_V";

// A program has at most this many sampler names.
inline constexpr int kShaderSamplerSlots = 4;

struct ShaderProgram {
    GLuint program = 0;
    bool blend = false;
    GLenum sourceFactor = GL_SRC_ALPHA;
    GLenum destFactor = GL_ONE_MINUS_SRC_ALPHA;
    // 1-based slot per sampler name hash; -1 for a name the program lacks (or one past the
    // slots), 0 only transiently while a name is first looked at.
    std::map<uint32_t, int32_t> samplerSlots;
    int32_t samplerCount = 0;
    std::array<GLuint, kShaderSamplerSlots> samplerTexture{};
    uint32_t pendingMask = 0;
};

// Sets a vec4 uniform by name on the current program; nothing when the program lacks it.
void SetProgramUniform(ShaderProgram& record, const char* name, float x, float y, float z, float w);
// Assigns the sampler its texture unit on first use and records the texture for the next draw.
void SetProgramSampler(ShaderProgram& record, const char* name, GLuint texture);
// Binds the textures set since the previous draw with this program.
void BindProgramTextures(ShaderProgram& record);
