// The shared GL environment itself: a 3.2 core context that clears and reads back.
#include "support/GLTestFixture.h"

#include <GL/glew.h>

// Clears the default framebuffer to red in the inherited context and reads one pixel back; the
// empty subclass only gives the test its own suite name.
class GLFixtureTest : public GLTestFixture {};

TEST_F(GLFixtureTest, ClearReadsBack)
{
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Major and minor fold into one number, so 3.2 gives 3 * 10 + 2 = 32.
    EXPECT_GE(major * 10 + minor, 32);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 4, 4);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
