/*
 * Writes mobiles in a fixed field order, where a zero hasSounds, operable or train byte leaves out
 * the fields that depend on it. The list counts pass through Declared, so a stated count can
 * differ from the entries that follow.
 */
#include "LevelWriter/MobileRecord.h"

namespace {

uint16_t Declared(int32_t declared, size_t actual)
{
    // A declared 0 counts as given: with three parts it writes 0, and the three parts still
    // follow.
    return static_cast<uint16_t>(declared >= 0 ? declared : static_cast<int32_t>(actual));
}

} // namespace

void MobileRecord::Write(LevelBytes& out) const
{
    out.U16(Declared(declaredParts, parts.size()));
    for (const EffectRecord& part : parts) out.U16(kPartTypeCode).Append(part.Write());
    out.U16(Declared(declaredObstacles, obstacles.size()));
    for (const SightObstacleRecord& obstacle : obstacles) obstacle.Write(out);
    out.U16(Declared(declaredCorners, footprint.size()));
    for (const auto& [x, y] : footprint) out.I16(x).I16(y);
    out.U8(hasSounds);
    if (hasSounds != 0) out.I16(soundA).I16(soundB).I16(soundC);
    out.U8(shake).U8(operable);
    if (operable != 0) out.I16(operatingX).I16(operatingY);
    out.U16(way).U16(startWaypoint).U16(referenceWaypoint).U8(train);
    if (train != 0) out.U32(trackHalfWidth).U16(displayOrder);
    out.U16(viewArea);
}

LevelBytes MobileRecord::Hunk(const std::vector<MobileRecord>& mobiles, uint32_t version,
                              int32_t declaredCount)
{
    LevelBytes out;
    out.U32(version).U16(Declared(declaredCount, mobiles.size()));
    for (const MobileRecord& mobile : mobiles) mobile.Write(out);
    return out;
}
