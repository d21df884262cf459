// The sample campaign's cinematics and slide show, made by code, each movie with pictures of its
// own over its theme (44.1 kHz stereo): the intro (four seconds: the posse rides along the ridge
// at dusk under the game's name), the camp's (three seconds, smaller: the posse comes over a rise
// above the soldiers' tents by the dry creek), the town's (three seconds, the camp's size: the
// lanterns of San Vado come on while the posse rides up its street), the outro (three seconds,
// the camp's size: the posse rides off into the sunrise over the won ridge), the credits (four
// seconds, the outro's size: who made the game, faded in and out) and the winners' slide show of
// three full-screen pictures, the posse at each of the three places it won (those who rode
// there).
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
    static constexpr const char* kCampName = "camp.bik";
    static constexpr const char* kTownName = "town.bik";
    static constexpr const char* kOutroName = "outro.bik";
    static constexpr const char* kCreditsName = "credits.bik";
    static constexpr const char* kSlideShowName = "winners.pic";
    static constexpr int kSlideDelay = 5;
    static constexpr uint32_t kSlides = 3;
    static constexpr int kSlideWidth = 640;
    static constexpr int kSlideHeight = 480;
    // The intro's and the outro's pictures: their size and count.
    static constexpr int kIntroWidth = 320;
    static constexpr int kIntroHeight = 180;
    static constexpr uint32_t kIntroFrames = 100;
    static constexpr int kOutroWidth = 256;
    static constexpr int kOutroHeight = 144;
    static constexpr uint32_t kOutroFrames = 75;
    // The camp's and the town's movies: their pictures' size and count.
    static constexpr int kCampWidth = 256;
    static constexpr int kCampHeight = 144;
    static constexpr uint32_t kCampFrames = 75;
    static constexpr int kTownWidth = 256;
    static constexpr int kTownHeight = 144;
    static constexpr uint32_t kTownFrames = 75;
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
    // Picture `index` of the intro: the sun sinks behind the ridge while three riders gallop
    // along it, the game's name and the campaign's stand above them; faded in from black.
    static SampleCanvas IntroPicture(uint32_t index);
    // Picture `index` of the camp's movie: two riders come over a rise above the soldiers' tents
    // by the dry creek, where a sentry walks his beat, the fire flickers and the flag flies;
    // faded in from black.
    static SampleCanvas CampPicture(uint32_t index);
    // Picture `index` of the town's movie: the lanterns of San Vado's street come on one by one
    // while two riders come up it; faded in from black.
    static SampleCanvas TownPicture(uint32_t index);
    // Picture `index` of the outro: the sun rises while the riders ride off across the won
    // ridge, under a line that says so; faded out to black.
    static SampleCanvas OutroPicture(uint32_t index);

    // Slide `index` of the winners' show, each with those who rode there, in the clothes the
    // missions' figures wear: 0 Brannock and Parson before the won door at Quarry Ridge by
    // morning, 1 Brannock, Olmedo and Parson riding off from the camp at Dry Creek with the freed
    // prisoner, 2 all six round Don Esteban tied up in San Vado's lantern-lit street; each under
    // the place's name and what was done there.
    static SampleCanvas SlidePicture(uint32_t index);
    // The debriefing pictures of the missions' wins: Brannock and Parson before the won door at
    // Quarry Ridge at sunrise; Brannock, Olmedo and Parson riding off from Dry Creek's camp at
    // dusk with the freed prisoner; Hollis and Opal over Don Esteban tied up in San Vado's lantern
    // light.
    static SampleCanvas RidgeWonPicture(int width, int height);
    static SampleCanvas CampWonPicture(int width, int height);
    static SampleCanvas TownWonPicture(int width, int height);

    // Paths under the data folder's parent and their writers.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> Files();
};
