// The sample campaign's cinematics and slide show, made by code: the intro movie (moving bars and
// a frame counter over a tone, 44.1 kHz stereo, four seconds), the outro (the same kind, three
// seconds, smaller), the credits (two seconds, the outro's size) and the winners' slide show of
// three pictures.
#pragma once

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

    // Paths under the data folder's parent and their writers.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> Files();
};
