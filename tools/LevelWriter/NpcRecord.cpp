#include "LevelWriter/NpcRecord.h"

#include "SpriteBuilder/SpriteBytes.h"

LevelBytes NpcRecord::Write() const
{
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
    return static_cast<uint32_t>(WriteSpritePart(actor).Size() + 2 + className.size() +
                                 behaviour.size() + 4);
}
