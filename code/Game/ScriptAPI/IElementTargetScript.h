// Script events of a target element (blasts, gazes and the actions done to it). The target
// derives from it and raises them with itself as the current script element.
#pragma once

#include <cstdint>
#include <string_view>

class MWElement;
class VMCore;

class IElementTargetScript {
public:
    static constexpr std::string_view kBlasted = "Blasted";
    static constexpr std::string_view kReallyBlasted = "ReallyBlasted";
    static constexpr std::string_view kGazed = "Gazed";
    static constexpr std::string_view kHit = "Hit";
    static constexpr std::string_view kShooted = "Shooted";
    static constexpr std::string_view kStabbed = "Stabbed";
    static constexpr std::string_view kDagger = "Dagger";
    static constexpr std::string_view kClicked = "Clicked";

    int32_t RaiseBlasted(const MWElement* cause);
    int32_t RaiseReallyBlasted(const MWElement* cause);
    int32_t RaiseGazed(const MWElement* element);
    int32_t RaiseHit(int32_t value);
    int32_t RaiseShooted(int32_t value);
    int32_t RaiseStabbed(int32_t value);
    int32_t RaiseDagger(int32_t value);
    int32_t RaiseClicked(int32_t value);

    VMCore* script = nullptr;
};
