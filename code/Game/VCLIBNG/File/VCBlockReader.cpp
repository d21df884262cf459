#include "VCLIBNG/File/VCBlockReader.h"

#include <algorithm>
#include <cstring>

#include "VCLIBNG/File/VCFile.h"

VCBlockReader::VCBlockReader(VCFile& file) : file(file), fileLeft(file.GetBytesLeft()) {}

VCBlockReader::~VCBlockReader() { Finish(); }

bool VCBlockReader::Fill(uint32_t n)
{
    if (end - at >= n) return true;
    if (n > Left()) return false;
    const size_t kept = end - at;
    // A block, or what the file holds when that is less; a record longer than a block gets a
    // buffer of its size. Never more than the file holds.
    const size_t room = std::max<size_t>(n, std::min<size_t>(kBlockBytes, Left()));
    if (capacity < room) {
        auto grown = std::make_unique_for_overwrite<uint8_t[]>(room);
        if (kept != 0) std::memcpy(grown.get(), buffer.get() + at, kept);
        buffer = std::move(grown);
        capacity = room;
    } else if (kept != 0 && at != 0) {
        std::memmove(buffer.get(), buffer.get() + at, kept);
    }
    at = 0;
    end = kept;
    const uint32_t wanted = static_cast<uint32_t>(std::min<size_t>(capacity - kept, fileLeft));
    if (file.Serialize(buffer.get() + kept, wanted) != VCFileNoError) {
        // The file is left where it was; what is in hand stays good.
        fileLeft = 0;
        return false;
    }
    fileLeft -= wanted;
    end += wanted;
    return true;
}

uint8_t* VCBlockReader::Take(uint32_t n)
{
    if (!Fill(n)) return nullptr;
    if (n == 0) return &none;
    uint8_t* taken = buffer.get() + at;
    at += n;
    return taken;
}

bool VCBlockReader::Skip(uint32_t n)
{
    if (n > Left()) return false;
    if (end - at >= n) {
        at += n;
        return true;
    }
    // Past the block in hand: the file seeks over the rest.
    const uint32_t beyond = n - static_cast<uint32_t>(end - at);
    if (file.Seek(static_cast<int32_t>(beyond), 1) != VCFileNoError) return false;
    fileLeft -= beyond;
    at = end = 0;
    return true;
}

bool VCBlockReader::Unread(uint32_t n)
{
    if (n > at) return false;
    at -= n;
    return true;
}

bool VCBlockReader::Finish()
{
    if (finished) return true;
    finished = true;
    const uint32_t ahead = static_cast<uint32_t>(end - at);
    at = end = 0;
    fileLeft = 0;
    return ahead == 0 || file.Seek(-static_cast<int32_t>(ahead), 1) == VCFileNoError;
}
