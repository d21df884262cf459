// The frame cache of the running mission: every frame picture of the level's sprite files, run
// coded in RGB565, by frame-cache index, and the index of the sprite files already loaded. The
// world object owns the one holder; sprites read their pictures through it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VCDrawManager;
class VCFile;

// One picture of the cache.
struct MWFrameRecord {
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t dataLength = 0;
    // The run-coded lines; null while a paged picture has no working copy.
    uint8_t* pixels = nullptr;
    // During loading the offset into the staging buffer, afterwards its address; 0 for
    // resident pictures.
    uintptr_t stagingLocation = 0;
    uint8_t paged = 0;
    int32_t idleCount = 0;
};

class MWFrameHolder {
public:
    // The largest picture the loader takes (the size of its scratch block).
    static constexpr uint32_t kMaxPictureBytes = 0x20000;
    // Bytes of the header before each picture's data.
    static constexpr uint32_t kPictureHeaderBytes = 10;

    MWFrameHolder();
    ~MWFrameHolder();
    MWFrameHolder(const MWFrameHolder&) = delete;
    MWFrameHolder& operator=(const MWFrameHolder&) = delete;

    // Reads the picture block of a sprite file (the file stands at its first picture header)
    // and answers the first frame-cache index of its pictures. A file already in the index
    // (keyed on folder and name) is skipped over as a whole and keeps its earlier indexes. Pictures
    // that do not fit the bytes left, lines outside their data or width, and a cached file
    // whose picture count differs answer -1 with the file position unspecified.
    int32_t LoadFrames(VCFile& file, uint32_t count, const std::string& fileName, bool resident,
                       bool skipDarkening);

    // Size of a picture; 0 for an index outside the cache.
    uint16_t GetFrameWidth(uint32_t index) const;
    uint16_t GetFrameHeight(uint32_t index) const;
    // The record of a picture; null for an index outside the cache.
    const MWFrameRecord* GetFrame(uint32_t index) const;
    uint32_t GetFrameCount() const { return static_cast<uint32_t>(frames.size()); }

    // Checks one picture's run-coded lines against its data length and width.
    static bool IsPictureWellFormed(const uint8_t* data, uint32_t length, uint16_t width,
                                    uint16_t height);

    // Every picture; a picture's index here is its frame-cache index.
    std::vector<std::unique_ptr<MWFrameRecord>> frames;
    // First frame-cache index, picture count and picture-block size of each sprite file
    // already loaded.
    struct FileEntry {
        uint32_t firstIndex = 0;
        uint32_t count = 0;
        uint32_t blockBytes = 0;
    };
    std::map<std::string, FileEntry> fileIndex;

    // The world's level preparation calls, the frame-cache setting and the statistics line.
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

    // The holder of the running mission; set by the constructor, cleared by its destructor.
    static MWFrameHolder* gInstance;
};
