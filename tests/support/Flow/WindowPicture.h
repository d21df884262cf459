// A picture as the window shows it, read back from GL as it is presented: the tests that follow
// what a player sees between pages compare these.
#pragma once

#include "Platform/RenderTarget.h"

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Its pixels as GL reads them, rows from the bottom.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    bool operator==(const WindowPicture&) const = default;
};

// The picture the window shows now, read into `picture` (its storage kept between reads).
inline void ReadWindowPicture(WindowPicture& picture)
{
    picture.width = ViewportSize.width;
    picture.height = ViewportSize.height;
    picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
}
