// Pictures and draw-manager surfaces: copying in and grabbing out, with the conversions the
// copy makes, the size check, GPU drawing read back by a grab, and the screenshot and
// thumbnail roads built on them.
#include "support/PictureTestSupport.h"

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Picture/VCPictureTarga.h"
#include "support/GLTestFixture.h"

#include <gtest/gtest.h>

namespace {

// Gives each test its own draw manager with a 64x48 screen, so surfaces made by one test can't be
// seen by the next.
class PictureSurface : public GLTestFixture {
protected:
    void SetUp() override
    {
        m_manager = std::make_unique<VCDrawManager>();
        m_manager->Initialize(64, 48, 0);
    }
    // The manager goes here, while the GL fixture underneath it still exists.
    void TearDown() override { m_manager.reset(); }

    // Copies a surface into a tightly packed list, row by row, so that padding at the end of a row
    // never reaches the comparison. The pitch is in bytes and pixels are two bytes wide, hence the
    // division by 2.
    std::vector<uint16_t> ReadSurface(VCSurfaceId id)
    {
        VCViewport view;
        EXPECT_TRUE(m_manager->LockViewport(id, view, kVCLockRead));
        std::vector<uint16_t> out;
        for (uint32_t y = 0; y < view.height; ++y)
            for (uint32_t x = 0; x < view.width; ++x)
                out.push_back(view.pixels[y * (view.pitch / 2) + x]);
        // The copy is finished before the lock is given back, as view.pixels is only meant to be
        // used while the lock is held.
        m_manager->ReleaseViewport(view);
        return out;
    }

    std::unique_ptr<VCDrawManager> m_manager;
};

} // namespace

TEST_F(PictureSurface, CopyThenGrabGivesThePixelsBack)
{
    Noise noise(21);
    const std::vector<uint16_t> pixels = noise.Pixels(37 * 23); // odd sizes on purpose
    BuiltPicture picture;
    ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, 37, 23, pixels));
    const VCSurfaceId id = m_manager->CreateSurface(37, 23, 0);
    ASSERT_TRUE(picture.CopyToSurface(*m_manager, id));
    EXPECT_EQ(ReadSurface(id), pixels);

    VCPicture grabbed;
    ASSERT_TRUE(grabbed.GrabSurface(*m_manager, id));
    EXPECT_EQ(grabbed.GetFormat(), VCPicture::kFormatRGB565);
    EXPECT_EQ(grabbed.GetWidth(), 37);
    EXPECT_EQ(grabbed.GetHeight(), 23);
    EXPECT_EQ(grabbed.GetPitch(), 74u); // bytes, like every other picture
    EXPECT_EQ(grabbed.GetDataSize(), 37u * 23 * 2);
    EXPECT_EQ(Pixels16(grabbed), pixels);

    // The copied pixels reach the GPU side too: a GPU blit into another surface, grabbed back.
    const VCSurfaceId other = m_manager->CreateSurface(37, 23, 0);
    // Both surfaces have the same size and no rectangle is given, so the whole picture is expected
    // on the other side.
    ASSERT_TRUE(m_manager->Blit(id, nullptr, other, nullptr, 0));
    VCPicture blitted;
    ASSERT_TRUE(blitted.GrabSurface(*m_manager, other));
    EXPECT_EQ(Pixels16(blitted), pixels);
}

TEST_F(PictureSurface, CopyConvertsFifteenAndTwentyFourBitPictures)
{
    BuiltPicture fifteen;
    // Going from 15 to 16 bits, red and green move up one place and green's new low bit stays 0:
    // 0x7FFF becomes 0xFFDF and 0x03E0 becomes 0x07C0.
    ASSERT_TRUE(fifteen.Set16(VCPicture::kFormatRGB555, 2, 1, {0x7FFF, 0x03E0}));
    const VCSurfaceId id = m_manager->CreateSurface(2, 1, 0);
    ASSERT_TRUE(fifteen.CopyToSurface(*m_manager, id));
    EXPECT_EQ(fifteen.GetFormat(), VCPicture::kFormatRGB565); // keeps its converted pixels
    EXPECT_EQ(ReadSurface(id), (std::vector<uint16_t>{0xFFDF, 0x07C0}));

    BuiltPicture rgb;
    // With eight bits per channel green fills all six of its bits, so white becomes a full 0xFFFF
    // here, unlike the 15-bit white above.
    ASSERT_TRUE(rgb.SetBytes(VCPicture::kFormatRGB24, 2, 1, {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00}));
    ASSERT_TRUE(rgb.CopyToSurface(*m_manager, id));
    EXPECT_EQ(rgb.GetFormat(), VCPicture::kFormatRGB565);
    EXPECT_EQ(ReadSurface(id), (std::vector<uint16_t>{0xFFFF, 0x07E0}));
}

TEST_F(PictureSurface, RefusesOtherSizesFormatsAndSurfaces)
{
    const VCSurfaceId id = m_manager->CreateSurface(4, 4, 0);
    BuiltPicture other;
    // One row short of the surface, and white, so that even a partial copy would show against the
    // zeros.
    ASSERT_TRUE(other.Set16(VCPicture::kFormatRGB565, 4, 3, std::vector<uint16_t>(12, 0xFFFF)));
    EXPECT_FALSE(other.CopyToSurface(*m_manager, id));
    EXPECT_EQ(ReadSurface(id), std::vector<uint16_t>(16, 0)); // nothing drawn

    BuiltPicture palette;
    ASSERT_TRUE(palette.SetBytes(VCPicture::kFormatPalette8, 4, 4, std::vector<uint8_t>(16, 9)));
    EXPECT_FALSE(palette.CopyToSurface(*m_manager, id));
    VCPicture empty;
    EXPECT_FALSE(empty.CopyToSurface(*m_manager, id));
    EXPECT_EQ(ReadSurface(id), std::vector<uint16_t>(16, 0));

    VCPicture grabbed;
    // No surface with this number was created, and the failed grab must leave the picture without
    // pixels.
    EXPECT_FALSE(grabbed.GrabSurface(*m_manager, 999));
    EXPECT_FALSE(grabbed.HasPixels());
}

TEST_F(PictureSurface, GrabReadsWhatTheGpuDrew)
{
    const VCSurfaceId id = m_manager->CreateSurface(16, 8, 0);
    // The colour has red and blue full and green empty.
    ASSERT_TRUE(m_manager->Fill(id, nullptr, 0xF81F, 0));
    VCPicture grabbed;
    ASSERT_TRUE(grabbed.GrabSurface(*m_manager, id));
    EXPECT_EQ(Pixels16(grabbed), std::vector<uint16_t>(16 * 8, 0xF81F));
}

// Adds a work folder for tests that save files. It is made after the draw manager and removed
// before it, the reverse order of setup.
class PictureSurfaceFiles : public PictureSurface {
protected:
    void SetUp() override
    {
        PictureSurface::SetUp();
        m_folder = std::make_unique<PictureWorkFolder>();
    }
    void TearDown() override
    {
        m_folder.reset();
        PictureSurface::TearDown();
    }
    std::unique_ptr<PictureWorkFolder> m_folder;
};

TEST_F(PictureSurfaceFiles, ScreenshotAndThumbnailOfTheBackBuffer)
{
    // The back buffer: a left half of one colour, a right half of another, one stray pixel.
    {
        // The write lock lives in its own block and is released before any grab reads the pixels.
        VCViewport view;
        ASSERT_TRUE(m_manager->LockViewport(1, view, kVCLockWrite));
        for (uint32_t y = 0; y < view.height; ++y)
            for (uint32_t x = 0; x < view.width; ++x)
                view.pixels[y * (view.pitch / 2) + x] = x < 32 ? 0x001F : 0xF800;
        view.pixels[10 * (view.pitch / 2) + 10] = 0xFFFF;
        m_manager->ReleaseViewport(view);
    }
    VCPictureTarga shot;
    ASSERT_TRUE(shot.GrabSurface(*m_manager, 0));
    // In the 3x3 window around the stray pixel eight of nine values are the left colour, so the
    // median is that colour.
    ASSERT_TRUE(shot.MedianFilter(3, 3));
    ASSERT_TRUE(shot.Save("screen000.tga"));
    const std::vector<uint8_t> file = GetFile("screen000.tga");
    // A Targa header is 18 bytes, followed by two bytes for each of the 64x48 pixels: 6162 bytes
    // in all.
    ASSERT_EQ(file.size(), 18u + 64 * 48 * 2);
    VCPictureTarga back;
    ASSERT_TRUE(back.Load("screen000.tga"));
    // The loaded file stays in 15 bits, so red reads 0x7C00 instead of 0xF800, while blue has the
    // same value in both formats.
    const std::vector<uint16_t> pixels = Pixels16(back);
    EXPECT_EQ(pixels[10 * 64 + 10], 0x001F); // the stray pixel is filtered away (15-bit blue)
    EXPECT_EQ(pixels[20 * 64 + 50], 0x7C00); // 15-bit red

    VCPicture thumbnail;
    ASSERT_TRUE(thumbnail.GrabSurface(*m_manager, 1));
    ASSERT_TRUE(thumbnail.Scale({16, 12}, 1));
    EXPECT_EQ(thumbnail.GetPitch(), 32u);
    const std::vector<uint16_t> small = Pixels16(thumbnail);
    // Each thumbnail pixel stands for a 4x4 block. The colour edge at column 32 falls at column 8,
    // and the stray pixel at 10,10 falls in 2,2, so the two outer pixels of row 5 are clear of
    // both.
    EXPECT_EQ(small[5 * 16 + 0], 0x001F);
    EXPECT_EQ(small[5 * 16 + 15], 0xF800);
}
