/*
 * Writes one sprite part: names first, then a placement whose fields depend on the mode. The name
 * step is shared with the function that measures it, so the measured size follows any change to
 * the names.
 */
#include "SpriteBuilder/SpritePartWriter.h"

namespace {

void WriteNames(SpriteBytes& out, const SpritePart& part)
{
    out.CountedText(part.fileName).CountedText(part.profileName);
    // Mode 1 has no alternate look, so not even its flag byte is written.
    if (part.mode == 1) return;
    out.U8(part.hasAlternate);
    // The names follow only a flag of exactly 1; other values are written as they are, alone.
    if (part.hasAlternate == 1)
        out.CountedText(part.alternateFileName).CountedText(part.alternateProfileName);
}

void WriteBox(SpriteBytes& out, const SpritePartBox& box)
{
    out.U16(box.x1).U16(box.y1).U16(box.x2).U16(box.y2);
}

} // namespace

SpriteBytes WriteSpritePart(const SpritePart& part)
{
    SpriteBytes out;
    WriteNames(out, part);
    switch (part.mode) {
    case 0:
        out.U8(part.standingBoxIndex);
        WriteBox(out, part.standingBox);
        out.U8(part.lyingBoxIndex);
        WriteBox(out, part.lyingBox);
        out.U16(part.left).U16(part.top).U16(part.layer).U16(part.motionArea).U16(part.viewArea);
        out.U8(part.projection).U8(part.direction);
        break;
    case 1: out.U16(part.left).U16(part.top).U16(part.height); break;
    // Any mode other than 0 and 1 takes this form. A held object ends after its owner, with no
    // placement.
    default:
        out.U8(part.held).U16(part.owner);
        if (part.held == 0) {
            out.U16(part.left).U16(part.top).U16(part.layer).U16(part.motionArea);
            out.U16(part.viewArea).U16(part.objectDirection).U16(part.animation);
        }
        break;
    }
    return out;
}

uint32_t SpritePartNameBytes(const SpritePart& part)
{
    SpriteBytes out;
    WriteNames(out, part);
    return static_cast<uint32_t>(out.Size());
}
