/*
 * Serialises a player character from a copy of its sprite part forced to mode 0, leaving the
 * caller's sprite as it was.
 */
#include "LevelWriter/CharacterRecord.h"

#include "SpriteBuilder/SpriteBytes.h"

LevelBytes CharacterRecord::Write() const
{
    SpritePart actor = sprite;
    actor.mode = 0;
    LevelBytes out;
    out.Append(WriteSpritePart(actor).bytes);
    out.U16(static_cast<uint16_t>(skipped.size()));
    out.Append(skipped);
    out.U16(startAction);
    return out;
}

uint32_t CharacterRecord::Size() const
{
    SpritePart actor = sprite;
    actor.mode = 0;
    // The two 2s are the length word and the start action.
    return static_cast<uint32_t>(WriteSpritePart(actor).Size() + 2 + skipped.size() + 2);
}
