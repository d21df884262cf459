/*
 * Turns RGB565 pictures into JPEG bytes and writes them inside patch records. Write settles the
 * picture's size, has EncodeJpeg compress it, then appends the mask, obstacle and polygon lists in
 * a fixed order. Hunk puts the version and count before the records.
 */
#include "LevelWriter/PatchRecord.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

constexpr uint32_t kPatchVersion = 10;
constexpr int kQuality = 95;
constexpr uint16_t kGrey = 0x8410;

} // namespace

std::vector<uint8_t> PatchRecord::EncodeJpeg(const std::vector<uint16_t>& pixels, uint16_t width,
                                             uint16_t height)
{
    // The library ends the process on an empty image: there is nothing to encode.
    if (width == 0 || height == 0) return {};
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        // A short or empty pixel list is filled up with grey, which unpacks to 128, 128, 128.
        const uint16_t p = i < pixels.size() ? pixels[i] : kGrey;
        // The shifts widen each channel to eight bits and leave the low bits zero, so 0xFFFF
        // becomes 248, 252, 248.
        rgb[i * 3] = static_cast<uint8_t>(((p >> 11) & 31) << 3);
        rgb[i * 3 + 1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
        rgb[i * 3 + 2] = static_cast<uint8_t>((p & 31) << 3);
    }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, the library allocates the memory itself. Both variables hold
    // the final result only after jpeg_finish_compress, and the buffer is then ours to free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which both picks the row and ends the loop.
        JSAMPROW row = &rgb[size_t(info.next_scanline) * width * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

void PatchRecord::Write(LevelBytes& out) const
{
    out.U8(reacting).U8(animated);
    if (animated != 0) out.U8(animateOnRelease).U8(animateOnSwitch).U8(animateOnApply).U16(element);
    out.U8(kindVariant).U16(layer).U16(area).U8(notLocked);
    out.U16(x).U16(y).U16(width).U16(height);
    // Zero means 64 pixels a cell, so width 3 gives 192. The product is cut to 16 bits, which
    // holds up to 1023 cells.
    const uint16_t w = pictureWidth != 0 ? pictureWidth : static_cast<uint16_t>(width * 64);
    const uint16_t h = pictureHeight != 0 ? pictureHeight : static_cast<uint16_t>(height * 64);
    out.Append(EncodeJpeg(pixels, w, h));
    for (const auto* masks : {&masksReleased, &masksApplied}) {
        out.U16(static_cast<uint16_t>(masks->size()));
        for (const auto& [maskLayer, index] : *masks) out.U16(maskLayer).U16(index);
    }
    for (const auto* obstacles : {&obstaclesReleased, &obstaclesApplied}) {
        out.U16(static_cast<uint16_t>(obstacles->size()));
        for (uint16_t index : *obstacles) out.U16(index);
    }
    for (const auto* polygon : {&pictureA, &pictureB, &wallA, &wallB, &presence, &second})
        SectorRecordWriter::Polygon(out, *polygon);
    out.U16(referenceX).U16(referenceY);
}

LevelBytes PatchRecord::Hunk(const std::vector<PatchRecord>& records)
{
    LevelBytes out;
    out.U32(kPatchVersion).U16(static_cast<uint16_t>(records.size()));
    for (const PatchRecord& record : records) record.Write(out);
    return out;
}
