/*
 * Holds a sprite's picture rows and its place in the running animation. Lookups go from an
 * animation and direction through firstRows to a row, then to a frame, whose index asks the shared
 * frame holder for its size. A missing row or frame comes back as null, which the value getters
 * turn into zero or a default point. Rows are copied from another sprite or built from consecutive
 * frames, and Serialize stores the playing state ahead of the position data of the base class.
 */
#include "Elements/MWSprite.h"

#include <algorithm>
#include <cmath>

#include "AI/MWOrder.h"
#include "AI/MWPathFinder.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWFrameHolder.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWFastFindGrid.h"
#include "World/MWLineDisplayOrder.h"
#include "World/MWMask.h"
#include "World/MWSector.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorRailroad.h"
#include "World/MWSightObstacle.h"

uint32_t MWSprite::gMovingMobileCount = 0;

namespace {

constexpr char kSpriteSource[] = "code/Game/Elements/MWSprite.cpp";

} // namespace

// Both tables start with no row for any animation, so lookups by animation find nothing until they
// are filled. The frame holder and grid are taken from the globals at this moment; a sprite made
// before the holder exists reports zero frame sizes.
MWSprite::MWSprite()
    : firstRows(kAnimationCount, kNoRow), alternateFirstRows(kAnimationCount, kNoRow),
      frameHolder(MWFrameHolder::gInstance), grid(MWFastFindGrid::gInstance)
{}

int32_t MWSprite::OrderId(const MWOrder& order) { return static_cast<int32_t>(order.serial); }

MWSprite::~MWSprite() = default;

// ---------------------------------------------------------------------------------------------
// Profiles.

bool MWSprite::CopyProfileFrom(const MWSprite& other)
{
    rows = other.rows;
    firstRows = other.firstRows;
    fileName = other.fileName;
    frameWidth = other.frameWidth;
    frameHeight = other.frameHeight;
    hotPoint = other.hotPoint;
    // Takes the box the other sprite has in its posture right now, so the result depends on when
    // the copy is made.
    standingBox = other.GetPostureRect(other.posture);
    return true;
}

bool MWSprite::BuildFromFrames(uint32_t firstIndex, uint16_t count, uint16_t duration,
                               uint16_t step, const std::vector<VCGeoPoint2D>& offsets)
{
    // SetRowFromFrames only ever raises the frame size, so without this reset a larger size from
    // earlier rows would survive the rebuild. firstRows is not touched: the new row 0 is reached
    // by row number.
    rows.Clear();
    frameWidth = 0;
    frameHeight = 0;
    return SetRowFromFrames(0, firstIndex, count, duration, step, offsets);
}

bool MWSprite::SetRowFromFrames(uint16_t row, uint32_t firstIndex, uint16_t count,
                                uint16_t duration, uint16_t step,
                                const std::vector<VCGeoPoint2D>& offsets)
{
    auto built = std::make_unique<MWSpriteRow>();
    built->frames.Resize(count);
    for (uint16_t f = 0; f < count; ++f) {
        MWSpriteFrame& frame = built->frames[f];
        frame.frameIndex = firstIndex + f;
        frame.duration = duration;
        frame.step = step;
        // Offsets may be shorter than count: with firstIndex 120, count 3 and two offsets, the
        // frames are 120, 121 and 122, and the last one gets the default point.
        frame.offset = f < offsets.size() ? offsets[f] : VCGeoPoint2D();
        if (frameHolder != nullptr) {
            // The size is the largest over all rows set since the last reset, and replacing a row
            // does not shrink it.
            frameWidth = std::max(frameWidth, frameHolder->GetFrameWidth(frame.frameIndex));
            frameHeight = std::max(frameHeight, frameHolder->GetFrameHeight(frame.frameIndex));
        }
    }
    built->ComputeStepLength();
    // Grows the array just far enough: setting row 5 when there are two rows makes it six long. An
    // existing row of that number is replaced.
    if (rows.Size() <= row) rows.Resize(static_cast<size_t>(row) + 1);
    rows[row] = std::move(built);
    return true;
}

// Flag and tables change together, so lookups can go on reading firstRows whichever profile is
// active. A second call undoes the first. currentRow and currentFrame stay as they were.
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
    return row < active.Size() ? active[row] : nullptr;
}

const MWSpriteRow* MWSprite::GetAnimationRow(uint32_t animation, uint16_t rowOffset) const
{
    if (animation >= kAnimationCount || firstRows[animation] == kNoRow) return nullptr;
    // The offset is not wrapped to 16 directions here, unlike in GetAnimationRowIndex, so a larger
    // one reaches rows beyond the animation's own. The sum is made in 32 bits and GetRow rejects
    // it when past the end.
    return GetRow(static_cast<uint32_t>(firstRows[animation]) + rowOffset);
}

const MWSpriteFrame* MWSprite::GetFrame(uint16_t row, uint16_t frame) const
{
    const MWSpriteRow* found = GetRow(row);
    return found != nullptr && frame < found->frames.Size() ? &found->frames[frame] : nullptr;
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

uint16_t MWSprite::GetAnimationRowIndex(uint32_t animation, uint16_t direction) const
{
    if (animation >= kAnimationCount || animation >= firstRows.size()) return kNoRow;
    const uint16_t first = firstRows[animation];
    if (first == kNoRow) return kNoRow;
    // Only the low four bits of the direction count: first row 32 with direction 17 gives row 33.
    // The row may still not exist, which GetRow catches later.
    return static_cast<uint16_t>(first + (direction & 15));
}

uint16_t MWSprite::GetAnimationFrameCount(uint32_t animation) const
{
    const uint16_t row = GetAnimationRowIndex(animation, direction);
    return row != kNoRow ? GetRowFrameCount(row) : 0;
}

uint32_t MWSprite::GetAnimationDuration(uint32_t animation) const
{
    // The first row is the animation's direction 0; the actions that use it step that far.
    const MWSpriteRow* first = GetAnimationRow(animation, 0);
    if (first == nullptr) return 0;
    uint32_t sum = 0;
    // Adds up the step values, not the duration fields: steps of 2, 3 and 3 give 8, the same sum
    // GetAnimationDistance returns as a float.
    for (const MWSpriteFrame& frame : first->frames) sum += frame.step;
    return sum;
}

uint32_t MWSprite::GetFrameIndex(uint16_t row, uint16_t frame) const
{
    const MWSpriteFrame* found = GetFrame(row, frame);
    // A missing frame also answers 0, so a caller cannot tell it from a real frame with index 0.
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

// Despite the name this returns the offset point of the current frame, not its number.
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

// Adds the row's point to the stored top-left: (100, 50) and (12, 30) give (112, 80). The top-left
// is not refreshed here, so it must be up to date before the call.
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
    for (const MWSpriteRow& row : ActiveRows())
        for (const MWSpriteFrame& frame : row.frames) {
            const float w = frameHolder ? frameHolder->GetFrameWidth(frame.frameIndex) : 0;
            const float h = frameHolder ? frameHolder->GetFrameHeight(frame.frameIndex) : 0;
            // Both corners of each frame go in, relative to the sprite's origin: offset (-5, -20)
            // with size 10 by 24 adds (-5, -20) and (5, 4). Without a frame holder only the
            // offsets count.
            out.IncludePoint(frame.offset);
            out.IncludePoint(VCGeoPoint2D(frame.offset.x + w, frame.offset.y + h));
        }
}

bool MWSprite::IsSinglePixelFrame() const { return GetFrameWidth() == 1 && GetFrameHeight() == 1; }

uint16_t MWSprite::PollFrameSound()
{
    // An event sounds once per frame however often it is polled at tick 0; a poll at a later tick
    // forgets it so that it can sound again. With event 7, polls at ticks 0, 0, 1, 0 return 7, 0,
    // 0, 7.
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

// Measures how far the animation's row point, placed at the present top-left, would lie from the
// ground point: differences of 3 and 4 give 5.
float MWSprite::DistanceToHotPoint(uint32_t animation) const
{
    const VCGeoPoint2D rowPoint = GetRowHotPoint(animation, direction);
    const float dx = topLeft.x + rowPoint.x - groundPoint.x;
    const float dy = topLeft.y + rowPoint.y - groundPoint.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool MWSprite::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSpriteSource);
    // Goes through a copy because the flag must not change without its tables; the comparison at
    // the end needs the old value.
    uint8_t savedAlternate = alternateProfile;
    // The same calls read and write, so their order is the record's layout and a change to it
    // breaks existing saves.
    record.Field(currentRow).Field(currentFrame).Field(tick).Field(frameHeight).Field(frameWidth);
    record.Field(currentAnimation).Field(rendered).Field(savedAlternate).Field(masked);
    record.Field(depth).Field(displayLayer).Field(loopFrame).Field(loopTick).Field(jumpTicks);
    record.Field(lastEvent).Field(lastOrderId);
    record.Field(bounds.min.x).Field(bounds.min.y).Field(bounds.max.x).Field(bounds.max.y);
    if (!record.Ok()) return false;
    // The valid mark is not part of the record, so it is set once the four corners are in.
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
        // Dividing the bytes left avoids an overflow that multiplying a huge count could cause.
        // With 40 bytes left, five pairs pass and six are refused before anything is added.
        if (count > left / 8) {
            ReportMessage(0, kSpriteSource, __LINE__, "Serialize failed reason is %s",
                          "substitution count past the end of the record");
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            int32_t animation = 0, substitute = 0;
            record.Field(animation).Field(substitute);
            if (!record.Ok()) {
                // The two lists are matched by index, so a half-read pair empties both and they
                // stay equally long.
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
    // Switching swaps the row tables along with the flag; storing the flag alone would leave
    // firstRows on the other profile.
    if (record.IsReading() && savedAlternate != alternateProfile) SwitchProfile();
    // The position data follows the sprite's end marker, so it is reached only when everything
    // before it succeeded.
    return MWPositionInterface::Serialize(file);
}
