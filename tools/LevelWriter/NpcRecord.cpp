/*
 * Builds a placed human's record around a sprite part forced to mode 0. CivilianPart and
 * VillainPart return bytes for the caller to store in behaviour, which Write copies without
 * checking their length. Size repeats Write's layout as a sum, so the two must change together.
 */
#include "LevelWriter/NpcRecord.h"

#include "SpriteBuilder/SpriteBytes.h"

std::vector<uint8_t> NpcRecord::CivilianPart(uint16_t voiceSet, uint8_t attitudeChoice,
                                             uint8_t bloodAlcohol, uint16_t reserved)
{
    LevelBytes out;
    out.U16(voiceSet).U16(reserved).U8(attitudeChoice).U8(bloodAlcohol);
    return out.Data();
}

std::vector<uint8_t> NpcRecord::VillainPart(int32_t profileId, uint16_t exitTurn, uint8_t aimCode,
                                            uint8_t bloodAlcohol)
{
    LevelBytes out;
    out.U32(static_cast<uint32_t>(profileId)).U16(exitTurn).U8(aimCode).U8(bloodAlcohol);
    return out.Data();
}

LevelBytes NpcRecord::Write() const
{
    // Works on a copy, so the caller's sprite keeps its own mode.
    SpritePart actor = sprite;
    actor.mode = 0;
    LevelBytes out;
    out.Append(WriteSpritePart(actor).bytes);
    out.U16(static_cast<uint16_t>(className.size()));
    for (char ch : className) out.U8(static_cast<uint8_t>(ch));
    out.Append(behaviour);
    out.U16(way).U16(initialAction);
    return out;
}

uint32_t NpcRecord::Size() const
{
    SpritePart actor = sprite;
    actor.mode = 0;
    // The 2 is the name's length word, the 4 way and initialAction.
    return static_cast<uint32_t>(WriteSpritePart(actor).Size() + 2 + className.size() +
                                 behaviour.size() + 4);
}
