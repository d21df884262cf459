// mw_archive_builder: writes a "VELARC" archive from loose files, for the game's data folders.
// Each entry is named exactly as given (backslashes and capitals are kept: readers look entries
// up byte for byte), e.g. "Data\Sounds\Shot.wav=sounds/shot.wav".
#include "ArchiveBuilder/ArchiveWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.pak [ENTRY_NAME=FILE ...]\n", argv[0]);
        return 2;
    }
    ArchiveWriter writer;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t split = arg.find('=');
        if (split == std::string::npos) {
            std::fprintf(stderr, "not ENTRY_NAME=FILE: %s\n", argv[i]);
            return 2;
        }
        const std::string name = arg.substr(0, split);
        const std::string path = arg.substr(split + 1);
        // Names keep a terminating zero in their 80 bytes, so every reader finds their end.
        if (name.empty() || name.size() >= ArchiveWriter::kNameBytes) {
            std::fprintf(stderr, "entry name must be 1 to 79 bytes: %s\n", name.c_str());
            return 1;
        }
        FILE* probe = std::fopen(path.c_str(), "rb");
        if (!probe) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        std::fclose(probe);
        if (!writer.Add(name, ReadBytes(path))) {
            std::fprintf(stderr, "archive too large at %s\n", path.c_str());
            return 1;
        }
    }
    if (!WriteBytes(argv[1], writer.Build())) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
