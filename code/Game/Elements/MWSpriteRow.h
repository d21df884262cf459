// One animation row of a sprite profile as it lives in memory: its loop frame, the step length
// that a walk covers per tick, the row's hot point and its frames. Owned by the sprite whose
// row table holds it; built by the sprite file reader or from frame-cache pictures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

// One frame of a row.
struct MWSpriteFrame {
    // Picture number within its file plus the first cache index the frame cache gave the file.
    uint32_t frameIndex = 0;
    uint16_t duration = 0;
    uint16_t step = 0;
    // Where the picture sits inside the frame.
    VCGeoPoint2D offset;
    uint16_t eventId = 0;
};

// The frames of a row. The rows a file's profile brings all look into one block of frames that
// their table keeps (one allocation a profile instead of one a row); a row built apart keeps
// frames of its own. Reading never copies; any write (the non-const accessors, growing) first
// gives the row frames of its own, so the block stays as read. A copy always owns its frames;
// a move hands them over as they are, so a row moved out of its table looks into that table's
// block and must not outlive it.
class MWSpriteFrames {
public:
    MWSpriteFrames() = default;
    // A view of `count` frames of a block that outlives the row.
    static MWSpriteFrames InBlock(const MWSpriteFrame* first, uint32_t count)
    {
        MWSpriteFrames view;
        view.m_data = const_cast<MWSpriteFrame*>(first);
        view.m_size = count;
        return view;
    }
    ~MWSpriteFrames() { Release(); }
    MWSpriteFrames(const MWSpriteFrames& other) { CopyFrom(other.m_data, other.m_size); }
    MWSpriteFrames(MWSpriteFrames&& other) noexcept { Take(other); }
    MWSpriteFrames& operator=(const MWSpriteFrames& other);
    MWSpriteFrames& operator=(MWSpriteFrames&& other) noexcept;

    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    const MWSpriteFrame& operator[](size_t f) const { return m_data[f]; }
    const MWSpriteFrame* begin() const { return m_data; }
    const MWSpriteFrame* end() const { return m_data + m_size; }
    // Whether the frames lie in a block shared with other rows (not written since read).
    bool IsInBlock() const { return m_size != 0 && m_capacity == 0; }

    // Writing: the frames become this row's own first.
    MWSpriteFrame& operator[](size_t f) { return Own()[f]; }
    MWSpriteFrame* begin() { return Own(); }
    MWSpriteFrame* end() { return Own() + m_size; }
    void PushBack(const MWSpriteFrame& frame);
    // New frames are default frames.
    void Resize(size_t count);
    void Clear();

private:
    MWSpriteFrame* Own();
    void Reserve(size_t capacity);
    void CopyFrom(const MWSpriteFrame* frames, size_t count);
    void Take(MWSpriteFrames& other);
    void Release();

    MWSpriteFrame* m_data = nullptr;
    uint32_t m_size = 0;
    // 0 while the frames lie in a block (or there are none of this row's own).
    uint32_t m_capacity = 0;
};

class MWSpriteRow {
public:
    // The sum of the frame steps divided by the sum of the durations (a duration of 0 counts
    // as 1); a row without frames walks nowhere and gets 0.
    void ComputeStepLength();
    uint16_t GetFrameCount() const { return static_cast<uint16_t>(frames.Size()); }

    uint16_t loopFrame = 0;
    float stepLength = 0.0f;
    // The row's hot point in frame coordinates: where a carried element is held.
    VCGeoPoint2D rowPoint;
    MWSpriteFrames frames;
    VCGeoVector2D spareVector;
};
