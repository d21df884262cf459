// The draw manager's costs beside bare GL and memory baselines measured in the same run:
// full-screen opaque and colour-keyed blits against a bare textured-quad draw, a locked
// read-back and re-upload against bare glReadPixels + glTexSubImage2D, and a 500-pixel thick
// line against writing the same number of pixels.
// Full-screen draws are timed two ways. Back to back into one target, llvmpipe drops the
// tiles of an opaque draw that the next opaque draw covers again, so there a bare quad shades
// only the tiles its two triangles share; a keyed draw (discard) never gets that saving. Drawn
// alternately into two targets, every draw shades every pixel: that is the cost of one blit.
// Small blits show the fixed cost of a draw (state, uniforms, binds) without the pixels.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/DrawBench
#include "Platform/RenderTarget.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Times the draw manager and a hand-written GL path on the same pixels and prints each pair of
// times with its ratio. The main function opens a GL context, builds one picture, loads it into a
// manager surface and into the textures of a BarePath, then runs both sides in turn within every
// round and keeps the lowest time of each. Both sides share one GL context, so bare.Leave() has to
// run after bare calls and before the manager draws again. The thick-line part at the end is timed
// as CPU work against a plain memory fill.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// BenchCount has the last word on the number of rounds, so the closing printout shows kRounds and
// not a literal 5.
const int kRounds = BenchCount(5);

// Corner 0 maps to clip coordinate -1 and corner 1 to +1, so the unit square fills whatever
// viewport is set. The corner doubles as the texture coordinate, which puts row 0 of the source on
// row 0 of the target without a flip.
const char* kBareVertex =
    "#version 140\n"
    "in vec2 corner;\nout vec2 uv;\n"
    "void main() { gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0); uv = corner; }\n";
// Nothing sets the sampler uniform, so it keeps GL's initial value 0 and reads texture unit 0, the
// unit Quad binds the source to.
const char* kBareFragment = "#version 140\n"
                            "uniform sampler2D picture;\nin vec2 uv;\nout vec4 colour;\n"
                            "void main() { colour = texture(picture, uv); }\n";
// The same with one colour skipped: the least a colour-keyed copy must do.
const char* kBareKeyedFragment = "#version 140\n"
                                 "uniform sampler2D picture;\nin vec2 uv;\nout vec4 colour;\n"
                                 "void main() { colour = texture(picture, uv);"
                                 " if (all(equal(colour.rgb, vec3(0.0, 1.0, 0.0)))) discard; }\n";

// Needs a current GL context. The shader object is handed to the caller, which attaches it to a
// program.
GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The vector must hold at least kWidth * kHeight pixels, because only its address is passed on and
// the size is taken from the constants.
GLuint MakeTexture(const std::vector<std::uint16_t>& pixels)
{
    return CreateTexture565(kWidth, kHeight, GL_NEAREST, pixels.data());
}

// The baseline: one program, one buffer, a source texture and a target framebuffer.
struct BarePath {
    // One vertex array serves both programs, which works because Create binds "corner" to location
    // 0 in each of them.
    GLuint program = 0, keyedProgram = 0, buffer = 0, vertexArray = 0, source = 0, target = 0,
           framebuffer = 0;
    // The second target exists for the alternating runs, where no draw may cover the one just
    // before it.
    GLuint otherTarget = 0, otherFramebuffer = 0;
    // Allocated once at full size, so the timed read-back never includes an allocation.
    std::vector<std::uint16_t> store = std::vector<std::uint16_t>(kWidth * kHeight);

    void Create(const std::vector<std::uint16_t>& pixels)
    {
        program = glCreateProgram();
        glAttachShader(program, Compile(GL_VERTEX_SHADER, kBareVertex));
        glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kBareFragment));
        // An attribute binding takes effect only at the next link, so this has to come before
        // glLinkProgram.
        glBindAttribLocation(program, 0, "corner");
        glLinkProgram(program);
        keyedProgram = glCreateProgram();
        glAttachShader(keyedProgram, Compile(GL_VERTEX_SHADER, kBareVertex));
        glAttachShader(keyedProgram, Compile(GL_FRAGMENT_SHADER, kBareKeyedFragment));
        glBindAttribLocation(keyedProgram, 0, "corner");
        glLinkProgram(keyedProgram);
        // The order suits a triangle strip: (0,0), (0,1), (1,0) form the first triangle and (0,1),
        // (1,0), (1,1) the second, which share the diagonal.
        const float corners[8] = {0, 0, 0, 1, 1, 0, 1, 1};
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &buffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Two floats per corner give the stride of 8 bytes. The null pointer is an offset of 0
        // into the buffer bound just above, so that buffer must still be bound here.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        source = MakeTexture(pixels);
        target = MakeTexture(pixels);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        otherTarget = MakeTexture(pixels);
        glGenFramebuffers(1, &otherFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, otherFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, otherTarget, 0);
        // The raw glBindFramebuffer calls above went round the shared binding state, so the next
        // bind there has to be a real one.
        gForceFramebufferBind = true;
    }

    // The whole source onto the whole target (or the other target), or onto its `size` x `size`
    // corner.
    void Quad(bool keyed = false, bool other = false, int size = 0)
    {
        // Quad sets the vertex array, framebuffer, viewport, blending, program and texture itself
        // on each call. That is why it can follow manager draws without a counterpart to Leave.
        glBindVertexArray(vertexArray);
        glBindFramebuffer(GL_FRAMEBUFFER, other ? otherFramebuffer : framebuffer);
        // A size of 0 means the full target. With 16 the same quad shrinks to 16 x 16 pixels and
        // still samples across the whole source, so the vertex work stays the same and only the
        // pixel count falls.
        glViewport(0, 0, size ? size : kWidth, size ? size : kHeight);
        glDisable(GL_BLEND);
        glUseProgram(keyed ? keyedProgram : program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    void ReadAndUpload()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // A row is 1920 * 2 = 3840 bytes, a multiple of 8, so no GL pack or unpack alignment adds
        // padding and the store fits the image exactly.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, store.data());
        glActiveTexture(GL_TEXTURE0);
        // The upload goes to the texture that was just read through the framebuffer, so its
        // contents stay the same from call to call.
        glBindTexture(GL_TEXTURE_2D, target);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                        store.data());
    }

    // Our state caches must not trust what the bare path left bound.
    void Leave()
    {
        glBindVertexArray(gVertexArray);
        gForceFramebufferBind = true;
    }
};

// Milliseconds per call over `count` calls, GL work included.
template <typename F>
double GpuMilliseconds(int count, F&& call)
{
    // The adjusted count drives both the loop and the division below, so the result stays a time
    // per call whatever BenchCount returns.
    count = BenchCount(count);
    // Work queued earlier is drained before the clock starts. The second finish, before the clock
    // is read, charges the queued draws to this run instead of the next one.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) call(i);
    glFinish();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

// Microseconds per call of CPU work.
template <typename F>
double CpuMicroseconds(int count, F&& call)
{
    // No glFinish here: this timer suits calls that leave no GL work behind, as any such work
    // would go uncounted.
    count = BenchCount(count);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) call(i);
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

void Report(const char* what, double ours, double baseline, const char* unit,
            const char* baselineName, const char* target)
{
    // Both times must be in the same unit, since the ratio is a plain division; above 1 means the
    // manager is slower than the baseline.
    std::printf("%s\n  ours      %10.3f %s\n  %-9s %10.3f %s (baseline)\n  ratio     %10.3f (%s)\n",
                what, ours, unit, baselineName, baseline, unit, ours / baseline, target);
}

} // namespace

int main()
{
    // Everything below needs the GL context, so without one the program ends with exit code 1 and
    // prints no figures.
    if (!OpenBenchGL(640, 480)) return 1;

    std::vector<std::uint16_t> picture(kWidth * kHeight);
    // The product wraps at 32 bits and its upper half becomes the pixel: i = 1 gives 40503 and i =
    // 2 gives 15470. Neighbouring pixels therefore differ, and the picture is the same in every
    // run.
    for (int i = 0; i < kWidth * kHeight; ++i)
        picture[i] = static_cast<std::uint16_t>(i * 2654435761u >> 16);

    VCDrawManager manager;
    manager.Initialize(kWidth, kHeight, 0);
    const VCSurfaceId source = manager.CreateSurface(kWidth, kHeight, 0);
    const VCSurfaceId target = manager.CreateSurface(kWidth, kHeight, 0);
    const VCSurfaceId otherTarget = manager.CreateSurface(kWidth, kHeight, 0);
    VCViewport view;
    manager.LockViewport(source, view, kVCLockWrite);
    // Copied as a single run of kWidth * kHeight pixels, which relies on the surface's rows
    // following each other without a gap.
    std::copy(picture.begin(), picture.end(), view.pixels);
    manager.ReleaseViewport(view);
    manager.Blit(source, nullptr, target, nullptr, 0); // uploads the source once
    const VCSurfaceId targets[2] = {target, otherTarget};
    constexpr float kSmall = 16.0f;
    // The same 16 x 16 area as the bare.Quad(false, false, 16) calls below.
    const VCGeoBoundingBox2D corner(0.0f, 0.0f, kSmall, kSmall);

    BarePath bare;
    bare.Create(picture);
    bare.Leave();

    // The start value is far above any real time, so the first round always replaces it. The
    // minimum is kept because interference from other processes can only lengthen a run.
    double blit = 1e30, keyed = 1e30, quad = 1e30, keyedQuad = 1e30, sync = 1e30, bareSync = 1e30;
    double eachBlit = 1e30, eachKeyed = 1e30, eachQuad = 1e30, eachKeyedQuad = 1e30;
    double smallBlit = 1e30, smallKeyed = 1e30, smallQuad = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        // i & 1 picks the target: even calls draw into the first framebuffer and odd calls into
        // the other.
        eachQuad = std::min(eachQuad, GpuMilliseconds(40, [&](int i) { bare.Quad(false, i & 1); }));
        eachKeyedQuad =
            std::min(eachKeyedQuad, GpuMilliseconds(40, [&](int i) { bare.Quad(true, i & 1); }));
        // Multiplied by 1000 to turn milliseconds into microseconds, the unit in which the small
        // blits are reported.
        smallQuad = std::min(
            smallQuad, GpuMilliseconds(400, [&](int) { bare.Quad(false, false, 16); }) * 1000.0);
        bare.Leave();
        eachBlit = std::min(eachBlit, GpuMilliseconds(40, [&](int i) {
                                manager.Blit(source, nullptr, targets[i & 1], nullptr, 0);
                            }));
        eachKeyed =
            std::min(eachKeyed, GpuMilliseconds(40, [&](int i) {
                         manager.Blit(source, nullptr, targets[i & 1], nullptr, kVCBlitColorKey);
                     }));
        smallBlit = std::min(smallBlit, GpuMilliseconds(400, [&](int) {
                                            manager.Blit(source, &corner, target, &corner, 0);
                                        }) * 1000.0);
        smallKeyed = std::min(smallKeyed, GpuMilliseconds(400, [&](int) {
                                              manager.Blit(source, &corner, target, &corner,
                                                           kVCBlitColorKey);
                                          }) * 1000.0);

        // From here on each draw goes to the same target as the one before it, the back-to-back
        // case.
        quad = std::min(quad, GpuMilliseconds(60, [&](int) { bare.Quad(); }));
        keyedQuad = std::min(keyedQuad, GpuMilliseconds(60, [&](int) { bare.Quad(true); }));
        bare.Leave();
        blit = std::min(blit, GpuMilliseconds(60, [&](int) {
                            manager.Blit(source, nullptr, target, nullptr, 0);
                        }));
        keyed = std::min(keyed, GpuMilliseconds(60, [&](int) {
                             manager.Blit(source, nullptr, target, nullptr, kVCBlitColorKey);
                         }));
        bareSync = std::min(bareSync, GpuMilliseconds(20, [&](int) { bare.ReadAndUpload(); }));
        bare.Leave();
        // Marking the GPU copy as newer forces a read-back in every call; otherwise only the first
        // lock would have one to do. The write lock then leaves the texture out of date, and
        // GetTexture brings it up to date again, matching the upload in ReadAndUpload.
        sync = std::min(sync, GpuMilliseconds(20, [&](int) {
                            manager.FindSurface(target)->gpuNewer = 1; // as after a GPU draw
                            manager.LockViewport(target, view, kVCLockRead | kVCLockWrite);
                            manager.ReleaseViewport(view);
                            manager.FindSurface(target)->GetTexture();
                        }));
    }
    std::printf("best of %d rounds, 1920x1080 RGB565 under the current GL driver\n\n", kRounds);
    std::printf("-- every draw shades every pixel (two targets in turn)\n");
    Report("opaque full-screen Blit", eachBlit, eachQuad, "ms", "bare quad", "target <= 1.5");
    Report("colour-keyed full-screen Blit", eachKeyed, eachQuad, "ms", "bare quad",
           "target <= 1.5");
    // The same keyed time as in the line before, now against a quad that also discards, which
    // separates the manager's own overhead from the price of discarding.
    Report("colour-keyed full-screen Blit", eachKeyed, eachKeyedQuad, "ms", "keyed quad",
           "against a bare quad that discards");
    std::printf("-- back to back into one target (llvmpipe skips covered tiles of opaque draws)\n");
    Report("opaque full-screen Blit", blit, quad, "ms", "bare quad", "target <= 1.5");
    Report("colour-keyed full-screen Blit", keyed, quad, "ms", "bare quad", "target <= 1.5");
    Report("colour-keyed full-screen Blit", keyed, keyedQuad, "ms", "keyed quad",
           "against a bare quad that discards");
    std::printf("-- 16x16 blits: the fixed cost of one draw\n");
    Report("opaque 16x16 Blit", smallBlit, smallQuad, "us", "bare quad", "fixed cost per draw");
    Report("colour-keyed 16x16 Blit", smallKeyed, smallQuad, "us", "bare quad",
           "fixed cost per draw");
    Report("locked read-back and re-upload", sync, bareSync, "ms", "bare GL", "target <= 1.5");

    // Thick lines on a CPU-current surface: the lock reads nothing back.
    const VCSurfaceId canvas = manager.CreateSurface(kWidth, kHeight, 0);
    manager.LockViewport(canvas, view, kVCLockRead | kVCLockWrite);
    manager.ReleaseViewport(view);
    struct Line {
        const char* name;
        VCGeoPoint2D a, b;
    };
    // With width 3 the horizontal line spans y = 499 to 502, three whole rows. The slanted one
    // runs 433 across and 250 down, a length of about 500, so both cover about 1,500 pixels.
    const Line lines[] = {
        {"500-pixel horizontal thick line, width 3", {100.0f, 500.5f}, {600.0f, 500.5f}},
        {"500-pixel thick line at 30 degrees, width 3", {100.0f, 300.0f}, {533.0f, 550.0f}},
    };
    for (const Line& line : lines) {
        double ours = 1e30, fill = 1e30;
        std::vector<std::uint16_t> band(500 * 4);
        for (int round = 0; round < kRounds; ++round) {
            // The colour changes with i, so successive calls do not write identical pixels.
            ours = std::min(ours, CpuMicroseconds(2000, [&](int i) {
                                manager.DrawThickLine(canvas, line.a, line.b, 3.0f,
                                                      static_cast<std::uint16_t>(i));
                            }));
            fill = std::min(fill, CpuMicroseconds(2000, [&](int i) {
                                std::fill(band.begin(), band.end(), static_cast<std::uint16_t>(i));
                                // The empty assembly statement tells the compiler that the band's
                                // memory may be read here, so it cannot drop the fill as a dead
                                // store.
                                asm volatile("" : : "r"(band.data()) : "memory");
                            }));
        }
        char what[128];
        std::snprintf(what, sizeof what, "%s (target: under 50 us)", line.name);
        Report(what, ours, fill, "us", "fill 2000", "against writing 2,000 pixels");
    }
    return 0;
}
