// The frame cache of the running mission: every frame picture of the level's sprite files, run
// coded in RGB565, by frame-cache index, and the index of the sprite files already loaded. The
// world object owns the one holder; sprites read their pictures through it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Elements/MWFramePageAllocator.h"
#include "Elements/MWFramePicture.h"
#include "Elements/MWSpriteRowTable.h"
#include "VCLIBNG/File/VCBlockReader.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class VCDrawManager;
class VCResourceManager;
class VCViewport;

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
    // The same through a block reader, which then stands after the picture block.
    int32_t LoadFrames(VCBlockReader& in, uint32_t count, const std::string& fileName,
                       bool resident, bool skipDarkening);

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
    // Frame size, hot point and rows of each profile already read, keyed on the file's path, a
    // newline and the profile name: a level names the same few profiles for many sprites, and
    // each later sprite takes these (sharing the rows) instead of opening and parsing the file
    // again.
    struct ProfileEntry {
        uint16_t frameWidth = 0;
        uint16_t frameHeight = 0;
        int32_t hotX = 0;
        int32_t hotY = 0;
        uint32_t frameCount = 0;
        MWSpriteRowTable rows;
        std::vector<uint16_t> firstRows;
    };
    std::map<std::string, ProfileEntry> profileIndex;

    // The world's level preparation calls, the frame-cache setting and the statistics line.
    // Before the level's second pass, with the level name and its open file.
    void PrepareLevel(const std::string& levelName, VCFile& levelFile);
    void FinishLevel()
    {
        ++finishCount;
        EndStaging();
    }
    // Appends "%d;%d;%d;%d\n" (frames without pixel data in memory and their bytes, frames
    // with pixel data and their bytes) to the statistics file; nothing when it is not open.
    bool WriteStatistics(VCFile& file);

    uint16_t cacheSetting = 40;
    VCDrawManager* drawManager = nullptr;
    uint32_t prepareCount = 0;
    uint32_t finishCount = 0;

    // The holder of the running mission; set by the constructor, cleared by its destructor.
    static MWFrameHolder* gInstance;

    // ---------------------------------------------------------------------------------------
    // Staging, paging, decoding, resource pictures and statistics.
    // The staging buffer's limit: more paged bytes fail the level's load.
    static constexpr uint32_t kStagingBytes = 0x4000000;

    struct Statistics {
        int32_t pagedOutFrames = 0; // frames without pixel data in memory
        int32_t pagedOutBytes = 0;
        int32_t inMemoryFrames = 0; // frames with pixel data
        int32_t inMemoryBytes = 0;
        int32_t hits = 0;
        int32_t misses = 0;
    };

    // Opens the level's staging window; answers the staging-off flag.
    bool BeginStaging();
    // Closes it: every paged picture's staging offset becomes its address in the buffer.
    void EndStaging();
    bool IsStaging() const { return m_stagingOpen; }
    // The pictures of a resource entry, cropped, coded and tinted as resident pictures; the
    // crop's top-left of each goes to `offsets`. Answers the first new index.
    int32_t LoadFramesFromResource(VCResourceManager& resources, uint32_t resourceId,
                                   uint32_t& count, std::vector<VCGeoPoint2D>& offsets);
    // A paged picture's working copy; false when it could not be made.
    bool PageIn(uint32_t index);
    void PageOut(uint32_t index);
    // Decode a picture into a locked viewport (see MWFramePicture).
    void DrawFrame(const VCViewport& viewport, uint32_t index);
    void DrawFrameSilhouette(const VCViewport& viewport, uint32_t index, uint16_t colour);
    void DrawFrameDarkPlaceholders(const VCViewport& viewport, uint32_t index);
    // Counts a use of a picture as a draw does (paging it in if need be) without decoding it:
    // for a surface that still holds it.
    void MarkFrameUsed(uint32_t index);
    void GatherStatistics(Statistics& out) const;

    std::vector<uint8_t> stagingBuffer;
    VCFile spareFile;
    int32_t misses = 0;
    int32_t hits = 0;
    int32_t stagingTotal = 0;
    uint8_t stagingOff = 0;
    MWFramePageAllocator pageAllocator;

private:
    void Draw(const VCViewport& viewport, uint32_t index, MWFramePicture::DecodeMode mode,
              uint16_t colour);
    // The picture's record with its data in memory, its use counted; null when it has none.
    MWFrameRecord* UseFrame(uint32_t index);
    // The darkening and tint of freshly read picture data.
    void TransformLoadedPicture(uint8_t* data, uint32_t length, uint16_t height,
                                bool skipDarkening) const;
    // Keeps a paged picture's data: staged in the open window, else in memory of its own.
    // False when the staging buffer's limit would be passed.
    bool StorePagedPicture(MWFrameRecord& record, const uint8_t* data);
    bool m_stagingOpen = false;
};
