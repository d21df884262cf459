// Shared GL test environment: one hidden SDL window with an OpenGL 3.2 core context and the
// GL state the start-up gives (vertex array and buffers, the registered shader programs,
// the window as target), created once per test program and kept until the process ends.
// Tests run under Xvfb + llvmpipe.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

class GLTestFixture : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static SDL_Window* Window();
    static SDL_GLContext Context();
    // Makes "shaders" in the working folder point at the source tree's shaders/ (from the
    // MW_SOURCE_DIR that every test gets) unless it already exists.
    static void LinkShaderFolder();
};
