#include "Elements/MWSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AI/MWOrder.h"
#include "AI/MWPathFinder.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWFrameHolder.h"
#include "Elements/MWFramePicture.h"
#include "Elements/MWLocation.h"
#include "Elements/MWMaskRowReader.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWLineDisplayOrder.h"
#include "World/MWMask.h"
#include "World/MWSector.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorRailroad.h"
#include "World/MWSightObstacle.h"

uint32_t MWSprite::movingMobileCount = 0;
std::vector<std::string> MWSprite::sharedEntries;

namespace {

constexpr char kSourcePath[] = "code/Game/Elements/MWSprite.cpp";
// Longest file or profile name of a level record.
constexpr uint16_t kMaxNameBytes = 63;
constexpr char kCharactersFolder[] = "Data\\Characters";
constexpr char kAnimationsFolder[] = "Data\\Animations";
constexpr char kExtension[] = ".mwf";
constexpr uint32_t kHeaderBytes = 30;
constexpr uint32_t kProfileBytes = 116;
constexpr uint32_t kProfileNameBytes = 32;
constexpr uint32_t kRowBytes = 54;
constexpr uint32_t kFrameBytes = 14;
// A loop point that play never reaches.
constexpr uint16_t kUnreachableLoopFrame = 255;
// Mode 4 and 5 start a waiting row when a draw lies below these.
constexpr int32_t kWaitingStartMode4 = 131;
constexpr int32_t kWaitingStartMode5 = 327;
// Mode 7 turns the body for this many ticks at the loop frame.
constexpr uint16_t kTurnTicks = 8;

template <typename T>
bool Read(VCFile& file, T& value)
{
    T staged{};
    if (file.Serialize(&staged, sizeof(T)) != VCFILE_NO_ERROR) return false;
    value = staged;
    return true;
}

uint16_t U16At(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

int32_t I32At(const uint8_t* at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                                (static_cast<uint32_t>(at[2]) << 16) |
                                (static_cast<uint32_t>(at[3]) << 24));
}

// A u16 length and that many bytes; names longer than the reader's buffers are refused.
bool ReadName(VCFile& file, std::string& name, uint32_t& consumed)
{
    uint16_t length = 0;
    if (!Read(file, length) || length > kMaxNameBytes) return false;
    char bytes[kMaxNameBytes];
    if (length != 0 && file.Serialize(bytes, length) != VCFILE_NO_ERROR) return false;
    name.assign(bytes, length);
    consumed += 2u + length;
    return true;
}

// The row count of a profile record: the product of its two factors, as u16.
uint16_t ProfileRowCount(const uint8_t* record)
{
    const uint32_t product =
        static_cast<uint32_t>(I32At(record + 32)) * static_cast<uint32_t>(I32At(record + 66));
    return static_cast<uint16_t>(product);
}

// Multiplies a duration by a factor, saturating at the u16 range (a NaN gives 0).
uint16_t ScaleDuration(uint16_t duration, float factor)
{
    const float scaled = static_cast<float>(duration) * factor;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 65535.0f) return 0xFFFF;
    return static_cast<uint16_t>(scaled);
}

} // namespace

MWSprite::MWSprite()
    : firstRows(kAnimationCount, kNoRow), alternateFirstRows(kAnimationCount, kNoRow),
      frameHolder(MWFrameHolder::gInstance), grid(MWFastFindGrid::Instance)
{}

int32_t MWSprite::OrderId(const MWOrder& order) { return static_cast<int32_t>(order.serial); }

MWSprite::~MWSprite() = default;

// ---------------------------------------------------------------------------------------------
// Level record and sprite files.

uint32_t MWSprite::LoadFromLevel(VCFile& file, int32_t mode)
{
    const uint32_t names = ReadSpriteFile(file, mode);
    if (names == 0) return 0;
    return names + ReadPlacement(file, mode);
}

uint32_t MWSprite::ReadSpriteFile(VCFile& file, int32_t mode)
{
    uint32_t consumed = 0;
    std::string name, profile, alternateName, alternateProfileName;
    if (!ReadName(file, name, consumed) || !ReadName(file, profile, consumed)) return 0;
    const char* folder = mode == kModeEffect ? kAnimationsFolder : kCharactersFolder;
    bool hasAlternate = false;
    if (mode != kModeEffect) {
        uint8_t flag = 0;
        if (!Read(file, flag)) return 0;
        consumed += 1;
        if (flag == 1) {
            if (!ReadName(file, alternateName, consumed) ||
                !ReadName(file, alternateProfileName, consumed))
                return 0;
            hasAlternate = true;
        }
    }

    fileName = name + kExtension;
    ProfileTables main;
    if (!ReadProfileFile(folder, fileName, profile, mode == kModeEffect, false, main)) return 0;
    rows = std::move(main.rows);
    firstRows = std::move(main.firstRows);
    hotPoint = VCGeoVector2D(static_cast<float>(main.hotX), static_cast<float>(main.hotY));
    ReportMessage(1, kSourcePath, __LINE__, "Loading file %s profile %s nb row %d nb frame %d",
                  fileName.c_str(), profile.c_str(), static_cast<int>(rows.size()),
                  static_cast<int>(main.frameCount));

    if (hasAlternate) {
        alternateFileName = alternateName + kExtension;
        ProfileTables alternate;
        if (!ReadProfileFile(folder, alternateFileName, alternateProfileName, false, true,
                             alternate))
            return 0;
        alternateRows = std::move(alternate.rows);
        alternateFirstRows = std::move(alternate.firstRows);
        ReportMessage(
            1, kSourcePath, __LINE__, "Loading file %s altprofile %s nb row %d nb frame %d",
            alternateFileName.c_str(), alternateProfileName.c_str(),
            static_cast<int>(alternateRows.size()), static_cast<int>(alternate.frameCount));
    }
    return consumed;
}

bool MWSprite::ReadProfileFile(const char* folder, const std::string& name,
                               const std::string& profile, bool skipDarkening, bool alternate,
                               ProfileTables& out)
{
    VCFile sprite;
    const std::string path = std::string(folder) + "\\" + name;
    if (sprite.Open(path, VCFile::MODE_READ) != VCFILE_NO_ERROR) {
        ReportMessage(0, kSourcePath, __LINE__,
                      "Unable to read MWF file %s in directory %s, file error", name.c_str(),
                      folder);
        return false;
    }
    uint8_t header[kHeaderBytes];
    if (sprite.Serialize(header, sizeof header) != VCFILE_NO_ERROR) {
        ReportMessage(0, kSourcePath, __LINE__,
                      "Unable to read MWF file %s in directory %s, file error", name.c_str(),
                      folder);
        return false;
    }
    if (U16At(header) != kSpriteFileVersion) {
        ReportMessage(0, kSourcePath, __LINE__,
                      "Incompatible mwf version please check, error on %s", name.c_str());
        return false;
    }
    const uint32_t pictureCount = static_cast<uint32_t>(I32At(header + 2));
    const uint16_t width = U16At(header + 6);
    const uint16_t height = U16At(header + 8);
    if (alternate) {
        frameWidth = std::max(frameWidth, width);
        frameHeight = std::max(frameHeight, height);
    } else {
        frameWidth = width;
        frameHeight = height;
    }

    if (frameHolder == nullptr) return false;
    const int32_t first = frameHolder->LoadFrames(sprite, pictureCount, path, false, skipDarkening);
    if (first < 0) {
        ReportMessage(0, kSourcePath, __LINE__,
                      "Unable to read MWF file %s in directory %s, file error", name.c_str(),
                      folder);
        return false;
    }
    if (!FindProfile(sprite, profile)) {
        ReportMessage(0, kSourcePath, __LINE__, "Unable to read profile named %s from the mwf file",
                      profile.c_str());
        return false;
    }
    if (!ReadRows(sprite, pictureCount, static_cast<uint32_t>(first), out)) {
        ReportMessage(0, kSourcePath, __LINE__,
                      "Unable to read MWF file %s in directory %s, file error", name.c_str(),
                      folder);
        return false;
    }
    return true;
}

bool MWSprite::ReadRows(VCFile& sprite, uint32_t pictureCount, uint32_t firstIndex,
                        ProfileTables& out)
{
    uint8_t record[kProfileBytes];
    if (sprite.Serialize(record, sizeof record) != VCFILE_NO_ERROR) return false;
    out.hotX = I32At(record + 88);
    out.hotY = I32At(record + 92);
    const uint16_t rowCount = ProfileRowCount(record);
    // Each row brings at least its record: refuse a count past the bytes left before
    // allocating for it. The budget is kept here: asking the file costs a system call.
    uint32_t left = sprite.GetBytesLeft();
    if (rowCount > left / kRowBytes) return false;
    out.rows.clear();
    out.rows.reserve(rowCount);
    out.firstRows.assign(kAnimationCount, kNoRow);
    out.frameCount = 0;
    std::vector<uint8_t> entries;
    for (uint32_t r = 0; r < rowCount; ++r) {
        uint8_t rowRecord[kRowBytes];
        if (sprite.Serialize(rowRecord, sizeof rowRecord) != VCFILE_NO_ERROR) return false;
        left -= kRowBytes;
        const uint16_t count = U16At(rowRecord + 4);
        const uint16_t animation = U16At(rowRecord + 20);
        if (animation >= kAnimationCount) return false;
        if (count > left / kFrameBytes) return false;
        left -= count * kFrameBytes;
        auto row = std::make_unique<MWSpriteRow>();
        row->loopFrame = U16At(rowRecord + 6);
        row->rowPoint = VCGeoPoint2D(static_cast<float>(I32At(rowRecord + 10)),
                                     static_cast<float>(I32At(rowRecord + 14)));
        entries.resize(static_cast<size_t>(count) * kFrameBytes);
        if (count != 0 && sprite.Serialize(entries.data(), static_cast<uint32_t>(entries.size())) !=
                              VCFILE_NO_ERROR)
            return false;
        row->frames.resize(count);
        for (uint16_t f = 0; f < count; ++f) {
            const uint8_t* entry = entries.data() + static_cast<size_t>(f) * kFrameBytes;
            const uint16_t picture = U16At(entry);
            if (picture >= pictureCount) return false;
            MWSpriteFrame& frame = row->frames[f];
            frame.frameIndex = firstIndex + picture;
            frame.duration = U16At(entry + 2);
            frame.step = U16At(entry + 4);
            frame.offset = VCGeoPoint2D(static_cast<float>(static_cast<int16_t>(U16At(entry + 6))),
                                        static_cast<float>(static_cast<int16_t>(U16At(entry + 8))));
            frame.eventId = U16At(entry + 10);
        }
        row->ComputeStepLength();
        if (out.firstRows[animation] == kNoRow) out.firstRows[animation] = static_cast<uint16_t>(r);
        out.frameCount += count;
        out.rows.push_back(std::move(row));
    }
    return true;
}

bool MWSprite::FindProfile(VCFile& spriteFile, const std::string& profileName)
{
    uint16_t count = 0;
    if (!Read(spriteFile, count)) return false;
    uint32_t left = spriteFile.GetBytesLeft();
    for (uint32_t p = 0; p < count; ++p) {
        uint8_t record[kProfileBytes];
        if (spriteFile.Serialize(record, sizeof record) != VCFILE_NO_ERROR) return false;
        left -= kProfileBytes;
        const char* text = reinterpret_cast<const char*>(record);
        const std::string name(text, strnlen(text, kProfileNameBytes));
        if (name == profileName)
            return spriteFile.Seek(-static_cast<int32_t>(kProfileBytes), 1) == VCFILE_NO_ERROR;
        const uint16_t rowCount = ProfileRowCount(record);
        for (uint32_t r = 0; r < rowCount; ++r) {
            uint8_t rowRecord[kRowBytes];
            if (spriteFile.Serialize(rowRecord, sizeof rowRecord) != VCFILE_NO_ERROR) return false;
            left -= kRowBytes;
            const uint32_t skip = kFrameBytes * U16At(rowRecord + 4);
            if (skip > left) return false;
            left -= skip;
            if (skip != 0 && spriteFile.Seek(static_cast<int32_t>(skip), 1) != VCFILE_NO_ERROR)
                return false;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Placement.

namespace {

struct RawBox {
    uint16_t x1, y1, x2, y2;
    int32_t CentreX() const { return (static_cast<int32_t>(x1) + x2) / 2; }
    int32_t CentreY() const { return (static_cast<int32_t>(y1) + y2) / 2; }
    // The box relative to its own centre.
    VCGeoBoundingBox2D Centred() const
    {
        const int32_t cx = CentreX(), cy = CentreY();
        return VCGeoBoundingBox2D(static_cast<float>(x1 - cx), static_cast<float>(y1 - cy),
                                  static_cast<float>(x2 - cx), static_cast<float>(y2 - cy));
    }
};

RawBox BoxAt(const uint8_t* at) { return {U16At(at), U16At(at + 2), U16At(at + 4), U16At(at + 6)}; }

uint16_t PathBodyBoxCount()
{
    MWEngine* engine = MWEngine::Instance();
    return engine != nullptr && engine->pathFinder ? engine->pathFinder->GetPathBodyBoxCount() : 0;
}

// The box after its footprint index in a placement record; an index the path graph does not
// hold is reported and kept (the path finder checks it again).
RawBox CheckedPathBox(const uint8_t* record, size_t indexAt, const char* which)
{
    const RawBox box = BoxAt(record + indexAt + 1);
    if (record[indexAt] >= PathBodyBoxCount())
        ReportMessage(1, kSourcePath, __LINE__,
                      "VERBOTEN : Pathfinder graph does not contain the %sindex %d corresponding "
                      "to box ((%d,%d),(%d,%d)) !",
                      which, record[indexAt], box.x1, box.y1, box.x2, box.y2);
    return box;
}

} // namespace

uint32_t MWSprite::ReadPlacement(VCFile& file, int32_t mode)
{
    if (mode == kModeActor) return ReadActorPlacement(file);
    if (mode == kModeEffect) return ReadEffectPlacement(file);
    return ReadObjectPlacement(file);
}

uint32_t MWSprite::ReadActorPlacement(VCFile& file)
{
    uint8_t record[30];
    if (file.Serialize(record, sizeof record) != VCFILE_NO_ERROR) return 0;
    const RawBox standing = CheckedPathBox(record, 0, "");
    standingBoxIndex = record[0];
    standingBox = standing.Centred();
    const RawBox lying = CheckedPathBox(record, 9, "(alternate) ");
    lyingBoxIndex = record[9];
    lyingBox = lying.Centred();
    hotPoint =
        VCGeoVector2D(static_cast<float>(lying.CentreX()), static_cast<float>(lying.CentreY()));

    SetTopLeft(VCGeoPoint2D(U16At(record + 18), U16At(record + 20)));
    UpdateAnchor();
    layer = U16At(record + 22);
    motionArea = grid != nullptr ? grid->GetSector(U16At(record + 24)) : nullptr;
    if (motionArea == nullptr || (motionArea->kindBits & 3) != 3)
        ReportMessage(1, kSourcePath, __LINE__,
                      "VERBOTEN : Character not lying on motion area (%f,%f) !",
                      static_cast<double>(groundPoint.x), static_cast<double>(groundPoint.y));
    PlaceOnViewArea(U16At(record + 26), false);
    projectionValue = record[28];
    Update();
    depth = worldPoint.y;
    previousWorldPoint = worldPoint;
    previousGroundPoint = groundPoint;
    direction = targetDirection = static_cast<uint16_t>(record[29] & 15);
    currentRow = record[29];
    currentFrame = 0;
    return sizeof record;
}

uint32_t MWSprite::ReadEffectPlacement(VCFile& file)
{
    uint8_t record[6];
    if (file.Serialize(record, sizeof record) != VCFILE_NO_ERROR) return 0;
    const float height = U16At(record + 4);
    worldPoint =
        MWVector3D(U16At(record) + hotPoint.x, U16At(record + 2) + hotPoint.y + height, height);
    validFlags = kWorldValid;
    Update();
    depth = worldPoint.y;
    return sizeof record;
}

uint32_t MWSprite::ReadObjectPlacement(VCFile& file)
{
    uint8_t head[3];
    if (file.Serialize(head, sizeof head) != VCFILE_NO_ERROR) return 0;
    placed = head[0] == 0 ? 1 : 0;
    ownerIndex = U16At(head + 1);
    SetTopLeft(VCGeoPoint2D(0.0f, 0.0f));
    uint32_t consumed = sizeof head;
    if (placed != 0) {
        uint8_t record[14];
        if (file.Serialize(record, sizeof record) != VCFILE_NO_ERROR) return 0;
        consumed += sizeof record;
        SetTopLeft(VCGeoPoint2D(U16At(record), U16At(record + 2)));
        UpdateAnchor();
        layer = U16At(record + 4);
        motionArea = grid != nullptr ? grid->GetSector(U16At(record + 6)) : nullptr;
        PlaceOnViewArea(U16At(record + 8), true);
        direction = targetDirection = static_cast<uint16_t>(U16At(record + 10) & 15);
        const uint16_t animation = U16At(record + 12);
        currentFrame = 0;
        if (animation < kAnimationCount && firstRows[animation] != kNoRow) {
            currentAnimation = animation;
            currentRow = firstRows[animation];
        } else {
            // The profile lacks it: animation 7, else the lowest animation that has rows.
            currentAnimation = kAnimationCount;
            if (firstRows[7] != kNoRow) currentAnimation = 7;
            for (uint32_t a = 0; a < kAnimationCount && currentAnimation == kAnimationCount; ++a)
                if (firstRows[a] != kNoRow) currentAnimation = static_cast<int32_t>(a);
            currentRow = 0;
        }
    }
    standingBox = VCGeoBoundingBox2D(-2.0f, -2.0f, 2.0f, 2.0f);
    Update();
    depth = worldPoint.y;
    return consumed;
}

void MWSprite::PlaceOnViewArea(uint16_t index, bool object)
{
    if (index == 0) return;
    MWSightObstacle* obstacle = nullptr;
    if (grid != nullptr && index < grid->GetSightObstacleTable().size())
        obstacle = grid->GetSightObstacleTable()[index];
    // An index past the grid's table is no view area at all.
    if (obstacle == nullptr || (obstacle->flags & 4) == 0) {
        const double x = groundPoint.x, y = groundPoint.y;
        if (object)
            ReportMessage(1, kSourcePath, __LINE__,
                          "VERBOTEN : Object not lying on view area (%f,%f) !", x, y);
        else
            ReportMessage(1, kSourcePath, __LINE__,
                          "VERBOTEN : Character not lying on view area (%f,%f) !", x, y);
        if (obstacle == nullptr) return;
    }
    SetViewArea(obstacle);
    const VCGeoPoint2D ground(topLeft.x + hotPoint.x, topLeft.y + hotPoint.y);
    const VCGeoBoundingBox2D& box =
        obstacle->drawnTopBox.IsValid() ? obstacle->drawnTopBox : obstacle->groundBox;
    if (box.Contains(ground)) return;
    if (object)
        ReportMessage(1, kSourcePath, __LINE__,
                      "VERBOTEN : Object lying on wrong view area (%f,%f) !",
                      static_cast<double>(ground.x), static_cast<double>(ground.y));
    else
        ReportMessage(1, kSourcePath, __LINE__,
                      "VERBOTEN : Character lying on wrong view area (%f,%f) !",
                      static_cast<double>(ground.x), static_cast<double>(ground.y));
}

// ---------------------------------------------------------------------------------------------
// Profiles.

bool MWSprite::CopyProfileFrom(const MWSprite& other)
{
    rows.clear();
    for (const std::unique_ptr<MWSpriteRow>& row : other.rows)
        rows.push_back(std::make_unique<MWSpriteRow>(*row));
    firstRows = other.firstRows;
    fileName = other.fileName;
    frameWidth = other.frameWidth;
    frameHeight = other.frameHeight;
    hotPoint = other.hotPoint;
    standingBox = other.GetPostureRect(other.posture);
    return true;
}

bool MWSprite::BuildFromFrames(uint32_t firstIndex, uint16_t count, uint16_t duration,
                               uint16_t step, const std::vector<VCGeoPoint2D>& offsets)
{
    rows.clear();
    frameWidth = 0;
    frameHeight = 0;
    return SetRowFromFrames(0, firstIndex, count, duration, step, offsets);
}

bool MWSprite::SetRowFromFrames(uint16_t row, uint32_t firstIndex, uint16_t count,
                                uint16_t duration, uint16_t step,
                                const std::vector<VCGeoPoint2D>& offsets)
{
    auto built = std::make_unique<MWSpriteRow>();
    built->frames.resize(count);
    for (uint16_t f = 0; f < count; ++f) {
        MWSpriteFrame& frame = built->frames[f];
        frame.frameIndex = firstIndex + f;
        frame.duration = duration;
        frame.step = step;
        frame.offset = f < offsets.size() ? offsets[f] : VCGeoPoint2D();
        if (frameHolder != nullptr) {
            frameWidth = std::max(frameWidth, frameHolder->GetFrameWidth(frame.frameIndex));
            frameHeight = std::max(frameHeight, frameHolder->GetFrameHeight(frame.frameIndex));
        }
    }
    built->ComputeStepLength();
    if (rows.size() <= row) rows.resize(static_cast<size_t>(row) + 1);
    for (std::unique_ptr<MWSpriteRow>& slot : rows)
        if (!slot) slot = std::make_unique<MWSpriteRow>();
    rows[row] = std::move(built);
    return true;
}

void MWSprite::SwitchProfile()
{
    alternateProfile = alternateProfile != 0 ? 0 : 1;
    for (uint32_t a = 0; a < kAnimationCount; ++a) std::swap(firstRows[a], alternateFirstRows[a]);
}

// ---------------------------------------------------------------------------------------------
// Queries.

const MWSpriteRow* MWSprite::GetRow(uint32_t row) const
{
    const auto& active = ActiveRows();
    return row < active.size() ? active[row].get() : nullptr;
}

const MWSpriteRow* MWSprite::GetAnimationRow(uint32_t animation, uint16_t rowOffset) const
{
    if (animation >= kAnimationCount || firstRows[animation] == kNoRow) return nullptr;
    return GetRow(static_cast<uint32_t>(firstRows[animation]) + rowOffset);
}

const MWSpriteFrame* MWSprite::GetFrame(uint16_t row, uint16_t frame) const
{
    const MWSpriteRow* found = GetRow(row);
    return found != nullptr && frame < found->frames.size() ? &found->frames[frame] : nullptr;
}

uint16_t MWSprite::GetLoopFrame(uint16_t row) const
{
    const MWSpriteRow* found = GetRow(row);
    return found ? found->loopFrame : 0;
}

uint16_t MWSprite::GetRowFrameCount(uint16_t row) const
{
    const MWSpriteRow* found = GetRow(row);
    return found ? found->GetFrameCount() : 0;
}

uint32_t MWSprite::GetFrameIndex(uint16_t row, uint16_t frame) const
{
    const MWSpriteFrame* found = GetFrame(row, frame);
    return found ? found->frameIndex : 0;
}

uint16_t MWSprite::GetFrameDuration(uint16_t row, uint16_t frame) const
{
    const MWSpriteFrame* found = GetFrame(row, frame);
    return found ? found->duration : 0;
}

uint16_t MWSprite::GetFrameStepLength(uint16_t row, uint16_t frame) const
{
    const MWSpriteFrame* found = GetFrame(row, frame);
    return found ? found->step : 0;
}

VCGeoPoint2D MWSprite::GetFrameHotPoint(uint16_t row, uint16_t frame) const
{
    const MWSpriteFrame* found = GetFrame(row, frame);
    return found ? found->offset : VCGeoPoint2D();
}

VCGeoPoint2D MWSprite::GetCurrentFrame() const
{
    return GetFrameHotPoint(currentRow, currentFrame);
}

VCGeoPoint2D MWSprite::GetCurrentRowHotPoint(uint16_t row) const
{
    const MWSpriteRow* found = GetRow(row);
    return found ? found->rowPoint : VCGeoPoint2D();
}

VCGeoPoint2D MWSprite::GetRowHotPoint(uint32_t animation, uint16_t rowDirection) const
{
    const MWSpriteRow* found = GetAnimationRow(animation, rowDirection);
    return found ? found->rowPoint : VCGeoPoint2D();
}

void MWSprite::GetAttachPoint(VCGeoPoint2D& out) const
{
    const VCGeoPoint2D rowPoint = GetCurrentRowHotPoint(currentRow);
    out = VCGeoPoint2D(topLeft.x + rowPoint.x, topLeft.y + rowPoint.y);
}

uint16_t MWSprite::GetFrameWidth() const
{
    const MWSpriteFrame* found = GetFrame(currentRow, currentFrame);
    return found && frameHolder ? frameHolder->GetFrameWidth(found->frameIndex) : 0;
}

uint16_t MWSprite::GetFrameHeight() const
{
    const MWSpriteFrame* found = GetFrame(currentRow, currentFrame);
    return found && frameHolder ? frameHolder->GetFrameHeight(found->frameIndex) : 0;
}

float MWSprite::GetAnimationDistance(uint32_t animation) const
{
    const MWSpriteRow* row = GetAnimationRow(animation, 0);
    if (row == nullptr) return 0.0f;
    uint32_t sum = 0;
    for (const MWSpriteFrame& frame : row->frames) sum += frame.step;
    return static_cast<float>(sum);
}

void MWSprite::GetFramesExtent(VCGeoBoundingBox2D& out) const
{
    out.Clear();
    for (const std::unique_ptr<MWSpriteRow>& row : ActiveRows())
        for (const MWSpriteFrame& frame : row->frames) {
            const float w = frameHolder ? frameHolder->GetFrameWidth(frame.frameIndex) : 0;
            const float h = frameHolder ? frameHolder->GetFrameHeight(frame.frameIndex) : 0;
            out.IncludePoint(frame.offset);
            out.IncludePoint(VCGeoPoint2D(frame.offset.x + w, frame.offset.y + h));
        }
}

bool MWSprite::IsSinglePixelFrame() const { return GetFrameWidth() == 1 && GetFrameHeight() == 1; }

uint16_t MWSprite::PollFrameSound()
{
    if (tick != 0) {
        lastEvent = 0;
        return 0;
    }
    const MWSpriteFrame* found = GetFrame(currentRow, currentFrame);
    const uint16_t event = found ? found->eventId : 0;
    if (event == lastEvent) return 0;
    lastEvent = event;
    return event;
}

float MWSprite::DistanceToHotPoint(uint32_t animation) const
{
    const VCGeoPoint2D rowPoint = GetRowHotPoint(animation, direction);
    const float dx = topLeft.x + rowPoint.x - groundPoint.x;
    const float dy = topLeft.y + rowPoint.y - groundPoint.y;
    return std::sqrt(dx * dx + dy * dy);
}

// ---------------------------------------------------------------------------------------------
// Playback.

bool MWSprite::SetAnimationRow(uint32_t animation, uint16_t directionOffset)
{
    currentRow = animation < kAnimationCount
                     ? static_cast<uint16_t>(firstRows[animation] + directionOffset)
                     : kNoRow;
    currentFrame = 0;
    tick = 0;
    currentAnimation = static_cast<int32_t>(animation);
    return true;
}

bool MWSprite::SetAnimationMode(uint32_t animation, int32_t mode)
{
    if (static_cast<int32_t>(animation) == currentAnimation) return false;
    currentAnimation = static_cast<int32_t>(animation);
    const uint16_t count = GetRowFrameCount(currentRow);
    const uint16_t last = count == 0 ? 0 : static_cast<uint16_t>(count - 1);
    switch (mode) {
    case 1: break;
    case 6: {
        // The loop frame of the animation's first row, kept inside the current row.
        const MWSpriteRow* first = GetAnimationRow(animation, 0);
        currentFrame = std::min<uint16_t>(first ? first->loopFrame : 0, last);
        tick = 0xFFFF;
        break;
    }
    case 10:
        currentFrame = 0;
        tick = 0;
        break;
    case 12:
    case 13:
        currentFrame = last;
        tick = 0xFFFF;
        break;
    default:
        if (mode >= 0 && mode <= 13) {
            currentFrame = 0;
            tick = 0xFFFF;
        }
        break;
    }
    velocity = MWVector3D();
    return true;
}

bool MWSprite::StepAnimation(int32_t mode) { return StepRow(mode, 1.0f, false); }

bool MWSprite::StepAnimationScaled(float factor, int32_t mode)
{
    if (mode != 0 && mode != 6) return false;
    return StepRow(mode, factor, true);
}

bool MWSprite::StepRow(int32_t mode, float factor, bool scaled)
{
    const MWSpriteRow* row = GetRow(currentRow);
    if (row == nullptr || row->frames.empty()) return false;
    const int32_t count = static_cast<int32_t>(row->frames.size());
    // A frame from a save, a placement or another row is brought back into this one.
    if (currentFrame >= count) currentFrame = 0;
    const auto duration = [&](int32_t f) -> uint16_t {
        const uint16_t d = row->frames[static_cast<size_t>(f)].duration;
        return scaled ? ScaleDuration(d, factor) : d;
    };
    // One tick on the current frame, moving on by `by` frames when it is used up.
    const auto advance = [&](int32_t by) {
        tick = static_cast<uint16_t>(tick + 1);
        if (tick > duration(currentFrame)) {
            tick = 0;
            int32_t next = currentFrame + by;
            if (next >= count) next = 0;
            currentFrame = static_cast<uint16_t>(next);
        }
    };
    const int32_t last = count - 1;
    switch (mode) {
    case 0:
    case 6:
        advance(1);
        return currentFrame == last && (tick == duration(last) || duration(last) == 0);
    case 1: advance(1); return false;
    case 2:
        tick = 0;
        if (currentFrame + 1 >= count) {
            currentFrame = 0;
            return true;
        }
        ++currentFrame;
        return false;
    case 3:
        advance(2);
        return count >= 2 && currentFrame == count - 2 && tick == duration(count - 2);
    case 4:
    case 5:
        if (currentFrame == 0 && tick == 0) {
            const int32_t threshold = mode == 4 ? kWaitingStartMode4 : kWaitingStartMode5;
            if (ShellRand() >= threshold) return false;
        }
        advance(1);
        return false;
    case 7:
        if (currentFrame == row->loopFrame) {
            tick = static_cast<uint16_t>(tick + 1);
            if (tick <= kTurnTicks) {
                direction = static_cast<uint16_t>((direction + 14) & 15);
                targetDirection = static_cast<uint16_t>((targetDirection + 14) & 15);
            } else {
                tick = 0;
                currentFrame =
                    static_cast<uint16_t>(currentFrame + 1 >= count ? 0 : currentFrame + 1);
            }
        } else {
            advance(1);
        }
        return currentFrame == last && tick == duration(last);
    case 8:
        if (currentFrame < last) advance(1);
        return false;
    case 9:
        if (currentFrame < last - 1) advance(1);
        return false;
    case 11: currentFrame = 0; return false;
    case 12: currentFrame = static_cast<uint16_t>(last); return false;
    case 13:
        tick = static_cast<uint16_t>(tick + 1);
        if (tick > duration(currentFrame)) {
            tick = 0;
            currentFrame = static_cast<uint16_t>(currentFrame == 0 ? last : currentFrame - 1);
        }
        return currentFrame == 0 && (tick == duration(0) || duration(0) == 0);
    default: return false;
    }
}

void MWSprite::SetLoopPoint(uint32_t animation)
{
    const MWSpriteRow* row = GetAnimationRow(animation, 0);
    const uint32_t count = row ? row->frames.size() : 0;
    if (count == 0) {
        loopFrame = kUnreachableLoopFrame;
        loopTick = 0;
        return;
    }
    const uint16_t l = row->loopFrame;
    const auto duration = [row](uint32_t f) { return row->frames[f].duration; };
    if (count == 1 && duration(0) < 2) {
        loopFrame = 761;
        loopTick = 1984;
    } else if (l == 0) {
        loopFrame = duration(0) != 0 ? 0 : 1;
        loopTick = duration(0) != 0 ? 1 : 0;
    } else if (l < count - 1) {
        loopFrame = l;
        loopTick = 0;
    } else if (l > 1 && count >= 2) {
        loopFrame = static_cast<uint16_t>(count - 2);
        loopTick = duration(count - 2);
    } else {
        loopFrame = kUnreachableLoopFrame;
        loopTick = 0;
    }
}

bool MWSprite::ResolvePlayableRow(uint32_t& animation)
{
    if (animation < kAnimationCount) {
        const int32_t at = substitutedAnimations.IndexOf(static_cast<int32_t>(animation), true);
        if (at >= 0) {
            const int32_t* substitute = substitutes.GetAt(at);
            if (substitute != nullptr) animation = static_cast<uint32_t>(*substitute);
        }
    }
    const MWSpriteRow* row = GetAnimationRow(animation, direction);
    if (animation >= kAnimationCount || firstRows[animation] == kNoRow) {
        ReportMessage(1, kSourcePath, __LINE__,
                      "Trying to play non-existing animation %u of sprite %s", animation,
                      (alternateProfile ? alternateFileName : fileName).c_str());
        return false;
    }
    // The row of this direction must exist and hold frames.
    if (row == nullptr || row->frames.empty()) return false;
    currentRow = static_cast<uint16_t>(firstRows[animation] + direction);
    return true;
}

int32_t MWSprite::PlayAnimation(const MWOrder* order, uint32_t animation, int32_t mode,
                                bool restart)
{
    if (!ResolvePlayableRow(animation)) return kPlayMissing;
    int32_t result = kPlayRunning;
    bool ended = false;
    bool started = false;
    if (order != nullptr && OrderId(*order) != lastOrderId) {
        lastOrderId = OrderId(*order);
        if (restart) {
            currentAnimation = static_cast<int32_t>(animation);
            currentFrame = 0;
            tick = 0xFFFF;
            SetLoopPoint(animation);
            started = true;
        }
    }
    if (!started && SetAnimationMode(animation, mode)) {
        SetLoopPoint(animation);
        started = true;
    }
    if (started) {
        result = kPlayStarted;
    } else {
        ended = StepAnimation(mode);
        if (currentFrame == loopFrame && tick == loopTick) result = kPlayLoopPoint;
    }
    if (ended) {
        ReleaseCurrentRow();
        result = kPlayEnded;
    }
    return result;
}

int32_t MWSprite::AdvanceAnimation(int32_t mode)
{
    const bool ended = StepAnimation(mode);
    if (ended) return kPlayEnded;
    return tick == 0 && currentFrame == GetLoopFrame(currentRow) ? kPlayLoopPoint : kPlayRunning;
}

int32_t MWSprite::PlayAnimationScaled(float factor, int32_t mode)
{
    if (StepAnimationScaled(factor, mode)) {
        ReleaseCurrentRow();
        return kPlayEnded;
    }
    return tick == 0 && currentFrame == GetLoopFrame(currentRow) ? kPlayLoopPoint : kPlayRunning;
}

bool MWSprite::FreezeAnimation(bool atEnd)
{
    const uint16_t count = GetRowFrameCount(currentRow);
    currentFrame = atEnd && count != 0 ? static_cast<uint16_t>(count - 1) : 0;
    tick = 0xFFFF;
    return true;
}

bool MWSprite::SyncFrameFrom(const MWSprite& other)
{
    const uint16_t count = GetRowFrameCount(currentRow);
    if (other.currentFrame < count) {
        currentFrame = other.currentFrame;
        return other.tick == 0 && other.currentFrame > 1;
    }
    currentFrame = count != 0 ? static_cast<uint16_t>(count - 1) : 0;
    return false;
}

void MWSprite::SaveAnimationState()
{
    savedRow = currentRow;
    savedFrame = currentFrame;
    savedTick = tick;
    savedAnimation = currentAnimation;
}

void MWSprite::RestoreAnimationState()
{
    currentRow = savedRow;
    currentFrame = savedFrame;
    tick = savedTick;
    currentAnimation = savedAnimation;
}

void MWSprite::SetAnimationSubstitute(int32_t animation, int32_t substitute)
{
    const int32_t at = substitutedAnimations.IndexOf(animation, true);
    if (at >= 0) {
        int32_t* slot = substitutes.GetAt(at);
        if (slot != nullptr) *slot = substitute;
        return;
    }
    substitutedAnimations.AddTail(animation);
    substitutes.AddTail(substitute);
}

void MWSprite::RemoveAnimationSubstitute(int32_t animation)
{
    const int32_t at = substitutedAnimations.IndexOf(animation, true);
    if (at < 0) return;
    substitutedAnimations.RemoveAt(at);
    substitutes.RemoveAt(at);
}

// Every picture is resident for now: there is no working copy to give back.
bool MWSprite::ReleaseCurrentRow() { return true; }

void MWSprite::PreloadCurrentAnimation() { ++preloadCount; }

void MWSprite::SetDepthNear(const MWElementActor* actor, bool behind)
{
    ++depthPlacements;
    const MWSprite* other = actor != nullptr ? actor->sprite : nullptr;
    if (other != nullptr)
        depth = behind ? other->depth - 0.001f : other->depth + 0.001f;
    else
        depth = worldPoint.y;
}

void MWSprite::ComputeDisplayLayer(int32_t mode)
{
    ++displayLayerComputations;
    int32_t level = -static_cast<int32_t>(movingMobileCount);
    if (grid != nullptr) {
        // Display-order lines lie on layer 0 whatever the sprite's layer.
        CursorList<MWLine*> lines;
        const VCGeoSegment2D below(VCGeoPoint2D(groundPoint.x, 0.0f), groundPoint);
        grid->GatherLinesAlongSegment(lines, 0, below, MWLine::KindDisplayOrder);
        for (int32_t i = 0; i < static_cast<int32_t>(lines.GetCount()); ++i) {
            MWLine** line = lines.GetAt(i);
            if (line == nullptr || *line == nullptr) continue;
            const auto* order = static_cast<const MWLineDisplayOrder*>(*line);
            level = std::max(level, order->GetDisplayLevel(groundPoint, mode != 0));
        }
    }
    displayLayer = level;
}

bool MWSprite::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSourcePath);
    uint8_t savedAlternate = alternateProfile;
    record.Field(currentRow).Field(currentFrame).Field(tick).Field(frameHeight).Field(frameWidth);
    record.Field(currentAnimation).Field(rendered).Field(savedAlternate).Field(masked);
    record.Field(depth).Field(displayLayer).Field(loopFrame).Field(loopTick).Field(jumpTicks);
    record.Field(lastEvent).Field(lastOrderId);
    record.Field(bounds.min.x).Field(bounds.min.y).Field(bounds.max.x).Field(bounds.max.y);
    if (!record.Ok()) return false;
    if (record.IsReading()) bounds.valid = 1;

    uint32_t count = substitutedAnimations.GetCount();
    record.Field(count);
    if (!record.Ok()) return false;
    if (record.IsReading()) {
        substitutedAnimations.RemoveAll();
        substitutes.RemoveAll();
        // Each pair is eight bytes: a count past the bytes left is a broken record.
        const uint32_t at = file.Tell();
        const uint32_t left = at < file.GetSize() ? file.GetSize() - at : 0;
        if (count > left / 8) {
            ReportMessage(0, kSourcePath, __LINE__, "Serialize failed reason is %s",
                          "substitution count past the end of the record");
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            int32_t animation = 0, substitute = 0;
            record.Field(animation).Field(substitute);
            if (!record.Ok()) {
                substitutedAnimations.RemoveAll();
                substitutes.RemoveAll();
                return false;
            }
            substitutedAnimations.AddTail(animation);
            substitutes.AddTail(substitute);
        }
    } else {
        for (int32_t i = 0; i < static_cast<int32_t>(count); ++i) {
            int32_t animation = *substitutedAnimations.GetAt(i);
            int32_t substitute = *substitutes.GetAt(i);
            record.Field(animation).Field(substitute);
        }
        if (!record.Ok()) return false;
    }
    if (!record.EndWithMarker()) return false;
    if (record.IsReading() && savedAlternate != alternateProfile) SwitchProfile();
    return MWPositionInterface::Serialize(file);
}

// ---------------------------------------------------------------------------------------------
// Moving plays and jumps.

namespace {

// The animation that shows a body blocked by a mobile element, by posture.
uint32_t BlockedAnimation(int32_t posture)
{
    switch (posture) {
    case 1: return 16;
    case 2: return 9;
    case 11: return 42;
    default: return 0;
    }
}

// Order code of a next order that gives no straight-line check.
constexpr int32_t kNoStraightCheckOrder = 215;
// Movement modes with rules of their own.
constexpr int32_t kMoveFixedStep = 3;
constexpr int32_t kMoveUntilEnded = 5;
constexpr int32_t kMoveDoubleTurn = 6;
constexpr int32_t kMoveNoAvoidanceA = 7;
constexpr int32_t kMoveNoAvoidanceB = 8;
// Ground marks appear on this projection value, every third step longer than 2.
constexpr int32_t kMarkedProjection = 5;
constexpr uint16_t kFootprintKind = 6;

} // namespace

int32_t MWSprite::PlayAnimationMoving(const MWOrder* order, const MWOrder* nextOrder,
                                      uint32_t animation, int32_t movementMode, int32_t stepMode,
                                      bool restart)
{
    if (!ResolvePlayableRow(animation)) return kPlayMissing;
    const uint16_t firstRow = firstRows[animation];
    int32_t result = kPlayRunning;
    if (order != nullptr && OrderId(*order) != lastOrderId) {
        SetLoopPoint(animation);
        if (restart) {
            currentFrame = 0;
            tick = 0xFFFF;
        }
        if (groundPoint.x == order->point.x && groundPoint.y == order->point.y) {
            currentRow = static_cast<uint16_t>(firstRow + direction);
            SetAnimationMode(animation, stepMode);
            ReleaseCurrentRow();
            return kPlayEnded;
        }
        lastOrderId = OrderId(*order);
        targetPoint = order->point;
        motionFlags = 0;
        backwards = order->MovesBackwards() ? 1 : 0;
        arrivalDistance = order->ArrivalDistance();
        followedElement = order->FollowedElement();
        UpdateMotionVector(order->SetsTargetDirection());
        ResetProgress();
        SetAvoiding(false);
        straightLineCheck = 0;
        if (nextOrder != nullptr && nextOrder->kind != kNoStraightCheckOrder) {
            straightLineCheck = 1;
            waypointPoint = nextOrder->point;
        }
        result = kPlayStarted;
    }

    currentRow = static_cast<uint16_t>(firstRow + direction);
    SetAnimationMode(animation, stepMode);
    bool ended = StepAnimation(stepMode);

    const MWSpriteFrame* frame = GetFrame(currentRow, currentFrame);
    float h = tick == 0 && frame != nullptr ? static_cast<float>(frame->step) : 0.0f;
    if (movementMode == kMoveFixedStep) h = 5.0f;
    const bool stepped = h != 0.0f || movementMode == kMoveFixedStep;
    if (stepped) {
        if (direction != targetDirection) {
            if (movementMode == kMoveDoubleTurn) {
                h *= 2.0f;
                ended = StepAnimation(stepMode) || ended;
            } else {
                h *= 0.6f;
            }
            h = std::max(h, 0.7f);
        }
        const bool avoidanceAllowed = order == nullptr || order->AllowsAvoidance();
        if (avoidanceEnabled != 0 && avoidanceAllowed && movementMode != kMoveNoAvoidanceA &&
            movementMode != kMoveNoAvoidanceB) {
            bool blocked = false;
            StepWithAvoidance(h, blocked);
            if (blocked) ShowBlocked(animation, stepMode);
            if (IsStuck()) {
                Update();
                ReportMessage(
                    1, kSourcePath, __LINE__, "Caramba ! Anticollision error : Blocked (%f,%f) !",
                    static_cast<double>(groundPoint.x), static_cast<double>(groundPoint.y));
                return kPlayMissing;
            }
        } else {
            worldPoint = worldPoint.Plus(MWVector3D(
                h * worldMotionVector.x, h * worldMotionVector.y, h * worldMotionVector.z));
            validFlags = kWorldValid;
        }
        Update();
        depth = worldPoint.y;
        const MWSpriteFrame* shown = GetFrame(currentRow, currentFrame);
        SetVelocity(h, static_cast<float>(shown ? shown->duration : 0) + 1.0f);
        if (projectionValue == kMarkedProjection && h > 2.0f && ++stepCounter >= 3) {
            stepCounter = 0;
            if (MWEngine* engine = MWEngine::Instance())
                engine->titBits.Add(worldPoint, layer, kFootprintKind, nullptr, 0, nullptr, false,
                                    displayLayer);
        }
    }

    if (currentFrame == loopFrame && tick == loopTick && result != kPlayStarted)
        result = kPlayLoopPoint;

    if (movementMode == kMoveUntilEnded) {
        if (ended) {
            Update();
            depth = worldPoint.y;
            ReleaseCurrentRow();
            return kPlayEnded;
        }
        if (HasArrived()) {
            screenMotionVector = VCGeoVector2D();
            motionFlags = kScreenMotionValid;
        }
        Update();
        return result;
    }
    if (stepped && HasArrived()) {
        if (avoiding == 0 && arrivalDistance == 0.0f) {
            SetPosition(targetPoint);
            Update();
            depth = worldPoint.y;
        }
        ReleaseCurrentRow();
        return kPlayEnded;
    }
    Update();
    return result;
}

void MWSprite::ShowBlocked(uint32_t animation, int32_t stepMode)
{
    MWElement* blocker = blockingElement;
    if (blocker != nullptr && (blocker->kind & 3) == 2) {
        const auto* mobile = static_cast<const MWElementMobile*>(blocker);
        if (const MWSectorRailroad* railroad = mobile->railroad) {
            // Step off the track, to the side of the body.
            const VCGeoVector2D reference = blocker->GetReferencePoint();
            const float offsetX = groundPoint.x - reference.x;
            const float offsetY = groundPoint.y - reference.y;
            const float cross =
                railroad->trackDirection.x * offsetY - railroad->trackDirection.y * offsetX;
            const float sign = cross > 0.0f ? 2.0f : -2.0f;
            SetPosition(VCGeoPoint2D(groundPoint.x + sign * railroad->sideVector.x,
                                     groundPoint.y + sign * railroad->sideVector.y));
            Update();
        }
    }
    const uint32_t blockedAnimation = BlockedAnimation(posture);
    SetAnimationMode(blockedAnimation, stepMode);
    PlayAnimation(nullptr, blockedAnimation, 10, false);
    SetAnimationMode(animation, stepMode);
}

void MWSprite::PrepareJump(uint32_t animation, const MWLocation& target,
                           const VCGeoVector2D& offset, const VCGeoBoundingBox2D& bodyBox)
{
    (void)animation;
    const VCGeoPoint2D from(target.x, target.y);
    const auto at = [&](float share) {
        return VCGeoPoint2D(from.x + share * offset.x, from.y + share * offset.y);
    };
    const auto reachable = [&](const VCGeoPoint2D& point) {
        return grid != nullptr && grid->IsPlaceReachable(from, point, target.layer, bodyBox);
    };
    VCGeoPoint2D landing = from;
    if (reachable(at(1.0f))) {
        landing = at(1.0f);
    } else if (reachable(at(0.5f))) {
        landing = reachable(at(0.75f)) ? at(0.75f) : at(0.5f);
    } else if (reachable(at(0.25f))) {
        landing = at(0.25f);
    }
    if (target.area != nullptr && !target.area->Contains(landing)) landing = from;

    MWSightObstacle* obstacle = nullptr;
    if (target.area != nullptr && (target.area->kindBits & MWSector::KindWalkable) != 0)
        obstacle = static_cast<MWSectorMotionArea*>(target.area)->FindObstacleAt(landing);
    float landingZ = 0.0f;
    if (obstacle != nullptr) {
        const MWTriangle3D& plane = obstacle->topTriangle;
        // The height of the plane where ground point and height agree (as the position does).
        landingZ = plane.b == 1.0f ? plane.HeightAt(landing.x, landing.y)
                                   : plane.HeightAt(landing.x, landing.y) / (1.0f - plane.b);
    }
    // The body keeps its world point while it flies; only the plane under it changes.
    UpdateWorld();
    const MWVector3D start = worldPoint;
    SetViewArea(obstacle);
    worldPoint = start;
    validFlags = kWorldValid;

    const float ticks = std::trunc((start.z - landingZ) * 0.25f);
    const int16_t n = !(ticks == ticks)    ? 0
                      : ticks >= 32767.0f  ? 32767
                      : ticks <= -32768.0f ? -32768
                                           : static_cast<int16_t>(ticks);
    jumpTicks = static_cast<uint16_t>(n);
    const MWVector3D landingPoint(landing.x, landing.y + landingZ, landingZ);
    const float divisor = n == 0 ? 1.0f : static_cast<float>(n);
    const MWVector3D way = landingPoint.Minus(start);
    worldMotionVector = MWVector3D(way.x / divisor, way.y / divisor, way.z / divisor);
    destinationWorldPoint = landingPoint;
    destinationLayer = target.layer;
    destinationArea = target.area;
}

int32_t MWSprite::PlayJump(const MWOrder* order, uint32_t animation, int32_t stepMode,
                           bool countTicks, bool restart)
{
    int32_t result = PlayAnimation(order, animation, stepMode, restart);
    if (result == kPlayMissing) return result;
    worldPoint = worldPoint.Plus(worldMotionVector);
    validFlags = kWorldValid;
    Update();
    depth = worldPoint.y;
    if (countTicks) {
        const int16_t left = static_cast<int16_t>(static_cast<int16_t>(jumpTicks) - 1);
        jumpTicks = static_cast<uint16_t>(left);
        if (left < 1) result = kPlayEnded;
    }
    if (result == kPlayStarted) {
        avoidanceEnabled = 0;
        avoiding = 0;
        straightLineCheck = 0;
    } else if (result == kPlayEnded) {
        ReleaseCurrentRow();
        avoidanceEnabled = 1;
        worldPoint = destinationWorldPoint;
        layer = destinationLayer;
        motionArea = destinationArea;
        validFlags = kWorldValid;
        Update();
        ComputeDisplayLayer(1);
        depth = worldPoint.y;
    }
    return result;
}

void MWSprite::SetAnimation(uint16_t id, bool) { animation = id; }

// ---------------------------------------------------------------------------------------------
// Rendering into the element's surfaces, outlines and hit tests.

namespace {

// The draw-side services a sprite reaches through its own pointers, else the globals.
MWFrameHolder* HolderOf(MWFrameHolder* own)
{
    return own != nullptr ? own : MWFrameHolder::gInstance;
}

VCDrawManager* DrawManagerOf(VCDrawManager* own)
{
    return own != nullptr ? own : VCDrawManager::gInstance;
}

uint16_t LevelTint()
{
    MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? static_cast<uint16_t>(engine->QueryState(15))
                             : MWFramePicture::kTintPlaceholder;
}

bool IsClear(uint16_t pixel, uint16_t key)
{
    return pixel == key || pixel == MWFramePicture::kTintPlaceholder;
}

// A frame of the active rows; null outside the tables.
const MWSpriteFrame* FrameOf(const MWSprite& sprite, uint16_t row, uint16_t frame)
{
    const auto& rows = sprite.ActiveRows();
    if (row >= rows.size() || !rows[row] || frame >= rows[row]->frames.size()) return nullptr;
    return &rows[row]->frames[frame];
}

// The frame-cache index of a frame (none: past every picture) and its picture offset.
constexpr uint32_t kNoPicture = 0xFFFFFFFFu;

uint32_t PictureOf(const MWSpriteFrame* frame)
{
    return frame != nullptr ? frame->frameIndex : kNoPicture;
}

VCGeoPoint2D OffsetOf(const MWSpriteFrame* frame)
{
    return frame != nullptr ? frame->offset : VCGeoPoint2D(0.0f, 0.0f);
}

// Map coordinates to whole pixels, defined for any float.
int32_t Whole(float value)
{
    return static_cast<int32_t>(std::floor(std::clamp(value, -1.0e9f, 1.0e9f)));
}

// The edges of the outline runs passed to paint(line, column, isFirst), in picture coordinates;
// a table that does not hold together stops the walk.
template <typename Paint>
void WalkOutlineRuns(const uint16_t* runs, uint32_t capacity, Paint paint)
{
    if (runs == nullptr || capacity < 2) return;
    const uint32_t lines = runs[0];
    const uint32_t length = std::min<uint32_t>(runs[1], capacity);
    uint32_t at = 2;
    for (uint32_t line = 0; line < lines && at < length; ++line) {
        const uint32_t count = runs[at++];
        for (uint32_t i = 0; i < count && at < length; ++i, ++at) paint(line, runs[at], i % 2 == 0);
    }
}

} // namespace

void MWSprite::UpdateBounds()
{
    MWFrameHolder* holder = HolderOf(frameHolder);
    const MWSpriteFrame* shown = FrameOf(*this, currentRow, currentFrame);
    const uint32_t picture = PictureOf(shown);
    const VCGeoPoint2D corner = topLeft.Plus(OffsetOf(shown));
    const float width = holder != nullptr ? holder->GetFrameWidth(picture) : 0.0f;
    const float height = holder != nullptr ? holder->GetFrameHeight(picture) : 0.0f;
    bounds = VCGeoBoundingBox2D(corner, VCGeoPoint2D(corner.x + width, corner.y + height));
}

bool MWSprite::UpdateFrameRect(const VCGeoBoundingBox2D& viewBox)
{
    UpdateTopLeft();
    UpdateBounds();
    return bounds.Intersects(viewBox);
}

bool MWSprite::RenderFrame(const MWSpriteRenderRequest& request)
{
    VCDrawManager* manager = DrawManagerOf(drawManager);
    MWFrameHolder* holder = HolderOf(frameHolder);
    if (manager == nullptr || holder == nullptr) return false;
    VCViewport viewport;
    if (!manager->LockViewport(static_cast<VCSurfaceId>(request.surface), viewport, VCLockWrite))
        return false;

    uint16_t frame = currentFrame;
    if ((request.flags & MWSpriteRenderRequest::kNextFrame) != 0) {
        const auto& rows = ActiveRows();
        const size_t count =
            currentRow < rows.size() && rows[currentRow] ? rows[currentRow]->frames.size() : 0;
        // The frame after the last is the row's first.
        frame = count != 0 ? static_cast<uint16_t>((currentFrame + 1u) % count) : 0;
    }
    const MWSpriteFrame* shown = FrameOf(*this, currentRow, frame);
    const uint32_t picture = PictureOf(shown);
    frameWidth = holder->GetFrameWidth(picture);
    frameHeight = holder->GetFrameHeight(picture);

    if ((request.flags & MWSpriteRenderRequest::kDarkPlaceholders) != 0)
        holder->DrawFrameDarkPlaceholders(viewport, picture);
    else if ((request.flags & MWSpriteRenderRequest::kSilhouette) != 0)
        holder->DrawFrameSilhouette(viewport, picture, request.silhouetteColour);
    else
        holder->DrawFrame(viewport, picture);
    rendered = 1;
    masked = 0;

    if ((request.flags & MWSpriteRenderRequest::kBuildOutline) != 0 &&
        static_cast<int32_t>(picture) != outlinedPicture) {
        BuildOutlineRuns(viewport, frameWidth, frameHeight);
        outlinedPicture = static_cast<int32_t>(picture);
    }

    if (request.applyMasks != 0 && grid != nullptr) {
        const VCGeoPoint2D position = topLeft.Plus(OffsetOf(shown));
        const VCGeoBoundingBox2D box(
            position, VCGeoPoint2D(position.x + frameWidth, position.y + frameHeight));
        CursorList<MWMask*> masks;
        if (request.maskSource == MWSpriteRenderRequest::kMasksFromWorldPoint)
            grid->GatherMasksCoveringPoint(masks, layer, box, worldPoint);
        else
            grid->GatherMasksCoveringFoot(masks, layer, box, groundPoint);
        if (masks.GetCount() != 0) masked = 1;
        for (uint32_t i = 0; i < masks.GetCount(); ++i) {
            const MWMask* mask = *masks.GetAt(static_cast<int32_t>(i));
            if (mask == nullptr) continue;
            if (request.eraseMasked != 0)
                EraseMaskedPixels(*mask, viewport, position);
            else
                OutlineMaskedPixels(*mask, viewport, position, request.outlineColour);
        }
    }
    manager->ReleaseViewport(viewport);
    return true;
}

namespace {

// The visible part of a picture rectangle in the view and where it lands, at zoom 1, 2 or 0.5.
bool BlitRects(const VCGeoBoundingBox2D& picture, const VCGeoBoundingBox2D& view, float zoom,
               VCGeoBoundingBox2D& source, VCGeoBoundingBox2D& destination)
{
    const VCGeoBoundingBox2D visible(
        VCGeoPoint2D(std::max(picture.min.x, view.min.x), std::max(picture.min.y, view.min.y)),
        VCGeoPoint2D(std::min(picture.max.x, view.max.x), std::min(picture.max.y, view.max.y)));
    if (!(visible.min.x < visible.max.x && visible.min.y < visible.max.y)) return false;
    const VCGeoPoint2D origin = view.min;
    const VCGeoPoint2D start = visible.min.Minus(picture.min);
    if (zoom < 0.75f) {
        float sourceMin[2], sourceMax[2], destinationMin[2], destinationMax[2];
        const float starts[2] = {start.x, start.y};
        const float mins[2] = {visible.min.x - origin.x, visible.min.y - origin.y};
        const float maxs[2] = {visible.max.x - origin.x, visible.max.y - origin.y};
        for (int axis = 0; axis < 2; ++axis) {
            const int32_t d = Whole(mins[axis]);
            const int32_t v = Whole(maxs[axis]);
            // Halves rounded up, for negative values too.
            const auto halfUp = [](int32_t value) {
                return static_cast<int32_t>(std::ceil(value / 2.0));
            };
            destinationMin[axis] = static_cast<float>(halfUp(d));
            destinationMax[axis] = static_cast<float>(halfUp(v) - 1);
            const float q = std::floor(starts[axis]) + ((d & 1) != 0 ? 1.0f : 0.0f);
            sourceMin[axis] = q;
            sourceMax[axis] = q + 2.0f * (destinationMax[axis] - destinationMin[axis]);
        }
        source = VCGeoBoundingBox2D(sourceMin[0], sourceMin[1], sourceMax[0], sourceMax[1]);
        destination = VCGeoBoundingBox2D(destinationMin[0], destinationMin[1], destinationMax[0],
                                         destinationMax[1]);
    } else {
        source = VCGeoBoundingBox2D(start, start.Plus(visible.max.Minus(visible.min)));
        destination = visible.Minus(origin);
        if (zoom > 1.5f) destination.MultiplyInPlace(2.0f);
    }
    return source.min.x < source.max.x && source.min.y < source.max.y &&
           destination.min.x < destination.max.x && destination.min.y < destination.max.y;
}

} // namespace

bool MWSprite::ComputeBlitRects(const VCGeoBoundingBox2D& viewBox, float zoom,
                                VCGeoBoundingBox2D& source, VCGeoBoundingBox2D& destination)
{
    MWFrameHolder* holder = HolderOf(frameHolder);
    const MWSpriteFrame* shown = FrameOf(*this, currentRow, currentFrame);
    const uint32_t picture = PictureOf(shown);
    const VCGeoPoint2D corner = topLeft.Plus(OffsetOf(shown));
    const float width = holder != nullptr ? holder->GetFrameWidth(picture) : 0.0f;
    const float height = holder != nullptr ? holder->GetFrameHeight(picture) : 0.0f;
    return BlitRects(VCGeoBoundingBox2D(corner, VCGeoPoint2D(corner.x + width, corner.y + height)),
                     viewBox, zoom, source, destination);
}

bool MWSprite::ComputeBlitRectsAt(const VCGeoBoundingBox2D& viewBox, float zoom,
                                  VCGeoBoundingBox2D& source, VCGeoBoundingBox2D& destination,
                                  const VCGeoPoint2D& outlineOffset)
{
    MWFrameHolder* holder = HolderOf(frameHolder);
    const MWSpriteFrame* shown = FrameOf(*this, currentRow, currentFrame);
    const uint32_t picture = PictureOf(shown);
    const VCGeoPoint2D corner = topLeft.Plus(OffsetOf(shown)).Minus(outlineOffset);
    const float width =
        (holder != nullptr ? holder->GetFrameWidth(picture) : 0.0f) + outlineOffset.x + 1.0f;
    const float height = holder != nullptr ? holder->GetFrameHeight(picture) : 0.0f;
    return BlitRects(VCGeoBoundingBox2D(corner, VCGeoPoint2D(corner.x + width, corner.y + height)),
                     viewBox, zoom, source, destination);
}

void MWSprite::BuildOutlineRuns(const VCViewport& viewport, uint16_t width, uint16_t height)
{
    const uint32_t lines = std::min(height, viewport.height);
    const uint32_t columns = std::min(width, viewport.width);
    // A line holds at most one edge per column; the table grows to the largest picture seen.
    const uint32_t needed = 2 + lines * (columns + 2);
    if (outlineRuns == nullptr || outlineRunsCapacity < needed) {
        outlineRunsCapacity = std::max(needed, 2 + 4 * lines);
        outlineRuns = std::make_unique<uint16_t[]>(outlineRunsCapacity);
    }
    uint16_t* table = outlineRuns.get();
    outlineLeft = width;
    outlineRight = 0;
    const uint16_t key = viewport.colorKey;
    const size_t stride = viewport.pitch / 2;
    uint32_t at = 2;
    for (uint32_t line = 0; line < lines; ++line) {
        const uint16_t* row = viewport.pixels + line * stride;
        uint16_t* entries = table + at + 1;
        uint32_t count = 0;
        bool inRun = false;
        for (uint32_t column = 0; column < columns; ++column) {
            const bool visible = !IsClear(row[column], key);
            if (visible && !inRun) {
                // One transparent column after a run's end: the earlier run goes on.
                if (count != 0 && count % 2 == 0 && entries[count - 1] + 2u == column) {
                    --count;
                } else {
                    entries[count++] = static_cast<uint16_t>(column);
                    outlineLeft = std::min<uint16_t>(outlineLeft, static_cast<uint16_t>(column));
                }
            } else if (!visible && inRun) {
                // A run one pixel wide leaves no edges.
                if (count % 2 == 1 && entries[count - 1] + 1u == column) {
                    --count;
                } else {
                    entries[count++] = static_cast<uint16_t>(column - 1);
                    outlineRight =
                        std::max<uint16_t>(outlineRight, static_cast<uint16_t>(column - 1));
                }
            }
            inRun = visible;
        }
        table[at] = static_cast<uint16_t>(count);
        at += 1 + count;
    }
    table[0] = static_cast<uint16_t>(lines);
    table[1] = static_cast<uint16_t>(std::min<uint32_t>(at, 0xFFFF));
    outlineValid = 1;
}

namespace {

// Paints the outline edges that keep(line, column) accepts into the locked surface: two pixels
// left of a run's first column and two right of its last, at thickness 2 only.
template <typename Keep>
void PaintRuns(MWSprite& sprite, VCSurfaceId surface, uint16_t colour, uint16_t thickness,
               VCGeoPoint2D& offset, uint32_t flags, Keep keep)
{
    sprite.outlineValid = 0;
    offset = VCGeoPoint2D(0.0f, 0.0f);
    VCDrawManager* manager = DrawManagerOf(sprite.drawManager);
    if (manager == nullptr) return;
    VCViewport viewport;
    if (!manager->LockViewport(surface, viewport, VCLockRead | VCLockWrite)) return;
    int32_t shift = 0;
    if ((flags & 1u) != 0 && sprite.outlineLeft < thickness) {
        shift = thickness;
        offset = VCGeoPoint2D(static_cast<float>(thickness), 0.0f);
    }
    if (thickness == 2 && viewport.pixels != nullptr) {
        const size_t stride = viewport.pitch / 2;
        const auto put = [&](uint32_t line, int32_t x) {
            if (x < 0 || x >= viewport.width || line >= viewport.height) return;
            viewport.pixels[line * stride + static_cast<size_t>(x)] = colour;
        };
        WalkOutlineRuns(sprite.outlineRuns.get(), sprite.outlineRunsCapacity,
                        [&](uint32_t line, uint16_t column, bool isFirst) {
                            if (!keep(line, column)) return;
                            const int32_t x = column + shift;
                            if (isFirst) {
                                put(line, x - 2);
                                put(line, x - 1);
                            } else {
                                put(line, x + 1);
                                put(line, x + 2);
                            }
                        });
    }
    manager->ReleaseViewport(viewport);
}

} // namespace

void MWSprite::PaintOutline(VCSurfaceId surface, uint16_t colour, uint16_t thickness,
                            VCGeoPoint2D& offset, uint32_t flags)
{
    PaintRuns(*this, surface, colour, thickness, offset, flags,
              [](uint32_t, uint16_t) { return true; });
}

void MWSprite::PaintOutlineBands(VCSurfaceId surface, uint16_t colour, uint16_t thickness,
                                 VCGeoPoint2D& offset, uint32_t flags, uint16_t bandCount,
                                 const uint8_t* bandFlags)
{
    const uint32_t lines = outlineRuns != nullptr ? outlineRuns[0] : 0;
    // Bands are at least one line high; lines past the last band belong to it.
    const uint32_t bandHeight = bandCount != 0 ? std::max<uint32_t>(1, lines / bandCount) : 1;
    PaintRuns(*this, surface, colour, thickness, offset, flags, [&](uint32_t line, uint16_t) {
        if (bandCount == 0 || bandFlags == nullptr) return false;
        const uint32_t band = std::min<uint32_t>(line / bandHeight, bandCount - 1u);
        return bandFlags[band] == 1;
    });
}

void MWSprite::PaintOutlineClipped(VCSurfaceId surface, uint16_t colour, uint16_t thickness,
                                   VCGeoPoint2D& offset, uint32_t flags,
                                   const VCGeoBoundingBox2D& rectA, const VCGeoBoundingBox2D& rectB,
                                   bool useRectB)
{
    const auto inside = [](const VCGeoBoundingBox2D& rect, uint32_t line, uint16_t column) {
        const float x = column;
        const float y = static_cast<float>(line);
        return rect.min.x <= x && x < rect.max.x && rect.min.y <= y && y < rect.max.y;
    };
    PaintRuns(*this, surface, colour, thickness, offset, flags,
              [&](uint32_t line, uint16_t column) {
                  return inside(rectA, line, column) || (useRectB && inside(rectB, line, column));
              });
}

namespace {

// The hidden bits of one mask row from a picture column on: bit i is column `first` + i.
struct HiddenBits {
    const uint8_t* bytes;
    uint32_t offset;
    bool operator[](uint32_t i) const
    {
        const uint32_t bit = offset + i;
        return ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1) != 0;
    }
};

// Calls run(start, end) for each span of consecutive hidden columns [start, end) below count;
// whole clear or whole hidden bytes are stepped over at once.
template <typename Run>
void ForEachHiddenRun(const HiddenBits& bits, uint32_t count, Run run)
{
    uint32_t i = 0;
    while (i < count) {
        const uint32_t bit = bits.offset + i;
        if ((bit & 7) == 0 && bits.bytes[bit >> 3] == 0) {
            i += 8;
            continue;
        }
        if (!bits[i]) {
            ++i;
            continue;
        }
        uint32_t end = i + 1;
        while (end < count) {
            const uint32_t at = bits.offset + end;
            if ((at & 7) == 0 && end + 8 <= count && bits.bytes[at >> 3] == 0xFF) {
                end += 8;
                continue;
            }
            if (!bits[end]) break;
            ++end;
        }
        run(i, end);
        i = end;
    }
}

// Calls visit(row pixels from the first covered column, its hidden bits, column count) for each
// picture line the mask covers.
template <typename Visit>
void ForEachMaskedLine(const MWMask& mask, const VCViewport& viewport, uint16_t width,
                       uint16_t height, const VCGeoPoint2D& picturePosition, Visit visit)
{
    if (viewport.pixels == nullptr) return;
    MWMaskRowReader reader(mask);
    const int64_t left = Whole(picturePosition.x);
    const int64_t top = Whole(picturePosition.y);
    const int64_t pictureWidth = std::min(width, viewport.width);
    const int64_t pictureHeight = std::min(height, viewport.height);
    const int64_t rowFrom = std::max<int64_t>(top, reader.GetTop());
    const int64_t rowTo = std::min<int64_t>(top + pictureHeight, reader.GetBottom());
    const int64_t columnFrom = std::max<int64_t>(left, reader.GetLeft());
    const int64_t columnTo =
        std::min({left + pictureWidth, int64_t(reader.GetLeft()) + reader.GetCoveredWidth(),
                  int64_t(reader.GetRight())});
    if (rowFrom >= rowTo || columnFrom >= columnTo) return;
    const auto firstBit = static_cast<uint32_t>(columnFrom - reader.GetLeft());
    const auto count = static_cast<uint32_t>(columnTo - columnFrom);
    const uint32_t firstByte = firstBit / 8;
    std::vector<uint8_t> bytes((firstBit + count - 1) / 8 - firstByte + 1);
    const HiddenBits bits{bytes.data(), firstBit % 8};
    const size_t stride = viewport.pitch / 2;
    for (int64_t y = rowFrom; y < rowTo; ++y) {
        if (!reader.SeekRow(static_cast<uint32_t>(y - reader.GetTop()))) return;
        reader.ReadRowBytes(firstByte, static_cast<uint32_t>(bytes.size()), bytes.data());
        visit(viewport.pixels + static_cast<size_t>(y - top) * stride +
                  static_cast<size_t>(columnFrom - left),
              bits, count);
    }
}

} // namespace

void MWSprite::EraseMaskedPixels(const MWMask& mask, const VCViewport& viewport,
                                 const VCGeoPoint2D& picturePosition)
{
    const uint16_t key = viewport.colorKey;
    ForEachMaskedLine(mask, viewport, frameWidth, frameHeight, picturePosition,
                      [key](uint16_t* row, const HiddenBits& bits, uint32_t count) {
                          ForEachHiddenRun(bits, count, [&](uint32_t start, uint32_t end) {
                              std::fill(row + start, row + end, key);
                          });
                      });
}

void MWSprite::OutlineMaskedPixels(const MWMask& mask, const VCViewport& viewport,
                                   const VCGeoPoint2D& picturePosition, uint16_t colour)
{
    const uint16_t key = viewport.colorKey;
    const uint16_t tint = LevelTint();
    const auto clear = [key, tint](uint16_t pixel) { return pixel == key || pixel == tint; };
    ForEachMaskedLine(mask, viewport, frameWidth, frameHeight, picturePosition,
                      [&](uint16_t* row, const HiddenBits& bits, uint32_t count) {
                          ForEachHiddenRun(bits, count, [&](uint32_t start, uint32_t end) {
                              // Each pixel is compared with its right neighbour before that one changes.
                              bool clearHere = clear(row[start]);
                              for (uint32_t i = start; i + 1 < end; ++i) {
                                  const bool clearNext = clear(row[i + 1]);
                                  row[i] = clearHere != clearNext ? colour : key;
                                  clearHere = clearNext;
                              }
                              // The last column of a covered span has no right neighbour inside it.
                              row[end - 1] = key;
                          });
                      });
}

bool MWSprite::IsOpaqueAt(const VCGeoPoint2D& point, VCSurfaceId surface)
{
    MWFrameHolder* holder = HolderOf(frameHolder);
    VCDrawManager* manager = DrawManagerOf(drawManager);
    if (holder == nullptr || manager == nullptr) return false;
    const MWSpriteFrame* shown = FrameOf(*this, currentRow, currentFrame);
    const uint32_t picture = PictureOf(shown);
    const VCGeoPoint2D corner = topLeft.Plus(OffsetOf(shown));
    const int32_t width = holder->GetFrameWidth(picture);
    const int32_t height = holder->GetFrameHeight(picture);
    const int32_t x = Whole(point.x - corner.x);
    const int32_t y = Whole(point.y - corner.y);
    // The rectangle from the corner to the corner + size - 1, both included.
    if (!(point.x >= corner.x && point.y >= corner.y && point.x <= corner.x + float(width - 1) &&
          point.y <= corner.y + float(height - 1)))
        return false;
    VCViewport viewport;
    if (!manager->LockViewport(surface, viewport, VCLockRead | VCLockWrite)) return false;
    bool opaque = false;
    if (viewport.pixels != nullptr) {
        if (masked != 0) holder->DrawFrame(viewport, picture);
        if (x < viewport.width && y < viewport.height)
            opaque = !IsClear(viewport.pixels[static_cast<size_t>(y) * (viewport.pitch / 2) +
                                              static_cast<size_t>(x)],
                              viewport.colorKey);
    }
    manager->ReleaseViewport(viewport);
    return opaque;
}
