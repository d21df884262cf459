// mw_sprite_builder DESCRIPTION OUTPUT.mwf: builds a sample sprite file from its text
// description (see SpriteDescription.h), with pictures drawn by code.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "SpriteBuilder/SpriteDescription.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mw_sprite_builder DESCRIPTION OUTPUT.mwf\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "mw_sprite_builder: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    SpriteFile file;
    std::string error;
    if (!ParseSpriteDescription(text.str(), file, error)) {
        std::fprintf(stderr, "mw_sprite_builder: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!WriteSpriteFile(file).WriteFile(argv[2])) {
        std::fprintf(stderr, "mw_sprite_builder: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
