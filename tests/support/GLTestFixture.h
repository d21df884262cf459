// Shared GL test environment: one hidden SDL window with an OpenGL 3.2 core context,
// created once per test program and torn down at exit. Tests run under Xvfb + llvmpipe.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

class GLTestFixture : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static SDL_Window* Window();
    static SDL_GLContext Context();
};
