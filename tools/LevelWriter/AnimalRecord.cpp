/*
 * Serialises an animal from a copy of its sprite part forced to mode 0, so the caller's sprite
 * stays unchanged.
 */
#include "LevelWriter/AnimalRecord.h"

#include "SpriteBuilder/SpriteBytes.h"

LevelBytes AnimalRecord::Write() const
{
    SpritePart actor = sprite;
    actor.mode = 0;
    LevelBytes out;
    out.Append(WriteSpritePart(actor).bytes);
    out.U16(static_cast<uint16_t>(name.size()));
    for (char ch : name) out.U8(static_cast<uint8_t>(ch));
    out.U16(trailer);
    return out;
}

uint32_t AnimalRecord::Size() const
{
    SpritePart actor = sprite;
    actor.mode = 0;
    // The two 2s are the name's length word and the trailer.
    return static_cast<uint32_t>(WriteSpritePart(actor).Size() + 2 + name.size() + 2);
}
