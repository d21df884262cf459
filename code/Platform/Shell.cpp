/*
 * Starts the platform and holds its global state, along with the log, the fatal exit and the
 * diagnostic sink. PlatformInit runs in a fixed order: SDL, log file, preferences folder, window,
 * GL context, GL functions, buffers, shaders, and finally the window's framebuffer. The GL steps
 * need the context and the function pointers obtained before them. A failure at the window, the
 * context or the GL functions goes through FatalAbort, whose last words reach log.txt through
 * LogFileOutput once that is installed.
 */
#include "Platform/Shell.h"

#include "Platform/RenderTarget.h"
#include "Platform/ShaderRegistry.h"

#include <GL/glew.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

std::vector<std::string> ArgumentList;
int32_t Edition = 0;
bool QuitRequested = false;
bool WindowFocused = true;
uint8_t PlatformFocusLost = 0;
// 6 lies just past the valid 0 to 5, so the start value equals no language; DemoLanguage does the
// same with 4.
uint8_t TextLanguage = 6;
uint8_t DemoLanguage = 4;
std::string PrefPath;
SDL_Window* MainWindow = nullptr;
SDL_GLContext gMainContext = nullptr;
int32_t BootCursorX = 960;
int32_t BootCursorY = 270;
bool BootMenuClick = false;

namespace {

constexpr const char* kLogFileName = "log.txt";
constexpr const char* kFullGameArgument = "ridge";
constexpr const char* kDemoArgument = "demo";
constexpr const char* kOrganisation = "Quarryton";
constexpr const char* kApplication = "Marshwind";
constexpr const char* kWindowTitle = "Marshwind: Ridge of Ash";
constexpr int kWindowWidth = 2048;
constexpr int kWindowHeight = 1152;

// SDL subsystems one at a time: the all-in-one init shuts video down again when audio fails.
constexpr Uint32 kSubsystemOrder[] = {SDL_INIT_TIMER,         SDL_INIT_AUDIO,    SDL_INIT_VIDEO,
                                      SDL_INIT_EVENTS,        SDL_INIT_JOYSTICK, SDL_INIT_HAPTIC,
                                      SDL_INIT_GAMECONTROLLER};

// Reports may come from any thread; the sink is swapped by tests between their cases.
std::atomic<ReportSink> gReportSink{nullptr};

} // namespace

// Opening and closing the file for each message means that a line is already handed over when
// FatalAbort ends the process. A message is dropped when the file cannot be opened.
void LogFileOutput(void*, int, SDL_LogPriority, const char* message)
{
    std::FILE* file = std::fopen(kLogFileName, "at");
    if (!file) return;
    std::fprintf(file, "%s\n", message);
    std::fclose(file);
}

void FatalAbort(const char* reason)
{
    SDL_Log("ABORT: %s", reason);
    // _Exit runs no exit handlers or static destructors and need not flush open streams, so
    // nothing may rely on them after an abort.
    std::_Exit(kFatalAbortExitCode);
}

int32_t EditionFromArguments(const std::vector<std::string>& arguments)
{
    int32_t edition = 0;
    // The loop does not stop at a match, which is how the last name wins: "ridge" followed by
    // "demo" gives 2.
    for (const std::string& argument : arguments) {
        if (argument == kDemoArgument)
            edition = 2;
        else if (argument == kFullGameArgument)
            edition = 1;
    }
    return edition;
}

const std::string& GetPrefPath() { return PrefPath; }

void ReportMessage(int level, const char* sourceFile, int line, const char* format, ...)
{
    // The sink is loaded once, so the null test and the call below use the same pointer even if
    // another thread swaps it in between.
    const ReportSink sink = gReportSink.load();
    if (sink == nullptr) return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The text lives on this stack frame, so a sink that keeps it must copy it.
    sink(level, sourceFile, line, text);
}

void SetReportSink(ReportSink sink) { gReportSink.store(sink); }

bool LoadGLFunctions(const char** reason)
{
    // GLEW's answer covers its GLX probe as well, which can fail on a busy X server while every
    // core function was found, so the functions themselves decide. One retry covers a context
    // that was not yet current on the first call.
    bool found = false;
    for (int attempt = 0; attempt < 2 && !found; ++attempt) {
        if (attempt > 0 && MainWindow && gMainContext) SDL_GL_MakeCurrent(MainWindow, gMainContext);
        // Must be set before glewInit: without it GLEW can leave core-profile functions unloaded.
        glewExperimental = GL_TRUE;
        const GLenum result = glewInit();
        // The reason is written on a failed attempt and not erased by a good retry, so only the
        // return value tells success.
        if (reason && result != GLEW_OK)
            *reason = reinterpret_cast<const char*>(glewGetErrorString(result));
        found = glGetString(GL_VERSION) && glGenVertexArrays && glBindVertexArray &&
                glCreateShader && glGenFramebuffers;
    }
    // The bound matters because glGetError can keep returning an error when no context is current,
    // which would loop for ever.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {}
    return found;
}

void PlatformInit(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) ArgumentList.emplace_back(argv[i]);
    QuitRequested = false;

    SDL_Log("Initialising SDL");
    for (Uint32 subsystem : kSubsystemOrder) SDL_InitSubSystem(subsystem);

    // Empties the log of the previous run before the output is redirected to it, as LogFileOutput
    // only appends.
    if (std::FILE* file = std::fopen(kLogFileName, "wt")) std::fclose(file);
    SDL_LogSetOutputFunction(LogFileOutput, nullptr);

    // SDL allocates this string and leaves it to the caller, hence the copy and the SDL_free.
    if (char* path = SDL_GetPrefPath(kOrganisation, kApplication)) {
        PrefPath = path;
        SDL_free(path);
    } else {
        PrefPath = "./";
    }

    SDL_Log("Creating window");
    MainWindow =
        SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                         SDL_WINDOWPOS_CENTERED_DISPLAY(0), kWindowWidth, kWindowHeight,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!MainWindow) FatalAbort("couldn't create window.");

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);

    SDL_Log("Creating context");
    gMainContext = SDL_GL_CreateContext(MainWindow);
    if (!gMainContext) FatalAbort("couldn't create context.");

    SDL_Log("Initialising GLEW");
    if (!LoadGLFunctions()) FatalAbort("GLEW failed to acquire the function pointers.");
    // GL's default alignment of 4 pads rows: 5 pixels of 3 bytes would take 16 bytes instead of
    // 15. With 1, rows are tightly packed.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glActiveTexture(GL_TEXTURE0);

    SDL_Log("Creating VAO");
    CreateVertexArray();
    SDL_Log("Creating VBOs");
    CreateVertexBuffers();

    SDL_Log("Creating shaders");
    BuildShaderPrograms();

    SDL_SetRelativeMouseMode(SDL_TRUE);

    // Whatever framebuffer is bound here is recorded as the window's, so no step above may leave
    // another one bound.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    WindowFramebuffer = static_cast<GLuint>(bound);
    ResetWindowTarget();
}
