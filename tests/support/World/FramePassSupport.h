// Shared by the frame pass tests: a world on a real draw manager with a view of a chosen size,
// a level background with a pattern that names every pixel, and read-backs of surfaces.
#pragma once

#include "Common/GameSettings.h"
#include "Posse/GameInput.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWEngine.h"
#include "support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace frametest {

// The background pixel of a level point: never 0 and different for neighbours.
inline uint16_t Bg(int x, int y) { return static_cast<uint16_t>((x * 31 + y * 1021) % 0xFFFE + 1); }

class FrameFixture : public GLTestFixture {
protected:
    void SetUp() override
    {
        ClearSearchPaths();
        AddSearchPath("");
        savedResolution = Profile().graphicConfig.resolution;
        MakeWorld(320, 240);
    }
    void TearDown() override
    {
        engine.reset();
        manager.reset();
        Profile().graphicConfig.SetResolution(savedResolution);
        GameSettings::Current() = GameSettings{};
        ClearSearchPaths();
    }
    static MWPlayerProfile& Profile() { return *MWPlayerProfileManager::GetActiveProfile(); }

    // A fresh draw manager and world with a view of that size.
    void MakeWorld(uint16_t width, uint16_t height)
    {
        engine.reset();
        manager.reset();
        manager = std::make_unique<VCDrawManager>();
        manager->Initialize(width, height, 0);
        Profile().graphicConfig.SetResolution(VCGeoVector2D(width, height));
        engine = std::make_unique<MWEngine>(manager.get(), &sound);
        engine->frameBlitLog = &blits;
    }

    // A level background of that size, patterned with Bg.
    void MakeBackground(uint16_t width, uint16_t height)
    {
        const VCSurfaceId id = manager->CreateSurface(width, height, 0);
        VCViewport view;
        ASSERT_TRUE(manager->LockViewport(id, view, kVCLockWrite));
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) view.pixels[y * (view.pitch / 2) + x] = Bg(x, y);
        manager->ReleaseViewport(view);
        engine->backgroundSurface = id;
        engine->levelSize = VCGeoVector2D(width, height);
    }

    // Every pixel of a surface, row by row.
    std::vector<uint16_t> Read(VCSurfaceId id)
    {
        VCViewport view;
        EXPECT_TRUE(manager->LockViewport(id, view, kVCLockRead));
        std::vector<uint16_t> out;
        for (int y = 0; y < view.height; ++y)
            out.insert(out.end(), view.pixels + y * (view.pitch / 2),
                       view.pixels + y * (view.pitch / 2) + view.width);
        manager->ReleaseViewport(view);
        return out;
    }
    // The map area of the screen, row by row.
    std::vector<uint16_t> ReadMapArea()
    {
        std::vector<uint16_t> all = Read(kVCScreenSurfaceId);
        const size_t width = static_cast<size_t>(engine->viewSize.x);
        all.resize(width * static_cast<size_t>(engine->viewSize.y - MWEngine::kHudHeight));
        return all;
    }
    uint16_t ScreenPixel(const std::vector<uint16_t>& screen, int x, int y) const
    {
        return screen[static_cast<size_t>(y) * static_cast<size_t>(engine->viewSize.x) + x];
    }

    // Blits of the log that go from one surface to another.
    std::vector<MWEngine::FrameBlit> BlitsFrom(VCSurfaceId source, VCSurfaceId destination) const
    {
        std::vector<MWEngine::FrameBlit> out;
        for (const MWEngine::FrameBlit& blit : blits)
            if (blit.source == source && blit.destination == destination) out.push_back(blit);
        return out;
    }

    VCGeoVector2D savedResolution;
    MWSound sound;
    std::unique_ptr<VCDrawManager> manager;
    std::unique_ptr<MWEngine> engine;
    std::vector<MWEngine::FrameBlit> blits;
    GameInput input;
};

} // namespace frametest
