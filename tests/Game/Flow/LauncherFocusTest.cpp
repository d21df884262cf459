// The game's part of a regained focus: the translator forgets its keys, and an open menu
// keeps the shell from pressing Escape.
#include "Flow/Launcher.h"
#include "Posse/MWGameInputTranslator.h"
#include "UI/MWMenu.h"

#include "Platform/FramePresentation.h"
#include "Platform/Shell.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace {

int EscapesQueued()
{
    SDL_Event events[8];
    const int count = SDL_PeepEvents(events, 8, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP);
    int escapes = 0;
    for (int i = 0; i < count; ++i) escapes += events[i].key.keysym.scancode == SDL_SCANCODE_ESCAPE;
    return escapes;
}

TEST(LauncherFocusTest, TranslatorKeysResetAndMenuHoldsBackEscape)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    ShellSetFocusHook(GameFocusRegained);
    Edition = 1;
    SDL_Event gained{};
    gained.type = SDL_WINDOWEVENT;
    gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_Event lost = gained;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;

    // Nothing exists yet: no menu is open, so Escape goes down and up.
    EXPECT_FALSE(GameFocusRegained());
    ShellEventFilter(lost);
    ShellEventFilter(gained);
    EXPECT_EQ(EscapesQueued(), 2);

    {
        MWGameInputTranslator translator;
        translator.previousKeys[17] = 1;
        translator.previousKeys[255] = 1;
        translator.record.watchMode = 1;
        translator.zoomKeyDown = 1;
        MWMenu menu;
        menu.menuOpen = true;
        ShellEventFilter(lost);
        ShellEventFilter(gained);
        EXPECT_EQ(EscapesQueued(), 0);
        EXPECT_EQ(translator.previousKeys[17], 0);
        EXPECT_EQ(translator.previousKeys[255], 0);
        EXPECT_EQ(translator.record.watchMode, 0);
        EXPECT_EQ(translator.zoomKeyDown, 0);
        menu.menuOpen = false;
        ShellEventFilter(lost);
        ShellEventFilter(gained);
        EXPECT_EQ(EscapesQueued(), 2);
    }
    EXPECT_EQ(MWGameInputTranslator::Current(), nullptr);
    EXPECT_EQ(MWMenu::Current(), nullptr);

    ShellSetFocusHook(nullptr);
    Edition = 0;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
