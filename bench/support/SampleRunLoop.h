// The run loop's services a sample mission's benchmark plays with: the draw manager on a
// 1024 x 768 surface, the resources, the threaded input, the menus' object and the sound; a frame
// observer; and a clock whose every reading is 40 ms on, so that the pacing never waits. Needs
// mw_game.
#pragma once

#include "Common/GameClock.h"
#include "Flow/MWGame.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"

#include <cstdint>

class SampleRunLoop {
public:
    explicit SampleRunLoop(MWGame::FrameObserver observer)
    {
        drawManager.Initialize(1024, 768, 1);
        input.Start();
        MWGame::SetFrameObserver(observer);
        SetGameClock(&NoWait());
    }

    // In the order the run loop needs them made.
    VCDrawManager drawManager;
    VCResourceManager resources;
    VCThreadedInput input;
    MWMenu menu;
    MWSound sound;

private:
    static uint32_t JumpingNow()
    {
        static uint32_t now = 0;
        return now += 40;
    }
    static void NoSleep(uint32_t) {}
    static const GameClock& NoWait()
    {
        static const GameClock clock{JumpingNow, NoSleep};
        return clock;
    }
};
