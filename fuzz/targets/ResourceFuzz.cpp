// Fuzz target: resource files and every getter. Pictures become surfaces, so the target makes
// the GL window and context the draw manager needs once (run it under Xvfb without a display);
// each input gets a fresh draw manager, so surfaces never pile up.
#include "FuzzScratch.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Resource/VCResourceManager.h"

#include <GL/glew.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void MakeContext()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "resource fuzz: no video: %s\n", SDL_GetError());
        std::abort();
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    MainWindow = SDL_CreateWindow("fuzz", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    gMainContext = MainWindow ? SDL_GL_CreateContext(MainWindow) : nullptr;
    if (!gMainContext) {
        std::fprintf(stderr, "resource fuzz: no GL context: %s\n", SDL_GetError());
        std::abort();
    }
    const char* reason = "the functions are missing";
    if (!LoadGLFunctions(&reason)) {
        std::fprintf(stderr, "resource fuzz: GLEW failed: %s\n", reason);
        std::abort();
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void AskEverything(VCResourceManager& resources, uint32_t id)
{
    VCGeoPoint2D size;
    VCSurfaceId surface = 0;
    std::u16string text;
    std::string sound;
    resources.GetPictureSize(id, size);
    const uint32_t pictures = resources.GetPictureCount(id);
    for (int32_t i = -1; i <= static_cast<int32_t>(pictures < 8 ? pictures : 8); ++i) {
        resources.GetSurface(id, i, surface);
        resources.GetSurfaceOrNone(id, i, surface);
    }
    resources.GetCursorDrawMode(id);
    resources.GetCursorFrameTime(id);
    resources.GetCursorHotSpot(id);
    for (uint32_t i = 0; i < 4; ++i) resources.GetText(id, i, text);
    const uint32_t sounds = resources.GetSoundCount(id);
    for (uint32_t i = 0; i <= (sounds < 4 ? sounds : 4); ++i) resources.GetSound(id, i, sound);
    resources.AddReference(id);
    resources.GetReferenceCount(id);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    MakeContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("input.res", data, size)) return 0;
    VCDrawManager draw;
    draw.Initialize(16, 16, 0);
    VCResourceManager resources;
    resources.LoadResourceFile("input.res");
    // Our files number their records from 1; hostile ones may use any id, 0 and the top included.
    for (uint32_t id : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 0xFFFFFFFFu}) AskEverything(resources, id);
    for (uint32_t id : {1u, 2u, 3u}) {
        resources.UnloadPictures(id);
        AskEverything(resources, id); // read again from the stored position
    }
    return 0;
}
