/*
 * Serialises a sprite file structure into bytes: header, pictures, a profile count, then each
 * profile followed by its rows and their frames. A second function walks the same structure
 * without writing and returns the offset of each part. The two must change together, along with
 * the record sizes in the header. Two helpers make simple coded pictures directly, without the
 * encoder.
 */
#include "SpriteBuilder/SpriteFileWriter.h"

SpriteFilePicture BlankSpritePicture(uint16_t width, uint16_t height)
{
    SpriteFilePicture picture{width, height, {}, 0};
    SpriteBytes bytes;
    for (uint16_t line = 0; line < height; ++line) bytes.U16(0xFFFF).U16(0xFFFF);
    picture.data = bytes.bytes;
    return picture;
}

SpriteFilePicture SolidSpritePicture(uint16_t width, uint16_t height, uint16_t colour)
{
    SpriteFilePicture picture{width, height, {}, 0};
    SpriteBytes bytes;
    for (uint16_t line = 0; line < height; ++line) {
        // With no columns, width - 1 would wrap to 65535, so the line is written as empty instead.
        if (width == 0) {
            bytes.U16(0xFFFF).U16(0xFFFF);
            continue;
        }
        bytes.U16(0).U16(static_cast<uint16_t>(width - 1));
        for (uint16_t column = 0; column < width; ++column) bytes.U16(colour);
    }
    picture.data = bytes.bytes;
    return picture;
}

namespace {

void WriteProfile(SpriteBytes& out, const SpriteFileProfile& profile)
{
    // The record: name (32), first factor, 30 bytes the game skips, second factor, 18 skipped,
    // hot point, 20 skipped.
    out.FixedText(profile.name, 32).I32(profile.firstFactor).Fill(30, 0xCD);
    // Completes the record: 32 + 4 + 30 + 4 + 18 + 8 + 20 = 116 bytes, which must stay equal to
    // kSpriteProfileBytes.
    out.I32(profile.secondFactor).Fill(18, 0xCD).I32(profile.hotX).I32(profile.hotY).Fill(20, 0xCD);
    for (const SpriteFileRow& row : profile.rows) {
        // An override changes only the number written; the frames that follow are still the ones
        // in the list.
        const uint16_t count = row.frameCountOverride >= 0
                                   ? static_cast<uint16_t>(row.frameCountOverride)
                                   : static_cast<uint16_t>(row.frames.size());
        out.Fill(4, 0xAB).U16(count).U16(row.loopFrame).Fill(2, 0xAB).I32(row.pointX);
        out.I32(row.pointY).Fill(2, 0xAB).U16(row.animation).Fill(32, 0xAB);
        for (const SpriteFileFrame& frame : row.frames) {
            out.U16(frame.picture).U16(frame.duration).U16(frame.step).I16(frame.offsetX);
            out.I16(frame.offsetY).U16(frame.eventId).Fill(2, 0xEF);
        }
    }
}

} // namespace

SpriteBytes WriteSpriteFile(const SpriteFile& file)
{
    SpriteBytes out;
    // As with rows, an override of 0 or more replaces the declared count while every picture in
    // the list is still written.
    const uint32_t count = file.pictureCountOverride >= 0
                               ? static_cast<uint32_t>(file.pictureCountOverride)
                               : static_cast<uint32_t>(file.pictures.size());
    out.U16(file.version).U32(count).U16(file.frameWidth).U16(file.frameHeight).Fill(20, 0x5A);
    for (const SpriteFilePicture& picture : file.pictures) {
        out.U32(static_cast<uint32_t>(picture.data.size())).U16(picture.width);
        out.U16(picture.height).U16(picture.spare).Append(picture.data);
    }
    out.U16(static_cast<uint16_t>(file.profiles.size()));
    for (const SpriteFileProfile& profile : file.profiles) WriteProfile(out, profile);
    return out;
}

SpriteFileLayout LayoutOf(const SpriteFile& file)
{
    SpriteFileLayout layout;
    uint32_t at = kSpriteHeaderBytes;
    layout.pictureBlock = at;
    // Uses the real data sizes, not the declared counts, so overrides do not shift the offsets.
    // One picture with 8 data bytes puts the profile count at 30 + 10 + 8 = 48, the first profile
    // at 50 and its first row at 166.
    for (const SpriteFilePicture& picture : file.pictures)
        at += kSpritePictureHeaderBytes + static_cast<uint32_t>(picture.data.size());
    layout.profileCount = at;
    at += 2;
    for (const SpriteFileProfile& profile : file.profiles) {
        layout.profiles.push_back(at);
        at += kSpriteProfileBytes;
        for (const SpriteFileRow& row : profile.rows) {
            layout.rows.push_back(at);
            at += kSpriteRowBytes + kSpriteFrameBytes * static_cast<uint32_t>(row.frames.size());
        }
    }
    layout.end = at;
    return layout;
}
