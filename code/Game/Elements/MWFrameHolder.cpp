#include "Elements/MWFrameHolder.h"

#include "VCLIBNG/File/VCFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>

MWFrameHolder* MWFrameHolder::gInstance = nullptr;

MWFrameHolder::MWFrameHolder() { gInstance = this; }

MWFrameHolder::~MWFrameHolder()
{
    for (const std::unique_ptr<MWFrameRecord>& frame : frames)
        if (frame && frame->paged == 0) delete[] frame->pixels;
    if (gInstance == this) gInstance = nullptr;
}

namespace {

uint16_t ReadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

// The bytes of the file after its current position.
uint32_t BytesLeft(VCFile& file)
{
    const uint32_t at = file.Tell();
    return at < file.GetSize() ? file.GetSize() - at : 0;
}

struct PictureHeader {
    uint32_t length = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// Reads one 10-byte picture header; false when it is cut short or its data does not fit the
// bytes left (kept by the caller: asking the file costs a system call) or the scratch block.
bool ReadPictureHeader(VCFile& file, PictureHeader& header, uint32_t& left)
{
    uint8_t bytes[MWFrameHolder::kPictureHeaderBytes];
    if (file.Serialize(bytes, sizeof bytes) != VCFILE_NO_ERROR) return false;
    left -= sizeof bytes;
    header.length = static_cast<uint32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) |
                    (static_cast<uint32_t>(bytes[3]) << 24);
    header.width = ReadU16(bytes + 4);
    header.height = ReadU16(bytes + 6);
    if (header.length > MWFrameHolder::kMaxPictureBytes || header.length > left) return false;
    left -= header.length;
    return true;
}

} // namespace

bool MWFrameHolder::IsPictureWellFormed(const uint8_t* data, uint32_t length, uint16_t width,
                                        uint16_t height)
{
    uint32_t at = 0;
    for (uint32_t line = 0; line < height; ++line) {
        if (length - at < 4) return false;
        const uint16_t first = ReadU16(data + at);
        const uint16_t last = ReadU16(data + at + 2);
        at += 4;
        // A pair without pixels: the empty line, or any pair whose last lies before its first.
        if (last == 0xFFFF || last < first) continue;
        if (last >= width) return false;
        const uint32_t pixelBytes = 2u * (static_cast<uint32_t>(last - first) + 1u);
        if (length - at < pixelBytes) return false;
        at += pixelBytes;
    }
    return true;
}

int32_t MWFrameHolder::LoadFrames(VCFile& file, uint32_t count, const std::string& fileName,
                                  bool resident, bool skipDarkening)
{
    (void)skipDarkening;
    // Every picture brings at least its header: a count past the bytes left is refused before
    // anything is allocated for it.
    uint32_t left = BytesLeft(file);
    const uint32_t blockStart = left;
    if (count > left / kPictureHeaderBytes) return -1;

    const auto cached = fileIndex.find(fileName);
    if (cached != fileIndex.end()) {
        // Already loaded: skip the block, which must still be the same file.
        if (cached->second.count != count) return -1;
        // The same file again: its picture block is passed over in one step.
        if (cached->second.blockBytes > left) return -1;
        if (cached->second.blockBytes != 0 &&
            file.Seek(static_cast<int32_t>(cached->second.blockBytes), 1) != VCFILE_NO_ERROR)
            return -1;
        return static_cast<int32_t>(cached->second.firstIndex);
    }

    const size_t firstIndex = frames.size();
    if (firstIndex + count > static_cast<size_t>(INT32_MAX)) return -1;
    std::vector<std::unique_ptr<MWFrameRecord>> loaded;
    loaded.reserve(count);
    // A refused file leaves the cache as it was.
    const auto fail = [&loaded]() {
        for (const std::unique_ptr<MWFrameRecord>& frame : loaded) delete[] frame->pixels;
        return -1;
    };
    std::vector<uint8_t> scratch;
    for (uint32_t i = 0; i < count; ++i) {
        PictureHeader header;
        if (!ReadPictureHeader(file, header, left)) return fail();
        scratch.resize(header.length);
        if (header.length != 0 && file.Serialize(scratch.data(), header.length) != VCFILE_NO_ERROR)
            return fail();
        if (!IsPictureWellFormed(scratch.data(), header.length, header.width, header.height))
            return fail();
        auto frame = std::make_unique<MWFrameRecord>();
        frame->width = header.width;
        frame->height = header.height;
        frame->dataLength = header.length;
        // Every picture stays resident for now; paging comes with the staging buffer.
        (void)resident;
        frame->pixels = new uint8_t[header.length == 0 ? 1 : header.length];
        std::copy(scratch.begin(), scratch.end(), frame->pixels);
        loaded.push_back(std::move(frame));
    }
    for (std::unique_ptr<MWFrameRecord>& frame : loaded) frames.push_back(std::move(frame));
    fileIndex[fileName] = FileEntry{static_cast<uint32_t>(firstIndex), count, blockStart - left};
    return static_cast<int32_t>(firstIndex);
}

uint16_t MWFrameHolder::GetFrameWidth(uint32_t index) const
{
    const MWFrameRecord* frame = GetFrame(index);
    return frame ? frame->width : 0;
}

uint16_t MWFrameHolder::GetFrameHeight(uint32_t index) const
{
    const MWFrameRecord* frame = GetFrame(index);
    return frame ? frame->height : 0;
}

const MWFrameRecord* MWFrameHolder::GetFrame(uint32_t index) const
{
    return index < frames.size() ? frames[index].get() : nullptr;
}

void MWFrameHolder::PrepareLevel(const std::string&, VCFile&) { ++prepareCount; }

void MWFrameHolder::WriteStatistics(VCFile& file)
{
    if (!file.IsOpen() || file.IsReading()) return;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%d;%d;%d;%d\n", 0, 0, 0, 0);
    if (length > 0) file.Serialize(line, static_cast<uint32_t>(length));
}
