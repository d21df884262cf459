#include "Launcher.h"

#include "FramePresentation.h"
#include "Language.h"
#include "Shell.h"
#include "ShellClock.h"

#include <SDL.h>

namespace {

// How long the stand-in shows its black window when nobody closes it.
constexpr uint64_t StandInMilliseconds = 5000;

} // namespace

// Stand-in until the game flow exists: it shows what it was started with, so that the
// start-up can be checked from outside, and presents black frames for a while.
void LauncherMain()
{
    SDL_Log("Launcher: edition %d, language %d", static_cast<int>(Edition), LauncherLanguageId());
    const uint64_t start = TickCountMs();
    while (!QuitRequested && TickCountMs() - start < StandInMilliseconds) {
        if (!PresentFrame(RenderTarget{}, nullptr, true))
            break;
        SDL_Delay(16);
    }
}
