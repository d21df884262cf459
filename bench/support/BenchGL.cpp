/*
 * Opens an SDL window with an OpenGL 3.2 core context for a benchmark and prepares the GL state
 * and shader programs that drawing needs. Each step relies on the one before, and the first
 * failure is printed and returned as false. The window and context are kept in globals declared
 * elsewhere.
 */
#include "support/BenchGL.h"

#include "Platform/RenderTarget.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The programs read "shaders/..." relative to the working folder; build them from the source
// tree's copy when the working folder has none, then come back.
void BuildProgramsFromWherever()
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Saved before the folder changes, since it is the way back.
    const fs::path here = fs::current_path(error);
    const bool local = fs::exists("shaders/blit_vertex.txt", error);
    if (!local) fs::current_path(MW_SOURCE_DIR, error);
    BuildShaderPrograms();
    if (!local) fs::current_path(here, error);
}

} // namespace

bool OpenBenchGL(int width, int height, bool shown)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s (run under Xvfb)\n", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they must come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    MainWindow =
        SDL_CreateWindow("bench", 0, 0, width, height,
                         SDL_WINDOW_OPENGL | (shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
    gMainContext = MainWindow ? SDL_GL_CreateContext(MainWindow) : nullptr;
    // A failed window also leaves the context null, so this one test catches both.
    if (!gMainContext) {
        std::fprintf(stderr, "no GL context: %s (run under Xvfb)\n", SDL_GetError());
        return false;
    }
    if (!LoadGLFunctions()) {
        std::fprintf(stderr, "no GL functions (GLEW)\n");
        return false;
    }
    // Rows are tightly packed: three 16-bit pixels take 6 bytes, which GL's default alignment of 4
    // would stretch to 8.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    CreateVertexArray();
    CreateVertexBuffers();
    BuildProgramsFromWherever();
    ResetWindowTarget();
    return true;
}
