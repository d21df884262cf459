/*
 * Forwards calls to the installed hooks, which are kept as a copy. Each hook is tested separately,
 * so one may be left null, and installing a default-constructed record removes both.
 */
#include "Common/MWRunningMission.h"

namespace {

MWRunningMissionHooks gRunningMissionHooks;

} // namespace

void SetRunningMissionHooks(const MWRunningMissionHooks& hooks) { gRunningMissionHooks = hooks; }

uint16_t RunningMissionPlayTime()
{
    return gRunningMissionHooks.playTimeMinutes != nullptr ? gRunningMissionHooks.playTimeMinutes()
                                                           : 0;
}

void ResetRunningMissionQuickActions()
{
    if (gRunningMissionHooks.resetQuickActionButtons != nullptr)
        gRunningMissionHooks.resetQuickActionButtons();
}
