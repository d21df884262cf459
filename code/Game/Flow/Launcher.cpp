#include "Flow/Launcher.h"

#include "Posse/MWGameInputTranslator.h"
#include "UI/MWMenu.h"

#include "Platform/FramePresentation.h"
#include "Platform/Language.h"
#include "Platform/Shell.h"
#include "Platform/ShellClock.h"

#include <SDL.h>

namespace {

// How long the stand-in shows its black window when nobody closes it.
constexpr uint64_t kStandInMilliseconds = 5000;

} // namespace

bool GameFocusRegained()
{
    // The world object clears its background-valid byte here once it exists.
    if (MWGameInputTranslator* translator = MWGameInputTranslator::Current())
        translator->ResetKeys();
    const MWMenu* menu = MWMenu::Current();
    return menu && menu->menuOpen;
}

// Stand-in until the game flow exists: it shows what it was started with, so that the
// start-up can be checked from outside, and presents black frames for a while.
void LauncherMain()
{
    ShellSetFocusHook(GameFocusRegained);
    SDL_Log("Launcher: edition %d, language %d", static_cast<int>(Edition), LauncherLanguageId());
    const uint64_t start = TickCountMs();
    while (!QuitRequested && TickCountMs() - start < kStandInMilliseconds) {
        if (!PresentFrame(RenderTarget{}, nullptr, true)) break;
        SDL_Delay(16);
    }
}
