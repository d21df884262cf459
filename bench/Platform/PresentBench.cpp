// Presenting a 1920 × 1080 RGB565 frame (upload, letter-boxed draw, swap) through the shell,
// against the same upload, draw and swap written directly against GL, in the same run.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/PlatformPresentBench
#include "Platform/FramePresentation.h"
#include "Platform/RenderTarget.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const int kFrames = BenchCount(120, 2);
const int kRounds = BenchCount(5);

// Stretches the unit square over the whole window and flips the picture: corner (0, 1) lands at
// the top left and samples uv (0, 0), the first row uploaded.
const char* kBareVertex = "#version 140\n"
                          "in vec2 corner;\nout vec2 uv;\n"
                          "void main() { gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);"
                          " uv = vec2(corner.x, 1.0 - corner.y); }\n";
// The sampler is never set from C++: uniforms start at 0 after linking, which is the GL_TEXTURE0
// unit that Frame binds.
const char* kBareFragment = "#version 140\n"
                            "uniform sampler2D picture;\nin vec2 uv;\nout vec4 colour;\n"
                            "void main() { colour = texture(picture, uv); }\n";

// The null length array tells GL to read the source up to its terminating zero.
GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The baseline: one program, one buffer, one texture, nothing else.
struct BarePath {
    GLuint program = 0, buffer = 0, vertexArray = 0;

    // Needs a current GL context, so main calls it only after OpenBenchGL has succeeded.
    void Create()
    {
        program = glCreateProgram();
        glAttachShader(program, Compile(GL_VERTEX_SHADER, kBareVertex));
        glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kBareFragment));
        // Attribute bindings take effect at link time, so this must precede glLinkProgram. It pins
        // corner to slot 0, the one enabled below.
        glBindAttribLocation(program, 0, "corner");
        glLinkProgram(program);
        // In strip order: the first three corners make one triangle, the last three the other.
        const float corners[8] = {0, 0, 0, 1, 1, 0, 1, 1};
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &buffer);
        // Bound first, so that it records the attribute setup that follows; Frame then needs to
        // bind only this object. The stride of 8 is two 4-byte floats.
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    }

    // Sets all the state it draws with, because the shell's rounds run in between and may leave
    // other bindings behind.
    void Frame(GLuint texture, const std::vector<uint16_t>& pixels)
    {
        glBindVertexArray(vertexArray);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_BLEND);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Overwrites the existing storage, so pixels must hold kWidth x kHeight values. A row is
        // 3,840 bytes, a multiple of 4, which suits GL's default row alignment.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                        pixels.data());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        SDL_GL_SwapWindow(MainWindow);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

// Both paths get the same size, format and filter, so the textures themselves make no difference
// to the ratio.
GLuint MakeTexture() { return CreateTexture565(kWidth, kHeight, GL_LINEAR, nullptr); }

template <typename F>
double MillisecondsPerFrame(F&& frame)
{
    // Drains earlier GPU work before the clock starts. The second glFinish waits for the frames
    // just issued, as GL calls may return before their work is done.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) frame(i);
    glFinish();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / kFrames;
}

} // namespace

int main()
{
    if (!OpenBenchGL(kWidth, kHeight, true)) return 1;
    // With a swap interval above 0 the swaps would wait for the display, and both paths would
    // measure its refresh rate.
    SDL_GL_SetSwapInterval(0);
    Edition = 1;

    // Two frames of content so that every upload really changes the texture.
    std::vector<uint16_t> frames[2] = {std::vector<uint16_t>(kWidth * kHeight),
                                       std::vector<uint16_t>(kWidth * kHeight)};
    for (int i = 0; i < kWidth * kHeight; ++i) {
        // The constant is unsigned, so the product wraps and its top 16 bits are kept. Pixel 1
        // becomes 0x9E37, and its complement 0x61C8 in the second frame, so no pixel stays the
        // same between uploads.
        frames[0][i] = static_cast<uint16_t>(i * 2654435761u >> 16);
        frames[1][i] = static_cast<uint16_t>(~frames[0][i]);
    }
    const GLuint ourTexture = MakeTexture();
    const GLuint bareTexture = MakeTexture();
    const RenderTarget surface{0, ourTexture, kWidth, kHeight};
    BarePath bare;
    bare.Create();

    double ours = 1e30, baseline = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        // Both paths run in every round, so a slow spell of the machine is less likely to hit just
        // one of them.
        const double b =
            MillisecondsPerFrame([&](int i) { bare.Frame(bareTexture, frames[i & 1]); });
        // The bare path binds its own vertex array and sets framebuffer and viewport directly in
        // GL, so the shell's state is put back before its turn.
        glBindVertexArray(gVertexArray);
        ResetWindowTarget();
        const double o = MillisecondsPerFrame([&](int i) {
            // The upload is done here, as in the bare path; drawing and swapping are left to
            // PresentFrame.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, ourTexture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGB,
                            GL_UNSIGNED_SHORT_5_6_5, frames[i & 1].data());
            PresentFrame(surface, nullptr, true);
        });
        std::printf("round %d: PresentFrame %.3f ms/frame, bare GL %.3f ms/frame\n", round + 1, o,
                    b);
        // Keeps the fastest round, the one least disturbed by other work.
        ours = o < ours ? o : ours;
        baseline = b < baseline ? b : baseline;
    }
    std::printf("present 1920x1080 RGB565 (upload, draw, swap), best of %d rounds of %d frames:\n",
                kRounds, kFrames);
    std::printf("  PresentFrame  %8.3f ms/frame\n  bare GL       %8.3f ms/frame (baseline)\n  "
                "ratio         %8.3f "
                "(target <= 1.2)\n",
                ours, baseline, ours / baseline);
    return 0;
}
