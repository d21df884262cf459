// The NPC's two work surfaces, made by its level record from the sprite's largest frame: one of
// the frame's size and one 2 larger each way.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Elements/MWSprite.h"
#include "LevelWriter/NpcRecord.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "support/Elements/EffectTestSupport.h"
#include "support/Elements/RecordingNPC.h"

namespace {

class NPCSurfacesTest : public effecttest::EffectTest {};

TEST_F(NPCSurfacesTest, TheLevelRecordMakesBothWorkSurfacesFromTheLargestFrame)
{
    SpriteFile file;
    file.frameWidth = 9;
    file.frameHeight = 13;
    // The frame is 9 wide and 13 high, so a surface made with width and height swapped would fail
    // the size checks below.
    file.pictures = {SolidSpritePicture(9, 13, 0x1234)};
    SpriteFileProfile profile;
    profile.name = "guard";
    SpriteFileRow row;
    row.animation = 3;
    // The profile's only row plays picture 0 for one tick, so this 9 by 13 frame is also the
    // largest one.
    row.frames = {{0, 1, 0, 0, 0, 0}};
    profile.rows = {row};
    file.profiles = {profile};
    std::filesystem::create_directories("data/characters");
    // The sprite file has to be on disk before the record is loaded, since the record carries only
    // the names of the file and its profile.
    ASSERT_TRUE(WriteSpriteFile(file).WriteFile("data/characters/guard.mwf"));

    NpcRecord record;
    record.sprite.fileName = "guard";
    record.sprite.profileName = "guard";
    record.sprite.left = 40;
    record.sprite.top = 50;
    ASSERT_TRUE(record.Write().WriteFile("npc.bin"));
    VCFile in;
    ASSERT_EQ(in.Open("npc.bin", VCFile::ModeRead), VCFileNoError);
    auto npc = std::make_unique<RecordingNPC<>>();
    // The load answers the number of bytes it consumed; a match with the record's size shows that
    // reader and writer agree on its length.
    ASSERT_EQ(npc->LoadFromLevel(in), record.Size());
    // Both ids are checked against kNoSurface before the casts, as only a real surface has a size
    // to ask for.
    ASSERT_NE(npc->pictureSurface, MWElement::kNoSurface);
    ASSERT_NE(npc->outlineSurface, MWElement::kNoSurface);
    const auto picture = static_cast<VCSurfaceId>(npc->pictureSurface);
    const auto outline = static_cast<VCSurfaceId>(npc->outlineSurface);
    EXPECT_EQ(manager->GetSurfaceWidth(picture), 9);
    EXPECT_EQ(manager->GetSurfaceHeight(picture), 13);
    // The outline surface adds 2 each way: 9 + 2 = 11 and 13 + 2 = 15.
    EXPECT_EQ(manager->GetSurfaceWidth(outline), 11);
    EXPECT_EQ(manager->GetSurfaceHeight(outline), 15);
    EXPECT_EQ(npc->hasWeaponAnimations, 0);
}

} // namespace
