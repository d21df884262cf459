// An element's animated, directional picture together with its place: the animation tables of
// one or two profiles of a sprite file, the current animation, row, frame and tick, the steps
// with which an element walks, and the state that drawing needs. Every element owns one; it is
// also the element's position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Elements/MWFrameHolder.h"
#include "Elements/MWPositionInterface.h"
#include "Elements/MWSpriteRow.h"
#include "Elements/MWSpriteRowTable.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWElementActor;
class MWFastFindGrid;
class MWLocation;
class MWMask;
class MWOrder;
class VCBlockReader;
class VCDrawManager;
class VCFile;
class VCViewport;
struct MWSpriteRenderRequest;

class MWSprite : public MWPositionInterface {
public:
    // Animation numbers index tables of this many entries; this number itself means none.
    static constexpr uint32_t kAnimationCount = 185;
    static constexpr uint16_t kNoRow = 0xFFFF;
    static constexpr uint16_t kSpriteFileVersion = 0x200;
    // Level-record placement modes.
    static constexpr int32_t kModeActor = 0;
    static constexpr int32_t kModeEffect = 1;
    static constexpr int32_t kModeObject = 2;
    // Result codes of the play operations.
    static constexpr int32_t kPlayLoopPoint = 0;
    static constexpr int32_t kPlayStarted = 1;
    static constexpr int32_t kPlayRunning = 2;
    static constexpr int32_t kPlayEnded = 3;
    static constexpr int32_t kPlayMissing = 4;

    MWSprite();
    virtual ~MWSprite();
    MWSprite(const MWSprite&) = delete;
    MWSprite& operator=(const MWSprite&) = delete;

    // Level record: the sprite part (names, alternate) and the placement. Each answers the
    // bytes of the level record it consumed; ReadSpriteFile answers 0 for an unusable file.
    uint32_t LoadFromLevel(VCFile& file, int32_t mode);
    uint32_t ReadSpriteFile(VCFile& file, int32_t mode);
    // Moves the reader to the named profile's record of a sprite file's profile section.
    bool FindProfile(VCBlockReader& in, const std::string& profileName);
    uint32_t ReadPlacement(VCFile& file, int32_t mode);

    // Profiles.
    bool CopyProfileFrom(const MWSprite& other);
    bool BuildFromFrames(uint32_t firstIndex, uint16_t count, uint16_t duration, uint16_t step,
                         const std::vector<VCGeoPoint2D>& offsets);
    bool SetRowFromFrames(uint16_t row, uint32_t firstIndex, uint16_t count, uint16_t duration,
                          uint16_t step, const std::vector<VCGeoPoint2D>& offsets);
    void SwitchProfile();

    // Queries on the active rows; a row or frame outside the tables answers 0 (or a zero
    // point).
    uint16_t GetLoopFrame(uint16_t row) const;
    uint16_t GetRowFrameCount(uint16_t row) const;
    // The frames of an animation (its row in the current direction); 0 when it has none.
    uint16_t GetAnimationFrameCount(uint32_t animation) const;
    // The row of an animation in a direction; kNoRow when the sprite has no such animation.
    uint16_t GetAnimationRowIndex(uint32_t animation, uint16_t direction) const;
    uint32_t GetFrameIndex(uint16_t row, uint16_t frame) const;
    uint16_t GetFrameDuration(uint16_t row, uint16_t frame) const;
    uint16_t GetFrameStepLength(uint16_t row, uint16_t frame) const;
    VCGeoPoint2D GetFrameHotPoint(uint16_t row, uint16_t frame) const;
    VCGeoPoint2D GetCurrentFrame() const;
    VCGeoPoint2D GetCurrentRowHotPoint(uint16_t row) const;
    VCGeoPoint2D GetRowHotPoint(uint32_t animation, uint16_t direction) const;
    void GetAttachPoint(VCGeoPoint2D& out) const;
    uint16_t GetFrameWidth() const;
    uint16_t GetFrameHeight() const;
    float GetAnimationDistance(uint32_t animation) const;
    void GetFramesExtent(VCGeoBoundingBox2D& out) const;
    bool IsSinglePixelFrame() const;
    uint16_t PollFrameSound();
    // Distance from the ground point to the hot point of the animation's row in the current
    // direction (taken from the top-left).
    float DistanceToHotPoint(uint32_t animation) const;
    // The sum of the per-frame values of the animation's first row (a length for the actions
    // that step by it); 0 when the sprite has no such animation.
    uint32_t GetAnimationDuration(uint32_t animation) const;

    // Playback.
    // Starts the animation's row in the direction from its first frame; false, with nothing
    // changed, when the sprite has no row for the animation.
    bool SetAnimationRow(uint32_t animation, uint16_t directionOffset);
    bool SetAnimationMode(uint32_t animation, int32_t mode);
    bool StepAnimation(int32_t mode);
    bool StepAnimationScaled(float factor, int32_t mode);
    void SetLoopPoint(uint32_t animation);
    int32_t PlayAnimation(const MWOrder* order, uint32_t animation, int32_t mode, bool restart);
    int32_t PlayAnimationScaled(float factor, int32_t mode);
    int32_t AdvanceAnimation(int32_t mode);
    int32_t PlayAnimationMoving(const MWOrder* order, const MWOrder* nextOrder, uint32_t animation,
                                int32_t movementMode, int32_t stepMode, bool restart);
    void PrepareJump(uint32_t animation, const MWLocation& target, const VCGeoVector2D& offset,
                     const VCGeoBoundingBox2D& bodyBox);
    int32_t PlayJump(const MWOrder* order, uint32_t animation, int32_t stepMode, bool countTicks,
                     bool restart);
    bool FreezeAnimation(bool atEnd);
    bool SyncFrameFrom(const MWSprite& other);
    void SaveAnimationState();
    void RestoreAnimationState();
    void SetAnimationSubstitute(int32_t animation, int32_t substitute);
    void RemoveAnimationSubstitute(int32_t animation);
    bool ReleaseCurrentRow();
    // Pages in the frames of the current animation.
    void PreloadCurrentAnimation();
    // Puts the draw depth just behind or in front of an actor's sprite; with none, back to y.
    void SetDepthNear(const MWElementActor* actor, bool behind);
    void ComputeDisplayLayer(int32_t mode);
    bool Serialize(VCFile& file);

    // The rows in use (main or alternate profile).
    const MWSpriteRowTable& ActiveRows() const { return alternateProfile ? alternateRows : rows; }
    // The active row; null for an index past the table.
    const MWSpriteRow* GetRow(uint32_t row) const;
    // The row of an animation in a direction; null when the profile lacks it.
    const MWSpriteRow* GetAnimationRow(uint32_t animation, uint16_t direction) const;

    // The frame of a row; null outside the tables.
    const MWSpriteFrame* GetFrame(uint16_t row, uint16_t frame) const;

    // Fields, in the order the design gives them.
    uint16_t savedRow = 0;
    uint16_t savedFrame = 0;
    uint16_t savedTick = 0;
    int32_t savedAnimation = kAnimationCount;
    int32_t lastOrderId = 0xFFFF;
    uint16_t currentRow = 0;
    uint16_t currentFrame = 0;
    // Ticks spent on the current frame; 0xFFFF so that the next step makes it 0.
    uint16_t tick = 0xFFFF;
    uint16_t lastEvent = 0;
    uint16_t loopFrame = 0xFFFF;
    uint16_t loopTick = 0xFFFF;
    uint16_t jumpTicks = 0;
    std::vector<uint16_t> firstRows;
    std::vector<uint16_t> alternateFirstRows;
    MWSpriteRowTable rows;
    MWSpriteRowTable alternateRows;
    std::string fileName;
    std::string alternateFileName;
    uint8_t rendered = 0;
    uint8_t masked = 0;
    uint8_t alternateProfile = 0;
    uint8_t placed = 0;
    uint16_t ownerIndex = 0;
    uint16_t frameWidth = 0;
    uint16_t frameHeight = 0;
    VCGeoBoundingBox2D bounds{0.0f, 0.0f, 1.0f, 1.0f};
    std::unique_ptr<uint16_t[]> outlineRuns;
    int32_t outlinedPicture = -1;
    // What the last render left in its surface (the surface's change stamp just after it), so
    // that the same picture drawn the same way is not decoded again while the surface is
    // untouched.
    struct RenderedFrame {
        int32_t surface = 0;
        uint64_t stamp = 0; // 0: nothing kept
        const MWFrameHolder* holder = nullptr;
        uint32_t picture = 0;
        int32_t treatment = 0;
        uint16_t colour = 0;
        bool operator==(const RenderedFrame&) const = default;
    };
    RenderedFrame lastRender;
    uint16_t outlineLeft = 0;
    uint16_t outlineRight = 0;
    uint8_t outlineValid = 0;
    float depth = 0.0f;
    int32_t displayLayer = 0;
    MWFrameHolder* frameHolder = nullptr;
    MWFastFindGrid* grid = nullptr;
    VCDrawManager* drawManager = nullptr;
    int32_t currentAnimation = kAnimationCount;
    CursorList<int32_t> substitutedAnimations;
    CursorList<int32_t> substitutes;
    uint8_t stepCounter = 0;

    // Rail-bound mobiles of the level, set by the mobile hunk; the display layer starts below
    // them.
    static uint32_t gMovingMobileCount;

private:
    // One profile as read from a sprite file.
    struct ProfileTables {
        MWSpriteRowTable rows;
        std::vector<uint16_t> firstRows;
        int32_t hotX = 0;
        int32_t hotY = 0;
        uint32_t frameCount = 0;
    };
    // Opens folder\name, hands its pictures to the frame cache, finds the profile and reads its
    // rows; false (reported) for an unusable file.
    bool ReadProfileFile(const char* folder, const std::string& name, const std::string& profile,
                         bool skipDarkening, bool alternate, ProfileTables& out);
    bool ReadRows(VCBlockReader& in, uint32_t pictureCount, uint32_t firstIndex,
                  ProfileTables& out);
    // Appends a row's frame entries to its profile's block; false for a picture past the file's.
    static bool ReadFrames(const uint8_t* entries, uint16_t count, uint32_t pictureCount,
                           uint32_t firstIndex, MWSpriteRowTable::FrameBlock& block);
    // The frame size of a file's header: the alternate profile's widens the main one's.
    void TakeFrameSize(uint16_t width, uint16_t height, bool alternate);
    // A profile read before by any sprite of the mission, taken from the frame cache's index
    // (its rows shared).
    void TakeProfile(const MWFrameHolder::ProfileEntry& kept, bool alternate, ProfileTables& out);
    uint32_t ReadActorPlacement(VCFile& file);
    uint32_t ReadEffectPlacement(VCFile& file);
    uint32_t ReadObjectPlacement(VCFile& file);
    // Takes the grid's sight obstacle of that index (0 none) as the view area, with the
    // placement's two reports (the object's or the character's).
    void PlaceOnViewArea(uint16_t index, bool object);
    // One step of the current row in a mode, durations scaled when asked; answers ended.
    bool StepRow(int32_t mode, float factor, bool scaled);
    // Applies a substitute and checks that the animation has a row with frames in the current
    // direction, which becomes the current row; false (reported when the profile lacks the
    // animation) otherwise.
    bool ResolvePlayableRow(uint32_t& animation);
    static int32_t OrderId(const MWOrder& order);
    // The blocked frame of the posture, after stepping off a rail-bound blocker's track.
    void ShowBlocked(uint32_t animation, int32_t stepMode);
    // The parts of a moving play: taking up a new order (ended when the body stands on its
    // point already), one step along the motion (false when the body is stuck), and the
    // play's answer after the step.
    int32_t StartMovingOrder(const MWOrder& order, const MWOrder* nextOrder, uint32_t animation,
                             int32_t stepMode, bool restart);
    bool MoveOneStep(const MWOrder* order, uint32_t animation, int32_t movementMode,
                     int32_t stepMode, float stepLength, bool& ended);
    int32_t FinishMovingStep(int32_t movementMode, bool stepped, bool ended, int32_t result);

public:
    // ---------------------------------------------------------------------------------------
    // How often the level load paged in, placed in depth and layered this sprite: every picture
    // is resident, so the counts are what shows that the load asked for each.
    uint32_t preloadCount = 0;
    uint32_t displayLayerComputations = 0;
    uint32_t depthPlacements = 0;

    // ---------------------------------------------------------------------------------------
    // Rendering into the element's surfaces, outlines and hit tests.
    bool UpdateFrameRect(const VCGeoBoundingBox2D& viewBox);
    void UpdateBounds();
    bool RenderFrame(const MWSpriteRenderRequest& request);
    bool ComputeBlitRects(const VCGeoBoundingBox2D& viewBox, float zoom, VCGeoBoundingBox2D& source,
                          VCGeoBoundingBox2D& destination);
    bool ComputeBlitRectsAt(const VCGeoBoundingBox2D& viewBox, float zoom,
                            VCGeoBoundingBox2D& source, VCGeoBoundingBox2D& destination,
                            const VCGeoPoint2D& outlineOffset);
    void BuildOutlineRuns(const VCViewport& viewport, uint16_t width, uint16_t height);
    void PaintOutline(VCSurfaceId surface, uint16_t colour, uint16_t thickness,
                      VCGeoPoint2D& offset, uint32_t flags);
    void PaintOutlineBands(VCSurfaceId surface, uint16_t colour, uint16_t thickness,
                           VCGeoPoint2D& offset, uint32_t flags, uint16_t bandCount,
                           const uint8_t* bandFlags);
    void PaintOutlineClipped(VCSurfaceId surface, uint16_t colour, uint16_t thickness,
                             VCGeoPoint2D& offset, uint32_t flags, const VCGeoBoundingBox2D& rectA,
                             const VCGeoBoundingBox2D& rectB, bool useRectB);
    void OutlineMaskedPixels(const MWMask& mask, const VCViewport& viewport,
                             const VCGeoPoint2D& picturePosition, uint16_t colour);
    void EraseMaskedPixels(const MWMask& mask, const VCViewport& viewport,
                           const VCGeoPoint2D& picturePosition);
    bool IsOpaqueAt(const VCGeoPoint2D& point, VCSurfaceId surface);
    // Entries the outline runs have room for.
    uint32_t outlineRunsCapacity = 0;
};
