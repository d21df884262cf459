// The world's surfaces on a real draw manager: the view surface of the profile's size, the
// background and minimap surfaces of the background hunk with their pixels, all released when
// the world ends.
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Common/GameSettings.h"
#include "LevelWriter/HunkFile.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "World/MWEngine.h"
#include "support/GLTestFixture.h"

#include <filesystem>
#include <memory>

namespace {

// Writes two single-colour pictures and a level that uses them, loads the level with a real
// VCDrawManager and reads the surfaces back pixel by pixel. The fixture owns the manager and each
// test owns its world, so the world ends before the manager it draws its surfaces from.
constexpr const char* kFolder = "levels_gl";

class Picture : public VCPictureSixteen {
public:
    Picture(uint16_t width, uint16_t height, uint16_t colour)
    {
        std::vector<uint16_t> pixels(size_t(width) * height, colour);
        SetPixels(kFormatRGB565, width, height, pixels.data(), pixels.size() * 2);
    }
};

class EngineSurfaceTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        manager = std::make_unique<VCDrawManager>();
        manager->Initialize(64, 48, 0);
        ClearSearchPaths();
        AddSearchPath("");
        std::filesystem::create_directories(kFolder);
        ASSERT_TRUE(CatalogueWriter::WriteSampleCatalogueFiles("."));
        GameSettings::Current().levelsFolder = kFolder;
    }
    void TearDown() override
    {
        // A test's world is a local of its body, so it is already gone here, even after a failed
        // assertion.
        manager.reset();
        GameSettings::Current() = GameSettings{};
        ClearSearchPaths();
    }
    uint16_t PixelAt(VCSurfaceId id, uint32_t x, uint32_t y)
    {
        VCViewport view;
        EXPECT_TRUE(manager->LockViewport(id, view, kVCLockRead));
        // The pitch is in bytes and a pixel takes two, so pitch / 2 is the step from one row to
        // the next.
        const uint16_t pixel = view.pixels[y * (view.pitch / 2) + x];
        manager->ReleaseViewport(view);
        return pixel;
    }
    std::unique_ptr<VCDrawManager> manager;
};

TEST_F(EngineSurfaceTest, SurfacesLiveAsLongAsTheWorld)
{
    ASSERT_TRUE(Picture(200, 130, 0xF800).Save(std::string(kFolder) + "/mesa.mwm"));
    ASSERT_TRUE(Picture(20, 13, 0x001F).Save(std::string(kFolder) + "/mini.bin"));
    // The hunk carries just the background's name, whose picture is a file in the folder, but the
    // minimap's picture is embedded whole after it.
    LevelBytes payload;
    payload.U32(4).U16(4);
    for (char ch : std::string("mesa")) payload.U8(ch);
    payload.Append(LevelBytes::ReadFile(std::string(kFolder) + "/mini.bin"));
    ASSERT_TRUE(HunkFile().Hunk("BGND", payload).Save(std::string(kFolder) + "/mesa.mwd"));

    auto world = std::make_unique<MWEngine>(manager.get(), nullptr);
    ASSERT_NE(world->viewSurface, 0);
    // The manager was initialized at 64 by 48, so this size cannot come from it.
    EXPECT_EQ(manager->GetSurfaceWidth(world->viewSurface), 1024);
    EXPECT_EQ(manager->GetSurfaceHeight(world->viewSurface), 768);
    ASSERT_TRUE(world->LoadLevel("mesa"));
    const VCSurfaceId background = world->backgroundSurface;
    const VCSurfaceId minimap = world->minimapSurface;
    EXPECT_EQ(manager->GetSurfaceWidth(background), 200);
    EXPECT_EQ(manager->GetSurfaceHeight(minimap), 13);
    // This is the last pixel of a 200 by 130 picture, so the copy must reach the far corner.
    EXPECT_EQ(PixelAt(background, 199, 129), 0xF800);
    EXPECT_EQ(PixelAt(minimap, 3, 4), 0x001F);
    EXPECT_EQ(world->grid.GetColumns(), 3);
    EXPECT_EQ(world->grid.GetRows(), 2);
    // The ids are copied out because the world's members are gone after the reset.
    const VCSurfaceId view = world->viewSurface;
    world.reset();
    for (VCSurfaceId id : {view, background, minimap})
        EXPECT_EQ(manager->FindSurface(id), nullptr) << id;
}

} // namespace
