// The sample campaign's cinematics and slide show, made by code: the intro movie (moving bars and
// a frame counter over a tone, 44.1 kHz stereo, four seconds), the outro (the same kind, three
// seconds, smaller), the credits (four seconds, the outro's size: who made the game, faded in
// and out, over the outro's theme) and the winners' slide show of three pictures.
#pragma once

#include "SampleData/SampleCanvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class SampleCinematics {
public:
    // The names the campaign file gives them.
    static constexpr const char* kIntroName = "intro.bik";
    static constexpr const char* kOutroName = "outro.bik";
    static constexpr const char* kCreditsName = "credits.bik";
    static constexpr const char* kSlideShowName = "winners.pic";
    static constexpr int kSlideDelay = 5;
    // The credits: their pictures' size and count, and the frames of the fade at each end.
    static constexpr int kCreditsWidth = 256;
    static constexpr int kCreditsHeight = 144;
    static constexpr uint32_t kCreditsFrames = 100;
    static constexpr uint32_t kCreditsFade = 12;

    // One line of the credits: its text, its size (font pixels per picture pixel), its colour.
    struct CreditLine {
        const char* text;
        int scale;
        uint16_t colour;
    };
    static const std::vector<CreditLine>& CreditLines();
    // Picture `index` of the credits: the lines stand centred one under the other, and a lantern
    // moves along the bottom edge.
    static SampleCanvas CreditsPicture(uint32_t index);

    // Paths under the data folder's parent and their writers.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> Files();
};
