/*
 * Plays a sprite's frame rows: it picks the row for an animation and direction, steps a frame and
 * tick counter through it under a numbered mode, and reports whether play started, runs, stands at
 * its loop point, ended or found no row. PlayAnimation first resolves the row, then either starts
 * the animation and sets its loop point or takes one step through StepRow, where the plain and
 * scaled steps also meet. They share currentRow, currentFrame, tick and currentAnimation, which
 * can be saved and restored as a set. The last methods keep the substitute list and work out draw
 * depth and display layer.
 */
#include "Elements/MWSprite.h"

#include <algorithm>

#include "AI/MWOrder.h"
#include "Elements/MWElementActor.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "World/MWFastFindGrid.h"
#include "World/MWLineDisplayOrder.h"

namespace {

constexpr char kSpriteAnimationSource[] = "code/Game/Elements/MWSpriteAnimation.cpp";
// A loop point that play never reaches.
constexpr uint16_t kUnreachableLoopFrame = 255;
// Mode 4 and 5 start a waiting row when a draw lies below these.
constexpr int32_t kWaitingStartMode4 = 131;
constexpr int32_t kWaitingStartMode5 = 327;
// Mode 7 turns the body for this many ticks at the loop frame.
constexpr uint16_t kTurnTicks = 8;

// Multiplies a duration by a factor, saturating at the u16 range (a NaN gives 0).
uint16_t ScaleDuration(uint16_t duration, float factor)
{
    const float scaled = static_cast<float>(duration) * factor;
    // Both limits are tested before the cast, because converting a float outside the target's
    // range is undefined in C++. In between the fraction is cut off: 5 ticks at factor 0.5 give
    // 2.5 and so 2.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 65535.0f) return 0xFFFF;
    return static_cast<uint16_t>(scaled);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Playback.

bool MWSprite::SetAnimationRow(uint32_t animation, uint16_t directionOffset)
{
    if (animation >= kAnimationCount || animation >= firstRows.size()) return false;
    const uint32_t first = firstRows[animation];
    // The sum is checked as 32 bits before it is narrowed, so a large offset can neither wrap to a
    // low row nor give the kNoRow value itself.
    if (first == kNoRow || first + directionOffset >= kNoRow) return false;
    currentRow = static_cast<uint16_t>(first + directionOffset);
    currentFrame = 0;
    // Tick 0 counts as the first tick already spent, unlike the 0xFFFF of most other starts, which
    // the next step turns into 0.
    tick = 0;
    currentAnimation = static_cast<int32_t>(animation);
    return true;
}

// Switches to another animation and places frame and tick where the mode begins. It answers false
// and changes nothing when that animation is already current, which is how PlayAnimation knows to
// step instead. It measures currentRow without choosing it, so the row must be set beforehand, as
// ResolvePlayableRow does.
bool MWSprite::SetAnimationMode(uint32_t animation, int32_t mode)
{
    if (static_cast<int32_t>(animation) == currentAnimation) return false;
    currentAnimation = static_cast<int32_t>(animation);
    const uint16_t count = GetRowFrameCount(currentRow);
    const uint16_t last = count == 0 ? 0 : static_cast<uint16_t>(count - 1);
    switch (mode) {
    // Mode 1 keeps frame and tick, so the new animation goes on from the same point of its cycle.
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
    // Mode 13 runs backwards and mode 12 holds the last frame, so both begin at the end.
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

// Moves the current row on by one tick and answers true when the mode has reached its end. Modes
// without an end answer false, as does a missing or empty row. Mode 10 has no case here, so its
// frame stands still.
bool MWSprite::StepRow(int32_t mode, float factor, bool scaled)
{
    const MWSpriteRow* row = GetRow(currentRow);
    if (row == nullptr || row->frames.Empty()) return false;
    const int32_t count = static_cast<int32_t>(row->frames.Size());
    // A frame from a save, a placement or another row is brought back into this one.
    if (currentFrame >= count) currentFrame = 0;
    const auto duration = [&](int32_t f) -> uint16_t {
        const uint16_t d = row->frames[static_cast<size_t>(f)].duration;
        return scaled ? ScaleDuration(d, factor) : d;
    };
    // One tick on the current frame, moving on by `by` frames when it is used up.
    const auto advance = [&](int32_t by) {
        // The addition wraps, so 0xFFFF becomes 0 on the first step. Because the test is "greater
        // than", a frame of duration 2 is current for ticks 0, 1 and 2, and a duration of 0 still
        // gives it one step.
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
        // The end is reported on the last frame's final tick, before the wrap; one more step would
        // go back to frame 0.
        return currentFrame == last && (tick == duration(last) || duration(last) == 0);
    case 1: advance(1); return false;
    case 2:
        // Mode 2 ignores durations and moves one frame per call. The call made on the last frame
        // rewinds to 0 and reports the end.
        tick = 0;
        if (currentFrame + 1 >= count) {
            currentFrame = 0;
            return true;
        }
        ++currentFrame;
        return false;
    case 3:
        // Every second frame is shown: a row of 6 runs 0, 2, 4 and ends on the last tick of frame
        // 4.
        advance(2);
        return count >= 2 && currentFrame == count - 2 && tick == duration(count - 2);
    case 4:
    case 5:
        // While the draw fails, tick stays 0, so the next step draws again. Once it succeeds the
        // row plays through without further draws until it wraps to frame 0. Mode 5 accepts every
        // draw that mode 4 accepts, and more.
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
                // Adding 14 modulo 16 turns back by two of the 16 directions. Entered at tick 0,
                // the loop frame gives 8 turns of two, a full circle, so the body ends facing as
                // it began. The frame's own duration is not used here. PlayAnimation picks the row
                // again from direction on its next call.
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
        // Holds on the frame before the last. In a row of one frame the limit is -1, so nothing
        // moves.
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

// Chooses the frame and tick at which PlayAnimation answers kPlayLoopPoint, from the animation's
// row in direction 0. It must run at each start, since the pair belongs to one animation.
void MWSprite::SetLoopPoint(uint32_t animation)
{
    const MWSpriteRow* row = GetAnimationRow(animation, 0);
    const uint32_t count = row ? row->frames.Size() : 0;
    if (count == 0) {
        loopFrame = kUnreachableLoopFrame;
        loopTick = 0;
        return;
    }
    const uint16_t l = row->loopFrame;
    const auto duration = [row](uint32_t f) { return row->frames[f].duration; };
    if (count == 1 && duration(0) < 2) {
        // Frame 761 lies far outside a row of one frame, so no loop point is met there.
        loopFrame = 761;
        loopTick = 1984;
    } else if (l == 0) {
        // The first step after a start gives tick 0, so the point is put one tick later. With
        // duration 0 tick 1 never comes, and frame 1 at tick 0 takes its place.
        loopFrame = duration(0) != 0 ? 0 : 1;
        loopTick = duration(0) != 0 ? 1 : 0;
    } else if (l < count - 1) {
        loopFrame = l;
        loopTick = 0;
    } else if (l > 1 && count >= 2) {
        // A loop frame at or past the last is moved to the final tick of the frame before it: with
        // 6 frames and loop frame 5, frame 4 at its full duration. On the last frame the end could
        // hide it, as kPlayEnded overrides kPlayLoopPoint.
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
        // The two lists are parallel: an index found in one is used in the other. The result is
        // written back through the reference and not looked up again, so substitutes do not chain.
        const int32_t at = substitutedAnimations.IndexOf(static_cast<int32_t>(animation), true);
        if (at >= 0) {
            const int32_t* substitute = substitutes.GetAt(at);
            if (substitute != nullptr) animation = static_cast<uint32_t>(*substitute);
        }
    }
    const MWSpriteRow* row = GetAnimationRow(animation, direction);
    if (animation >= kAnimationCount || firstRows[animation] == kNoRow) {
        ReportMessage(1, kSpriteAnimationSource, __LINE__,
                      "Trying to play non-existing animation %u of sprite %s", animation,
                      (alternateProfile ? alternateFileName : fileName).c_str());
        return false;
    }
    // The row of this direction must exist and hold frames.
    if (row == nullptr || row->frames.Empty()) return false;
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
    // A new order is noted even without restart, but only restart makes it begin again when the
    // same animation is already playing. This start goes to frame 0 whatever the mode and leaves
    // velocity alone.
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
    // The starting call takes no step; the first frame's tick 0 comes with the next call.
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
    // Compares with the row's own loop frame, not with the pair from SetLoopPoint.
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
        // Only the frame is copied, not the tick. True means the other sprite has just entered a
        // frame past its second.
        return other.tick == 0 && other.currentFrame > 1;
    }
    currentFrame = count != 0 ? static_cast<uint16_t>(count - 1) : 0;
    return false;
}

// There is one slot, so a second save replaces the first. The loop point and the last order's id
// are not part of it.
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
    // Overwriting an existing entry keeps one substitute per animation, so a single removal is
    // enough to undo it.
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
    // The other depth is read once; this sprite does not follow later changes to it.
    const MWSprite* other = actor != nullptr ? actor->sprite : nullptr;
    if (other != nullptr)
        depth = behind ? other->depth - 0.001f : other->depth + 0.001f;
    else
        depth = worldPoint.y;
}

void MWSprite::ComputeDisplayLayer(int32_t mode)
{
    ++displayLayerComputations;
    // Lines can only raise the level from here: with 3 mobiles it starts at -3, and lines
    // answering -5 and 2 give 2. Without a grid the start value stands.
    int32_t level = -static_cast<int32_t>(gMovingMobileCount);
    if (grid != nullptr) {
        // Display-order lines lie on layer 0 whatever the sprite's layer.
        CursorList<MWLine*> lines;
        const VCGeoSegment2D below(VCGeoPoint2D(groundPoint.x, 0.0f), groundPoint);
        grid->GatherLinesAlongSegment(lines, 0, below, MWLine::kKindDisplayOrder);
        for (int32_t i = 0; i < static_cast<int32_t>(lines.GetCount()); ++i) {
            MWLine** line = lines.GetAt(i);
            if (line == nullptr || *line == nullptr) continue;
            // The downcast relies on the gather above having asked for display-order lines alone.
            const auto* order = static_cast<const MWLineDisplayOrder*>(*line);
            level = std::max(level, order->GetDisplayLevel(groundPoint, mode != 0));
        }
    }
    displayLayer = level;
}
