// The loading screen's sample data, made by code: the loading file (the posse's horses at a
// hitching rail by the trail, empty by moonlight before dawn and full at sunrise, and a mask
// brightest at the sunrise, so that the morning spreads from there as the load goes on), the
// label and page fonts, and the hints shown during a level load.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class SampleLoading {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // The three picture records of a loading file at the given size; empty when one failed.
    // `scratchPath` is used and removed again.
    static std::vector<uint8_t> LoadingFile(int width, int height, const std::string& scratchPath);
    // Puts the hints under the loaders' step ids into the page texts.
    static void AddHints(std::vector<std::string>& texts);
    // Paths under the data folder's parent and their writers.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> Files();
};
