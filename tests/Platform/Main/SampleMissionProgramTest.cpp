// The sample mission played by the whole program, as a user would: `marshwind ridge` in a scratch
// folder holding our sample data and the shaders, keys pressed from outside by the X test client
// (through the main and mission menus into the mission, print screen, then the menu key and the
// menus' leave and quit buttons), on an X server of the test's own. The screenshot shows the
// level's background in the view centred on the posse member, every effect and the member drawn
// over it and the bottom rows left to the panel. Without the level's script the mission still
// starts. A game saved under a typed name is loaded again from the front end's load page. The
// project's own start command, under a window manager, plays the first mission won by hand into
// the camp, whose screenshots show the guards' view cones, the head-up display and the minimap.
// On a screen of 1280 x 1024, a click just below the ridge's door leaves the member standing there
// and a click on the door takes him in.
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCampBackground.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleLayout.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Picture/VCPictureTarga.h"

#include "support/ChildPrograms.h"
#include "support/SampleDataCopy.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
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

constexpr auto kStartTimeout = 90s;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// The panel's rows at the bottom of the screen, where the level never shows.
constexpr int kPanelRows = 40;
// The head-up display over the view: the portrait panel at the top left, and the bottom strip's
// buttons that reach this many rows above the bottom.
constexpr int kHudPanelWidth = 180;
constexpr int kHudPanelHeight = 118;
constexpr int kHudStripRows = 74;
// The closed map near the lower right corner: its top left corner and its size. The open map's
// picture shares its right and bottom edges.
constexpr int kClosedMapX = kScreenWidth - 67;
constexpr int kClosedMapY = kScreenHeight - 82;
constexpr int kClosedMapWidth = 56;
constexpr int kClosedMapHeight = 18;
constexpr int kMapRight = kClosedMapX + kClosedMapWidth;
constexpr int kMapBottom = kClosedMapY + kClosedMapHeight;
// The member's walk round the building takes a few hundred frames. The game writes at most one
// screenshot a frame, so the screenshots taken back to back count its frames (at least): the walk
// is followed for this many of them, whatever the machine's speed.
constexpr int kWalkShots = 1500;
// A keycode that no key of the server's map uses, given the system-request key while the test
// runs: the game's screenshot key is system request, which the usual map puts on a shifted
// level of print screen, where the game would see print screen instead.
constexpr int kSpareKeycode = 250;
// The title of the game's window.
constexpr const char* kGameWindowTitle = "Marshwind: Ridge of Ash";
// The interface's double-click window, in its frames.
constexpr int kDoubleClickFrames = 15;
// The game logs this once the typed command line takes the typed keys.
constexpr const char* kCommandLineOpen = "Command line: open";

std::string ReadText(const fs::path& path)
{
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// The 16-bit colour as the screenshot stores it (5 bits a channel).
uint16_t To555(uint16_t rgb565)
{
    return static_cast<uint16_t>((rgb565 >> 11) << 10 | ((rgb565 >> 6) & 0x1F) << 5 |
                                 (rgb565 & 0x1F));
}

class SampleMissionProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lower case: the test reads the screenshot through the file layer, which lower-cases
        // the paths it opens.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_relative = fs::path("sample_program") / name;
        m_folder = fs::absolute(m_relative);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "run");
        std::string failed;
        ASSERT_TRUE(sampledata::WriteForTest(m_folder.string(), failed)) << failed;
        const char* source = std::getenv("MW_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        fs::copy(fs::path(source) / "shaders", m_folder / "shaders", fs::copy_options::recursive);
        ASSERT_TRUE(StartServer());
        // The connection also keeps the server from resetting its key map while we hold it.
        m_display = XOpenDisplay(m_displayName.c_str());
        ASSERT_NE(m_display, nullptr) << "no X display " << m_displayName;
        MapSystemRequestKey();
        // The pointer moves by exactly what the test asks: no acceleration.
        XChangePointerControl(m_display, True, True, 1, 1, 0);
        XSync(m_display, False);
    }
    void TearDown() override
    {
        m_programs.KillAll();
        if (m_windowManager > 0) {
            kill(m_windowManager, SIGTERM);
            waitpid(m_windowManager, nullptr, 0);
        }
        if (m_display != nullptr) XCloseDisplay(m_display);
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
        fs::remove_all(m_folder);
    }

    void MapSystemRequestKey()
    {
        int perKeycode = 0;
        KeySym* old = XGetKeyboardMapping(m_display, kSpareKeycode, 1, &perKeycode);
        XFree(old);
        // Print screen keeps only print screen, so the client finds system request on the spare
        // keycode.
        if (const KeyCode print = XKeysymToKeycode(m_display, XK_Print)) {
            std::vector<KeySym> plain(perKeycode, XK_Print);
            XChangeKeyboardMapping(m_display, print, perKeycode, plain.data(), 1);
        }
        std::vector<KeySym> request(perKeycode, XK_Sys_Req);
        XChangeKeyboardMapping(m_display, kSpareKeycode, perKeycode, request.data(), 1);
        XSync(m_display, False);
    }

    // The X server's screen, which the game's window fills.
    virtual std::string ScreenGeometry() const { return "1920x1080x24"; }
    // The size of the game's window (found by its title, under the window manager's frame
    // too) once it is shown; false when it is not within the time.
    bool GameWindowSize(int& width, int& height) const
    {
        const auto end = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < end) {
            if (FindGameWindow(DefaultRootWindow(m_display), width, height)) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    bool FindGameWindow(Window window, int& width, int& height) const
    {
        char* name = nullptr;
        const bool named = XFetchName(m_display, window, &name) != 0 && name != nullptr &&
                           std::string(name) == kGameWindowTitle;
        if (name != nullptr) XFree(name);
        XWindowAttributes attributes;
        if (named && XGetWindowAttributes(m_display, window, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            width = attributes.width;
            height = attributes.height;
            return true;
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_display, window, &root, &parent, &children, &count) == 0) return false;
        bool found = false;
        for (unsigned int i = 0; i < count && !found; ++i)
            found = FindGameWindow(children[i], width, height);
        if (children != nullptr) XFree(children);
        return found;
    }

    // An X server of the test's own, so that no other window takes the keys and the key map
    // stays ours; it tells its display number through a pipe.
    bool StartServer()
    {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::string screen = ScreenGeometry();
        m_server = fork();
        if (m_server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        m_displayName = ":" + number;
        return true;
    }

    // A window manager on the test's server, as on a desktop: it frames, places and focuses the
    // game's window. True once it has announced itself on the root window.
    bool StartWindowManager()
    {
        m_windowManager = fork();
        if (m_windowManager == 0) {
            setenv("DISPLAY", m_displayName.c_str(), 1);
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (m_windowManager < 0) return false;
        const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
        const auto end = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < end) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* value = nullptr;
            const int status =
                XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False,
                                   XA_WINDOW, &type, &format, &count, &after, &value);
            if (value != nullptr) XFree(value);
            if (status == Success && count == 1) return true;
            if (waitpid(m_windowManager, nullptr, WNOHANG) == m_windowManager) {
                m_windowManager = -1;
                return false;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // The X test client presses and releases the key named by its key symbol.
    bool PressKey(const char* keysym) const
    {
        const std::string command = "DISPLAY=" + m_displayName + " xdotool key " + keysym;
        return std::system(command.c_str()) == 0;
    }

    // The X test client moves the pointer by (dx, dy), as a mouse does, and may click.
    bool MoveMouse(int dx, int dy) const
    {
        const std::string command = "DISPLAY=" + m_displayName + " xdotool mousemove_relative -- " +
                                    std::to_string(dx) + " " + std::to_string(dy);
        return std::system(command.c_str()) == 0;
    }
    bool ClickMouse(int button = 1) const
    {
        const std::string command =
            "DISPLAY=" + m_displayName + " xdotool click " + std::to_string(button);
        return std::system(command.c_str()) == 0;
    }
    // Holds the key down, or lets it go.
    bool HoldKey(const char* keysym, bool down) const
    {
        const std::string command =
            "DISPLAY=" + m_displayName + " xdotool " + (down ? "keydown " : "keyup ") + keysym;
        return std::system(command.c_str()) == 0;
    }
    // Holds the key until a frame has seen it down (the game's screenshot of a frame that read
    // the press), then lets it go.
    bool TapKey(const char* keysym)
    {
        VCPictureTarga shot;
        if (!HoldKey(keysym, true) || !TakeNextScreenshot(shot)) return false;
        return HoldKey(keysym, false);
    }
    // Moves the pointer by (dx, dy) and clicks once a frame has seen the pointer there.
    bool MoveThenClick(int dx, int dy)
    {
        VCPictureTarga shot;
        return MoveMouse(dx, dy) && TakeNextScreenshot(shot) && ClickMouse();
    }
    // As MoveThenClick, then waits past the interface's double-click window, so that the next
    // click is one of its own.
    bool MoveAndClick(int dx, int dy) { return MoveThenClick(dx, dy) && WaitPastDoubleClick(); }

    pid_t Start()
    {
        return m_programs.Start(m_folder, ChildPrograms::GameProgram(), {"ridge"},
                                {{"XDG_RUNTIME_DIR", (m_folder / "run").string()},
                                 {"XDG_DATA_HOME", (m_folder / "prefs").string()},
                                 {"SDL_AUDIODRIVER", "dummy"},
                                 {"DISPLAY", m_displayName}});
    }
    // The project's start command, as a new user types it: a copy of the project's scripts in the
    // scratch folder, which becomes the project folder the command writes its data into; the
    // tests' build folder stands in for build/.
    pid_t StartFromRunScript()
    {
        const fs::path source = std::getenv("MW_SOURCE_DIR");
        fs::create_directories(m_folder / "scripts");
        for (const char* script : {"run.sh", "install-deps.sh"})
            fs::copy_file(source / "scripts" / script, m_folder / "scripts" / script);
        // Nothing of the sample is there before the command writes it.
        fs::remove_all(m_folder / "data");
        const fs::path build = fs::path(ChildPrograms::GameProgram()).parent_path();
        m_runScript = (m_folder / "scripts" / "run.sh").string();
        return m_programs.Start(m_folder, m_runScript.c_str(), {"ridge"},
                                {{"XDG_RUNTIME_DIR", (m_folder / "run").string()},
                                 {"XDG_DATA_HOME", (m_folder / "prefs").string()},
                                 {"SDL_AUDIODRIVER", "dummy"},
                                 {"DISPLAY", m_displayName},
                                 {"MW_BUILD_DIR", build.string()}});
    }
    // The exit status, or -1 when the program is still running after the timeout.
    int Wait(pid_t pid, std::chrono::seconds timeout = kStartTimeout)
    {
        return m_programs.Wait(pid, timeout);
    }
    // Presses print screen and reads the screenshot the game writes, screen<number>.tga.
    bool TakeScreenshot(int number, VCPictureTarga& picture)
    {
        char name[32];
        std::snprintf(name, sizeof name, "screen%03d.tga", number);
        const fs::path shot = m_folder / name;
        const auto end = std::chrono::steady_clock::now() + kStartTimeout;
        bool pressed = false;
        while (std::chrono::steady_clock::now() < end) {
            if (!fs::exists(shot)) {
                if (!pressed && !PressKey("Sys_Req")) return false;
                pressed = true;
                std::this_thread::sleep_for(200ms);
                continue;
            }
            // Read through the file layer from the test's working folder, once written whole.
            ClearSearchPaths();
            AddSearchPath("");
            std::this_thread::sleep_for(300ms);
            if (picture.Load((m_relative / name).string())) return true;
        }
        return false;
    }
    // Where the view stands over the painted camp, wherever the rounding put it: screenshots
    // are taken (into `shot`) until the open minimap no longer covers them and the view within 8
    // of the one centred on (lookX, lookY) that shows most of `camp` shows at least 0.6 of it, or
    // 40 have been taken. The best share found goes into `level`; false when a screenshot failed.
    bool FindCampView(VCPictureTarga& shot, const SampleCanvas& camp, const SampleCanvas& map,
                      int lookX, int lookY, int& cameraX, int& cameraY, double& level);
    // The ridge's briefing: its dialogue holds the world from the mission's start until its
    // lines are read out, and keeps the mission menu's save button off meanwhile; the townsman
    // stands where his rounds start. Screenshots are taken until he has left that spot.
    bool WaitForTheBriefingToEnd();
    // Presses print screen (again every few seconds, as a user would), reads the screenshot the
    // game writes next and removes it, so that the game writes the next one under the same name.
    // Each one is of a later frame than the last.
    bool TakeNextScreenshot(VCPictureTarga& picture)
    {
        const fs::path shot = m_folder / "screen000.tga";
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + kStartTimeout;
        ClearSearchPaths();
        AddSearchPath("");
        for (auto press = start; std::chrono::steady_clock::now() < end;) {
            if (std::chrono::steady_clock::now() >= press) {
                if (!PressKey("Sys_Req")) return false;
                press = std::chrono::steady_clock::now() + 5s;
            }
            std::this_thread::sleep_for(20ms);
            // A file still being written does not load yet.
            if (!fs::exists(shot) || !picture.Load((m_relative / "screen000.tga").string()))
                continue;
            fs::remove(shot);
            return true;
        }
        return false;
    }
    // The interface counts a second click within this many of its frames as a double click; a
    // busy machine draws them slowly, so they are counted, not timed: the game writes at most one
    // screenshot a frame.
    bool WaitPastDoubleClick()
    {
        VCPictureTarga shot;
        for (int i = 0; i <= kDoubleClickFrames; ++i)
            if (!TakeNextScreenshot(shot)) return false;
        return true;
    }
    // Waits until the mission takes the player's input: the briefing's cut-scene, which may
    // outlast any fixed wait on a busy machine, takes no screenshot and drops the keys and the
    // mouse; its end puts the pointer back at the screen's centre.
    bool WaitUntilPlaying()
    {
        VCPictureTarga shot;
        return TakeNextScreenshot(shot);
    }
    // Whether a screenshot appears within the time, print screen pressed once.
    bool ScreenshotWithin(std::chrono::milliseconds time)
    {
        const fs::path shot = m_folder / "screen000.tga";
        if (!PressKey("Sys_Req")) return false;
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            if (fs::exists(shot)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return fs::exists(shot);
    }
    // A tap of the pause key pauses the game: print screen, pressed in the pause, is not
    // answered. A second tap ends the pause: the game answers again and takes the next
    // screenshot. The pause drops what was pressed in it, so print screen is pressed again.
    bool PauseAndGoOn()
    {
        if (!PressKey("p")) return false;
        if (ScreenshotWithin(2s)) {
            ADD_FAILURE() << "a screenshot taken in the pause";
            return false;
        }
        if (!PressKey("p")) return false;
        return GameAnswers();
    }
    // Two taps of the pause key sent at once, a few milliseconds apart: the game reads both in
    // one frame. The pause that the first begins ends on the second; the game answers.
    bool QuickPauseGoesOn() { return PressKey("p p") && GameAnswers(); }
    // The game takes the next screenshot: it runs, not paused.
    bool GameAnswers()
    {
        fs::remove(m_folder / "screen000.tga");
        VCPictureTarga shot;
        if (!TakeNextScreenshot(shot)) {
            ADD_FAILURE() << "the pause did not end";
            return false;
        }
        return true;
    }

    std::string Log() const { return ReadText(m_folder / "log.txt"); }

    // How often the log holds the line.
    size_t LogCount(const std::string& line) const
    {
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    }
    // Waits until the log holds the line `count` times.
    bool WaitForLog(const std::string& line, size_t count,
                    std::chrono::seconds timeout = kStartTimeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (LogCount(line) >= count) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Each page logs its opening once it takes input.
    bool WaitForPage(const char* page, size_t count, std::chrono::seconds timeout = kStartTimeout)
    {
        return WaitForLog(std::string("Menu: ") + page + " page", count, timeout);
    }
    // A page that a nested page returned to logs when it takes input again: what was pressed
    // before is dropped.
    static std::string BackOnPage(const char* page)
    {
        return std::string("Menu: back on the ") + page + " page";
    }
    // Left Shift + F11 opens the command line; the keys are typed once it has logged that it
    // takes them (the game drops what was typed before). It takes one typed character a frame,
    // so the line may stay open well after the last key.
    bool TypeOnCommandLine(const std::vector<const char*>& keys)
    {
        const size_t opened = LogCount(kCommandLineOpen);
        if (!PressKey("Shift_L+F11") || !WaitForLog(kCommandLineOpen, opened + 1)) return false;
        for (const char* key : keys)
            if (!PressKey(key)) return false;
        return true;
    }
    // Waits until the command line has closed and the mission takes input again: no screenshot
    // is taken while the line is open, and what is pressed until the frame after the one that
    // closed it is dropped (that frame puts the pointer at the screen's centre), so the next
    // screenshot is of a frame after that one.
    bool WaitForCommandLineClosed()
    {
        VCPictureTarga shot;
        return TakeNextScreenshot(shot);
    }
    // Down and Enter choose a page's first button; Up and Enter its last.
    bool ChooseFirstButton() { return PressKey("Down") && PressKey("Return"); }
    bool ChooseLastButton() { return PressKey("Up") && PressKey("Return"); }
    bool RestartSaveWritten() const
    {
        const fs::path prefs = m_folder / "prefs" / "Quarryton" / "Marshwind";
        if (!fs::is_directory(prefs)) return false;
        for (const auto& entry : fs::directory_iterator(prefs)) {
            std::string name = entry.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::tolower(c));
            if (name == "profile_00_briefing_restart") return true;
        }
        return false;
    }
    // Through the menus into the mission: the main menu's play, the mission menu's start; the
    // mission runs once it has written its restart save.
    // When the restart save was last written (each mission start writes it); the earliest time
    // while there is none.
    fs::file_time_type RestartSaveTime() const
    {
        const fs::path prefs = m_folder / "prefs" / "Quarryton" / "Marshwind";
        std::error_code error;
        if (!fs::is_directory(prefs, error)) return fs::file_time_type::min();
        for (const auto& entry : fs::directory_iterator(prefs, error)) {
            std::string name = entry.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::tolower(c));
            if (name == "profile_00_briefing_restart") return entry.last_write_time(error);
        }
        return fs::file_time_type::min();
    }
    // Waits until the mission started again since `before`: its restart save is newer.
    bool WaitForMissionStartAfter(fs::file_time_type before) const
    {
        const auto end = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < end) {
            if (RestartSaveTime() > before) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    bool EnterMission()
    {
        if (!WaitForPage("main", 1) || !ChooseFirstButton()) return false;
        if (!WaitForPage("mission", 1) || !ChooseFirstButton()) return false;
        const auto end = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < end) {
            if (RestartSaveWritten()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // The menu key opens the mission menu; its leave button, pressed twice, ends the mission, and
    // the main menu's quit button then the program. The exit status, or -1.
    int LeaveAndQuit(pid_t pid)
    {
        const size_t missionPages = LogCount("Menu: mission page");
        const size_t mainPages = LogCount("Menu: main page");
        if (!PressKey("Escape") || !WaitForPage("mission", missionPages + 1)) return -1;
        if (!ChooseLastButton()) return -1;
        std::this_thread::sleep_for(500ms);
        if (!ChooseLastButton() || !WaitForPage("main", mainPages + 1)) return -1;
        if (!ChooseLastButton()) return -1;
        return Wait(pid);
    }

    // The ticks at which the save page wrote the game, from its log lines.
    std::vector<unsigned> SavedTicks() const
    {
        std::vector<unsigned> ticks;
        const std::string log = Log();
        const std::string marker = " at tick ";
        for (size_t at = log.find("Menu: saved "); at != std::string::npos;
             at = log.find("Menu: saved ", at + 1)) {
            const size_t tick = log.find(marker, at);
            if (tick == std::string::npos) break;
            ticks.push_back(static_cast<unsigned>(std::stoul(log.substr(tick + marker.size()))));
        }
        return ticks;
    }
    bool WaitForSaves(size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < end) {
            if (SavedTicks().size() >= count) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Once the mission menu takes input again after the save page wrote the game (it logs its
    // `back`th return), its menu key goes back into the mission, which then takes input.
    bool ResumeAfterSave(size_t back)
    {
        return WaitForLog(BackOnPage("mission"), back) && PressKey("Escape") && WaitUntilPlaying();
    }
    // The menu key, then the mission menu's save button (its third: resume, load, save), a typed
    // name and Enter.
    bool SaveAs(const std::vector<const char*>& letters, size_t savePages)
    {
        const size_t missionPages = LogCount("Menu: mission page");
        if (!PressKey("Escape") || !WaitForPage("mission", missionPages + 1)) return false;
        for (int i = 0; i < 3; ++i)
            if (!PressKey("Down")) return false;
        if (!PressKey("Return") || !WaitForPage("save", savePages)) return false;
        for (const char* letter : letters)
            if (!PressKey(letter)) return false;
        return PressKey("Return");
    }

    fs::path m_relative;
    fs::path m_folder;
    std::string m_runScript;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::string m_displayName;
    Display* m_display = nullptr;
    ChildPrograms m_programs;
};

// The front end as a player meets it: the main menu's play button leads to the mission menu,
// whose start button starts the sample mission; the menu key opens the mission menu over it,
// whose leave button arms on the first press and ends the mission on the second, back in the
// main menu, whose quit button ends the program.
TEST_F(SampleMissionProgramTest, MenusLeadIntoTheMissionAndBackOut)
{
    const pid_t pid = Start();
    ASSERT_TRUE(EnterMission()) << Log();
    ASSERT_EQ(Wait(pid, 2s), -1) << Log();
    ASSERT_TRUE(PressKey("Escape"));
    ASSERT_TRUE(WaitForPage("mission", 2)) << Log();
    // Armed only: the mission menu stays, and so does the program.
    ASSERT_TRUE(ChooseLastButton());
    EXPECT_EQ(Wait(pid, 2s), -1) << Log();
    EXPECT_EQ(LogCount("Menu: main page"), 1u);
    // Left: the mission ends and the main menu waits.
    ASSERT_TRUE(ChooseLastButton());
    ASSERT_TRUE(WaitForPage("main", 2)) << Log();
    EXPECT_EQ(Wait(pid, 2s), -1) << Log();
    // Its quit button ends the program.
    ASSERT_TRUE(ChooseLastButton());
    EXPECT_EQ(Wait(pid), 0) << Log();
}

// Escape as a player taps it through the X server goes back page by page: from the options page
// to the mission menu, from the mission menu to the main menu, and from the main menu out of the
// program. (A key held past the system's repeat delay repeats, and each repeat goes back again.)
TEST_F(SampleMissionProgramTest, EscapeLeavesTheOptionsMissionAndMainPages)
{
    const pid_t pid = Start();
    ASSERT_TRUE(WaitForPage("main", 1)) << Log();
    ASSERT_TRUE(ChooseFirstButton());
    ASSERT_TRUE(WaitForPage("mission", 1)) << Log();
    // Down three times: start, load, then options (the save button is off between missions).
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PressKey("Down"));
    ASSERT_TRUE(PressKey("Return"));
    ASSERT_TRUE(WaitForPage("options", 1)) << Log();
    ASSERT_TRUE(PressKey("Escape"));
    // Back on the mission menu: this Escape reaches it, and it goes back to the main menu.
    ASSERT_TRUE(WaitForLog(BackOnPage("mission"), 1)) << Log();
    ASSERT_TRUE(PressKey("Escape"));
    ASSERT_TRUE(WaitForPage("main", 2)) << Log();
    EXPECT_EQ(LogCount("Menu: options page"), 1u);
    EXPECT_EQ(Wait(pid, 1s), -1) << Log();
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_EQ(Wait(pid), 0) << Log();
}

TEST_F(SampleMissionProgramTest, ScreenshotShowsTheLevelAndTheMenusEndTheProgram)
{
    const pid_t pid = Start();
    ASSERT_TRUE(EnterMission()) << Log();
    // A few frames into the mission, and still playing.
    ASSERT_EQ(Wait(pid, 2s), -1) << Log();
    const SampleCanvas background = SampleBackground::Paint();
    // Screen pixel (x, y) shows level pixel (x + ox, y + oy) at zoom 1, the view centred on the
    // posse member.
    constexpr int ox = SampleLayout::kMemberX - kScreenWidth / 2;
    constexpr int oy = SampleLayout::kMemberY - kScreenHeight / 2;
    const int viewRows = kScreenHeight - kPanelRows;
    using H = SampleHumanSprites;
    // The members' frames where they stand (and their outlines' margin), and whatever the
    // townsman may cover on his rounds.
    const auto person = [](int x, int y, int gx, int gy) {
        return x >= gx - H::kHotX - 4 && x < gx - H::kHotX + H::kFrameWidth + 4 &&
               y >= gy - H::kHotY - 4 && y < gy - H::kHotY + H::kFrameHeight + 4;
    };
    const auto onRounds = [&](int x, int y) {
        const auto& rounds = SampleLayout::Rounds();
        for (size_t i = 0; i < rounds.size(); ++i) {
            const auto& a = rounds[i];
            const auto& b = rounds[(i + 1) % rounds.size()];
            if (x >= std::min(a.first, b.first) - H::kFrameWidth &&
                x < std::max(a.first, b.first) + H::kFrameWidth &&
                y >= std::min(a.second, b.second) - H::kFrameHeight &&
                y < std::max(a.second, b.second) + H::kFrameHeight)
                return true;
        }
        return false;
    };
    const auto inEffect = [&](int x, int y) {
        // The closed map, in the lower right corner, and the head-up display.
        if (x >= kScreenWidth - 67 && y >= kScreenHeight - 82) return true;
        if ((x < kHudPanelWidth && y < kHudPanelHeight) || y >= kScreenHeight - kHudStripRows)
            return true;
        for (const SampleEffect& effect : SampleLayout::Effects())
            if (effect.Box().Contains(x + ox, y + oy)) return true;
        return person(x + ox, y + oy, SampleLayout::kMemberX, SampleLayout::kMemberY) ||
               person(x + ox, y + oy, SampleLayout::kSecondMemberX, SampleLayout::kSecondMemberY) ||
               onRounds(x + ox, y + oy);
    };
    // The briefing's dialogue covers the top of the view until it ends, and the start's restart
    // save shows its message over the view for a few seconds: screenshots are taken until one
    // shows the level alone outside the effects.
    ASSERT_TRUE(WaitForTheBriefingToEnd()) << Log();
    VCPictureTarga shot;
    const uint16_t* pixels = nullptr;
    uint32_t pitch = 0;
    const auto shown = [&](int x, int y) { return pixels[y * pitch + x]; };
    const auto ground = [&](int x, int y) { return To555(background.At(x + ox, y + oy)); };
    int differing = -1;
    for (int number = 0; number < 20 && differing != 0; ++number) {
        ASSERT_TRUE(TakeScreenshot(number, shot)) << Log();
        ASSERT_EQ(shot.GetWidth(), kScreenWidth);
        ASSERT_EQ(shot.GetHeight(), kScreenHeight);
        ASSERT_EQ(shot.GetFormat(), VCPicture::kFormatRGB555);
        pixels = reinterpret_cast<const uint16_t*>(shot.GetPixels());
        pitch = shot.GetPitch() / 2;
        differing = 0;
        for (int y = 0; y < viewRows; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (!inEffect(x, y) && shown(x, y) != ground(x, y)) ++differing;
    }
    EXPECT_EQ(LeaveAndQuit(pid), 0) << Log();

    // Every pixel of the view outside the effects and the people is the level's.
    EXPECT_EQ(differing, 0);
    // The member stands where the level puts him.
    int memberPixels = 0;
    for (int y = 0; y < viewRows; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            memberPixels +=
                person(x + ox, y + oy, SampleLayout::kMemberX, SampleLayout::kMemberY) &&
                shown(x, y) == To555(H::Member().shirt);
    EXPECT_GT(memberPixels, 40);
    // Every effect of the sample lies in the first view and changes its area; the one behind
    // the building too, as effects are drawn without the level's masks.
    for (const SampleEffect& effect : SampleLayout::Effects()) {
        const SampleBox box = effect.Box();
        SCOPED_TRACE(effect.name);
        int changed = 0;
        for (int y = std::max(box.y0 - oy, 0); y < std::min(box.y1 - oy, viewRows); ++y)
            for (int x = std::max(box.x0 - ox, 0); x < std::min(box.x1 - ox, kScreenWidth); ++x)
                changed += shown(x, y) != ground(x, y);
        EXPECT_GT(changed, 0);
    }
    // The bottom rows belong to the panel: nothing of the level shows there.
    int levelInPanel = 0;
    for (int y = viewRows; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) levelInPanel += shown(x, y) == ground(x, y);
    EXPECT_EQ(levelInPanel, 0);
}

TEST_F(SampleMissionProgramTest, WithoutTheScriptTheMissionStillStarts)
{
    fs::remove(m_folder / "data" / "levels" / (std::string(SampleLayout::kLevelName) + ".scb"));
    const pid_t pid = Start();
    ASSERT_TRUE(EnterMission()) << Log();
    // Still playing: the script's absence ends nothing.
    EXPECT_EQ(Wait(pid, 2s), -1) << Log();
    EXPECT_EQ(LeaveAndQuit(pid), 0) << Log();
}

// Played with the mouse: a click on the member selects him, a click behind the building sends him
// round it; a while later the game's own screenshot shows him near that spot and no longer where
// he stood, and the townsman elsewhere than where his rounds start.
TEST_F(SampleMissionProgramTest, TheMemberWalksWhereTheMouseClicks)
{
    const pid_t pid = Start();
    ASSERT_TRUE(EnterMission()) << Log();
    ASSERT_TRUE(WaitUntilPlaying()) << Log();
    using H = SampleHumanSprites;
    constexpr int ox = SampleLayout::kMemberX - kScreenWidth / 2;
    constexpr int oy = SampleLayout::kMemberY - kScreenHeight / 2;
    // The pointer starts at the screen's centre, on the member's ground point: up onto his body,
    // click; then onto the ground behind the building's left end, click.
    constexpr int kTargetX = 1060, kTargetY = 700;
    // Past the interface's double-click window after the first, so that the next click is one
    // of its own.
    ASSERT_TRUE(MoveAndClick(0, -20)) << Log();
    ASSERT_TRUE(
        MoveThenClick(kTargetX - SampleLayout::kMemberX, kTargetY - SampleLayout::kMemberY + 20))
        << Log();
    // The game's screenshots are taken until he is there, or until the game has drawn more frames
    // than the walk needs (each screenshot one frame at least).
    VCPictureTarga shot;
    const uint16_t* pixels = nullptr;
    uint32_t pitch = 0;
    // The pixels of a shirt colour, as level points: their count and their centre.
    struct Found {
        int count = 0;
        double x = 0.0, y = 0.0;
    };
    const auto find = [&](uint16_t colour) {
        Found f;
        for (int y = 0; y < kScreenHeight - kPanelRows; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (pixels[y * pitch + x] == To555(colour)) {
                    ++f.count;
                    f.x += x + ox;
                    f.y += y + oy;
                }
        if (f.count > 0) {
            f.x /= f.count;
            f.y /= f.count;
        }
        return f;
    };
    // His shirt lies above his ground point, within his frame.
    const auto fromTarget = [&](const Found& f) {
        return std::hypot(f.x - kTargetX, f.y - (kTargetY - 25));
    };
    Found member;
    int shots = 0;
    // Only so that a game that hardly draws ends the test with a report before CTest stops it.
    const auto giveUp = std::chrono::steady_clock::now() + 8min;
    for (; shots < kWalkShots && std::chrono::steady_clock::now() < giveUp; ++shots) {
        ASSERT_TRUE(TakeNextScreenshot(shot)) << Log();
        ASSERT_EQ(shot.GetWidth(), kScreenWidth);
        ASSERT_EQ(shot.GetHeight(), kScreenHeight);
        pixels = reinterpret_cast<const uint16_t*>(shot.GetPixels());
        pitch = shot.GetPitch() / 2;
        member = find(H::Member().shirt);
        if (member.count > 40 && fromTarget(member) < 40.0) break;
    }
    EXPECT_EQ(LeaveAndQuit(pid), 0) << Log();
    ASSERT_GT(member.count, 40) << "the member's shirt is not on the screen";
    EXPECT_LT(fromTarget(member), 40.0)
        << "member at " << member.x << ", " << member.y << " after " << shots << " screenshots";
    EXPECT_GT(std::hypot(member.x - SampleLayout::kMemberX, member.y - SampleLayout::kMemberY),
              100.0);
    const Found townsman = find(H::Townsman().shirt);
    ASSERT_GT(townsman.count, 40) << "the townsman's shirt is not on the screen";
    const auto& first = SampleLayout::Rounds().front();
    EXPECT_GT(std::hypot(townsman.x - first.first, townsman.y - (first.second - 25)), 20.0)
        << "townsman at " << townsman.x << ", " << townsman.y;
}

// Saved under a typed name from the mission menu, left to the main menu and loaded from the load
// page, the mission goes on from the saved tick: a second save made at once is not earlier.
TEST_F(SampleMissionProgramTest, SavedGameLoadsFromTheLoadPage)
{
    const pid_t pid = Start();
    ASSERT_TRUE(EnterMission()) << Log();
    // The ridge opens on its briefing, which keeps the mission menu's save button off.
    ASSERT_TRUE(WaitForTheBriefingToEnd()) << Log();
    ASSERT_TRUE(SaveAs({"c", "a", "m", "p"}, 1)) << Log();
    ASSERT_TRUE(WaitForSaves(1)) << Log();
    // Back in the mission a while, then out to the main menu.
    ASSERT_TRUE(ResumeAfterSave(1)) << Log();
    std::this_thread::sleep_for(2s);
    const size_t missionPages = LogCount("Menu: mission page");
    ASSERT_TRUE(PressKey("Escape") && WaitForPage("mission", missionPages + 1)) << Log();
    ASSERT_TRUE(ChooseLastButton());
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(ChooseLastButton() && WaitForPage("main", 2)) << Log();
    // Play, then the mission menu's load button (start, load), the list's second row: the save.
    ASSERT_TRUE(ChooseFirstButton() && WaitForPage("mission", missionPages + 2)) << Log();
    ASSERT_TRUE(PressKey("Down") && PressKey("Down") && PressKey("Return"));
    ASSERT_TRUE(WaitForPage("load", 1)) << Log();
    const fs::file_time_type firstStart = RestartSaveTime();
    ASSERT_TRUE(PressKey("Left") && PressKey("Down") && PressKey("Return"));
    // The mission starts afresh and loads the save; a busy machine takes its time.
    ASSERT_TRUE(WaitForMissionStartAfter(firstStart)) << Log();
    ASSERT_TRUE(WaitUntilPlaying()) << Log();
    ASSERT_TRUE(SaveAs({"b"}, 2)) << Log();
    ASSERT_TRUE(WaitForSaves(2)) << Log();
    const std::vector<unsigned> ticks = SavedTicks();
    EXPECT_GT(ticks[0], 0u);
    EXPECT_GE(ticks[1], ticks[0]) << "the mission went on from the save, not from its start";
    EXPECT_LT(ticks[1], ticks[0] + 200) << "nor from where it was left";
    // Back in the mission, then out and quit.
    ASSERT_TRUE(ResumeAfterSave(2)) << Log();
    EXPECT_EQ(LeaveAndQuit(pid), 0) << Log();
}

// Ten times in a row: a tap of the pause key (pressed and released at once) pauses the game, and
// a screenshot asked for then is not taken; a second tap two seconds later ends the pause and the
// game answers again. Then two taps so quick that both fall in one frame of the game: the pause
// they begin ends at once and the game answers. A tap that the pause's wait misses leaves the
// game frozen. The in-game menu's leave path and the main menu's quit then end the program with
// status 0.
constexpr int kPauseTaps = 10;

TEST_F(SampleMissionProgramTest, ATapOfThePauseKeyPausesAndASecondGoesOn)
{
    const pid_t pid = Start();
    ASSERT_TRUE(EnterMission()) << Log();
    ASSERT_EQ(Wait(pid, 2s), -1) << Log();
    // Playing: the game answers.
    VCPictureTarga shot;
    ASSERT_TRUE(TakeNextScreenshot(shot)) << Log();
    for (int tap = 0; tap < kPauseTaps; ++tap) {
        SCOPED_TRACE("pause " + std::to_string(tap + 1));
        ASSERT_TRUE(PauseAndGoOn()) << Log();
        ASSERT_TRUE(QuickPauseGoesOn()) << Log();
    }
    EXPECT_EQ(LeaveAndQuit(pid), 0) << Log();
}

// The typed command line, from outside: left Shift + F11 opens it, "vesko" typed and Enter win the
// mission, and the mission-end screen of a victory opens.
TEST_F(SampleMissionProgramTest, TheCommandLineWinsTheMission)
{
    const pid_t pid = Start();
    ASSERT_TRUE(EnterMission()) << Log();
    ASSERT_EQ(Wait(pid, 2s), -1) << Log();
    ASSERT_TRUE(TypeOnCommandLine({"v", "e", "s", "k", "o", "Return"})) << Log();
    EXPECT_TRUE(WaitForPage("victory", 1)) << Log();
}

// A screenshot's pixels, and how many of a box's pixels are a picture's.
struct ShotPixels {
    const uint16_t* pixels = nullptr;
    uint32_t pitch = 0;

    explicit ShotPixels(VCPictureTarga& shot)
        : pixels(reinterpret_cast<const uint16_t*>(shot.GetPixels())), pitch(shot.GetPitch() / 2)
    {}
    uint16_t At(int x, int y) const { return pixels[y * pitch + x]; }
    // The share of the box's pixels (every `step`th in both directions) that show `picture`'s
    // pixel (x + dx, y + dy).
    double ShareOf(const SampleCanvas& picture, int x0, int y0, int x1, int y1, int dx, int dy,
                   int step = 1) const
    {
        int same = 0, all = 0;
        for (int y = y0; y < y1; y += step)
            for (int x = x0; x < x1; x += step) {
                ++all;
                same += At(x, y) == To555(picture.At(x + dx, y + dy));
            }
        return all == 0 ? 0.0 : double(same) / all;
    }
};

bool SampleMissionProgramTest::FindCampView(VCPictureTarga& shot, const SampleCanvas& camp,
                                            const SampleCanvas& map, int lookX, int lookY,
                                            int& cameraX, int& cameraY, double& level)
{
    const int mapX = kMapRight - map.Width(), mapY = kMapBottom - map.Height();
    const int viewRows = kScreenHeight - kHudStripRows;
    level = 0.0;
    for (int i = 0; i < 40 && level < 0.6; ++i) {
        if (!TakeNextScreenshot(shot)) return false;
        const ShotPixels view(shot);
        if (view.ShareOf(map, mapX, mapY, kMapRight, kMapBottom, -mapX, -mapY) > 0.2) continue;
        const int centredX = lookX - kScreenWidth / 2, centredY = lookY - kScreenHeight / 2;
        for (int cy = centredY - 8; cy <= centredY + 8; ++cy)
            for (int cx = centredX - 8; cx <= centredX + 8; ++cx) {
                const double share = view.ShareOf(camp, 0, 0, kScreenWidth, viewRows, cx, cy, 7);
                if (share > level) {
                    level = share;
                    cameraX = cx;
                    cameraY = cy;
                }
            }
    }
    return true;
}

bool SampleMissionProgramTest::WaitForTheBriefingToEnd()
{
    // The first view is centred on the posse member; the townsman's shirt lies above his ground
    // point.
    constexpr int ox = SampleLayout::kMemberX - kScreenWidth / 2;
    constexpr int oy = SampleLayout::kMemberY - kScreenHeight / 2;
    const auto& start = SampleLayout::Rounds().front();
    const uint16_t shirt = To555(SampleHumanSprites::Townsman().shirt);
    VCPictureTarga shot;
    // Only so that a game that hardly draws ends the test with a report before CTest stops it.
    const auto giveUp = std::chrono::steady_clock::now() + 6min;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (!TakeNextScreenshot(shot)) return false;
        const ShotPixels view(shot);
        int count = 0;
        double x = 0.0, y = 0.0;
        for (int sy = 0; sy < kScreenHeight - kPanelRows; ++sy)
            for (int sx = 0; sx < kScreenWidth; ++sx)
                if (view.At(sx, sy) == shirt) {
                    ++count;
                    x += sx + ox;
                    y += sy + oy;
                }
        if (count > 40 &&
            std::hypot(x / count - start.first, y / count - (start.second - 25)) > 20.0)
            return true;
    }
    return false;
}

// A view cone tints some hundreds of pixels at least; without it next to none are.
constexpr int kConeShown = 300;
constexpr int kConeGone = 50;

// The pixels of a box that a view cone tints: more green, less red and no more blue than
// before (a person walking by brings blue or grey).
int ConeTinted(const ShotPixels& before, const ShotPixels& after, int x0, int y0, int x1, int y1)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, kScreenWidth);
    y1 = std::min(y1, kScreenHeight - kHudStripRows);
    int tinted = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint16_t a = before.At(x, y), b = after.At(x, y);
            const int dg = ((b >> 5) & 0x1F) - ((a >> 5) & 0x1F);
            const int dr = ((b >> 10) & 0x1F) - ((a >> 10) & 0x1F);
            const int db = (b & 0x1F) - (a & 0x1F);
            tinted += dg > 0 && dr < 0 && db <= 0;
        }
    return tinted;
}

// As a new user plays: the project's start command on a desktop with a window manager, the
// front end's play and start, the first mission won with the mouse from outside (each member
// clicked, then the ground before the door), the victory screen left with the space bar; the
// camp's briefing opens and writes its save. In the camp the map key opens the minimap, whose
// picture is the painted camp's; a click on it moves the view over the camp, where the game's
// screenshot shows the painted level round the head-up display; with the watch key held, the
// pointer on the guard at his post and then on the second patrol's route shows their view cones.
TEST_F(SampleMissionProgramTest, ANewUserWinsTheRidgeAndSeesTheCampsConesHudAndMinimap)
{
    using L = SampleLayout;
    using C = SampleCampLevel;
    ASSERT_TRUE(StartWindowManager());
    const pid_t pid = StartFromRunScript();
    // The command checks the packages and the build before the program starts.
    ASSERT_TRUE(WaitForPage("main", 1, 5min)) << Log();
    EXPECT_TRUE(fs::exists(m_folder / SampleCampBackground::kPictureFile));
    ASSERT_TRUE(EnterMission()) << Log();
    ASSERT_TRUE(WaitUntilPlaying()) << Log();

    // The first view centres on Brannock, the pointer on his ground point: each member is
    // clicked on his body, then the ground before the door a third of the step's width from
    // either end.
    const SampleBox& step = L::kDoorStep;
    const int stepY = (step.y0 + step.y1) / 2;
    const int firstX = step.x0 + step.Width() / 3, secondX = step.x1 - step.Width() / 3;
    constexpr int kBody = 20;
    ASSERT_TRUE(MoveAndClick(0, -kBody));
    ASSERT_TRUE(MoveAndClick(firstX - L::kMemberX, stepY - (L::kMemberY - kBody)));
    ASSERT_TRUE(MoveAndClick(L::kSecondMemberX - firstX, L::kSecondMemberY - kBody - stepY));
    ASSERT_TRUE(MoveAndClick(secondX - L::kSecondMemberX, stepY - (L::kSecondMemberY - kBody)));
    ASSERT_TRUE(WaitForPage("victory", 1, 4min)) << Log();
    const fs::file_time_type ridgeStart = RestartSaveTime();
    ASSERT_TRUE(PressKey("space"));
    // The camp's briefing: the mission starts afresh and its briefing save names the camp.
    ASSERT_TRUE(WaitForMissionStartAfter(ridgeStart)) << Log();
    const fs::path briefingSave =
        m_folder / "prefs" / "Quarryton" / "Marshwind" / "Profile_00_Briefing_Restart";
    EXPECT_NE(ReadText(briefingSave).find(C::kLevelName), std::string::npos);
    ASSERT_EQ(Wait(pid, 2s), -1) << Log();

    const SampleCanvas camp = SampleCampBackground::Paint();
    const SampleCanvas map = SampleBackground::Minimap(camp);
    // The open map grows from the closed one's lower right corner to its picture's size; a click
    // inside its margin centres the view on the level point it shows.
    const int mapX = kMapRight - map.Width(), mapY = kMapBottom - map.Height();
    constexpr int kMapMargin = 5;
    VCPictureTarga closedShot, openShot, viewShot, coneShot;
    ASSERT_TRUE(TakeNextScreenshot(closedShot)) << Log();
    const ShotPixels closed(closedShot);
    const double mapBefore = closed.ShareOf(map, mapX, mapY, kMapRight, kMapBottom, -mapX, -mapY);
    // The pointer rests at the screen's centre since the mission started: a click on the closed
    // map opens it.
    const int closedX = kMapRight - kClosedMapWidth / 2,
              closedY = kMapBottom - kClosedMapHeight / 2;
    ASSERT_TRUE(MoveAndClick(closedX - kScreenWidth / 2, closedY - kScreenHeight / 2));
    double mapShown = 0.0;
    for (int i = 0; i < 40 && mapShown < 0.6; ++i) {
        ASSERT_TRUE(TakeNextScreenshot(openShot)) << Log();
        mapShown =
            ShotPixels(openShot).ShareOf(map, mapX, mapY, kMapRight, kMapBottom, -mapX, -mapY);
    }
    EXPECT_LT(mapBefore, 0.2);
    ASSERT_GE(mapShown, 0.6) << "the minimap did not open";

    constexpr int kLookX = 1500, kLookY = 950;
    const int innerW = map.Width() - 2 * kMapMargin, innerH = map.Height() - 2 * kMapMargin;
    const int clickX = mapX + kMapMargin + kLookX * innerW / L::kWidth;
    const int clickY = mapY + kMapMargin + kLookY * innerH / L::kHeight;
    ASSERT_TRUE(MoveAndClick(clickX - closedX, clickY - closedY));
    // A right click on it closes it; the view shows the camp round the point, wherever the
    // rounding put it.
    ASSERT_TRUE(ClickMouse(3));
    int cameraX = 0, cameraY = 0;
    double level = 0.0;
    ASSERT_TRUE(FindCampView(viewShot, camp, map, kLookX, kLookY, cameraX, cameraY, level))
        << Log();
    ASSERT_GE(level, 0.6) << "the view does not show the painted camp";
    const ShotPixels view(viewShot);
    // The head-up display's bottom strip covers the level.
    EXPECT_LT(view.ShareOf(camp, 0, kScreenHeight - kPanelRows, kScreenWidth, kScreenHeight,
                           cameraX, cameraY),
              0.1);

    // The guard at his post looks down the camp: the watch key held, the pointer on his body.
    const int guardX = C::kGuardPost.x - cameraX, guardY = C::kGuardPost.y - cameraY;
    ASSERT_TRUE(HoldKey("l", true));
    ASSERT_TRUE(MoveMouse(guardX - clickX, guardY - kBody - clickY));
    // A frame drawn with the key held and the pointer on him.
    ASSERT_TRUE(TakeNextScreenshot(coneShot)) << Log();
    ASSERT_TRUE(HoldKey("l", false));
    int guardCone = 0;
    for (int i = 0; i < 40 && guardCone < kConeShown; ++i) {
        ASSERT_TRUE(TakeNextScreenshot(coneShot)) << Log();
        guardCone = ConeTinted(view, ShotPixels(coneShot), guardX - 300, guardY + 20, guardX + 300,
                               guardY + 400);
    }
    EXPECT_GE(guardCone, kConeShown) << "no view cone before the guard";

    // The second patrol walks down the camp's right side: the watch key held, the pointer on his
    // route until he passes under it and the cone follows him.
    const auto& route = C::Rounds()[1];
    const int routeX = route[1].first - cameraX,
              routeY = (route[1].second + route[2].second) / 2 - cameraY;
    ASSERT_TRUE(HoldKey("l", true));
    ASSERT_TRUE(MoveMouse(routeX - guardX, routeY - guardY));
    int patrolCone = 0, guardLeft = guardCone;
    const auto giveUp = std::chrono::steady_clock::now() + 4min;
    while (std::chrono::steady_clock::now() < giveUp &&
           (patrolCone < kConeShown || guardLeft > kConeGone)) {
        ASSERT_TRUE(TakeNextScreenshot(coneShot)) << Log();
        const ShotPixels shown(coneShot);
        patrolCone =
            ConeTinted(view, shown, routeX - 300, routeY - 150, routeX + 300, routeY + 400);
        guardLeft = ConeTinted(view, shown, guardX - 300, guardY + 20, guardX + 300, guardY + 400);
    }
    ASSERT_TRUE(HoldKey("l", false));
    EXPECT_GE(patrolCone, kConeShown) << "no view cone on the second patrol's route";
    EXPECT_LE(guardLeft, kConeGone) << "the guard's cone stayed";

    EXPECT_EQ(LeaveAndQuit(pid), 0) << Log();
}

} // namespace

// How many pixels of the screen's box differ from the painted level, and how many show `colour`.
struct BoxCount {
    int changed = 0, coloured = 0;
};
BoxCount CountInBox(const ShotPixels& shot, const SampleCanvas& level, int cameraX, int cameraY,
                    uint16_t colour, int x0, int y0, int x1, int y1)
{
    BoxCount count;
    for (int y = std::max(y0, 0); y < std::min(y1, kScreenHeight - kHudStripRows); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, kScreenWidth); ++x) {
            count.changed += shot.At(x, y) != To555(level.At(x + cameraX, y + cameraY));
            count.coloured += shot.At(x, y) == To555(colour);
        }
    return count;
}

// As a player has Parson pick the camp store's lock: the ridge won from the typed command line,
// in the camp the posse made unseen by it (so that no soldier comes between), Parson's key, the
// minimap clicked to bring the store into view, a click on the door drawn on the store's wall:
// he walks to it and picks its lock; a second click once it has given takes him inside, where
// he is drawn no more before the door.
TEST_F(SampleMissionProgramTest, AClickOnTheCampStoresDoorHasParsonPickItsLock)
{
    using L = SampleLayout;
    const pid_t pid = Start();
    ASSERT_TRUE(EnterMission()) << Log();
    ASSERT_TRUE(WaitUntilPlaying()) << Log();
    ASSERT_TRUE(TypeOnCommandLine({"v", "e", "s", "k", "o", "Return"})) << Log();
    ASSERT_TRUE(WaitForPage("victory", 1)) << Log();
    const fs::file_time_type ridgeStart = RestartSaveTime();
    ASSERT_TRUE(PressKey("space"));
    ASSERT_TRUE(WaitForMissionStartAfter(ridgeStart)) << Log();
    ASSERT_TRUE(WaitUntilPlaying()) << Log();
    // The code, then an empty line that closes the command line.
    const std::vector<const char*> unseen = {"t",     "w", "i", "g", "g",      "y",
                                             "space", "r", "u", "e", "Return", "Return"};
    ASSERT_TRUE(TypeOnCommandLine(unseen)) << Log();
    ASSERT_TRUE(WaitForCommandLineClosed()) << Log();

    // A click on the closed minimap opens it (the pointer rests at the screen's centre since the
    // command line closed); a click on it centres the view on the store's door, the map key
    // closes it.
    const SampleCanvas camp = SampleCampBackground::Paint();
    const SampleCanvas map = SampleBackground::Minimap(camp);
    const int mapX = kMapRight - map.Width(), mapY = kMapBottom - map.Height();
    constexpr int kMapMargin = 5;
    const SampleBox& door = L::kDoor;
    const int doorX = (door.x0 + door.x1) / 2, doorY = (door.y0 + door.y1) / 2;
    const int closedX = kMapRight - kClosedMapWidth / 2,
              closedY = kMapBottom - kClosedMapHeight / 2;
    ASSERT_TRUE(MoveAndClick(closedX - kScreenWidth / 2, closedY - kScreenHeight / 2));
    VCPictureTarga shot;
    double mapShown = 0.0;
    for (int i = 0; i < 40 && mapShown < 0.6; ++i) {
        ASSERT_TRUE(TakeNextScreenshot(shot)) << Log();
        mapShown = ShotPixels(shot).ShareOf(map, mapX, mapY, kMapRight, kMapBottom, -mapX, -mapY);
    }
    ASSERT_GE(mapShown, 0.6) << "the minimap did not open";
    const int innerW = map.Width() - 2 * kMapMargin, innerH = map.Height() - 2 * kMapMargin;
    const int clickX = mapX + kMapMargin + doorX * innerW / L::kWidth;
    const int clickY = mapY + kMapMargin + doorY * innerH / L::kHeight;
    ASSERT_TRUE(MoveAndClick(clickX - closedX, clickY - closedY));
    ASSERT_TRUE(TapKey("m"));
    // Where the view stands, wherever the rounding put it: the painted camp matched round the
    // door.
    int cameraX = 0, cameraY = 0;
    double level = 0.0;
    ASSERT_TRUE(FindCampView(shot, camp, map, doorX, doorY, cameraX, cameraY, level)) << Log();
    ASSERT_GE(level, 0.6) << "the view does not show the painted camp";

    // Parson's key, then a click on the door's picture; the pointer then rests on open ground
    // below, where nothing is highlighted.
    ASSERT_TRUE(TapKey("3"));
    ASSERT_TRUE(MoveAndClick(doorX - cameraX - clickX, doorY - cameraY - clickY));
    constexpr int kAside = 200;
    ASSERT_TRUE(MoveMouse(0, kAside));
    // He stands on the door's outside point, the guard a little to the right: the box round his
    // body there changes from the painted level while he stands in it, shown at half opacity.
    const int standX = doorX - cameraX, standY = door.y1 + 18 - cameraY;
    const auto atDoor = [&]() {
        return CountInBox(ShotPixels(shot), camp, cameraX, cameraY,
                          SampleCampSprites::Shooter().shirt, standX - 12, standY - 40, standX + 12,
                          standY - 8);
    };
    constexpr int kBody = 60;
    constexpr int kShirt = 15;
    // He walks from the posse's corner; the lock gives a little after he is there.
    constexpr int kAtTheDoorShots = 100;
    int shots = 0, standing = 0;
    const auto giveUp = std::chrono::steady_clock::now() + 6min;
    for (; standing < kAtTheDoorShots && std::chrono::steady_clock::now() < giveUp; ++shots) {
        ASSERT_TRUE(TakeNextScreenshot(shot)) << Log();
        standing = atDoor().changed >= kBody ? standing + 1 : 0;
    }
    ASSERT_GE(standing, kAtTheDoorShots)
        << "Parson did not come to the door after " << shots << " screenshots\n"
        << Log();
    // Seen again (the code once more), he shows his shirt before the door.
    ASSERT_TRUE(TypeOnCommandLine(unseen)) << Log();
    ASSERT_TRUE(WaitForCommandLineClosed()) << Log();
    int shirt = 0;
    for (int i = 0; i < 40 && shirt < kShirt; ++i) {
        ASSERT_TRUE(TakeNextScreenshot(shot)) << Log();
        shirt = atDoor().coloured;
    }
    ASSERT_GE(shirt, kShirt) << "Parson's shirt is not before the door";
    // The second click, on the store above its door (the pointer rests at the screen's centre,
    // by the door, since the command line closed): through the opened door into the store,
    // where he is drawn as an outline only.
    ASSERT_TRUE(MoveThenClick(0, -kAside)) << Log();
    for (int i = 0; i < 400 && shirt >= kShirt; ++i) {
        ASSERT_TRUE(TakeNextScreenshot(shot)) << Log();
        shirt = atDoor().coloured;
    }
    EXPECT_LT(shirt, kShirt) << "Parson is still before the door";
    EXPECT_EQ(LeaveAndQuit(pid), 0) << Log();
}

// The window of a report on the ridge's door: an X screen of 1280 x 1024, which the game's window
// fills under a window manager, its 1024 x 768 frame shown scaled by 1.25.
class SampleMissionReportWindowTest : public SampleMissionProgramTest {
protected:
    std::string ScreenGeometry() const override { return "1280x1024x24"; }
};

// As the report had it, on that screen: Brannock clicked, then the ground 5 pixels of the screen
// below the ridge's door as drawn (4 of the frame's: the pointer moves by the mouse's motion in
// the frame's pixels). He walks there and stands before the door, screenshot after screenshot. A
// click on the door then takes him into the house, where he is drawn before the door no more.
TEST_F(SampleMissionReportWindowTest, AClickBelowTheDoorLeavesHimThereAClickOnItTakesHimIn)
{
    using L = SampleLayout;
    // As on a desktop, the window manager makes the game's window fill the screen.
    ASSERT_TRUE(StartWindowManager());
    const pid_t pid = Start();
    ASSERT_TRUE(EnterMission()) << Log();
    ASSERT_TRUE(WaitUntilPlaying()) << Log();
    int width = 0, height = 0;
    ASSERT_TRUE(GameWindowSize(width, height)) << Log();
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    const double scale = std::min(double(width) / kScreenWidth, double(height) / kScreenHeight);
    EXPECT_DOUBLE_EQ(scale, 1.25);

    // The first view centres on Brannock, the pointer on his ground point: up onto his body,
    // click; then onto the ground below the door, click; then away onto open ground.
    constexpr int ox = L::kMemberX - kScreenWidth / 2;
    constexpr int oy = L::kMemberY - kScreenHeight / 2;
    const SampleBox& door = L::kDoor;
    const int doorX = (door.x0 + door.x1) / 2, doorY = (door.y0 + door.y1) / 2;
    const int belowY = door.y1 + static_cast<int>(std::lround(5.0 / scale));
    constexpr int kBody = 20;
    constexpr int kAsideX = -200, kAsideY = 100;
    ASSERT_TRUE(MoveAndClick(0, -kBody)) << Log();
    ASSERT_TRUE(MoveThenClick(doorX - L::kMemberX, belowY - (L::kMemberY - kBody))) << Log();
    ASSERT_TRUE(MoveMouse(kAsideX, kAsideY));

    // His shirt in the box over the spot: above his ground point, within his frame.
    const SampleCanvas level = SampleBackground::Paint();
    VCPictureTarga shot;
    const auto shirt = [&]() {
        return CountInBox(ShotPixels(shot), level, ox, oy, SampleHumanSprites::Member().shirt,
                          doorX - 12 - ox, belowY - 40 - oy, doorX + 12 - ox, belowY - 8 - oy)
            .coloured;
    };
    constexpr int kShirt = 15;
    // Standing there, not passing by on his way in: shown in this many screenshots in a row.
    constexpr int kStandingShots = 100;
    int shots = 0, standing = 0;
    const auto giveUp = std::chrono::steady_clock::now() + 6min;
    for (; standing < kStandingShots && shots < kWalkShots &&
           std::chrono::steady_clock::now() < giveUp;
         ++shots) {
        ASSERT_TRUE(TakeNextScreenshot(shot)) << Log();
        standing = shirt() >= kShirt ? standing + 1 : 0;
    }
    EXPECT_GE(standing, kStandingShots)
        << "Brannock does not stand below the door after " << shots << " screenshots";

    // The click on the door's middle; the pointer then leaves it, so that the door's highlight
    // does not tint him.
    ASSERT_TRUE(MoveThenClick(doorX - (doorX + kAsideX), doorY - (belowY + kAsideY))) << Log();
    ASSERT_TRUE(MoveMouse(kAsideX, belowY + kAsideY - doorY));
    int shown = kShirt;
    for (int i = 0; i < 400 && shown >= kShirt; ++i) {
        ASSERT_TRUE(TakeNextScreenshot(shot)) << Log();
        shown = shirt();
    }
    EXPECT_LT(shown, kShirt) << "Brannock is still before the door";
    // In, not passing: he stays out of sight.
    for (int i = 0; i < 40 && shown < kShirt; ++i) {
        ASSERT_TRUE(TakeNextScreenshot(shot)) << Log();
        shown = shirt();
    }
    EXPECT_LT(shown, kShirt) << "Brannock came out again";
    EXPECT_EQ(LeaveAndQuit(pid), 0) << Log();
}
