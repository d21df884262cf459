// Names a surface of the draw manager: 0 the screen record, 1 the back buffer, then surfaces
// in order of creation (never reused). Shared by every user of VCDrawManager.
#pragma once

#include <cstdint>

using VCSurfaceId = std::uint32_t;

// What CreateSurface answers when it could not make a surface.
inline constexpr VCSurfaceId kVCInvalidSurfaceId = 0xFFFFFFFFu;
inline constexpr VCSurfaceId kVCScreenSurfaceId = 0;
inline constexpr VCSurfaceId kVCBackBufferSurfaceId = 1;
