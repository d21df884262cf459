// Helpers shared by the picture tests: pictures built in code from pixel lists, deterministic
// pixel noise, a private working folder per test and byte builders for hand-made files.
#pragma once

#include "VCLIBNG/File/VCArchive.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Picture/VCPicture.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "support/ScratchFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

#include <cstdint>
#include <cstring>
#include <vector>

// Exposes the protected pixel setter so that tests can build pictures without any file.
template <typename Base>
class Built : public Base {
public:
    bool Set16(uint32_t format, uint16_t width, uint16_t height,
               const std::vector<uint16_t>& pixels)
    {
        return this->SetPixels(format, width, height, pixels.data(), uint64_t(pixels.size()) * 2);
    }
    bool SetBytes(uint32_t format, uint16_t width, uint16_t height,
                  const std::vector<uint8_t>& bytes)
    {
        return this->SetPixels(format, width, height, bytes.data(), bytes.size());
    }
};

using BuiltPicture = Built<VCPicture>;
using BuiltSixteen = Built<VCPictureSixteen>;

inline std::vector<uint16_t> Pixels16(VCPicture& picture)
{
    std::vector<uint16_t> out(picture.GetDataSize() / 2);
    if (!out.empty()) std::memcpy(out.data(), picture.GetPixels(), out.size() * 2);
    return out;
}

inline std::vector<uint8_t> PixelBytes(VCPicture& picture)
{
    const uint8_t* p = picture.GetPixels();
    return p ? std::vector<uint8_t>(p, p + picture.GetDataSize()) : std::vector<uint8_t>{};
}

// Linear congruential noise: the same pixels on every machine and every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed) {}
    uint32_t Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    std::vector<uint16_t> Pixels(size_t count)
    {
        std::vector<uint16_t> out(count);
        for (auto& p : out) p = static_cast<uint16_t>(Next());
        return out;
    }

private:
    uint32_t m_state;
};

// A smooth gradient that compresses well, like a real background picture.
inline std::vector<uint16_t> Gradient(uint16_t width, uint16_t height)
{
    std::vector<uint16_t> out(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            out[size_t(y) * width + x] = static_cast<uint16_t>(
                ((x * 31 / (width ? width : 1)) << 11) | ((y * 63 / (height ? height : 1)) << 5) |
                ((x / 8 + y / 8) & 0x1F));
    return out;
}

// A fresh working folder for the current test, with no search paths but the empty one and no
// archives around it, so that every file a test reads is one it wrote itself.
class PictureWorkFolder {
public:
    PictureWorkFolder() : m_scratch(Prepared()) {}

    ~PictureWorkFolder()
    {
        ClearSearchPaths();
        CloseAllArchives();
    }

    PictureWorkFolder(const PictureWorkFolder&) = delete;
    PictureWorkFolder& operator=(const PictureWorkFolder&) = delete;

private:
    // The search paths are reset before the folder is entered.
    static std::string Prepared()
    {
        ClearSearchPaths();
        CloseAllArchives();
        AddSearchPath("");
        return "pictures_";
    }

    ScratchDirectory m_scratch;
};

inline void PutFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::vector<uint8_t> GetFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override { m_folder = std::make_unique<PictureWorkFolder>(); }
    void TearDown() override { m_folder.reset(); }

    std::unique_ptr<PictureWorkFolder> m_folder;
};

// Little-endian byte builders for hand-made records and headers.
inline void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, uint16_t(v));
    PutU16(out, uint16_t(v >> 16));
}

inline std::vector<uint8_t> SixteenRecord(uint16_t width, uint16_t height, uint32_t compression,
                                          uint32_t size, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out;
    PutU16(out, width);
    PutU16(out, height);
    PutU32(out, compression);
    PutU32(out, size);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
