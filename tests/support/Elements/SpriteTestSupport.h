// Test support for sprites: a scratch folder with the two sprite folders, sprite files written
// by our sprite builder, level sprite parts read through the file layer, and rows built in code.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "SpriteBuilder/SpritePartWriter.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ScratchFolder.h"
#include "support/World/LevelBytesFile.h"

namespace spritetest {

// A row of one animation: frames as (picture, duration, step).
inline SpriteFileRow Row(uint16_t animation, std::initializer_list<SpriteFileFrame> frames,
                         uint16_t loopFrame = 0)
{
    SpriteFileRow row;
    row.animation = animation;
    row.loopFrame = loopFrame;
    row.frames = frames;
    return row;
}

inline SpriteFileFrame Frame(uint16_t picture, uint16_t duration = 1, uint16_t step = 0)
{
    SpriteFileFrame frame;
    frame.picture = picture;
    frame.duration = duration;
    frame.step = step;
    return frame;
}

// A sprite file of `pictures` small blank pictures and the given profiles.
inline SpriteFile MakeFile(uint16_t pictures, std::vector<SpriteFileProfile> profiles)
{
    SpriteFile file;
    file.frameWidth = 32;
    file.frameHeight = 48;
    for (uint16_t p = 0; p < pictures; ++p)
        file.pictures.push_back(SolidSpritePicture(static_cast<uint16_t>(4 + p), 3, 0x1234));
    file.profiles = std::move(profiles);
    return file;
}

inline SpriteFileProfile Profile(const std::string& name, std::vector<SpriteFileRow> rows,
                                 int32_t hotX = 0, int32_t hotY = 0)
{
    SpriteFileProfile profile;
    profile.name = name;
    profile.firstFactor = static_cast<int32_t>(rows.size());
    profile.secondFactor = 1;
    profile.hotX = hotX;
    profile.hotY = hotY;
    profile.rows = std::move(rows);
    return profile;
}

// A row built in code with these frame durations (steps 0), for the animation tables.
inline std::unique_ptr<MWSpriteRow> CodeRow(std::initializer_list<uint16_t> durations,
                                            uint16_t loopFrame = 0)
{
    auto row = std::make_unique<MWSpriteRow>();
    row->loopFrame = loopFrame;
    for (uint16_t d : durations) {
        MWSpriteFrame frame;
        frame.duration = d;
        row->frames.PushBack(frame);
    }
    row->ComputeStepLength();
    return row;
}

// Every animation a person's orders play: 16 rows of three frames of one tick each (each a
// walk step of 4), loop frame 1, so that a play starts (1), reaches the action frame (0), runs
// (2) and ends (3).
inline void GiveActionRows(MWSprite& sprite)
{
    for (uint32_t animation = 0; animation < MWSprite::kAnimationCount; ++animation) {
        sprite.firstRows[animation] = static_cast<uint16_t>(sprite.rows.Size());
        for (int d = 0; d < 16; ++d) {
            auto row = CodeRow({1, 1, 1}, 1);
            for (MWSpriteFrame& frame : row->frames) frame.step = 4;
            sprite.rows.PushBack(std::move(row));
        }
    }
    sprite.avoidanceEnabled = 0;
}

// Each test in a fresh folder with data/characters and data/animations, a frame holder, and
// the working folder as the one search path.
class SpriteFolder : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        ClearSearchPaths();
        AddSearchPath("");
        std::filesystem::create_directories("data/characters");
        std::filesystem::create_directories("data/animations");
    }
    void TearDown() override
    {
        ClearSearchPaths();
        ScratchFolder::TearDown();
    }

    static void WriteCharacter(const std::string& name, const SpriteFile& file)
    {
        ASSERT_TRUE(WriteSpriteFile(file).WriteFile("data/characters/" + name + ".mwf"));
    }
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        SpriteBytes out;
        out.bytes = bytes;
        ASSERT_TRUE(out.WriteFile(path));
    }

    // Reads the part (followed by a few bytes of the next record) into the sprite; answers the
    // bytes consumed, and checks that the file stands right after them.
    static uint32_t Load(MWSprite& sprite, const SpritePart& part)
    {
        SpriteBytes bytes = WriteSpritePart(part);
        bytes.U32(0xDEADBEEF);
        LevelBytesFile in(bytes.bytes);
        EXPECT_TRUE(in.opened);
        const uint32_t consumed = sprite.LoadFromLevel(in.file, part.mode);
        if (consumed != 0) {
            EXPECT_EQ(in.file.Tell(), consumed);
        }
        return consumed;
    }

    MWFrameHolder holder;
};

} // namespace spritetest
