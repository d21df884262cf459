// The whole program started from outside: the start-up's log, the one-copy guard, a missing
// shaders folder, an unusable audio driver, the language file, and the main menu that waits,
// with or without a campaign, until the window is closed.
#include "CatalogueBuilder/CatalogueWriter.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "Platform/InstanceGuard.h"
#include "Platform/Shell.h"
#include "support/ChildPrograms.h"
#include "support/Posse/CharacterLevelSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kStartTimeout = 60s;
constexpr const char* kLauncherFullGame = "Launcher: edition 1, language 1";
constexpr const char* kMainMenuPage = "Menu: main page";

std::string ReadText(const fs::path& path)
{
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::absolute(fs::path("program_scratch") /
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "run");
        fs::create_directories(m_folder / "data");
        const char* source = std::getenv("MW_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        m_shaders = fs::path(source) / "shaders";
    }
    void TearDown() override
    {
        m_programs.KillAll();
        fs::remove_all(m_folder);
    }

    void WithShaders() { fs::create_directory_symlink(m_shaders, m_folder / "shaders"); }
    // The full game's campaign, whose first mission is a level of two posse members: the game
    // plays it until the window is closed.
    void WithCampaign()
    {
        fs::create_directories(m_folder / "data" / "configuration");
        fs::create_directories(m_folder / "data" / "levels");
        ASSERT_TRUE(CatalogueWriter::WriteSampleCatalogueFiles(m_folder.string()));
        std::ofstream(m_folder / "data" / "configuration" / "ridge.cpg", std::ios::binary)
            << "[Mission1]\r\nlevel=Level_01\r\n[Final]\r\nslideexit=bye\r\n";
        ASSERT_TRUE(charactertest::WriteCharacterSprite(m_folder.string()));
        LevelBytes elements;
        elements.U32(28).U16(2);
        elements.U16(CharacterRecord::kBrannockTypeCode)
            .Append(charactertest::Character(100, 100).Write());
        elements.U16(CharacterRecord::kParsonTypeCode)
            .Append(charactertest::Character(150, 100).Write());
        ASSERT_TRUE(HunkFile()
                        .Hunk("ELEM", elements)
                        .Save((m_folder / "data" / "levels" / "level_01.mwd").string()));
    }
    // The restart save that a mission writes at its start, in the preferences folder.
    bool RestartSaveWritten() const
    {
        if (!fs::is_directory(PreferencesFolder())) return false;
        for (const auto& entry : fs::directory_iterator(PreferencesFolder())) {
            std::string name = entry.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "profile_00_briefing_restart") return true;
        }
        return false;
    }
    fs::path PreferencesFolder() const { return m_folder / "data" / "Quarryton" / "Marshwind"; }
    std::string Log() const { return ReadText(m_folder / "log.txt"); }

    pid_t Start(std::vector<std::string> arguments, const char* audioDriver = "dummy")
    {
        return m_programs.Start(m_folder, ChildPrograms::GameProgram(), std::move(arguments),
                                {{"XDG_RUNTIME_DIR", (m_folder / "run").string()},
                                 {"XDG_DATA_HOME", (m_folder / "data").string()},
                                 {"SDL_AUDIODRIVER", audioDriver}});
    }

    // The exit status, or -1 when the program is still running after the timeout.
    int Wait(pid_t pid, std::chrono::seconds timeout = kStartTimeout)
    {
        return m_programs.Wait(pid, timeout);
    }

    bool WaitForLog(const std::string& text)
    {
        const auto end = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < end) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Closing the window ends the launcher; SDL turns SIGTERM into that quit event.
    int Close(pid_t pid)
    {
        kill(pid, SIGTERM);
        return Wait(pid);
    }

    fs::path m_folder;
    fs::path m_shaders;
    ChildPrograms m_programs;
};

TEST_F(ProgramTest, StartUpLogsItsStepsInOrder)
{
    WithShaders();
    WithCampaign();
    const pid_t pid = Start({"ridge"});
    ASSERT_TRUE(WaitForLog(kLauncherFullGame)) << Log();
    EXPECT_EQ(Close(pid), 0);

    const std::string log = Log();
    size_t at = 0;
    for (const char* line :
         {"Creating window\n", "Creating context\n", "Initialising GLEW\n", "Creating VAO\n",
          "Creating VBOs\n", "Creating shaders\n", kLauncherFullGame}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << log;
        at = found + 1;
    }
    EXPECT_EQ(log.find("Initialising SDL"), std::string::npos) << log;
    // An edition on the command line: language.dat is read but never written.
    EXPECT_FALSE(fs::exists(PreferencesFolder() / "language.dat"));
    EXPECT_TRUE(fs::is_directory(PreferencesFolder()));
}

TEST_F(ProgramTest, SecondCopyReturnsAtOnceAndAKilledCopyFreesTheGuard)
{
    WithShaders();
    WithCampaign();
    const pid_t first = Start({"ridge"});
    // The first copy has settled in its main menu: it logs nothing more while the second runs.
    ASSERT_TRUE(WaitForLog(kMainMenuPage)) << Log();
    const std::string before = Log();

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Wait(Start({"ridge"}), 20s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(Log(), before);

    kill(first, SIGKILL);
    EXPECT_EQ(Wait(first), 128 + SIGKILL);
    fs::remove(m_folder / "log.txt");
    const pid_t again = Start({"ridge"});
    ASSERT_TRUE(WaitForLog(kLauncherFullGame)) << Log();
    EXPECT_EQ(Close(again), 0);
}

TEST_F(ProgramTest, MissingShadersAbortWithNonZeroStatus)
{
    const pid_t pid = Start({"ridge"});
    const int status = Wait(pid);
    EXPECT_NE(status, 0);
    EXPECT_EQ(status, kFatalAbortExitCode);
    const std::string log = Log();
    const std::string last = "ABORT: shader failed to compile.\n";
    ASSERT_GE(log.size(), last.size()) << log;
    EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
    EXPECT_NE(log.find("Creating shaders\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Launcher"), std::string::npos) << log;
}

TEST_F(ProgramTest, UnusableAudioDriverStillReachesTheLauncher)
{
    WithShaders();
    WithCampaign();
    const pid_t pid = Start({"ridge"}, "no-such-driver");
    ASSERT_TRUE(WaitForLog(kLauncherFullGame)) << Log();
    EXPECT_EQ(Close(pid), 0);
}

TEST_F(ProgramTest, ClosingTheBootMenuEndsWithoutLauncherOrLanguageFile)
{
    WithShaders();
    const char* source = std::getenv("MW_SOURCE_DIR");
    fs::create_directory_symlink(fs::path(source) / "bootmenu", m_folder / "bootmenu");
    const pid_t pid = Start({"Demo", "ridge2"}); // neither names an edition
    ASSERT_TRUE(WaitForLog("Creating shaders\n")) << Log();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Close(pid), 0);
    EXPECT_EQ(Log().find("Launcher"), std::string::npos) << Log();
    // The text language stayed the system's: nothing to write.
    EXPECT_FALSE(fs::exists(PreferencesFolder() / "language.dat"));
}

TEST_F(ProgramTest, LanguageFileChoosesTheLauncherLanguage)
{
    WithShaders();
    WithCampaign();
    fs::create_directories(PreferencesFolder());
    const std::string bytes("\x01\x02\x01", 3); // German texts, French demo
    std::ofstream(PreferencesFolder() / "language.dat", std::ios::binary) << bytes;
    struct Case {
        const char* argument;
        const char* line;
    } cases[] = {{"ridge", "Launcher: edition 1, language 3"},
                 {"demo", "Launcher: edition 2, language 2"}};
    for (const Case& c : cases) {
        const pid_t pid = Start({c.argument});
        ASSERT_TRUE(WaitForLog(c.line)) << Log();
        EXPECT_EQ(Close(pid), 0);
        EXPECT_EQ(ReadText(PreferencesFolder() / "language.dat"), bytes);
    }
}

// The campaign starts in the main menu, which waits for the player (the sample mission's
// program test plays through the menus) until the window closes.
TEST_F(ProgramTest, MainMenuWaitsUntilTheWindowCloses)
{
    WithShaders();
    WithCampaign();
    const pid_t pid = Start({"ridge"});
    ASSERT_TRUE(WaitForLog(kLauncherFullGame)) << Log();
    EXPECT_EQ(Wait(pid, 3s), -1);
    EXPECT_FALSE(RestartSaveWritten());
    EXPECT_EQ(Close(pid), 0);
}

// Without a campaign the main menu still opens, and closing the window ends the game.
TEST_F(ProgramTest, WithoutCampaignTheMainMenuStillOpens)
{
    WithShaders();
    const pid_t pid = Start({"ridge"});
    ASSERT_TRUE(WaitForLog(kLauncherFullGame)) << Log();
    EXPECT_EQ(Wait(pid, 3s), -1);
    EXPECT_EQ(Close(pid), 0);
    EXPECT_FALSE(RestartSaveWritten());
}

} // namespace
