// A GL test for the interface renderers: the 640 x 480 draw manager and resource store of
// ResourceGLFixture, a resource file written by our resource builder, a target surface filled
// with a background colour, and pixel read-back of any surface.
#pragma once

#include "ResourceBuilder/ResourceFileWriter.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "support/ResourceGLFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

class RendererGLFixture : public ResourceGLFixture {
protected:
    static constexpr uint16_t kBackground = 0x0841;
    static constexpr uint16_t kKey = 0x07C0; // the pictures' colour key
    static constexpr uint16_t kRed = 0xF800;
    static constexpr uint16_t kBlue = 0x001F; // also the tint of carets, thumbs and shadows
    static constexpr uint16_t kWhite = 0xFFFF;
    static constexpr uint16_t kTargetWidth = 160;
    static constexpr uint16_t kTargetHeight = 120;

    void SetUp() override
    {
        ResourceGLFixture::SetUp();
        target = draw->CreateSurface(kTargetWidth, kTargetHeight, 0);
        ClearTarget();
    }

    void ClearTarget() { draw->Fill(target, nullptr, kBackground, 0); }

    // Writes the file under a name of this test (and the suffix) and loads it into the store.
    void Load(const ResourceFileWriter& writer, const std::string& suffix = "")
    {
        std::string name =
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix +
            ".res";
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_TRUE(writer.WriteFile(name));
        ASSERT_TRUE(resources->LoadResourceFile(name));
    }

    std::vector<uint16_t> Read(VCSurfaceId id)
    {
        VCViewport view;
        EXPECT_TRUE(draw->LockViewport(id, view, kVCLockRead));
        std::vector<uint16_t> out;
        if (view.pixels)
            for (int y = 0; y < view.height; ++y)
                for (int x = 0; x < view.width; ++x) out.push_back(view.GetPixel(x, y));
        draw->ReleaseViewport(view);
        return out;
    }

    uint16_t Pixel(int x, int y, VCSurfaceId id = 0)
    {
        const VCSurfaceId from = id == 0 ? target : id;
        const std::vector<uint16_t> pixels = Read(from);
        const size_t at = size_t(y) * draw->GetSurfaceWidth(from) + x;
        return at < pixels.size() ? pixels[at] : 0xDEAD;
    }

    // Pictures of one colour each, one per look.
    static std::vector<ResourcePicture> Looks(const std::vector<uint16_t>& colours, uint16_t width,
                                              uint16_t height)
    {
        std::vector<ResourcePicture> looks;
        for (uint16_t colour : colours)
            looks.push_back(ResourcePicture::Solid(width, height, colour));
        return looks;
    }

    VCSurfaceId target = 0;
};
