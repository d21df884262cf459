// mw_movie_builder FILE [VARIANT]: writes one of our clips (the standard one by default).
#include "MovieBuilder/MovieBuilder.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    // Exit code 2 marks a wrong command line, and 1 a clip that could not be made or an output
    // that failed.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr,
                     "usage: %s FILE [standard|audio-only|video-only|short-sound|mono|"
                     "low-rate|offset|cut|corrupt]\n",
                     argv[0]);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!MovieBuilder::Variant(argc == 3 ? argv[2] : "standard", bytes)) {
        std::fprintf(stderr, "unknown variant or encoder failure\n");
        return 1;
    }
    // The file is opened only once the clip exists, so an unknown variant leaves a file already at
    // that path untouched.
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
