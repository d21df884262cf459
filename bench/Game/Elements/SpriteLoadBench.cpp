// Speed of the sprite reader and of playing: 300 level sprite parts naming 40 sprite files
// (target under 50 ms, files in memory-backed storage) beside a plain read of the same files,
// and 2,000 PlayAnimation steps (target under 0.1 ms) beside 2,000 reads of a frame's duration.
#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "SpriteBuilder/SpritePartWriter.h"
#include "SpriteBuilder/SpritePictureEncoder.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/BenchTimer.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Parts pick their file by r % kFiles, so 300 parts name figure0 to figure19 eight times each and
// figure20 to figure39 seven times.
constexpr int kFiles = 40;
constexpr int kRecords = 300;

// 20 pictures of a 32 x 48 figure; five animations of 16 directions, six frames each.
SpriteFile CharacterFile(int seed)
{
    SpriteFile file;
    file.frameWidth = 32;
    file.frameHeight = 48;
    for (int p = 0; p < 20; ++p) {
        std::vector<uint16_t> pixels(32 * 48, SpritePictureEncoder::kColourKey);
        // The left edge shifts with row and picture, so runs differ in length: in picture 0, row 4
        // starts at x = 12 and row 5 at x = 8.
        for (int y = 4; y < 44; ++y)
            for (int x = 8 + (y + p) % 5; x < 24; ++x)
                pixels[size_t(y) * 32 + x] = static_cast<uint16_t>(seed * 31 + p * 7 + x);
        file.pictures.push_back({32, 48, SpritePictureEncoder::Encode(32, 48, pixels), 0});
    }
    SpriteFileProfile profile;
    profile.name = "figure";
    for (uint16_t animation : {0, 3, 5, 9, 16})
        for (int d = 0; d < 16; ++d) {
            SpriteFileRow row;
            row.animation = animation;
            row.loopFrame = 3;
            // The modulo keeps the picture index below 20: direction 15 with frame 5 gives 20,
            // which wraps to picture 0.
            for (int f = 0; f < 6; ++f)
                row.frames.push_back({static_cast<uint16_t>((d + f) % 20), 2, 3, 0, 0, 0});
            profile.rows.push_back(row);
        }
    // Taken after the loops, when all 5 x 16 = 80 rows are in; counting earlier would give a
    // smaller number.
    profile.firstFactor = static_cast<int32_t>(profile.rows.size());
    file.profiles = {profile};
    return file;
}

} // namespace

int main()
{
    // The process id keeps two benches running at once out of each other's folder, which is
    // deleted whole at the end.
    const fs::path folder = fs::path(fs::exists("/dev/shm") ? "/dev/shm" : "/tmp") /
                            ("mw_sprite_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder / "data" / "characters");
    const fs::path previous = fs::current_path();
    // The files below are written and opened by relative names, so the working directory must
    // change before the first write.
    fs::current_path(folder);
    ClearSearchPaths();
    AddSearchPath("");

    for (int i = 0; i < kFiles; ++i)
        WriteSpriteFile(CharacterFile(i))
            .WriteFile("data/characters/figure" + std::to_string(i) + ".mwf");
    // The parts lie back to back with no index, so a reader has to take them in order from the
    // start.
    SpriteBytes records;
    for (int r = 0; r < kRecords; ++r) {
        SpritePart part;
        part.fileName = "figure" + std::to_string(r % kFiles);
        part.profileName = "figure";
        part.standingBox = {0, 0, 10, 20};
        part.lyingBox = {0, 0, 20, 10};
        part.left = static_cast<uint16_t>(r);
        part.top = 100;
        part.direction = static_cast<uint8_t>(r % 16);
        const SpriteBytes bytes = WriteSpritePart(part);
        records.Append(bytes.bytes);
    }
    records.WriteFile("records.bin");

    // Holder and sprites are made anew in each run and destroyed before the lambda returns. The
    // holder is declared first, so it outlives the sprites.
    const double load = BestSeconds(5, [&] {
        MWFrameHolder holder;
        std::vector<std::unique_ptr<MWSprite>> sprites;
        VCFile file;
        file.Open("records.bin", VCFile::ModeRead);
        for (int r = 0; r < kRecords; ++r) {
            sprites.push_back(std::make_unique<MWSprite>());
            // Zero means the part did not load. The next part is found only by reading on from
            // this one, so the rest of the run is given up.
            if (sprites.back()->LoadFromLevel(file, MWSprite::kModeActor) == 0) {
                std::fprintf(stderr, "record %d failed\n", r);
                return;
            }
        }
    });
    // Each file is read whole by its own size, so it must fit this 1 MiB. The 20 pictures take
    // 61,440 bytes as raw pixels.
    std::vector<uint8_t> buffer(1 << 20);
    const double plain = BestSeconds(5, [&] {
        for (int i = 0; i < kFiles; ++i) {
            VCFile file;
            file.Open("data/characters/figure" + std::to_string(i) + ".mwf", VCFile::ModeRead);
            file.Serialize(buffer.data(), file.GetSize());
        }
    });
    PrintRatio("300 sprite parts over 40 sprite files", load, plain, "< 50 ms");

    // 2,000 steps of playing: one sprite walking through its rows.
    MWFrameHolder holder;
    MWSprite sprite;
    {
        // Only the first record is read: figure0, direction 0.
        VCFile file;
        file.Open("records.bin", VCFile::ModeRead);
        sprite.LoadFromLevel(file, MWSprite::kModeActor);
    }
    constexpr int kSteps = 2000;
    volatile int32_t sink = 0;
    const double play = BestSeconds(9, [&] {
        for (int i = 0; i < kSteps; ++i) sink = sink + sprite.PlayAnimation(nullptr, 3, 0, false);
    });
    // The baseline cycles through the loaded rows. The modulo needs at least one row, so the load
    // above must have succeeded.
    const double reads = BestSeconds(9, [&] {
        for (int i = 0; i < kSteps; ++i)
            sink =
                sink + sprite.rows[static_cast<size_t>(i) % sprite.rows.Size()]->frames[0].duration;
    });
    PrintRatio("2,000 PlayAnimation steps", play, reads, "< 0.1 ms");

    // Leave the folder before deleting it, or the process would stand in a directory that no
    // longer exists.
    fs::current_path(previous);
    fs::remove_all(folder);
    return 0;
}
