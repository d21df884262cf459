/*
 * Serialises placed sounds and music pools into hunk payloads, each opening with a 32-bit version.
 * Counts precede the items they cover, and a sound record's length depends on its kind and global
 * fields.
 */
#include "LevelWriter/SoundSourcesHunkWriter.h"

namespace {

uint16_t Declared(int32_t declared, size_t actual)
{
    // Any negative value selects the real size. Only the low 16 bits are kept, so 65537 is written
    // as 1.
    return static_cast<uint16_t>(declared < 0 ? actual : static_cast<size_t>(declared));
}

} // namespace

void SoundSourceRecord::Write(LevelBytes& out) const
{
    out.U32(soundId).U8(active).U8(kind);
    if (kind == 2) out.U16(minimumDelay).U16(maximumDelay).U16(delayScale);
    out.U8(global);
    // A global source goes straight from this flag to its altitude, without radii, points or
    // levels.
    if (global == 0) {
        out.U16(innerRadius).U16(outerRadius).U16(Declared(declaredPoints, points.size()));
        for (const auto& [x, y] : points) out.U16(x).U16(y);
        out.U16(innerLevel).U16(outerLevel).U16(loudness);
    }
    out.U8(altitude);
}

LevelBytes SoundSourcesHunkWriter::Sources(const std::vector<SoundSourceRecord>& sources,
                                           uint32_t version, int32_t declaredCount)
{
    LevelBytes out;
    out.U32(version).U16(Declared(declaredCount, sources.size()));
    for (const SoundSourceRecord& source : sources) source.Write(out);
    return out;
}

LevelBytes MusicHunkWriter::Pools(const std::vector<std::string>& quiet,
                                  const std::vector<std::string>& alert,
                                  const std::vector<std::string>& fight, uint32_t version)
{
    LevelBytes out;
    out.U32(version);
    for (const auto* pool : {&quiet, &alert, &fight}) {
        out.U16(static_cast<uint16_t>(pool->size()));
        for (const std::string& name : *pool) {
            // Names carry a length prefix and no terminator.
            out.U16(static_cast<uint16_t>(name.size()));
            for (char c : name) out.U8(static_cast<uint8_t>(c));
        }
    }
    return out;
}
