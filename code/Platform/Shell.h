// The platform shell's global state and start-up: arguments, edition, languages, the
// preferences folder, the window and its GL context, the log sink and the fatal-abort path.
// One instance of each, owned by the shell for the life of the process.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// Exit status of FatalAbort: distinct from main's own results (0 other copy, 1 normal end).
inline constexpr int kFatalAbortExitCode = 3;

extern std::vector<std::string> ArgumentList;
extern int32_t Edition;    // 0 none chosen, 1 full game, 2 demo, 3 add-on, 5 leave
extern bool QuitRequested; // the user closed the window; every modal loop ends on it
extern bool WindowFocused;
// Set once when the window loses the focus; whoever handles the loss clears it.
extern uint8_t PlatformFocusLost;
extern uint8_t TextLanguage; // 0 to 5
extern uint8_t DemoLanguage; // 0 to 3
extern std::string PrefPath; // ends in a separator, or "./"
extern SDL_Window* MainWindow;
extern SDL_GLContext gMainContext;
// The boot menu's cursor and click, fed by the event filter while no edition is chosen.
extern int32_t BootCursorX;
extern int32_t BootCursorY;
extern bool BootMenuClick;

// The edition the arguments name: "ridge" 1, "demo" 2, byte-exact; the last one wins; 0 for none.
int32_t EditionFromArguments(const std::vector<std::string>& arguments);

// SDL start-up, log, preferences folder, window, context, GL state and shader programs.
// Every failure ends the process through FatalAbort.
void PlatformInit(int argc, char** argv);

// Loads the GL functions for the current context and clears the errors GLEW's probe leaves
// behind. True when the functions the renderer needs were found; otherwise false, with
// GLEW's own reason in `reason` when it gave one.
bool LoadGLFunctions(const char** reason = nullptr);

// SDL's log output: appends the message and "\n" to log.txt in the working folder.
void LogFileOutput(void* userdata, int category, SDL_LogPriority priority, const char* message);

// Logs "ABORT: <reason>" and ends the process at once, without clean-up.
[[noreturn]] void FatalAbort(const char* reason);

const std::string& GetPrefPath();

// Where every diagnostic of the system is addressed; it discards them unless a test installed
// a sink.
void ReportMessage(int level, const char* sourceFile, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// For tests only: receives every report, formatted (at most 1023 bytes), so a test can see what
// a reader refused and why. nullptr, the default, discards reports again.
using ReportSink = void (*)(int level, const char* sourceFile, int line, const char* text);
void SetReportSink(ReportSink sink);
