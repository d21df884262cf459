// What the files of MWEngine share and nothing else includes: the world's diagnostics, its
// little-endian fields, the codes that more than one of its topics uses and the close-reach
// order of the character modes.
#pragma once

#include "AI/MWStepCommands.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"

#include <cstdint>
#include <cstring>

class MWHollis;
struct GameInput;

namespace MWEngineShared {

// A diagnostic of the world: the shell's sink and, when set, the report observer.
void Report(int line, const char* format, ...);

// Little-endian fields, whatever the host.
inline bool ReadU8(VCFile& file, uint8_t& out) { return file.Serialize(&out, 1) == 0; }

inline bool ReadU16(VCFile& file, uint16_t& out)
{
    uint8_t b[2];
    if (file.Serialize(b, 2) != 0) return false;
    out = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

inline bool ReadU32(VCFile& file, uint32_t& out)
{
    uint8_t b[4];
    if (file.Serialize(b, 4) != 0) return false;
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

inline bool ReadI16(VCFile& file, int16_t& out)
{
    uint16_t value;
    if (!ReadU16(file, value)) return false;
    out = static_cast<int16_t>(value);
    return true;
}

inline bool ReadF32(VCFile& file, float& out)
{
    uint32_t bits;
    if (!ReadU32(file, bits)) return false;
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

inline bool WriteU32(VCFile& file, uint32_t value)
{
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                    uint8_t(value >> 24)};
    return file.Serialize(b, 4) == 0;
}

// Sequence commands and codes that the tick and the sequence commands both queue or handle.
constexpr int32_t kCommandWait = MWStepCommand::kEngineWait;
constexpr int32_t kCommandAmbientSound = MWStepCommand::kAmbientSound;
constexpr int32_t kActionEngine = MWActionCode::kFromCommand;

// Creation flags of the view surface and the zoom transition's pictures.
constexpr uint16_t kViewSurfaceFlags = 0x10;

// Hollis when he alone is selected, as the default mode's gunpowder rules ask for him; null
// otherwise.
MWHollis* HollisAlone(MWEngine& engine);

// A mode's order on a target in close reach (MWEngine::ApproachAndAct); while planning, the
// plan's marker with the picture over the target (the run flag for a double click) and the end
// of planning, the owner's running steps cancelled.
void ApproachAndMark(MWEngine& engine, GameInput& record, const MWEngine::ApproachOrder& order,
                     uint16_t picture);

} // namespace MWEngineShared
