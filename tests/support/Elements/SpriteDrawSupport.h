// A sprite showing one frame-cache picture, built in code: one row, one frame at a picture
// offset, placed by its top-left. For the sprite drawing tests and benchmarks.
#pragma once

#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRow.h"
#include "SpriteBuilder/SpritePictureEncoder.h"

#include <cstring>
#include <memory>
#include <vector>

namespace frametest {

// Adds a resident picture to the holder and answers its index.
inline uint32_t AddPicture(MWFrameHolder& holder, uint16_t width, uint16_t height,
                           const std::vector<uint16_t>& pixels)
{
    const std::vector<uint8_t> data = SpritePictureEncoder::Encode(width, height, pixels);
    auto frame = std::make_unique<MWFrameRecord>();
    frame->width = width;
    frame->height = height;
    frame->dataLength = static_cast<uint32_t>(data.size());
    frame->pixels = new uint8_t[data.empty() ? 1 : data.size()];
    if (!data.empty()) std::memcpy(frame->pixels, data.data(), data.size());
    holder.frames.push_back(std::move(frame));
    return static_cast<uint32_t>(holder.frames.size() - 1);
}

// Makes the sprite show the pictures as the frames of its one row, each at its offset.
inline void ShowPictures(MWSprite& sprite, MWFrameHolder& holder,
                         const std::vector<uint32_t>& pictures, const VCGeoPoint2D& offset,
                         const VCGeoPoint2D& topLeft)
{
    sprite.frameHolder = &holder;
    auto row = std::make_unique<MWSpriteRow>();
    for (uint32_t picture : pictures) {
        MWSpriteFrame frame;
        frame.frameIndex = picture;
        frame.duration = 1;
        frame.offset = offset;
        row->frames.PushBack(frame);
    }
    sprite.rows.Clear();
    sprite.rows.PushBack(std::move(row));
    sprite.alternateProfile = 0;
    sprite.currentRow = 0;
    sprite.currentFrame = 0;
    sprite.topLeft = topLeft;
    // The top-left is the place: nothing is derived from the world point.
    sprite.validFlags |= MWPositionInterface::kTopLeftValid;
}

} // namespace frametest
