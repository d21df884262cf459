// The 32-bit name hash that keys shader programs, uniform look-ups and sampler slots.
// Free function, shared by the shell and every drawing client.
#pragma once

#include <cstdint>
#include <string_view>

// h = (h + byte) × 65599 over the name's bytes taken as signed 8-bit values, modulo 2^32.
constexpr uint32_t NameHash(std::string_view name)
{
    uint32_t h = 0;
    for (char c : name)
        h = (h + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)))) * 65599u;
    return h;
}

// Keys of the registered shader programs.
inline constexpr uint32_t ShaderKeyOpaque = NameHash("OPAQUE");
inline constexpr uint32_t ShaderKeyColorKey = NameHash("COLORKEY");
inline constexpr uint32_t ShaderKeyAlphaRed = NameHash("ALPHARED");
inline constexpr uint32_t ShaderKeyAlphaRedColorKey = NameHash("ALPHARED-COLORKEY");
inline constexpr uint32_t ShaderKeyAlphaBlue = NameHash("ALPHABLUE");
inline constexpr uint32_t ShaderKeyAlphaBlueColorKey = NameHash("ALPHABLUE-COLORKEY");
inline constexpr uint32_t ShaderKeyFill = NameHash("FILL");
inline constexpr uint32_t ShaderKeyBlit = NameHash("BLIT");
inline constexpr uint32_t ShaderKeyAlphaBlit = NameHash("ALPHABLIT");
// Registered under the number itself, not under a name's hash.
inline constexpr uint32_t BlendedFill = 0xBB3DCB74u;
inline constexpr uint32_t ShaderKeyVideo = NameHash("VIDEO");

static_assert(ShaderKeyOpaque == 0x26EA5FFFu && ShaderKeyColorKey == 0x842C3EE4u &&
              ShaderKeyAlphaRed == 0x75211FEDu && ShaderKeyAlphaRedColorKey == 0x3462D94Au &&
              ShaderKeyAlphaBlue == 0x02A1B908u && ShaderKeyAlphaBlueColorKey == 0x9520FCEFu &&
              ShaderKeyFill == 0xFCCC2DBDu && ShaderKeyBlit == 0x773CF76Bu &&
              ShaderKeyAlphaBlit == 0xFCC802ADu && ShaderKeyVideo == 0x4F687665u);
