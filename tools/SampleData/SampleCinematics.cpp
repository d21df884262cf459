#include "SampleData/SampleCinematics.h"

#include "LevelWriter/LevelBytes.h"
#include "MovieBuilder/MovieBuilder.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleSounds.h"

#include <cstdint>

namespace {

constexpr int kSlideWidth = 640;
constexpr int kSlideHeight = 480;

// A plain, a sun and a road; each slide its own sky and time of day.
SampleCanvas Slide(int index)
{
    static constexpr uint16_t kSkies[3] = {0x5D3F, 0xFB40, 0x2108};
    static constexpr uint16_t kSuns[3] = {0xFFE0, 0xF800, 0xCE79};
    SampleCanvas canvas(kSlideWidth, kSlideHeight, kSkies[index]);
    canvas.FillRect(0, 300, kSlideWidth, 180, 0x8A22);
    canvas.FillEllipse(420 - index * 150, 80 + index * 60, 90, 90, kSuns[index]);
    canvas.Band(320.0f, 300.0f, 200.0f + index * 120.0f, 480.0f, 30.0f, 0xA514);
    canvas.FrameRect(8, 8, kSlideWidth - 16, kSlideHeight - 16, 0x0000);
    return canvas;
}

bool WriteSlideShow(const std::string& path)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> record = SampleBackground::PictureRecord(Slide(i), path);
        if (record.empty()) return false;
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return LevelBytes::WriteFile(path, bytes);
}

// Moving bars and a frame counter over the movie's theme, at a quality that keeps the file
// small.
bool WriteMovie(const std::string& path, uint32_t frames, uint32_t width, uint32_t height,
                std::vector<float> (*music)(uint32_t, float))
{
    MoviePlan plan = MovieBuilder::Standard(frames);
    plan.pictureWidth = width;
    plan.pictureHeight = height;
    plan.quality = 40;
    plan.sound =
        music(plan.rate, static_cast<float>(plan.soundFrames) / static_cast<float>(plan.rate));
    return LevelBytes::WriteFile(path, MovieBuilder::Encode(plan).bytes);
}

bool WriteIntro(const std::string& path)
{
    return WriteMovie(path, 100, 320, 180, SampleSounds::IntroMusic);
}
bool WriteOutro(const std::string& path)
{
    return WriteMovie(path, 75, 256, 144, SampleSounds::OutroMusic);
}
bool WriteCredits(const std::string& path)
{
    return WriteMovie(path, 50, 256, 144, SampleSounds::OutroMusic);
}

} // namespace

std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
SampleCinematics::Files()
{
    return {{"data/cinematics/intro.ogv", WriteIntro},
            {"data/cinematics/outro.ogv", WriteOutro},
            {"data/cinematics/credits.ogv", WriteCredits},
            {std::string("data/interface/") + kSlideShowName, WriteSlideShow}};
}
