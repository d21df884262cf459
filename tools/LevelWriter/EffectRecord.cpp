/*
 * Flattens an effect into two length-prefixed names and nine fixed bytes.
 */
#include "LevelWriter/EffectRecord.h"

namespace {

void PutName(LevelBytes& out, const std::string& name)
{
    out.U16(static_cast<uint16_t>(name.size()));
    for (char ch : name) out.U8(static_cast<uint8_t>(ch));
}

} // namespace

LevelBytes EffectRecord::Write() const
{
    LevelBytes out;
    PutName(out, spriteFile);
    PutName(out, profile);
    out.U16(x).U16(y).U16(height);
    out.U8(blend).U8(active).U8(alwaysDrawn);
    return out;
}

uint32_t EffectRecord::Size() const
{
    // Names of 2 and 1 characters give 2 + 2 + 2 + 1 + 6 + 3 = 16.
    return static_cast<uint32_t>(2 + spriteFile.size() + 2 + profile.size() + 6 + 3);
}
