/*
 * Fills one shared byte table from the cone colours and reads back the first colour of a row. The
 * two build functions write ranges that do not overlap, so they can run in either order, and a
 * repeated call overwrites its own entries. Until they have run the table holds zeros, which
 * GetViewConeBaseColour hands out as black.
 */
#include "Elements/ViewConeColourTables.h"

using namespace ViewConeColours;

std::array<uint8_t, kEntryCount> gViewConeColourTable{};

namespace {

// Channel 0 red, 1 green, 2 blue of a 0xBBGGRR colour.
float Channel(uint32_t colour, int channel)
{
    return static_cast<float>((colour >> (8 * channel)) & 0xFF);
}

// The divisor is 36 while ramp indexes stop at 31, so a ramp ends 31/36 of the way, about 86 per
// cent, and never reaches its target colour.
float Step(size_t i) { return static_cast<float>(i) / 36.0f; }

// Going through int32_t drops the fraction, so 127.9 becomes 127; the weights used here add up to
// one, which keeps values within a byte.
uint8_t Truncated(float value) { return static_cast<uint8_t>(static_cast<int32_t>(value)); }

// A 32-step ramp from one colour to another, each channel in its own run of 32.
void FillRamp(size_t first, uint32_t from, uint32_t to)
{
    for (int channel = 0; channel < 3; ++channel)
        for (size_t i = 0; i < kRampSteps; ++i)
            gViewConeColourTable[first + channel * kChannelStride + i] = Truncated(
                Channel(from, channel) * (1.0f - Step(i)) + Channel(to, channel) * Step(i));
}

// Takes three separate indexes because the channels of the civilians' colour C do not lie side by
// side.
void PutColour(size_t red, size_t green, size_t blue, uint32_t colour)
{
    gViewConeColourTable[red] = Truncated(Channel(colour, 0));
    gViewConeColourTable[green] = Truncated(Channel(colour, 1));
    gViewConeColourTable[blue] = Truncated(Channel(colour, 2));
}

// A fixed ramp around the hue circle, from yellow over magenta and green to cyan.
void FillHueRamp()
{
    for (int32_t i = 0; i < static_cast<int32_t>(kRampSteps); ++i) {
        // g is 255 * (22 - i) and f is its negative. As red, green, blue, i = 0 gives 255, 255, 0,
        // i = 11 gives 255, 0, 255, i = 22 gives 0, 255, 255 and i = 31 gives 229, 255, 25.
        const int32_t g = 5610 - 255 * i;
        const int32_t f = 255 * i - 5610;
        int32_t rgb[3];
        if (i <= 10) {
            rgb[0] = 255;
            rgb[1] = (g - 2805) / 11;
            rgb[2] = (f + 5610) / 11;
        } else if (i <= 21) {
            rgb[0] = g / 11;
            rgb[1] = (f + 2805) / 11;
            rgb[2] = 255;
        } else {
            rgb[0] = f / 10;
            rgb[1] = 255;
            rgb[2] = (g + 2550) / 10;
        }
        for (size_t channel = 0; channel < 3; ++channel)
            gViewConeColourTable[kHueRamp + channel * kChannelStride + static_cast<size_t>(i)] =
                static_cast<uint8_t>(rgb[channel]);
    }
}

} // namespace

void BuildViewConeColourTables(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    FillRamp(kRampAToB, a, b);
    // Only the triangle i + j < 32 is used: both indexes grow with the alarm.
    for (int channel = 0; channel < 3; ++channel)
        for (size_t i = 0; i < kRampSteps; ++i)
            for (size_t j = 0; j < kRampSteps - i; ++j)
                gViewConeColourTable[kBlend + channel * kBlendPlaneStride + kRampSteps * i + j] =
                    Truncated(Channel(b, channel) * (1.0f - Step(i) - Step(j)) +
                              Channel(c, channel) * Step(i) + Channel(d, channel) * Step(j));
    PutColour(kColourC, kColourC + 1, kColourC + 2, c);
    FillRamp(kRampDToC, d, c);
    FillHueRamp();
}

void BuildAlertColourRamps(uint32_t a, uint32_t b, uint32_t c)
{
    FillRamp(kRampCivilianAToB, a, b);
    FillRamp(kRampCivilianBToC, b, c);
    PutColour(kCivilianCRed, kCivilianCGreen, kCivilianCBlue, c);
}

void GetViewConeBaseColour(uint8_t& r, uint8_t& g, uint8_t& b, int32_t type)
{
    size_t red;
    size_t plane;
    switch (type) {
    case 0:
        red = kRampAToB;
        plane = kChannelStride;
        break;
    case 1:
        red = kBlend;
        plane = kBlendPlaneStride;
        break;
    case 2:
        red = kColourC;
        plane = 1;
        break;
    case 5:
        red = kRampDToC;
        plane = kChannelStride;
        break;
    default: return;
    }
    // For type 1 this reads entries 96, 1120 and 2144, where the blend still has colour b at full
    // weight.
    r = gViewConeColourTable[red];
    g = gViewConeColourTable[red + plane];
    b = gViewConeColourTable[red + 2 * plane];
}
