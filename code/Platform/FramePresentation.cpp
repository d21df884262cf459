/*
 * Ends a frame: PresentFrame drains SDL's event queue, passes each event except a quit to
 * ShellEventFilter, then draws the picture into a centred box, swaps the window and flushes the
 * mixer's queued commands. ShellEventFilter goes by Edition: at 0 it moves the boot cursor and
 * records clicks in the shell globals, otherwise it tracks the focus and hands other events to the
 * input sink. Sink, focus hook and observer are optional, so each is tested before it is called.
 */
#include "Platform/FramePresentation.h"

#include "Platform/Mixer.h"
#include "Platform/NameHash.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"

namespace {

// Both must equal BootMenu's canvas size, or the clamped cursor would stop short of the canvas
// edge or run past it.
constexpr int32_t kBootCanvasWidth = 1920;
constexpr int32_t kBootCanvasHeight = 1080;

ShellInputSink gInputSink = nullptr;
ShellFocusHook gFocusHook = nullptr;
ShellPresentObserver gPresentObserver = nullptr;

void ToggleFullScreen()
{
    if (!MainWindow) return;
    const Uint32 flags = SDL_GetWindowFlags(MainWindow);
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so either kind counts
    // as full and toggles back to a window.
    const bool full = (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    SDL_SetWindowFullscreen(MainWindow, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Goes through SDL's queue instead of straight to the sink, so the key takes a real key's path:
// the polling loop in PresentFrame picks it up and ShellEventFilter passes it on.
void PushEscape(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = MainWindow ? SDL_GetWindowID(MainWindow) : 0;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    event.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&event);
}

// Takes 64 bits so that a cursor position plus a motion cannot overflow before the limits apply.
int32_t Clamp(int64_t value, int32_t low, int32_t high)
{
    return static_cast<int32_t>(value < low ? low : value > high ? high : value);
}

} // namespace

void ShellSetInputSink(ShellInputSink sink) { gInputSink = sink; }
void ShellSetFocusHook(ShellFocusHook hook) { gFocusHook = hook; }
void ShellSetPresentObserver(ShellPresentObserver observer) { gPresentObserver = observer; }

// Fits by height when the window is wider than the picture's shape, else by width, so neither side
// exceeds the window and the margins never go negative. A 1920 x 1080 picture on a 1280 x 1024
// window has a fitted width of 1820, more than 1280, so it becomes 1280 x 720 at y = 152.
LetterBox ComputeLetterBox(uint32_t windowWidth, uint32_t windowHeight, uint32_t pictureWidth,
                           uint32_t pictureHeight)
{
    // An empty picture gets the whole window, which also keeps both divisions below from dividing
    // by zero.
    if (pictureWidth == 0 || pictureHeight == 0)
        return {0, 0, static_cast<int32_t>(windowWidth), static_cast<int32_t>(windowHeight)};
    // 64-bit products: a 32-bit one overflows for large windows and pictures.
    const uint64_t fittedWidth = uint64_t{pictureWidth} * windowHeight / pictureHeight;
    uint64_t width, height;
    if (windowWidth > fittedWidth) {
        width = fittedWidth;
        height = windowHeight;
    } else {
        width = windowWidth;
        height = uint64_t{pictureHeight} * windowWidth / pictureWidth;
    }
    return {static_cast<int32_t>((windowWidth - width) / 2),
            static_cast<int32_t>((windowHeight - height) / 2), static_cast<int32_t>(width),
            static_cast<int32_t>(height)};
}

void DrawLetterBoxed(const RenderTarget& target, ShaderProgram* program)
{
    BindRenderTarget(RenderTarget{});
    const int32_t w = ViewportSize.width;
    const int32_t h = ViewportSize.height;
    const LetterBox box = ComputeLetterBox(static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                           target.width, target.height);
    glViewport(box.x, box.y, box.width, box.height);
    ShaderProgram* drawWith = program;
    // Shown pixel for pixel, every sample falls on a texel's centre, where the nearest texel
    // is exactly what linear filtering gives: a software rasteriser does it at a fraction of
    // the cost. The texture's own filter is put back after the draw.
    const bool unscaled = !program && static_cast<uint32_t>(box.width) == target.width &&
                          static_cast<uint32_t>(box.height) == target.height;
    GLint minFilter = GL_NEAREST, magFilter = GL_NEAREST;
    if (unscaled) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, target.texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    if (!drawWith) {
        drawWith = &UseShaderProgram(kShaderKeyBlit);
        SetProgramUniform(*drawWith, kShaderConstantColor, 1.0f, 1.0f, 1.0f, 1.0f);
        SetProgramSampler(*drawWith, kShaderSamplerRgb, target.texture);
    }
    // The quad is given the whole window's size and the viewport set above squeezes it into the
    // box. The texture rows run from 1 by -1, which turns the picture over.
    DrawTexturedQuad(*drawWith, 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 0.0f,
                     1.0f, 1.0f, -1.0f);
    // The texture is bound again because the draw may have left another one bound.
    if (unscaled && (minFilter != GL_NEAREST || magFilter != GL_NEAREST)) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, target.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    }
    glViewport(0, 0, w, h);
}

bool PresentFrame(const RenderTarget& target, ShaderProgram* program, bool present)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            // Leaves at once: later events stay queued, nothing is drawn and the mixer is not
            // flushed in this call.
            QuitRequested = true;
            return false;
        }
        if (present && event.type == SDL_KEYUP &&
            event.key.keysym.scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_LALT))
            ToggleFullScreen();
        ShellEventFilter(event);
    }

    if (present) {
        if (target.texture != 0 || program) DrawLetterBoxed(target, program);
        // Comes before the swap, after which the back buffer's contents are undefined.
        if (gPresentObserver) gPresentObserver();
        if (MainWindow) SDL_GL_SwapWindow(MainWindow);
        ResetWindowTarget();
    }
    // Runs without present too, because queued voice commands, end-of-play callbacks and sample
    // releases are carried out by this flush.
    MixerFlushCommands();
    return true;
}

void ShellEventFilter(const SDL_Event& event)
{
    // The boot menu gathers relative motion into its own canvas cursor and takes a release of any
    // mouse button as the click. Everything else is dropped here, focus changes included.
    if (Edition == 0) {
        if (event.type == SDL_MOUSEMOTION) {
            BootCursorX = Clamp(int64_t{BootCursorX} + event.motion.xrel, 0, kBootCanvasWidth - 1);
            BootCursorY = Clamp(int64_t{BootCursorY} + event.motion.yrel, 0, kBootCanvasHeight - 1);
        } else if (event.type == SDL_MOUSEBUTTONUP) {
            BootMenuClick = true;
        }
        return;
    }
    if (event.type != SDL_WINDOWEVENT) {
        if (gInputSink) gInputSink(event);
        return;
    }
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        WindowFocused = false;
        PlatformFocusLost = 1;
    } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        // Only a focus lost before is regained: the window's first focus, which SDL reports
        // when the window appears, must not open the menu of the mission it starts.
        const bool regained = !WindowFocused;
        WindowFocused = true;
        // The hook runs on a first focus as well; only the Escape press depends on an earlier
        // loss.
        const bool menuOpen = gFocusHook ? gFocusHook() : false;
        if (regained && !menuOpen) {
            PushEscape(SDL_KEYDOWN);
            PushEscape(SDL_KEYUP);
        }
    }
}
