/*
 * Builds a placed object's record from a sprite part forced to mode 2, and maps subtypes to type
 * codes. Write leaves the type code out, so the caller obtains it from TypeCode and places it
 * itself.
 */
#include "LevelWriter/ObjectRecord.h"

#include "SpriteBuilder/SpriteBytes.h"

uint16_t ObjectRecord::TypeCode(uint32_t subtype)
{
    // Indexed by subtype, not sorted by code: subtype 1 gives 0x1103, subtype 6 gives 0x1101.
    static constexpr uint16_t kCodes[24] = {
        kPlainTypeCode, 0x1103, 0x1105, 0x1102, 0x1106, 0x1108, 0x1101, 0x1104,
        0x1107,         0x1109, 0,      0x110B, 0x110C, 0x110A, 0x110E, 0x110D,
        0x1111,         0x1110, 0x1117, 0x1112, 0x1113, 0x1114, 0x1115, 0x1116,
    };
    return subtype < 24 ? kCodes[subtype] : 0;
}

LevelBytes ObjectRecord::Write() const
{
    SpritePart object = sprite;
    object.mode = 2;
    LevelBytes out;
    out.Append(WriteSpritePart(object).bytes);
    out.U16(count);
    if (subtype == kMachineGunSubtype) out.U16(directionMinimum).U16(directionMaximum);
    return out;
}

uint32_t ObjectRecord::Size() const
{
    SpritePart object = sprite;
    object.mode = 2;
    return static_cast<uint32_t>(WriteSpritePart(object).Size() + 2 +
                                 (subtype == kMachineGunSubtype ? 4 : 0));
}
