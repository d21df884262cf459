// The clips the tests and the fuzzer's seeds use, all small.
#include "MovieBuilder/MovieBuilder.h"

MoviePlan MovieBuilder::Standard(uint32_t frames)
{
    MoviePlan plan;
    plan.frames = frames;
    // Gives the sound the length of the pictures, frames / fps seconds at rate. It is worked out
    // once, so a plan that changes rate or frames afterwards keeps the old count unless it sets
    // soundFrames too.
    plan.soundFrames = frames * plan.rate / plan.fps;
    return plan;
}

MoviePlan MovieBuilder::AudioOnly()
{
    MoviePlan plan = Standard();
    // Cleared after Standard has derived soundFrames, so the sound keeps its full length.
    plan.frames = 0;
    return plan;
}

MoviePlan MovieBuilder::VideoOnly()
{
    MoviePlan plan = Standard();
    plan.soundFrames = 0;
    return plan;
}

MoviePlan MovieBuilder::ShortSound()
{
    // Three seconds of pictures, one of sound.
    MoviePlan plan = Standard(75);
    plan.soundFrames = plan.rate;
    return plan;
}

MoviePlan MovieBuilder::Mono()
{
    MoviePlan plan = Standard();
    plan.channels = 1;
    return plan;
}

MoviePlan MovieBuilder::LowRate()
{
    MoviePlan plan = Standard();
    plan.rate = 22050;
    // Must follow the new rate, because Standard counted soundFrames at the old one.
    plan.soundFrames = plan.rate;
    return plan;
}

MoviePlan MovieBuilder::Offset()
{
    MoviePlan plan = Standard(10);
    // An odd-sized picture inside a larger coded frame: 5 + 37 = 42 of 64 across and 3 + 29 = 32
    // of 48 down. The frame sizes are multiples of 16, as Theora codes whole macroblocks.
    plan.pictureWidth = 37;
    plan.pictureHeight = 29;
    plan.offsetX = 5;
    plan.offsetY = 3;
    plan.frameWidth = 64;
    plan.frameHeight = 48;
    plan.soundFrames = 0;
    return plan;
}

std::vector<uint8_t> MovieBuilder::CutHeaders(const Movie& movie)
{
    // Inside the last header page.
    const size_t cut = movie.headerBytes > 64 ? movie.headerBytes - 64 : 0;
    return std::vector<uint8_t>(movie.bytes.begin(), movie.bytes.begin() + cut);
}

bool MovieBuilder::Variant(const std::string& name, std::vector<uint8_t>& bytes)
{
    MoviePlan plan;
    if (name == "standard") {
        plan = Standard();
    } else if (name == "audio-only") {
        plan = AudioOnly();
    } else if (name == "video-only") {
        plan = VideoOnly();
    } else if (name == "short-sound") {
        plan = ShortSound();
    } else if (name == "mono") {
        plan = Mono();
    } else if (name == "low-rate") {
        plan = LowRate();
    } else if (name == "offset") {
        plan = Offset();
    } else if (name == "cut") {
        // Returns early, since this clip is shortened after encoding. Headers of 64 bytes or fewer
        // would leave nothing, which counts as failure.
        bytes = CutHeaders(Encode(Standard()));
        return !bytes.empty();
    } else if (name == "corrupt") {
        plan = Standard();
        plan.damage = MoviePlan::Damage::TheoraSetup;
    } else {
        return false;
    }
    bytes = Encode(plan).bytes;
    return !bytes.empty();
}
