// Shared by the effect tests: a shared GL window with a draw manager, a world whose background
// holds a known pattern, the effect sprite file "fx" of our sprite builder, effect records of
// our level writer, and reading of surfaces.
#pragma once

#include "CatalogueBuilder/CatalogueWriter.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementFX.h"
#include "LevelWriter/EffectRecord.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Sound/MWSound.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "World/MWEngine.h"
#include "support/GLTestFixture.h"
#include "support/ReportCollector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace effecttest {

constexpr uint16_t kLevelWidth = 256;
constexpr uint16_t kLevelHeight = 192;
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kViewWidth = 64;
constexpr uint16_t kViewHeight = 48;
constexpr uint16_t kViewColour = 0x1111;
constexpr uint16_t kSound = 33;

// A picture of given pixels, saved as a level's background and minimap are.
class PlainPicture : public VCPictureSixteen {
public:
    PlainPicture(uint16_t width, uint16_t height, const std::vector<uint16_t>& pixels)
    {
        SetPixels(kFormatRGB565, width, height, pixels.data(), pixels.size() * 2);
    }
};

inline uint16_t BackgroundPixel(int x, int y)
{
    return static_cast<uint16_t>(x * 131 + y * 7919 + 5);
}

// "fx": a 6 x 4 red picture, then a single blue pixel (the effect shows nothing), the first
// frame with a sound; hot point (2, 3), so that the top-left is the record's x and y.
// "wide": one 12 x 6 picture 3 pixels left of and 1 above the top-left.
inline SpriteFile EffectSprites()
{
    SpriteFile file;
    file.frameWidth = 6;
    file.frameHeight = 4;
    file.pictures = {SolidSpritePicture(6, 4, kRed), SolidSpritePicture(1, 1, kBlue),
                     SolidSpritePicture(12, 6, kBlue)};
    SpriteFileProfile fx;
    fx.name = "fx";
    fx.hotX = 2;
    fx.hotY = 3;
    SpriteFileRow row;
    row.frames = {{0, 1, 0, 0, 0, kSound}, {1, 1, 0, 0, 0, 0}};
    fx.rows = {row};
    SpriteFileProfile wide;
    wide.name = "wide";
    SpriteFileRow wideRow;
    wideRow.frames = {{2, 1, 0, -3, -1, 0}};
    wide.rows = {wideRow};
    file.profiles = {fx, wide};
    return file;
}

inline EffectRecord Record(uint16_t x, uint16_t y, uint16_t height = 0, const char* profile = "fx")
{
    EffectRecord record;
    record.spriteFile = "fx";
    record.profile = profile;
    record.x = x;
    record.y = y;
    record.height = height;
    return record;
}

class EffectTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        ClearSearchPaths();
        AddSearchPath("");
        std::filesystem::create_directories("data/animations");
        ASSERT_TRUE(WriteSpriteFile(EffectSprites()).WriteFile("data/animations/fx.mwf"));
        manager = std::make_unique<VCDrawManager>();
        manager->Initialize(kViewWidth, kViewHeight, 0);
        engine = std::make_unique<MWEngine>(manager.get(), &sound);
        engine->backgroundSurface = manager->CreateSurface(kLevelWidth, kLevelHeight, 0);
        Write(engine->backgroundSurface, BackgroundPixel);
        ASSERT_TRUE(engine->grid.SetSize(kLevelWidth / 64, kLevelHeight / 64));
        view = manager->CreateSurface(kViewWidth, kViewHeight, 0);
        Profile().graphicConfig.optionByte0 = 1;
    }
    void TearDown() override
    {
        Profile().graphicConfig.optionByte0 = 1;
        GameSettings::Current() = GameSettings{};
        effects.clear();
        engine.reset();
        manager.reset();
        ClearSearchPaths();
    }

    static MWPlayerProfile& Profile() { return *MWPlayerProfileManager::GetActiveProfile(); }

    template <typename F>
    void Write(VCSurfaceId id, F value)
    {
        VCViewport v;
        ASSERT_TRUE(manager->LockViewport(id, v, kVCLockWrite));
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) v.pixels[y * (v.pitch / 2) + x] = value(x, y);
        manager->ReleaseViewport(v);
    }
    std::vector<uint16_t> Read(VCSurfaceId id)
    {
        VCViewport v;
        EXPECT_TRUE(manager->LockViewport(id, v, kVCLockRead));
        std::vector<uint16_t> out;
        for (int y = 0; y < v.height; ++y)
            out.insert(out.end(), v.pixels + y * (v.pitch / 2),
                       v.pixels + y * (v.pitch / 2) + v.width);
        manager->ReleaseViewport(v);
        return out;
    }
    uint16_t BackgroundAt(int x, int y)
    {
        return Read(engine->backgroundSurface)[size_t(y) * kLevelWidth + size_t(x)];
    }
    bool BackgroundUntouched()
    {
        const std::vector<uint16_t> now = Read(engine->backgroundSurface);
        for (int y = 0; y < kLevelHeight; ++y)
            for (int x = 0; x < kLevelWidth; ++x)
                if (now[size_t(y) * kLevelWidth + size_t(x)] != BackgroundPixel(x, y)) return false;
        return true;
    }
    void ClearView() { manager->Fill(view, nullptr, kViewColour, 0); }
    // Pixels of the view that are not the view's colour.
    int DrawnPixels()
    {
        int drawn = 0;
        for (uint16_t pixel : Read(view)) drawn += pixel != kViewColour ? 1 : 0;
        return drawn;
    }

    // The BGND hunk of a level whose background is the known pattern, written into the folder
    // "levels", which becomes the game's levels folder; with the catalogue pair every level load
    // reads.
    LevelBytes BackgroundHunk()
    {
        EXPECT_TRUE(CatalogueWriter::WriteSampleCatalogueFiles("."));
        std::filesystem::create_directories("levels");
        GameSettings::Current().levelsFolder = "levels";
        std::vector<uint16_t> pixels;
        for (int y = 0; y < kLevelHeight; ++y)
            for (int x = 0; x < kLevelWidth; ++x) pixels.push_back(BackgroundPixel(x, y));
        EXPECT_TRUE(PlainPicture(kLevelWidth, kLevelHeight, pixels).Save("levels/ground.mwm"));
        EXPECT_TRUE(PlainPicture(2, 2, {1, 2, 3, 4}).Save("levels/minimap.bin"));
        LevelBytes bgnd;
        bgnd.U32(4).U16(6);
        for (char ch : std::string("ground")) bgnd.U8(static_cast<uint8_t>(ch));
        bgnd.Append(LevelBytes::ReadFile("levels/minimap.bin"));
        return bgnd;
    }

    // Loads as the world's level a level of the known background and two effects in this
    // order, its reports kept by the caller's collector; false when it was refused.
    testing::AssertionResult LoadTwoEffectLevel(const std::string& name, const EffectRecord& first,
                                                const EffectRecord& second,
                                                const ReportCollector& reports)
    {
        GameSettings::Current() = GameSettings{};
        const LevelBytes bgnd = BackgroundHunk();
        LevelBytes elem;
        elem.U32(28).U16(2);
        elem.U16(EffectRecord::kTypeCode).Append(first.Write());
        elem.U16(EffectRecord::kTypeCode).Append(second.Write());
        if (!HunkFile().Hunk("BGND", bgnd).Hunk("ELEM", elem).Save("levels/" + name + ".mwd"))
            return testing::AssertionFailure() << "the level was not written";
        engine.reset();
        engine = std::make_unique<MWEngine>(manager.get(), &sound);
        if (!engine->LoadLevel(name.c_str())) return testing::AssertionFailure() << reports.Texts();
        return testing::AssertionSuccess();
    }

    // Reads the record through the file layer into a new effect; null when it was refused.
    MWElementFX* Load(const EffectRecord& record, uint32_t* consumed = nullptr)
    {
        return LoadElement<MWElementFX>(record.Write(), consumed);
    }
    // Reads record bytes into a new element of an effect class; null when it was refused. The
    // bytes are followed by others, which the reader must leave alone, unless the file is to
    // end with the record.
    template <typename Element>
    Element* LoadElement(LevelBytes bytes, uint32_t* consumed = nullptr, bool followed = true)
    {
        if (followed) bytes.U32(0xDEADBEEF);
        const std::string path = "record" + std::to_string(effects.size()) + ".bin";
        EXPECT_TRUE(bytes.WriteFile(path));
        VCFile file;
        EXPECT_EQ(file.Open(path, VCFile::ModeRead), VCFileNoError);
        auto owned = std::make_unique<Element>();
        Element* element = owned.get();
        effects.push_back(std::move(owned));
        const uint32_t read = element->LoadFromLevel(file);
        if (consumed != nullptr) *consumed = read;
        if (read != 0) {
            EXPECT_EQ(file.Tell(), read);
        }
        return read != 0 ? element : nullptr;
    }

    MWSound sound;
    std::unique_ptr<VCDrawManager> manager;
    std::unique_ptr<MWEngine> engine;
    std::vector<std::unique_ptr<MWElementFX>> effects;
    VCSurfaceId view = 0;
};

} // namespace effecttest
