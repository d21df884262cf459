/*
 * Loads a mask record and answers which positions the mask hides. LoadFromLevel reads the flags,
 * which decide whether the profiles and the obstacle index follow, then the box and the encoded
 * bitmap, which it keeps only after IsBitmapSound has walked every row. The hiding tests read the
 * profiles, flags and obstacle filled by that load, and both profile tests go through
 * IsBehindProfile.
 */
#include "World/MWMask.h"

#include "Common/MWRecordReader.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoLine2D.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSightObstacle.h"

namespace {

uint32_t BytesLeft(VCFile& file) { return MWRecordReader::BytesLeft(file); }

// A counted list of (u16 x, u16 y) points; the count is checked against the file before any
// point is stored.
bool ReadProfile(VCFile& file, MWRecordReader& reader, VCGeoPolyLine2DArray& profile)
{
    uint16_t count = 0;
    if (!reader.Read(count)) return false;
    if (static_cast<uint32_t>(count) * 4u > BytesLeft(file)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t x = 0;
        uint16_t y = 0;
        if (!reader.Read(x) || !reader.Read(y)) return false;
        profile.AddPoint(VCGeoPoint2D(static_cast<float>(x), static_cast<float>(y)));
    }
    return true;
}

} // namespace

int MWMask::LoadFromLevel(VCFile& file, MWFastFindGrid& grid)
{
    MWRecordReader reader(file);
    uint8_t flagByte = 0;
    if (!reader.Read(flagByte)) return kLoadFailed;
    flags = flagByte;
    if ((flags & kFlagFootProfile) != 0 && !ReadProfile(file, reader, footProfile))
        return kLoadFailed;
    if ((flags & kFlagPointProfile) != 0) {
        if (!ReadProfile(file, reader, pointProfile)) return kLoadFailed;
        // The index exists only inside the point profile branch, so a record with the elevated
        // flag alone reads none and obstacle stays null; HidesPoint tests for that.
        if ((flags & kFlagElevated) != 0) {
            uint16_t index = 0;
            if (!reader.Read(index)) return kLoadFailed;
            // Only obstacles the sight hunk has already read can carry a mask.
            obstacle = grid.GetBuildObstacle(index);
            if (obstacle == nullptr) return kLoadFailed;
        }
    }
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t size = 0;
    if (!reader.Read(x) || !reader.Read(y) || !reader.Read(width) || !reader.Read(height) ||
        !reader.Read(size))
        return kLoadFailed;
    // The sums are done in int, so 16-bit values do not wrap: x 65000 with width 1000 ends at
    // 66000.
    box = VCGeoBoundingBox2D(VCGeoPoint2D(x, y), VCGeoPoint2D(static_cast<float>(x + width),
                                                              static_cast<float>(y + height)));
    if (size > BytesLeft(file)) return kLoadFailed;
    std::unique_ptr<uint8_t[]> bytes;
    if (size > 0) {
        bytes = std::make_unique<uint8_t[]>(size);
        if (file.Serialize(bytes.get(), size) != VCFileNoError) return kLoadFailed;
    }
    // The sprite drawing decodes rows without bounds: refuse a bitmap that would lead it astray.
    if (!IsBitmapSound(bytes.get(), size, height, (static_cast<uint32_t>(width) + 7u) / 8u))
        return kLoadFailed;
    data = std::move(bytes);
    dataSize = size;
    // The bitmap was read straight from the file, past the reader, so its size is added here.
    return static_cast<int>(reader.Consumed()) + size;
}

bool MWMask::IsBitmapSound(const uint8_t* bytes, uint32_t size, uint32_t rows, uint32_t maxRowBytes)
{
    uint32_t at = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        // Also keeps a null bitmap from being read: with size 0 the first row fails here, and with
        // no rows the loop never runs.
        if (at >= size) return false;
        // A row starts with the length of its encoded bytes: a 2 at offset 0 puts the row in bytes
        // 1 and 2 and the next row at 3.
        const uint32_t rowEnd = at + 1u + bytes[at];
        if (rowEnd > size) return false;
        ++at;
        uint32_t decoded = 0;
        while (at < rowEnd) {
            const uint8_t control = bytes[at++];
            // The low seven bits give the decoded length: 0x85 repeats the next byte 5 times,
            // which fits a box at least 33 pixels wide, while 0x03 is followed by 3 literal bytes.
            const uint32_t count = control & 0x7Fu;
            // A repeat run carries one byte; a literal run carries `count`.
            const uint32_t carried = (control & 0x80u) != 0 ? 1u : count;
            if (carried > rowEnd - at) return false;
            at += carried;
            decoded += count;
            if (decoded > maxRowBytes) return false;
        }
    }
    return true;
}

uint8_t MWMask::GetMaskByte(int position) const
{
    // The sign is tested before the cast to size_t, and with dataSize 0 no position gets through
    // to the null data.
    if (position < 0 || position >= static_cast<int>(dataSize)) return 0;
    return data[static_cast<size_t>(position)];
}

bool MWMask::IsBehindProfile(const VCGeoPolyLine2DArray& profile, const VCGeoPoint2D& point)
{
    const int count = profile.GetPointCount();
    // A profile needs a segment to lie behind.
    if (count < 2) return false;
    const float x = point.x;
    // Compares only the first and last x, so the points must run from left to right. The negated
    // form also turns a NaN x away.
    if (!(x >= profile.GetPoint(0)->x && x <= profile.GetPoint(count - 1)->x)) return false;
    int b = 1;
    while (b < count - 1 && !(x <= profile.GetPoint(b)->x)) ++b;
    // b is the first point at or right of x: with points at 0, 10 and 20, x 10 uses the first
    // segment and x 15 the second.
    const VCGeoLine2D line(*profile.GetPoint(b - 1), *profile.GetPoint(b));
    return line.YAtX(x) > point.y;
}

bool MWMask::IsBehindFootProfile(const VCGeoPoint2D& point) const
{
    return IsBehindProfile(footProfile, point);
}

bool MWMask::IsBehindPointProfile(const VCGeoPoint2D& point) const
{
    return IsBehindProfile(pointProfile, point);
}

bool MWMask::HidesPoint(const MWVector3D& point) const
{
    const VCGeoPoint2D ground(point.x, point.y);
    if (IsBehindPointProfile(ground)) return true;
    if ((flags & kFlagElevated) == 0 || obstacle == nullptr) return false;
    if (!obstacle->groundBox.Contains(ground) || !obstacle->outline.Contains(ground)) return false;
    // With the top at 50, a point at z 40 is hidden, while one at 49.95 is not, since the margin
    // lifts it to 50.05.
    return point.z + kElevatedHideMargin <= obstacle->topTriangle.HeightAt(point.x, point.y);
}
