// A 1920 x 1080 picture filled straight from a pixel list, for the picture benchmarks: the
// protected setter opened up, over whichever picture class a benchmark times.
#pragma once

#include "VCLIBNG/Picture/VCPicture.h"

#include <cstdint>
#include <vector>

inline constexpr uint16_t kBenchWidth = 1920;
inline constexpr uint16_t kBenchHeight = 1080;

template <typename Base>
class BenchPicture : public Base {
public:
    bool Fill(const std::vector<uint16_t>& pixels)
    {
        return this->SetPixels(VCPicture::kFormatRGB565, kBenchWidth, kBenchHeight, pixels.data(),
                               uint64_t(pixels.size()) * 2);
    }
};
