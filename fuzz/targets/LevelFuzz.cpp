// Fuzz target: level files. The input is written as data/levels/input.mwd and loaded by a fresh
// world object through both passes of the level load, every hunk reader included. One effect
// sprite file, data/animations/fx.mwf (profile "fx"), stands ready for effect records, one person,
// data/characters/npc.mwf (profile "npc"), for NPC records, and one
// background picture, data/levels/ground.mwm, for background hunks that name it. Our sample
// weapon and character catalogues lie in data/configuration, which every level load reads first;
// an effect bank, a placed-sound bank and an expression table of each speaker kind lie in
// data/sounds for the sound filtering hunk. The sample mission's data lies there too, so that its
// level, a seed, loads whole.
#include "FuzzScratch.h"
#include "LevelFuzzBackground.h"

#include "CatalogueBuilder/CatalogueWriter.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleData.h"
#include "Sound/MWSound.h"
#include "SoundBuilder/SoundBuilder.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "World/MWEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    // The sample mission's data first (its level's background and sprites); the target's own
    // files below replace its banks.
    std::string failed;
    if (!SampleData::Write(FuzzScratch::Path(""), failed)) {
        std::fprintf(stderr, "fuzz: cannot write the sample data (%s)\n", failed.c_str());
        std::abort();
    }
    std::filesystem::create_directories(FuzzScratch::Path("data/levels"));
    std::filesystem::create_directories(FuzzScratch::Path("data/animations"));
    // Two frames: a picture and a single pixel.
    SpriteFile sprite;
    sprite.frameWidth = 6;
    sprite.frameHeight = 4;
    sprite.pictures = {SolidSpritePicture(6, 4, 0xF800), SolidSpritePicture(1, 1, 0x001F)};
    SpriteFileProfile profile;
    profile.name = "fx";
    SpriteFileRow row;
    row.frames = {{0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}};
    profile.rows = {row};
    sprite.profiles = {profile};
    const SpriteBytes bytes = WriteSpriteFile(sprite);
    FuzzScratch::Put("data/animations/fx.mwf", bytes.bytes.data(), bytes.bytes.size());
    // A person for NPC records: profile "npc" with both weapon animations (3 and 5).
    std::filesystem::create_directories(FuzzScratch::Path("data/characters"));
    SpriteFileProfile person = profile;
    person.name = "npc";
    person.rows = {row, row};
    person.rows[0].animation = 3;
    person.rows[1].animation = 5;
    person.firstFactor = 2;
    sprite.profiles = {person};
    const SpriteBytes people = WriteSpriteFile(sprite);
    FuzzScratch::Put("data/characters/npc.mwf", people.bytes.data(), people.bytes.size());
    if (!CatalogueWriter::WriteSampleCatalogueFiles(FuzzScratch::Path(""))) {
        std::fprintf(stderr, "fuzz: cannot write the catalogues\n");
        std::abort();
    }
    using SoundBuilder::FxGroup;
    const std::vector<uint32_t> voice = {0};
    const bool banks =
        SoundBuilder::WriteFile(
            FuzzScratch::Path("data/sounds/marshwind.fxg"),
            SoundBuilder::FxBank({FxGroup{0, 1, 0, {"a", "b"}}, FxGroup{1, 2, 1, {"a"}},
                                  FxGroup{2, 3, 0, {"c"}}})) &&
        SoundBuilder::WriteFile(FuzzScratch::Path("data/sounds/marshwind.sbk"),
                                SoundBuilder::SoundBank({{1, "river"}, {30, "bell"}})) &&
        SoundBuilder::WriteFile(FuzzScratch::Path("data/sounds/expressions/xet01.dat"),
                                SoundBuilder::ExpressionTable(1, {voice})) &&
        SoundBuilder::WriteFile(FuzzScratch::Path("data/sounds/expressions/xct01.dat"),
                                SoundBuilder::ExpressionTable(1, {voice, voice})) &&
        SoundBuilder::WriteFile(FuzzScratch::Path("data/sounds/expressions/xpt00.dat"),
                                SoundBuilder::ExpressionTable(1, {}));
    if (!banks) {
        std::fprintf(stderr, "fuzz: cannot write the sound banks\n");
        std::abort();
    }
    // The grid takes its size from the background: without it no hunk after that one is read.
    const SampleCanvas ground(levelfuzz::kBackgroundWidth, levelfuzz::kBackgroundHeight, 0x07E0);
    const std::string name = std::string("data/levels/") + levelfuzz::kBackgroundName + ".mwm";
    if (!SampleBackground::SavePicture(ground, FuzzScratch::Path(name.c_str()))) {
        std::fprintf(stderr, "fuzz: cannot write the level background %s\n", name.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("data/levels/input.mwd", data, size)) return 0;
    MWSound sound;
    MWEngine world(nullptr, &sound);
    world.LoadLevel("input");
    return 0;
}
