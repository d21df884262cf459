// Presentation of a finished frame onto the window (letter-boxed), with the event polling
// that goes with it and the shell's first-stage event handling. Main thread only.
#pragma once

#include "Platform/RenderTarget.h"
#include "Platform/ShaderProgram.h"

#include <SDL.h>

// Where the shell hands on the events of play (the engine's input queue installs itself).
using ShellInputSink = void (*)(const SDL_Event&);
void ShellSetInputSink(ShellInputSink sink);

// Called when the window regains the focus while an edition runs: the game clears the
// world's background-valid byte and the input translator's keys, and answers whether a
// menu is open (then no Escape press is synthesised).
using ShellFocusHook = bool (*)();
void ShellSetFocusHook(ShellFocusHook hook);

// Told when a picture has been drawn onto the window, just before it is shown (tests read the
// window's pixels there).
using ShellPresentObserver = void (*)();
void ShellSetPresentObserver(ShellPresentObserver observer);

// Polls the events, draws the target's picture letter-boxed (with BLIT, or with the given
// current program) and swaps when present is set. False when a quit event arrived.
bool PresentFrame(const RenderTarget& target, ShaderProgram* program, bool present);

// The drawing step of a presentation: the target's texture (or the given program's output)
// over the whole window, letter-boxed and upside down (rows are top first everywhere else).
void DrawLetterBoxed(const RenderTarget& target, ShaderProgram* program);

void ShellEventFilter(const SDL_Event& event);

// The viewport that shows a tw × th picture whole and centred on a W × H window.
struct LetterBox {
    int32_t x, y, width, height;
};
LetterBox ComputeLetterBox(uint32_t windowWidth, uint32_t windowHeight, uint32_t pictureWidth,
                           uint32_t pictureHeight);
