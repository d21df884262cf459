// The launcher: runs the whole game once the platform has started and returns when the
// player quits. Called by main for editions 1 to 3.
#pragma once

void LauncherMain();
