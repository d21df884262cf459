// Helpers shared by the draw manager's GL tests: a manager per test on the shared GL fixture,
// pixel patterns written through locks, and read-backs compared exactly or within one step.
#pragma once

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class DrawManagerTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        manager = std::make_unique<VCDrawManager>();
        manager->Initialize(64, 48, 0);
    }
    void TearDown() override { manager.reset(); }

    // Every pixel of a surface, read back through a reading lock.
    std::vector<std::uint16_t> Read(VCSurfaceId id)
    {
        VCViewport view;
        EXPECT_TRUE(manager->LockViewport(id, view, kVCLockRead));
        std::vector<std::uint16_t> out(
            view.pixels, view.pixels + static_cast<std::size_t>(view.width) * view.height);
        manager->ReleaseViewport(view);
        return out;
    }

    // Writes value(x, y) into every pixel through a writing lock.
    template <typename F>
    void Write(VCSurfaceId id, F value)
    {
        VCViewport view;
        ASSERT_TRUE(manager->LockViewport(id, view, kVCLockWrite));
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                view.pixels[y * (view.pitch / 2) + x] = value(x, y);
        manager->ReleaseViewport(view);
    }

    VCSurfaceId MakeFilled(std::uint16_t width, std::uint16_t height, std::uint16_t color)
    {
        const VCSurfaceId id = manager->CreateSurface(width, height, 0);
        manager->Fill(id, nullptr, color, 0);
        return id;
    }

    std::unique_ptr<VCDrawManager> manager;
};

// Each 5- or 6-bit channel of two RGB565 values within `steps` of each other.
inline ::testing::AssertionResult Near565(std::uint16_t got, std::uint16_t want, int steps = 1)
{
    const int dr = std::abs(((got >> 11) & 31) - ((want >> 11) & 31));
    const int dg = std::abs(((got >> 5) & 63) - ((want >> 5) & 63));
    const int db = std::abs((got & 31) - (want & 31));
    if (dr <= steps && dg <= steps && db <= steps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "0x" << got << " vs 0x" << want;
}

// Channel-wise mix of two RGB565 values: source share a (0 to 1), rounded.
inline std::uint16_t Mix565(std::uint16_t source, std::uint16_t destination, float a)
{
    auto channel = [&](int shift, int max) {
        const float s = static_cast<float>((source >> shift) & max);
        const float d = static_cast<float>((destination >> shift) & max);
        return static_cast<std::uint16_t>(static_cast<int>(s * a + d * (1.0f - a) + 0.5f) << shift);
    };
    return channel(11, 31) | channel(5, 63) | channel(0, 31);
}
