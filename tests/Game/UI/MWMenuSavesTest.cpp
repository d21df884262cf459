// The load and save pages and the confirmation dialog, played by a scripted player on the sample
// interface data, with saves written by the world's own save routine: the rows, what a load
// asks for, saving under a typed name, overwriting and deleting after a confirmation, and a
// save whose write fails, which must leave every file as it was.
#include "UI/MWMenu.h"

#include "Posse/GameInput.h"
#include "Profile/MWSaveGame.h"
#include "Sound/MWSound.h"
#include "UI/MWMenuPage.h"
#include "UI/MWSaveListRows.h"
#include "World/MWEngine.h"
#include "support/UI/MenuPagesFixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::u16string RowTitle(const std::u16string& text) { return text.substr(0, text.find(u'|')); }

class SavePagesTest : public MenuPagesFixture {
protected:
    void SetUp() override
    {
        MenuPagesFixture::SetUp();
        engine = std::make_unique<MWEngine>(&draw, &sound);
        engine->levelName = "sample_01";
        ASSERT_TRUE(MWPlayerProfileManager::Save());
    }
    void TearDown() override
    {
        engine.reset();
        MenuPagesFixture::TearDown();
    }

    // A save of the current mission written by the world, as the save page makes one.
    MWCustomSaveGame* Made(const std::u16string& title)
    {
        MWCustomSaveGame* save = profile->AddCustomSave(0);
        menu->pendingTitle = title;
        menu->request = MenuRequestNamedSave;
        EXPECT_TRUE(engine->SaveOrLoadGame(save->GetFileName(), nullptr, true));
        save->LoadHeader();
        return save;
    }
    // The file on disk, whatever the case the file layer gave its name; empty when missing.
    static std::string OnDisk(const std::string& path)
    {
        const std::filesystem::path wanted = Lower(path);
        const std::filesystem::path folder =
            wanted.has_parent_path() ? wanted.parent_path() : std::filesystem::path(".");
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (Lower(entry.path().filename().string()) == wanted.filename().string())
                return entry.path().string();
        return {};
    }
    std::string PathOf(const std::string& fileName) const
    {
        return OnDisk(profile->GetFilePrefix() + fileName);
    }
    bool Exists(const std::string& fileName) const { return !PathOf(fileName).empty(); }
    static std::string Lower(std::string text)
    {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    static std::string ArchivePath()
    {
        return OnDisk(GameSettings::Current().profilePath + MWPlayerProfileManager::kArchiveName);
    }
    std::vector<std::u16string> SaveTitles()
    {
        std::vector<std::u16string> titles;
        for (const auto& row : MWSaveListRows::ForSaving(*profile))
            titles.push_back(row.save->title);
        return titles;
    }
    // The next custom save's file cannot be written: a folder stands where its temporary file
    // would go.
    void BlockNextSave()
    {
        const std::string next = MWCustomSaveGame::MakeFileName(profile->GetSaveCounter());
        std::filesystem::create_directories(profile->GetFilePrefix() + next + ".tmp");
        std::filesystem::create_directories(Lower(profile->GetFilePrefix() + next + ".tmp"));
    }
    // The pointer off the list, at the screen's corner, so that the keys have the page.
    void PointerAway()
    {
        const VCGeoPoint2D now = input->GetCursorPoint();
        input->PushSdlEvent(
            Motion(static_cast<int32_t>(2.0f - now.x), static_cast<int32_t>(2.0f - now.y)));
    }
    std::function<void()> Away()
    {
        return [this] { PointerAway(); };
    }
    // The first row of the page's list.
    void ClickFirstRow() { ClickAt(120, 22); }

    MWSound sound;
    std::unique_ptr<MWEngine> engine;
    GameInput commands;
};

// ---------------------------------------------------------------------------------------------
// Rows

TEST_F(SavePagesTest, LoadRowsListStartsThenQuickSaveThenNewestFirst)
{
    Made(u"First camp");
    Made(u"Second camp");
    ASSERT_TRUE(engine->SaveOrLoadGame(MWQuickSaveGame::kFileName, nullptr, true));
    const auto rows = MWSaveListRows::ForLoading(*profile);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].flags, 0u);
    EXPECT_EQ(rows[0].save->GetFileName(), "");
    EXPECT_EQ(rows[1].save, profile->GetQuickSave());
    EXPECT_EQ(RowTitle(rows[2].text), u"Second camp");
    EXPECT_EQ(RowTitle(rows[3].text), u"First camp");
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].flags, MWSaveListRows::kIndented);
    EXPECT_NE(rows[2].text.find(u'|'), std::u16string::npos) << "the date in its own column";

    // A finished campaign lists the start of every mission up to its last, not one past it.
    FinishCampaign();
    EXPECT_EQ(MWSaveListRows::ForLoading(*profile).size(), 4u + campaign.missions.size() - 1);
}

TEST_F(SavePagesTest, LoadingAMissionStartAsksForAFreshStart)
{
    Made(u"Camp");
    menu->requestSaveName = "stale";
    script->Keys("load", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, 0, Away());
    EXPECT_TRUE(menu->RunLoadPage());
    EXPECT_EQ(menu->request, MenuRequestLoad);
    EXPECT_EQ(menu->requestMission, 0);
    EXPECT_TRUE(menu->requestSaveName.empty());

    // The next row, the save, names its file.
    QuitRequested = false;
    script->Keys("load", {SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 0, Away());
    EXPECT_TRUE(menu->RunLoadPage());
    EXPECT_EQ(menu->requestSaveName, "Save_000.dat");
}

// A start entry cannot be deleted: the delete button stays off, and the keys reach back only.
TEST_F(SavePagesTest, MissionStartCannotBeDeleted)
{
    script->Keys("load", {SDL_SCANCODE_LEFT}, 0, Away());
    // Up from no highlight reaches the last enabled button above: load, not delete.
    script->Keys("load", {SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP, SDL_SCANCODE_UP}, 2);
    script->Keys("load", {SDL_SCANCODE_RETURN}, 4);
    EXPECT_TRUE(menu->RunLoadPage());
    EXPECT_TRUE(menu->requestSaveName.empty());
    EXPECT_TRUE(script->opened.end() ==
                std::find(script->opened.begin(), script->opened.end(), "confirm"));
}

TEST_F(SavePagesTest, DeleteAfterConfirmationThenRedraw)
{
    Made(u"Doomed");
    ASSERT_TRUE(Exists("save_000.dat"));
    // The save's row selected (its thumbnail open), delete, and "yes".
    script->Keys("load", {SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN}, 0, Away());
    script->Keys(
        "load", {SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 3);
    script->Keys("confirm", {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN});
    // Passes drawn after the deletion, then the window closes.
    script->Close("load", 12);
    EXPECT_FALSE(menu->RunLoadPage());
    EXPECT_FALSE(Exists("save_000.dat"));
    EXPECT_EQ(MWSaveListRows::ForLoading(*profile).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Save page

TEST_F(SavePagesTest, SaveUnderATypedName)
{
    script->Keys(
        "save",
        {SDL_SCANCODE_B, SDL_SCANCODE_E, SDL_SCANCODE_N, SDL_SCANCODE_D, SDL_SCANCODE_RETURN}, 0,
        Away());
    EXPECT_TRUE(menu->RunSavePage(&commands));
    ASSERT_EQ(SaveTitles(), std::vector<std::u16string>{u"bend"});
    EXPECT_TRUE(Exists("save_000.dat"));
    EXPECT_EQ(menu->request, MenuRequestNone);
}

TEST_F(SavePagesTest, EmptyNameSavesNothing)
{
    script->Keys("save", {SDL_SCANCODE_RETURN}, 0, Away());
    // Down to the first enabled button (back: save and delete are off), Enter.
    script->Keys("save", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 3);
    EXPECT_FALSE(menu->RunSavePage(&commands));
    EXPECT_TRUE(SaveTitles().empty());
}

TEST_F(SavePagesTest, OverwriteAfterConfirmationMakesANewNumber)
{
    Made(u"Old camp");
    const auto before = FileBytes(PathOf("save_000.dat"));
    // Keep it first ("no"), then replace it ("yes").
    script->Keys("save", {}, 0, [&] { ClickFirstRow(); });
    script->Keys("save", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 3);
    script->Keys("confirm", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN});
    script->Keys("save", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 6);
    script->Keys("confirm", {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN});
    EXPECT_TRUE(menu->RunSavePage(&commands));
    EXPECT_FALSE(Exists("save_000.dat"));
    EXPECT_TRUE(Exists("save_001.dat"));
    ASSERT_EQ(SaveTitles(), std::vector<std::u16string>{u"Old camp"});
    EXPECT_EQ(profile->GetCustomSaves().GetCount(), 1u);
    EXPECT_FALSE(before.empty());
}

// A write that fails leaves the old saves and the archive as they were, lists nothing new and
// keeps the page open.
TEST_F(SavePagesTest, FailedSaveChangesNothing)
{
    Made(u"Safe camp");
    ASSERT_TRUE(MWPlayerProfileManager::Save());
    const auto archive = FileBytes(ArchivePath());
    const auto old = FileBytes(PathOf("save_000.dat"));
    BlockNextSave();
    script->Keys("save", {SDL_SCANCODE_X, SDL_SCANCODE_RETURN}, 0, Away());
    script->Close("save", 4);
    EXPECT_FALSE(menu->RunSavePage(&commands));
    EXPECT_EQ(FileBytes(ArchivePath()), archive);
    EXPECT_EQ(FileBytes(PathOf("save_000.dat")), old);
    EXPECT_EQ(SaveTitles(), std::vector<std::u16string>{u"Safe camp"});
    EXPECT_EQ(menu->request, MenuRequestNone);
    EXPECT_FALSE(archive.empty());
}

TEST_F(SavePagesTest, FailedOverwriteKeepsTheOldSave)
{
    Made(u"Keep me");
    const auto old = FileBytes(PathOf("save_000.dat"));
    BlockNextSave();
    script->Keys("save", {}, 0, [&] { ClickFirstRow(); });
    script->Keys("save", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 3);
    script->Keys("confirm", {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN});
    script->Close("save", 8);
    EXPECT_FALSE(menu->RunSavePage(&commands));
    EXPECT_EQ(FileBytes(PathOf("save_000.dat")), old);
    EXPECT_EQ(SaveTitles(), std::vector<std::u16string>{u"Keep me"});
}

// With no row selected or hovered the thumbnail area shows the running game's picture.
TEST_F(SavePagesTest, RunningGameThumbnailWithoutARow)
{
    const VCSurfaceId green = draw.CreateSurface(160, 120, 0);
    draw.Fill(green, nullptr, 0x07E0, 0);
    ASSERT_TRUE(engine->thumbnail.GrabSurface(draw, green));
    draw.DeleteSurface(green);
    const VCGeoBoundingBox2D area = MWMenuPage::Place(465, 12, 625, 132);
    uint16_t seen = 0;
    script->Keys("save", {}, 3, [&] {
        VCViewport view;
        if (!draw.LockViewport(kVCScreenSurfaceId, view, kVCLockRead)) return;
        const int x = static_cast<int>(area.min.x) + 80;
        const int y = static_cast<int>(area.min.y) + 60;
        seen = view.pixels[y * (view.pitch / 2) + x];
        draw.ReleaseViewport(view);
    });
    script->Close("save", 4);
    EXPECT_FALSE(menu->RunSavePage(&commands));
    EXPECT_EQ(seen, 0x07E0);
}

// ---------------------------------------------------------------------------------------------
// Confirmation dialog

TEST_F(SavePagesTest, ConfirmAnswersByButton)
{
    struct Case {
        std::vector<SDL_Scancode> keys;
        bool answer;
    } cases[] = {
        {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN}, false},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, true},
        {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN}, true},
    };
    for (const Case& c : cases) {
        script->Keys("confirm", c.keys);
        EXPECT_EQ(menu->RunConfirmDialog(u"Sure?", 0, nullptr, VCGeoPoint2D(0, 0), nullptr),
                  c.answer);
    }
    // By the pointer: the panel's left and right buttons, 25 pixels above the centre.
    const float panelLeft = 512.0f - 255.0f - MWMenuPage::MenuOffset().x;
    const float panelTop = 384.0f - 25.0f - 85.0f - MWMenuPage::MenuOffset().y;
    for (bool right : {false, true}) {
        script->Keys("confirm", {}, 0,
                     [&] { ClickAt(panelLeft + (right ? 330.0f : 170.0f), panelTop + 135.0f); });
        EXPECT_EQ(menu->RunConfirmDialog(u"Sure?", 0, nullptr, VCGeoPoint2D(0, 0), nullptr), right);
    }
}

// Closing the window keeps the file: the dialog ends with true.
TEST_F(SavePagesTest, ConfirmEndsOnTheQuitFlag)
{
    script->Close("confirm", 2);
    EXPECT_TRUE(menu->RunConfirmDialog(u"Sure?", 1, nullptr, VCGeoPoint2D(0, 0), nullptr));
}

// Both buffers show again what they showed before the dialog.
TEST_F(SavePagesTest, ConfirmRestoresTheScreen)
{
    auto screen = [&] {
        std::vector<uint16_t> pixels;
        VCViewport view;
        if (!draw.LockViewport(kVCScreenSurfaceId, view, kVCLockRead)) return pixels;
        for (int y = 0; y < 768; y += 3)
            for (int x = 0; x < 1024; x += 3)
                pixels.push_back(view.pixels[y * (view.pitch / 2) + x]);
        draw.ReleaseViewport(view);
        return pixels;
    };
    draw.Fill(kVCScreenSurfaceId, nullptr, 0x1234, 0);
    draw.Flip();
    draw.Fill(kVCScreenSurfaceId, nullptr, 0x1234, 0);
    const auto before = screen();
    script->Keys("confirm", {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN}, 2);
    EXPECT_FALSE(menu->RunConfirmDialog(u"Sure?", 0, nullptr, VCGeoPoint2D(0, 0), nullptr));
    EXPECT_EQ(screen(), before);
    draw.Flip();
    EXPECT_EQ(screen(), before);
}

} // namespace
