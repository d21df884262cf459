// A mask: a region of the background drawn in front of the elements behind it, with its 1-bit
// run-length bitmap and the profile lines that tell which positions it hides. Created by the
// level's mask hunk and owned by the grid through the layer it was registered on.
#pragma once

#include <cstdint>
#include <memory>

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPolyLine2DArray.h"

class VCFile;
class MWVector3D;
class MWSightObstacle;
class MWFastFindGrid;

class MWMask {
public:
    // Flag bits of the record.
    static constexpr uint32_t kFlagFootProfile = 0x1;
    static constexpr uint32_t kFlagPointProfile = 0x2;
    static constexpr uint32_t kFlagBox = 0x4;
    static constexpr uint32_t kFlagElevated = 0x10;
    // What LoadFromLevel answers for a record that is truncated or does not hold together.
    static constexpr int kLoadFailed = -1;
    // A point this far (or more) below an elevated mask's obstacle top is hidden by it.
    static constexpr float kElevatedHideMargin = 0.1f;

    uint8_t enabled = 1;
    uint32_t flags = 0;
    VCGeoBoundingBox2D box;
    uint16_t dataSize = 0;
    std::unique_ptr<uint8_t[]> data;
    VCGeoPolyLine2DArray footProfile;
    VCGeoPolyLine2DArray pointProfile;
    // Not owned: the obstacle whose top an elevated mask stands on.
    MWSightObstacle* obstacle = nullptr;

    MWMask() = default;
    MWMask(const MWMask&) = delete;
    MWMask& operator=(const MWMask&) = delete;
    ~MWMask() = default;

    // Reads one record and answers its length, or LoadFailed when the record leaves the file,
    // names an obstacle the grid has not read, or its bitmap does not decode inside the box.
    int LoadFromLevel(VCFile& file, MWFastFindGrid& grid);
    // Byte `position` of the encoded bitmap; 0 outside the data.
    uint8_t GetMaskByte(int position) const;
    bool IsBehindFootProfile(const VCGeoPoint2D& point) const;
    bool IsBehindPointProfile(const VCGeoPoint2D& point) const;
    bool HidesPoint(const MWVector3D& point) const;

    // The profile test shared by both profiles: whether the point lies above the profile line
    // (further up the picture) within the profile's x range.
    static bool IsBehindProfile(const VCGeoPolyLine2DArray& profile, const VCGeoPoint2D& point);
    // Whether the encoded bitmap holds `rows` rows whose runs stay inside their rows and the data
    // and decode to at most `maxRowBytes` bytes each.
    static bool IsBitmapSound(const uint8_t* bytes, uint32_t size, uint32_t rows,
                              uint32_t maxRowBytes);
};
