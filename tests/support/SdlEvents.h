// SdlEvents: synthetic SDL events for the tests of the input queue and of the shell's event
// handling, filled as SDL fills them.
#pragma once

#include <SDL.h>

#include <cstdint>

inline SDL_Event Key(uint32_t type, SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN,
                     uint16_t mod = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

inline SDL_Event Motion(int32_t xrel, int32_t yrel)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    return event;
}

inline SDL_Event Button(uint32_t type, uint8_t button)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    return event;
}

inline SDL_Event Wheel(int32_t x, int32_t y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    return event;
}

inline SDL_Event WindowEvent(uint8_t what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// Typed text as SDL's text input sends it (at most 31 bytes of UTF-8).
inline SDL_Event TextInput(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    return event;
}
