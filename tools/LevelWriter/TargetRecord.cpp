/*
 * Serialises a script target by extending its effect's record with the target's own fields.
 */
#include "LevelWriter/TargetRecord.h"

LevelBytes TargetRecord::Write() const
{
    LevelBytes out = effect.Write();
    out.I16(x).I16(y).U16(layer).U16(motionArea).U16(viewArea).U32(flags);
    out.U16(static_cast<uint16_t>(className.size()));
    for (char ch : className) out.U8(static_cast<uint8_t>(ch));
    return out;
}

uint32_t TargetRecord::Size() const
{
    // The 16 counts the fixed fields: five of two bytes, four for flags, two for the name length.
    return effect.Size() + 16 + static_cast<uint32_t>(className.size());
}
