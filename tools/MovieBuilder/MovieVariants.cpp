// The clips the tests and the fuzzer's seeds use, all small.
#include "MovieBuilder/MovieBuilder.h"

MovieSpec MovieBuilder::Standard(uint32_t frames)
{
    MovieSpec spec;
    spec.frames = frames;
    spec.soundFrames = frames * spec.rate / spec.fps;
    return spec;
}

MovieSpec MovieBuilder::AudioOnly()
{
    MovieSpec spec = Standard();
    spec.frames = 0;
    return spec;
}

MovieSpec MovieBuilder::VideoOnly()
{
    MovieSpec spec = Standard();
    spec.soundFrames = 0;
    return spec;
}

MovieSpec MovieBuilder::ShortSound()
{
    // Three seconds of pictures, one of sound.
    MovieSpec spec = Standard(75);
    spec.soundFrames = spec.rate;
    return spec;
}

MovieSpec MovieBuilder::Mono()
{
    MovieSpec spec = Standard();
    spec.channels = 1;
    return spec;
}

MovieSpec MovieBuilder::LowRate()
{
    MovieSpec spec = Standard();
    spec.rate = 22050;
    spec.soundFrames = spec.rate;
    return spec;
}

MovieSpec MovieBuilder::Offset()
{
    MovieSpec spec = Standard(10);
    spec.pictureWidth = 37;
    spec.pictureHeight = 29;
    spec.offsetX = 5;
    spec.offsetY = 3;
    spec.frameWidth = 64;
    spec.frameHeight = 48;
    spec.soundFrames = 0;
    return spec;
}

std::vector<uint8_t> MovieBuilder::CutHeaders(const Movie& movie)
{
    // Inside the last header page.
    const size_t cut = movie.headerBytes > 64 ? movie.headerBytes - 64 : 0;
    return std::vector<uint8_t>(movie.bytes.begin(), movie.bytes.begin() + cut);
}

bool MovieBuilder::Variant(const std::string& name, std::vector<uint8_t>& bytes)
{
    MovieSpec spec;
    if (name == "standard") {
        spec = Standard();
    } else if (name == "audio-only") {
        spec = AudioOnly();
    } else if (name == "video-only") {
        spec = VideoOnly();
    } else if (name == "short-sound") {
        spec = ShortSound();
    } else if (name == "mono") {
        spec = Mono();
    } else if (name == "low-rate") {
        spec = LowRate();
    } else if (name == "offset") {
        spec = Offset();
    } else if (name == "cut") {
        bytes = CutHeaders(Encode(Standard()));
        return !bytes.empty();
    } else if (name == "corrupt") {
        spec = Standard();
        spec.damage = MovieSpec::Damage::TheoraSetup;
    } else {
        return false;
    }
    bytes = Encode(spec).bytes;
    return !bytes.empty();
}
