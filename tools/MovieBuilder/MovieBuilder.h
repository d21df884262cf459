// Builds Ogg movies (Theora pictures, Vorbis sound) from code, the same bytes every time: the
// sample data's cinematic, the tests' clips and the fuzzer's seeds. Pictures are moving bars
// with a frame counter, unless the plan brings its own; the sound is a tone, a different one on
// each channel, unless the plan brings its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MoviePlan {
    // The picture; the coded frame is the picture and its offset rounded up to whole 16-pixel
    // blocks, or larger when asked.
    uint32_t pictureWidth = 64;
    uint32_t pictureHeight = 48;
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    uint32_t offsetX = 0;
    uint32_t offsetY = 0;
    uint32_t fps = 25;
    // 0 leaves out the video stream.
    uint32_t frames = 25;
    uint32_t rate = 44100;
    uint32_t channels = 2;
    // Sample frames of sound; 0 leaves out the audio stream.
    uint32_t soundFrames = 44100;
    float amplitude = 0.5f;
    // When not empty, the sound itself at `rate` (one channel's samples, heard on every channel)
    // in place of the tone; frames past its end are silent.
    std::vector<float> sound;
    // When set, the colour (0xRRGGBB) of pixel (x, y) of picture `index`, in place of the bars
    // and the counter: a movie that shows a picture of its own.
    std::function<uint32_t(uint32_t index, uint32_t x, uint32_t y)> colour;
    // Theora's quality, 0 to 63.
    int quality = 56;
    enum class Damage {
        None,
        TheoraSetup, // the Theora setup header cut to a few bytes
        VorbisSetup, // the Vorbis setup header cut to a few bytes
    };
    Damage damage = Damage::None;
};

// The picture region of one frame as the encoder is given it: 4:2:0 planes, each packed. The
// chroma region is the one the picture covers in the frame's chroma planes (its edges rounded
// outwards), so it depends on the offset's parity.
struct MoviePicture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t chromaWidth = 0;
    uint32_t chromaHeight = 0;
    std::vector<uint8_t> y;
    std::vector<uint8_t> cb;
    std::vector<uint8_t> cr;
};

struct Movie {
    std::vector<uint8_t> bytes;
    // Bytes of the pages that hold the stream headers (they come first).
    size_t headerBytes = 0;
};

class MovieBuilder {
public:
    static constexpr int32_t kVideoSerial = 0x6D770001;
    static constexpr int32_t kAudioSerial = 0x6D770002;

    static Movie Encode(const MoviePlan& plan);

    static MoviePicture Picture(const MoviePlan& plan, uint32_t index);
    // The tone's value of sample frame i on channel c, before encoding.
    static float Tone(const MoviePlan& plan, uint32_t i, uint32_t c);
    // What the encoder is given for sample frame i on channel c: the plan's sound, else the tone.
    static float SoundAt(const MoviePlan& plan, uint32_t i, uint32_t c);
    // The frame size the encoder codes.
    static uint32_t CodedWidth(const MoviePlan& plan);
    static uint32_t CodedHeight(const MoviePlan& plan);

    // The variants, all small: 64 × 48 at 25 frames a second, 44.1 kHz stereo.
    static MoviePlan Standard(uint32_t frames = 25);
    static MoviePlan AudioOnly();
    static MoviePlan VideoOnly();
    // Sound two seconds shorter than the pictures.
    static MoviePlan ShortSound();
    static MoviePlan Mono();
    static MoviePlan LowRate();
    // An odd picture inside a larger frame.
    static MoviePlan Offset();
    // A clip cut inside its headers.
    static std::vector<uint8_t> CutHeaders(const Movie& movie);

    // The variant of the command's name ("standard", "audio-only", ...); false for none.
    static bool Variant(const std::string& name, std::vector<uint8_t>& bytes);
};
