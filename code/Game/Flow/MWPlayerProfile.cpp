/*
 * Moves the campaign's mission pointer and runs the play-time clock, where each start and stop
 * pair adds its elapsed milliseconds to one running total.
 */
#include "Flow/MWPlayerProfile.h"

#include "Platform/ShellClock.h"

#include <algorithm>

void MWPlayerProfile::SetCurrentMission(uint32_t index)
{
    currentMission = index;
    // Going back to mission 2 after reaching 5 keeps 5 here.
    highestMission = std::max(highestMission, index);
}

void MWPlayerProfile::AdvanceMission() { SetCurrentMission(currentMission + 1); }

void MWPlayerProfile::StartPlayTime()
{
    // A second start must not move the start time, or the span already running would be lost.
    if (playClockRunning) return;
    playClockStart = TickCountMs();
    playClockRunning = true;
}

void MWPlayerProfile::StopPlayTime()
{
    if (!playClockRunning) return;
    playTimeMs += TickCountMs() - playClockStart;
    playClockRunning = false;
}
