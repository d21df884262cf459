// What the plays at the camp's guard share: the way Brannock comes to the ground below the
// store's wall, west of the guard, the camp as such a play opens on, and how a play reads the
// frames it watches.
#pragma once

#include "SampleData/SampleCampLevel.h"
#include "support/Flow/RecordedPlayFixture.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace missionrun {

// Along the store's front to the ground below its wall, west of the guard and out of his cone.
inline const LevelPoint kOutsideFence{SampleCampLevel::kCamp.x0 - 70, 1000};
inline const LevelPoint kBelowWall{SampleCampLevel::kGuardPost.x - 105, 968};
// From there to the edge of the guard's cone, south-west of him.
inline const std::vector<LevelPoint> kToTheConesEdge{
    kOutsideFence, kBelowWall, {SampleCampLevel::kGuardPost.x - 85, 1000}};

class CampGuardPlayFixture : public RecordedPlayFixture {
protected:
    static constexpr uint32_t kSecond = 25;
    static constexpr uint32_t kLastFrame = 3000;
    // Still for this many frames: he has stopped.
    static constexpr uint32_t kStopped = 5;
    // The gaze's eastward part near the end of its sweep.
    static constexpr float kSweptEast = 0.6f;
    // How near his place a stopped member is taken to stand there.
    static constexpr float kAtPlace = 12.0f;
    // The guard's state while he holds his enemies at gunpoint.
    static constexpr int32_t kHoldingAtGunpoint = 5;

    // The camp up to a frame, left at the defeat page: Brannock selected and the view scrolled
    // over the camp, the routes found by the path finder's own thread as in the game.
    static RecordedRun OverTheCamp(uint32_t lastFrame)
    {
        RecordedRun run;
        run.level = SampleCampLevel::kLevelName;
        run.recording = "2 key tap 1\n3 key down Right\n23 key up Right\n";
        run.endPage = "defeat";
        run.leaveKey = SDL_SCANCODE_ESCAPE;
        run.lastFrame = lastFrame;
        run.synchronousRoutes = false;
        return run;
    }
};

} // namespace missionrun
