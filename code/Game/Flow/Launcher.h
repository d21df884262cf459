// The launcher: the game's own main routine, called by main for editions 1 to 3 once the
// platform and the mixer run. It owns the long-lived objects of the game and the loop of menus
// and missions. The small waits that the pages and the mission share lie below it, in the UI.
#pragma once

#include "Common/MWScreenWaits.h"
#include "Common/NarrowToWide.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>
#include <memory>
#include <string>

class VCThreadedInput;
class VCResourceManager;
class MWSound;

// Runs the whole game; 0 when the player quits.
int LauncherMain();

// The input the shared waits read (SetWaitInput), set by the launcher while it runs; a mission
// run without the launcher (a tool's or a test's) names its own, and null again when it is gone.
void SetLauncherInput(VCThreadedInput* input);

// Half the active profile's resolution: where the menus and the mission put the UI mouse.
extern VCGeoPoint2D ScreenCentrePoint;

// The game's part when the window regains the focus during play (installed as the shell's
// focus hook by LauncherMain): resets the input translator's keys; true while a menu is open.
bool GameFocusRegained();

// One mission as the launcher sees it: made, run once for its result, deleted.
class LauncherMission {
public:
    virtual ~LauncherMission() = default;
    virtual uint32_t Run() = 0;
};
using LauncherMissionFactory = std::unique_ptr<LauncherMission> (*)(const std::string& levelName,
                                                                    VCThreadedInput* input,
                                                                    MWSound* sound,
                                                                    VCResourceManager* resources);
// Tests put their own missions in place of MWGame; null restores MWGame.
void SetLauncherMissionFactory(LauncherMissionFactory factory);

// Tests follow the launcher's steps (object creation and deletion, search paths, plays) here.
using LauncherObserver = void (*)(const std::string& step);
void SetLauncherObserver(LauncherObserver observer);
