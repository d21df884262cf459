// The GL start-up every GL benchmark shares: a window with a 3.2 core context and the state the
// game's start-up leaves (vertex array and buffers, the shader programs, the window as target).
#pragma once

// Opens a window of the given size (hidden unless `shown`) and builds the shader programs from
// shaders/ in the working folder, or else from the source tree's, so a benchmark runs from
// anywhere. Prints why and answers false when there is no GL (run it under Xvfb).
bool OpenBenchGL(int width, int height, bool shown = false);
