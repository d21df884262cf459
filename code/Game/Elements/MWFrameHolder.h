// Placeholder for the sprite frame cache that the world owns: the level preparation calls,
// the frame-cache setting and the statistics line. The element subsystem replaces it.
#pragma once

#include <cstdint>
#include <string>

class VCDrawManager;
class VCFile;

class MWFrameHolder {
public:
    // Before the level's second pass, with the level name and its open file.
    void PrepareLevel(const std::string& levelName, VCFile& levelFile);
    void FinishLevel() { ++finishCount; }
    // Appends "%d;%d;%d;%d\n" (paged frames, paged memory, non-paged frames and memory) to
    // the statistics file; nothing when it is not open.
    void WriteStatistics(VCFile& file);

    uint16_t cacheSetting = 40;
    VCDrawManager* drawManager = nullptr;
    uint32_t prepareCount = 0;
    uint32_t finishCount = 0;
};
