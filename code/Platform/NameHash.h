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
inline constexpr uint32_t kShaderKeyOpaque = NameHash("OPAQUE");
inline constexpr uint32_t kShaderKeyColorKey = NameHash("COLORKEY");
inline constexpr uint32_t kShaderKeyAlphaRed = NameHash("ALPHARED");
inline constexpr uint32_t kShaderKeyAlphaRedColorKey = NameHash("ALPHARED-COLORKEY");
inline constexpr uint32_t kShaderKeyAlphaBlue = NameHash("ALPHABLUE");
inline constexpr uint32_t kShaderKeyAlphaBlueColorKey = NameHash("ALPHABLUE-COLORKEY");
inline constexpr uint32_t kShaderKeyFill = NameHash("FILL");
inline constexpr uint32_t kShaderKeyBlit = NameHash("BLIT");
inline constexpr uint32_t kShaderKeyAlphaBlit = NameHash("ALPHABLIT");
// Registered under the number itself, not under a name's hash.
inline constexpr uint32_t BlendedFill = 0xBB3DCB74u;
inline constexpr uint32_t kShaderKeyVideo = NameHash("VIDEO");

static_assert(kShaderKeyOpaque == 0x26EA5FFFu && kShaderKeyColorKey == 0x842C3EE4u &&
              kShaderKeyAlphaRed == 0x75211FEDu && kShaderKeyAlphaRedColorKey == 0x3462D94Au &&
              kShaderKeyAlphaBlue == 0x02A1B908u && kShaderKeyAlphaBlueColorKey == 0x9520FCEFu &&
              kShaderKeyFill == 0xFCCC2DBDu && kShaderKeyBlit == 0x773CF76Bu &&
              kShaderKeyAlphaBlit == 0xFCC802ADu && kShaderKeyVideo == 0x4F687665u);
