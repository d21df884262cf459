#include "support/GLTestFixture.h"

#include "Platform/RenderTarget.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"

#include <GL/glew.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
SDL_Window* gWindow = nullptr;
SDL_GLContext gContext = nullptr;

} // namespace

void GLTestFixture::SetUpTestSuite()
{
    if (gContext) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "GL fixture: SDL video failed: %s\n", SDL_GetError());
        std::abort();
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    gWindow = SDL_CreateWindow("gltest", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!gWindow) {
        std::fprintf(stderr, "GL fixture: no window: %s\n", SDL_GetError());
        std::abort();
    }
    gContext = SDL_GL_CreateContext(gWindow);
    if (!gContext) {
        std::fprintf(stderr, "GL fixture: no context: %s\n", SDL_GetError());
        std::abort();
    }
    MainWindow = gWindow;
    gMainContext = gContext;
    const char* reason = "the functions are missing";
    if (!LoadGLFunctions(&reason)) {
        std::fprintf(stderr, "GL fixture: GLEW failed: %s\n", reason);
        std::abort();
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glActiveTexture(GL_TEXTURE0);
    // Like the game, the window and context live until the process ends: closing them at
    // exit unloads the GL driver, and the sanitizer could then no longer tell the driver's own
    // leftovers from ours.

    // The GL state the start-up leaves behind: vertex array, vertex buffers, the registered
    // programs (read from shaders/ in the working folder, linked to the source tree's), the
    // window bound and cleared.
    CreateVertexArray();
    CreateVertexBuffers();
    LinkShaderFolder();
    if (!std::filesystem::exists("shaders/blit_vertex.txt"))
        std::fprintf(stderr,
                     "GL fixture: no shaders/ here; set MW_SOURCE_DIR to the source tree\n");
    BuildShaderPrograms();
    WindowFramebuffer = 0;
    ResetWindowTarget();
}

void GLTestFixture::LinkShaderFolder()
{
    namespace fs = std::filesystem;
    const char* source = std::getenv("MW_SOURCE_DIR");
    std::error_code error;
    if (!source || fs::exists("shaders", error)) return;
    fs::create_directory_symlink(fs::path(source) / "shaders", "shaders", error);
}

SDL_Window* GLTestFixture::Window() { return gWindow; }
SDL_GLContext GLTestFixture::Context() { return gContext; }
