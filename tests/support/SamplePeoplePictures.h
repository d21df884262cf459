// The pictures of our sample's people as their builders make them, by sprite file name: the one a
// row shows in a direction and frame, and how far its visible pixels reach, so that a test can
// tell a figure standing from a body on the ground.
#pragma once

#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleLevel.h"
#include "SampleData/SampleTownSprites.h"
#include "SpriteBuilder/SpriteFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace samplepeople {

// The visible rows and columns of a run-coded frame picture: per line its first and last visible
// column (0xFFFF for an empty line), then the pixels between.
struct PictureExtent {
    int top = -1, bottom = -1, left = 1 << 20, right = -1;
    int Height() const { return top < 0 ? 0 : bottom - top + 1; }
};

inline PictureExtent Measure(const SpriteFilePicture& picture)
{
    PictureExtent e;
    const uint8_t* at = picture.data.data();
    const uint8_t* end = at + picture.data.size();
    for (int y = 0; y < picture.height && at + 4 <= end; ++y) {
        uint16_t first = 0, last = 0;
        std::memcpy(&first, at, 2);
        std::memcpy(&last, at + 2, 2);
        at += 4;
        if (first == 0xFFFF || last < first) continue;
        at += 2 * (last - first + 1);
        if (e.top < 0) e.top = y;
        e.bottom = y;
        e.left = std::min<int>(e.left, first);
        e.right = std::max<int>(e.right, last);
    }
    return e;
}

// The sample's sprite files of people by file name, as the sample data writes them.
inline const std::map<std::string, SpriteFile>& PeopleFiles()
{
    static const std::map<std::string, SpriteFile> files = [] {
        std::map<std::string, SpriteFile> made;
        for (const SampleHumanLook* look : SampleCampSprites::People())
            made[std::string(look->name) + ".mwf"] = SampleCampSprites::BuildPerson(*look);
        for (const SampleHumanLook* look : SampleTownSprites::People())
            made[std::string(look->name) + ".mwf"] = SampleTownSprites::Build(*look);
        for (const SampleHumanLook* look : SampleLevel::People())
            made[std::string(look->name) + ".mwf"] = SampleLevel::BuildPerson(*look);
        return made;
    }();
    return files;
}

// The frames a file's row of an animation has in a direction; 0 when it has no such row.
inline size_t FrameCount(const std::string& file, int32_t animation, uint16_t direction)
{
    const auto found = PeopleFiles().find(file);
    if (found == PeopleFiles().end() || found->second.profiles.empty()) return 0;
    uint16_t seen = 0;
    for (const SpriteFileRow& row : found->second.profiles.front().rows)
        if (row.animation == animation && seen++ == direction) return row.frames.size();
    return 0;
}

// The picture a file shows for an animation, direction and frame; null when it has none.
inline const SpriteFilePicture* PictureOf(const std::string& file, int32_t animation,
                                          uint16_t direction, uint16_t frame)
{
    const auto found = PeopleFiles().find(file);
    if (found == PeopleFiles().end() || found->second.profiles.empty()) return nullptr;
    uint16_t seen = 0;
    for (const SpriteFileRow& row : found->second.profiles.front().rows) {
        if (row.animation != animation || seen++ != direction) continue;
        if (frame >= row.frames.size()) return nullptr;
        return &found->second.pictures.at(row.frames[frame].picture);
    }
    return nullptr;
}

// Whether the picture shows a figure standing: taller than two thirds of the file's standing
// picture in the same direction.
inline bool ShowsStanding(const std::string& file, const SpriteFilePicture& picture,
                          uint16_t direction)
{
    const SpriteFilePicture* standing = PictureOf(file, 0, direction, 0);
    return standing != nullptr && Measure(picture).Height() > 2 * Measure(*standing).Height() / 3;
}

} // namespace samplepeople
