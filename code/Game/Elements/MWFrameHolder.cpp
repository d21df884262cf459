/*
 * Keeps sprite pictures in one list and draws them by index. LoadFrames checks and recolours each
 * picture, then stores it in memory of its own or in the staging buffer; UseFrame copies a staged
 * picture into the page allocator when it is needed, and PageOut gives that copy back. With paged
 * 0, pixels comes from new[]; otherwise it is null or a page allocator copy, and each must be
 * freed its own way. Staged loads belong between BeginStaging, which PrepareLevel calls, and
 * EndStaging.
 */
#include "Elements/MWFrameHolder.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCBlockReader.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

MWFrameHolder* MWFrameHolder::gInstance = nullptr;

// The newest holder becomes the instance. The destructor clears the pointer only while it still
// names that holder, so destroying an older one does not disturb its successor.
MWFrameHolder::MWFrameHolder() { gInstance = this; }

MWFrameHolder::~MWFrameHolder()
{
    // Paged copies belong to pageAllocator and must not meet delete[].
    for (const std::unique_ptr<MWFrameRecord>& frame : frames)
        if (frame && frame->paged == 0) delete[] frame->pixels;
    if (gInstance == this) gInstance = nullptr;
}

namespace {

constexpr const char* kHolderSource = "code/Game/Elements/MWFrameHolder.cpp";

// Low byte first: 0x34, 0x12 give 0x1234. Reading single bytes works at odd addresses and on any
// host byte order.
uint16_t ReadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

// The bytes of the file after its current position.
struct PictureHeader {
    uint32_t length = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// Takes one 10-byte picture header; false when it is cut short or its data does not fit the
// bytes left.
bool ReadPictureHeader(VCBlockReader& in, PictureHeader& header)
{
    const uint8_t* bytes = in.Take(MWFrameHolder::kPictureHeaderBytes);
    if (bytes == nullptr) return false;
    // The top byte is widened before its shift, because a value of 128 or more shifted by 24 would
    // overflow an int.
    header.length = static_cast<uint32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) |
                    (static_cast<uint32_t>(bytes[3]) << 24);
    header.width = ReadU16(bytes + 4);
    // The last two bytes of the header are consumed but not read.
    header.height = ReadU16(bytes + 6);
    return header.length <= MWFrameHolder::kMaxPictureBytes && header.length <= in.Left();
}

} // namespace

// Walks the picture line by line: a first and a last column, then two bytes for each pixel between
// them, both ends included. It has to pass before the picture is recoloured or decoded. Bytes left
// over after the last line are accepted.
bool MWFrameHolder::IsPictureWellFormed(const uint8_t* data, uint32_t length, uint16_t width,
                                        uint16_t height)
{
    uint32_t at = 0;
    for (uint32_t line = 0; line < height; ++line) {
        // The offset never passes length, so this unsigned difference cannot wrap.
        if (length - at < 4) return false;
        const uint16_t first = ReadU16(data + at);
        const uint16_t last = ReadU16(data + at + 2);
        at += 4;
        // A pair without pixels: the empty line, or any pair whose last lies before its first.
        if (last == 0xFFFF || last < first) continue;
        // Testing last is enough, as first is not greater than last here.
        if (last >= width) return false;
        // First 3 and last 7 make 5 pixels, thus 10 bytes.
        const uint32_t pixelBytes = 2u * (static_cast<uint32_t>(last - first) + 1u);
        if (length - at < pixelBytes) return false;
        at += pixelBytes;
    }
    return true;
}

int32_t MWFrameHolder::LoadFrames(VCFile& file, uint32_t count, const std::string& fileName,
                                  bool resident, bool skipDarkening)
{
    VCBlockReader in(file);
    return LoadFrames(in, count, fileName, resident, skipDarkening);
}

// Answers the index of the file's first frame, with its others following directly, or -1. New
// pictures gather in a local list and join frames only when all of them are good, so no index ever
// points at part of a file.
int32_t MWFrameHolder::LoadFrames(VCBlockReader& in, uint32_t count, const std::string& fileName,
                                  bool resident, bool skipDarkening)
{
    // Every picture brings at least its header: a count past the bytes left is refused before
    // anything is allocated for it.
    const uint32_t blockStart = in.Left();
    // With 95 bytes left there is room for at most 9 headers of 10 bytes, so a count of 10 is
    // refused.
    if (count > blockStart / kPictureHeaderBytes) return -1;

    const auto cached = fileIndex.find(fileName);
    // For a file already known, resident and skipDarkening have no effect: the first load settled
    // both.
    if (cached != fileIndex.end()) {
        // Already loaded: skip the block, which must still be the same file.
        if (cached->second.count != count) return -1;
        // The same file again: its picture block is passed over in one step.
        if (!in.Skip(cached->second.blockBytes)) return -1;
        return static_cast<int32_t>(cached->second.firstIndex);
    }

    const size_t firstIndex = frames.size();
    // Indices are handed out as int32_t, with -1 kept for failure.
    if (firstIndex + count > static_cast<size_t>(INT32_MAX)) return -1;
    std::vector<std::unique_ptr<MWFrameRecord>> loaded;
    loaded.reserve(count);
    // A refused file leaves the cache as it was.
    const int32_t stagedBefore = stagingTotal;
    // Records do not free their pixels, so this does it by hand. The picture being read is not in
    // the list yet, but StorePagedPicture allocates nothing when it refuses one, so nothing leaks.
    const auto fail = [&loaded, this, stagedBefore]() {
        for (const std::unique_ptr<MWFrameRecord>& frame : loaded)
            if (frame->paged == 0) delete[] frame->pixels;
        stagingTotal = stagedBefore;
        if (stagingBuffer.size() > static_cast<size_t>(stagedBefore))
            stagingBuffer.resize(static_cast<size_t>(stagedBefore));
        return -1;
    };
    for (uint32_t i = 0; i < count; ++i) {
        PictureHeader header;
        if (!ReadPictureHeader(in, header)) return fail();
        uint8_t* data = in.Take(header.length);
        if (data == nullptr) return fail();
        if (!IsPictureWellFormed(data, header.length, header.width, header.height)) return fail();
        // Changes the reader's bytes in place, so the copy stored below already carries darkening
        // and tint.
        TransformLoadedPicture(data, header.length, header.height, skipDarkening);
        auto frame = std::make_unique<MWFrameRecord>();
        frame->width = header.width;
        frame->height = header.height;
        frame->dataLength = header.length;
        if (resident) {
            frame->pixels = new uint8_t[header.length == 0 ? 1 : header.length];
            std::copy(data, data + header.length, frame->pixels);
        } else if (!StorePagedPicture(*frame, data)) {
            ReportMessage(0, kHolderSource, __LINE__, "Staging buffer full: %s", fileName.c_str());
            return fail();
        }
        loaded.push_back(std::move(frame));
    }
    for (std::unique_ptr<MWFrameRecord>& frame : loaded) frames.push_back(std::move(frame));
    // The last value is the size of the file's block, which a repeated load skips: two pictures
    // with 100 and 60 data bytes take 180 with their headers.
    fileIndex[fileName] =
        FileEntry{static_cast<uint32_t>(firstIndex), count, blockStart - in.Left()};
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

// Neither pages in nor counts as a use, so the pixels of the returned record may be null; drawing
// goes through UseFrame.
const MWFrameRecord* MWFrameHolder::GetFrame(uint32_t index) const
{
    return index < frames.size() ? frames[index].get() : nullptr;
}

// Has to run before the level's pictures are loaded: without an open window, StorePagedPicture
// gives every picture memory of its own.
void MWFrameHolder::PrepareLevel(const std::string&, VCFile&)
{
    ++prepareCount;
    BeginStaging();
}

bool MWFrameHolder::WriteStatistics(VCFile& file)
{
    // A closed file, or one open for reading, counts as success and nothing is written.
    if (!file.IsOpen() || file.IsReading()) return true;
    Statistics statistics;
    GatherStatistics(statistics);
    // Four numbers of at most 11 characters with their separators and line end take 48, so the
    // line fits.
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%d;%d;%d;%d\n", statistics.pagedOutFrames,
                                     statistics.pagedOutBytes, statistics.inMemoryFrames,
                                     statistics.inMemoryBytes);
    if (length > 0) file.Serialize(line, static_cast<uint32_t>(length));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Staging, paging, decoding, resource pictures and statistics.

bool MWFrameHolder::BeginStaging()
{
    // Pictures of an earlier window point into the buffer about to be reused: they keep their
    // bytes in memory of their own.
    for (const std::unique_ptr<MWFrameRecord>& frame : frames) {
        if (!frame || frame->paged == 0 || frame->stagingLocation == 0) continue;
        if (frame->pixels != nullptr) {
            // Returned to its allocator first, because from here on the record's pixels are
            // released with delete[].
            pageAllocator.Free(frame->pixels);
            frame->pixels = nullptr;
        }
        auto* own = new uint8_t[std::max<uint32_t>(frame->dataLength, 1)];
        // Must happen before the buffer is cleared below, since stagingLocation points into it.
        std::memcpy(own, reinterpret_cast<const uint8_t*>(frame->stagingLocation),
                    frame->dataLength);
        frame->pixels = own;
        frame->stagingLocation = 0;
        // From now on the picture is resident: PageOut leaves it alone and the destructor frees
        // it.
        frame->paged = 0;
    }
    stagingBuffer.clear();
    stagingTotal = 0;
    stagingOff = 0;
    m_stagingOpen = true;
    return stagingOff != 0;
}

// While the window is open the buffer may move as it grows, so records hold offsets; now offset
// 300 becomes the address of byte 300. The early return keeps a second call from adding the base
// twice. Every paged record belongs to this window, because BeginStaging made the earlier ones
// resident.
void MWFrameHolder::EndStaging()
{
    if (!m_stagingOpen) return;
    m_stagingOpen = false;
    for (const std::unique_ptr<MWFrameRecord>& frame : frames)
        if (frame && frame->paged != 0)
            frame->stagingLocation =
                reinterpret_cast<uintptr_t>(stagingBuffer.data() + frame->stagingLocation);
}

// False means only that the picture would exceed the staging limit; the record and the buffer are
// then unchanged.
bool MWFrameHolder::StorePagedPicture(MWFrameRecord& record, const uint8_t* data)
{
    if (!m_stagingOpen || stagingOff != 0) {
        // No window to stage into: the picture stays in memory of its own.
        record.paged = 0;
        record.pixels = new uint8_t[std::max<uint32_t>(record.dataLength, 1)];
        if (record.dataLength != 0) std::memcpy(record.pixels, data, record.dataLength);
        return true;
    }
    // Added in 64 bits so that the sum cannot wrap past the limit.
    if (uint64_t(stagingTotal) + record.dataLength > kStagingBytes) return false;
    // The buffer grows with what is staged, up to its limit: offsets stay valid until the
    // window closes and turns them into addresses.
    record.paged = 1;
    record.stagingLocation = static_cast<uintptr_t>(stagingTotal);
    stagingBuffer.resize(size_t(stagingTotal) + record.dataLength);
    if (record.dataLength != 0)
        std::memcpy(stagingBuffer.data() + stagingTotal, data, record.dataLength);
    stagingTotal += static_cast<int32_t>(record.dataLength);
    return true;
}

void MWFrameHolder::TransformLoadedPicture(uint8_t* data, uint32_t length, uint16_t height,
                                           bool skipDarkening) const
{
    MWEngine* engine = MWEngine::Instance();
    // Without a world there is neither darkening nor a tint to apply.
    if (engine == nullptr) return;
    const std::span<uint8_t> picture(data, length);
    // Darkening needs both the engine's maskFlag and a caller that does not skip it; the tint
    // follows for every picture.
    if (engine->maskFlag != 0 && !skipDarkening)
        MWFramePicture::Darken(picture, height, engine->QueryState(MWEngine::kStateLevelDarkening));
    MWFramePicture::ApplyTint(
        picture, height, static_cast<uint16_t>(engine->QueryState(MWEngine::kStateTintColour)));
}

// Adds one frame and one offset for each picture, even when its surface cannot be read. The record
// then stays unfilled, so the answer plus a picture's number is still its index.
int32_t MWFrameHolder::LoadFramesFromResource(VCResourceManager& resources, uint32_t resourceId,
                                              uint32_t& count, std::vector<VCGeoPoint2D>& offsets)
{
    const auto first = static_cast<int32_t>(frames.size());
    count = resources.GetPictureCount(resourceId);
    VCDrawManager* manager = drawManager != nullptr ? drawManager : VCDrawManager::gInstance;
    for (uint32_t picture = 0; picture < count; ++picture) {
        auto record = std::make_unique<MWFrameRecord>();
        VCSurfaceId surface = 0;
        VCViewport viewport;
        uint16_t x = 0, y = 0, width = 0, height = 0;
        if (!resources.GetSurface(resourceId, static_cast<int32_t>(picture), surface) ||
            manager == nullptr || !manager->LockViewport(surface, viewport, kVCLockRead)) {
            ReportMessage(1, kHolderSource, __LINE__, "Unable to retrieve surface from resource");
        } else {
            std::vector<uint8_t> data;
            if (MWFramePicture::FindCrop(viewport, x, y, width, height))
                data = MWFramePicture::Encode(viewport, x, y, width, height);
            // Released only after Encode, which reads from the locked viewport.
            manager->ReleaseViewport(viewport);
            record->width = width;
            record->height = height;
            record->dataLength = static_cast<uint32_t>(data.size());
            record->pixels = new uint8_t[std::max<size_t>(data.size(), 1)];
            if (!data.empty()) std::memcpy(record->pixels, data.data(), data.size());
            // The tint as at load, without darkening.
            if (MWEngine* engine = MWEngine::Instance(); engine != nullptr)
                MWFramePicture::ApplyTint(
                    {record->pixels, record->dataLength}, height,
                    static_cast<uint16_t>(engine->QueryState(MWEngine::kStateTintColour)));
        }
        // Keeps where the cropped part lay in the surface, so that the caller can draw it in its
        // old place.
        offsets.emplace_back(static_cast<float>(x), static_cast<float>(y));
        frames.push_back(std::move(record));
    }
    return first;
}

// Answers whether the picture is in memory afterwards. A resident one succeeds at once; a failed
// allocation leaves the record as it was.
bool MWFrameHolder::PageIn(uint32_t index)
{
    MWFrameRecord* frame = index < frames.size() ? frames[index].get() : nullptr;
    if (frame == nullptr || frame->paged == 0) return frame != nullptr;
    if (frame->pixels != nullptr) return true;
    // The field is an offset while the window is open and an address once EndStaging has run.
    const uint8_t* source = m_stagingOpen
                                ? stagingBuffer.data() + frame->stagingLocation
                                : reinterpret_cast<const uint8_t*>(frame->stagingLocation);
    if (source == nullptr) return false;
    uint8_t* copy = pageAllocator.Allocate(frame->dataLength);
    if (copy == nullptr) return false;
    if (frame->dataLength != 0) std::memcpy(copy, source, frame->dataLength);
    frame->pixels = copy;
    frame->idleCount = 0;
    return true;
}

void MWFrameHolder::PageOut(uint32_t index)
{
    MWFrameRecord* frame = index < frames.size() ? frames[index].get() : nullptr;
    // Resident pictures keep their data: it exists nowhere else.
    if (frame == nullptr || frame->paged == 0 || frame->pixels == nullptr) return;
    // The staged original stays, so PageIn can make this copy again.
    pageAllocator.Free(frame->pixels);
    frame->pixels = nullptr;
}

// Each draw passes through here. A picture already in memory, resident ones included, counts as a
// hit; one that must be paged in counts as a miss even if that fails. The pixels stay usable until
// PageOut or BeginStaging frees them.
MWFrameRecord* MWFrameHolder::UseFrame(uint32_t index)
{
    MWFrameRecord* frame = index < frames.size() ? frames[index].get() : nullptr;
    if (frame == nullptr) return nullptr;
    if (frame->paged != 0 && frame->pixels == nullptr) {
        ++misses;
        // A picture that cannot be paged in is not drawn.
        if (!PageIn(index)) return nullptr;
    } else {
        ++hits;
    }
    frame->idleCount = 0;
    return frame->pixels != nullptr ? frame : nullptr;
}

// Pages a staged picture in and counts as a hit or a miss, just as a draw does.
void MWFrameHolder::MarkFrameUsed(uint32_t index) { UseFrame(index); }

// Serves the three public draw calls, which differ only in mode and colour. A frame that cannot be
// had is skipped silently.
void MWFrameHolder::Draw(const VCViewport& viewport, uint32_t index,
                         MWFramePicture::DecodeMode mode, uint16_t colour)
{
    const MWFrameRecord* frame = UseFrame(index);
    if (frame == nullptr) return;
    MWFramePicture::Decode(viewport, {frame->pixels, frame->dataLength}, frame->width,
                           frame->height, mode, colour);
}

void MWFrameHolder::DrawFrame(const VCViewport& viewport, uint32_t index)
{
    Draw(viewport, index, MWFramePicture::DecodeMode::Copy, 0);
}

void MWFrameHolder::DrawFrameSilhouette(const VCViewport& viewport, uint32_t index, uint16_t colour)
{
    Draw(viewport, index, MWFramePicture::DecodeMode::Silhouette, colour);
}

void MWFrameHolder::DrawFrameDarkPlaceholders(const VCViewport& viewport, uint32_t index)
{
    Draw(viewport, index, MWFramePicture::DecodeMode::DarkPlaceholders, 0);
}

// Sorts by whether pixels is set, not by paged, so resident pictures count as in memory. The
// staging buffer itself is not counted.
void MWFrameHolder::GatherStatistics(Statistics& out) const
{
    out = Statistics();
    for (const std::unique_ptr<MWFrameRecord>& frame : frames) {
        if (!frame) continue;
        if (frame->pixels == nullptr) {
            ++out.pagedOutFrames;
            out.pagedOutBytes += static_cast<int32_t>(frame->dataLength);
        } else {
            ++out.inMemoryFrames;
            out.inMemoryBytes += static_cast<int32_t>(frame->dataLength);
        }
    }
    out.hits = hits;
    out.misses = misses;
}
