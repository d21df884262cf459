/*
 * Draws a sprite's current picture into a surface, cuts or outlines the parts that masks hide,
 * paints outlines around it, works out blit rectangles and tests single pixels. RenderFrame is the
 * centre: it draws, records the outline runs from the whole picture, then applies the masks. The
 * outline painters later read those runs, and IsOpaqueAt reads the drawn surface, so both depend
 * on an earlier render. The picture lies at the surface's top left corner, while masks and
 * positions use map coordinates; topLeft plus the frame's offset links the two. Methods that lock
 * a surface release it before they return.
 */
#include "Elements/MWSprite.h"

#include <algorithm>
#include <cmath>

#include "Elements/MWFrameHolder.h"
#include "Elements/MWFramePicture.h"
#include "Elements/MWMaskRowReader.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "World/MWMask.h"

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
    return engine != nullptr ? static_cast<uint16_t>(engine->QueryState(MWEngine::kStateTintColour))
                             : MWFramePicture::kTintPlaceholder;
}

bool IsClear(uint16_t pixel, uint16_t key)
{
    // Both values count as transparent, so placeholder pixels neither start an outline run nor
    // count as a hit in IsOpaqueAt.
    return pixel == key || pixel == MWFramePicture::kTintPlaceholder;
}

// A frame of the active rows; null outside the tables.
const MWSpriteFrame* FrameOf(const MWSprite& sprite, uint16_t row, uint16_t frame)
{
    const auto& rows = sprite.ActiveRows();
    if (row >= rows.Size() || frame >= rows[row]->frames.Size()) return nullptr;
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

// The box of a frame's picture placed with the sprite's top left corner.
VCGeoBoundingBox2D PlacedFrameBox(MWFrameHolder* holder, const MWSpriteFrame* shown,
                                  const VCGeoPoint2D& topLeft)
{
    const uint32_t picture = PictureOf(shown);
    // The offset belongs to the single frame, so the box can move from frame to frame while
    // topLeft stays the same.
    const VCGeoPoint2D corner = topLeft.Plus(OffsetOf(shown));
    const float width = holder != nullptr ? holder->GetFrameWidth(picture) : 0.0f;
    const float height = holder != nullptr ? holder->GetFrameHeight(picture) : 0.0f;
    return VCGeoBoundingBox2D(corner, VCGeoPoint2D(corner.x + width, corner.y + height));
}

// Map coordinates to whole pixels, defined for any float.
int32_t Whole(float value)
{
    // The clamp keeps the value within int32_t before the cast. Floor rounds towards minus
    // infinity, so -0.5 gives -1 where a plain cast would give 0, and pixels left of or above the
    // origin keep their spacing.
    return static_cast<int32_t>(std::floor(std::clamp(value, -1.0e9f, 1.0e9f)));
}

// The edges of the outline runs passed to paint(line, column, isFirst), in picture coordinates;
// a table that does not hold together stops the walk.
template <typename Paint>
void WalkOutlineRuns(const uint16_t* runs, uint32_t capacity, Paint paint)
{
    // The table holds the line count, the used length, and then for each line a number of edges
    // followed by their columns, first and last column in turn. For example 2, 6, 2, 3, 9, 0 means
    // two lines: a run from column 3 to 9, then a line with no edges. Both the stored length and
    // the capacity limit the walk.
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
    bounds =
        PlacedFrameBox(HolderOf(frameHolder), FrameOf(*this, currentRow, currentFrame), topLeft);
}

bool MWSprite::UpdateFrameRect(const VCGeoBoundingBox2D& viewBox)
{
    // The bounds are built from topLeft, so it has to be brought up to date first.
    UpdateTopLeft();
    UpdateBounds();
    return bounds.Intersects(viewBox);
}

// Draws the current or following frame into the requested surface, or keeps what is there when it
// is still the same picture. False means there was no draw manager or holder, or the surface could
// not be locked; the sprite's render state is then unchanged.
bool MWSprite::RenderFrame(const MWSpriteRenderRequest& request)
{
    VCDrawManager* manager = DrawManagerOf(drawManager);
    MWFrameHolder* holder = HolderOf(frameHolder);
    if (manager == nullptr || holder == nullptr) return false;
    const auto surface = static_cast<VCSurfaceId>(request.surface);

    // A local copy, so asking for the next frame does not advance the animation.
    uint16_t frame = currentFrame;
    if ((request.flags & MWSpriteRenderRequest::kNextFrame) != 0) {
        const auto& rows = ActiveRows();
        const size_t count = currentRow < rows.Size() ? rows[currentRow]->frames.Size() : 0;
        // The frame after the last is the row's first.
        frame = count != 0 ? static_cast<uint16_t>((currentFrame + 1u) % count) : 0;
    }
    const MWSpriteFrame* shown = FrameOf(*this, currentRow, frame);
    const uint32_t picture = PictureOf(shown);
    const uint16_t width = holder->GetFrameWidth(picture);
    const uint16_t height = holder->GetFrameHeight(picture);

    // Masks are gathered before the shortcut below, because a sprite that has moved behind one
    // must be drawn again even though its picture is the same.
    CursorList<MWMask*> masks;
    const VCGeoPoint2D position = topLeft.Plus(OffsetOf(shown));
    if (request.applyMasks != 0 && grid != nullptr) {
        const VCGeoBoundingBox2D box(position,
                                     VCGeoPoint2D(position.x + width, position.y + height));
        if (request.maskSource == MWSpriteRenderRequest::kMasksFromWorldPoint)
            grid->GatherMasksCoveringPoint(masks, layer, box, worldPoint);
        else
            grid->GatherMasksCoveringFoot(masks, layer, box, groundPoint);
    }

    constexpr int32_t kTreatments =
        MWSpriteRenderRequest::kDarkPlaceholders | MWSpriteRenderRequest::kSilhouette;
    const int32_t treatment = request.flags & kTreatments;
    // The stamp is the surface's present one, and lastRender holds the stamp taken after the last
    // drawing. The two are equal only while nothing has changed the surface since. The colour is
    // left at 0 without a silhouette, so that an unused colour cannot spoil the match.
    RenderedFrame wanted{request.surface,
                         manager->GetChangeStamp(surface),
                         holder,
                         picture,
                         treatment,
                         (treatment & MWSpriteRenderRequest::kSilhouette) != 0
                             ? request.silhouetteColour
                             : uint16_t{0}};
    // The runs are read from freshly drawn pixels, so a picture whose outline has not been
    // recorded yet may not take the shortcut.
    const bool outlineWanted = (request.flags & MWSpriteRenderRequest::kBuildOutline) != 0 &&
                               static_cast<int32_t>(picture) != outlinedPicture;
    // The surface still holds this very picture, drawn the same way and cut by no mask.
    if (wanted.stamp != 0 && wanted == lastRender && masks.GetCount() == 0 && !outlineWanted) {
        // The picture is in use though it is not drawn, so the holder is told here.
        holder->MarkFrameUsed(picture);
        frameWidth = width;
        frameHeight = height;
        rendered = 1;
        masked = 0;
        return true;
    }

    VCViewport viewport;
    if (!manager->LockViewport(surface, viewport, kVCLockWrite)) return false;
    // The size is stored before the masks are applied, since both masking methods read frameWidth
    // and frameHeight.
    frameWidth = width;
    frameHeight = height;
    if ((request.flags & MWSpriteRenderRequest::kDarkPlaceholders) != 0)
        holder->DrawFrameDarkPlaceholders(viewport, picture);
    else if ((request.flags & MWSpriteRenderRequest::kSilhouette) != 0)
        holder->DrawFrameSilhouette(viewport, picture, request.silhouetteColour);
    else
        holder->DrawFrame(viewport, picture);
    rendered = 1;
    masked = 0;

    // This has to come before the masks: they overwrite hidden pixels, and the runs would then
    // follow the cut shape instead of the whole picture.
    if (outlineWanted) {
        BuildOutlineRuns(viewport, frameWidth, frameHeight);
        outlinedPicture = static_cast<int32_t>(picture);
    }

    if (masks.GetCount() != 0) masked = 1;
    // The masks work one after another on the same pixels, so a later one sees what an earlier one
    // left.
    for (uint32_t i = 0; i < masks.GetCount(); ++i) {
        const MWMask* mask = *masks.GetAt(static_cast<int32_t>(i));
        if (mask == nullptr) continue;
        if (request.eraseMasked != 0)
            EraseMaskedPixels(*mask, viewport, position);
        else
            OutlineMaskedPixels(*mask, viewport, position, request.outlineColour);
    }
    manager->ReleaseViewport(viewport);
    // A masked picture depends on where the sprite stands: it is drawn afresh each time.
    wanted.stamp = masked != 0 ? 0 : manager->GetChangeStamp(surface);
    lastRender = wanted;
    return true;
}

namespace {

// The visible part of a picture rectangle in the view and where it lands, at zoom 1, 2 or 0.5.
bool BlitRects(const VCGeoBoundingBox2D& picture, const VCGeoBoundingBox2D& view, float zoom,
               VCGeoBoundingBox2D& source, VCGeoBoundingBox2D& destination)
{
    // The overlap of picture and view. When it is empty the answer is false and the two output
    // rectangles are left as they were.
    const VCGeoBoundingBox2D visible(
        VCGeoPoint2D(std::max(picture.min.x, view.min.x), std::max(picture.min.y, view.min.y)),
        VCGeoPoint2D(std::min(picture.max.x, view.max.x), std::min(picture.max.y, view.max.y)));
    if (!(visible.min.x < visible.max.x && visible.min.y < visible.max.y)) return false;
    const VCGeoPoint2D origin = view.min;
    // How far into the picture the visible part begins, such as 10 for a picture whose left edge
    // lies 10 pixels outside the view.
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
            // At half size, only even view coordinates are sampled, so the picture does not
            // shimmer against the view's own pixel grid. A visible part from 5 to 20 lands on 3 to
            // 9. As 5 is odd, the source starts one pixel in, at view column 6, which is twice 3.
            // With the picture's left edge in view the source is then 1 to 13, two pixels for each
            // one drawn.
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
        // Only the destination grows at double size; the source stays in picture pixels.
        if (zoom > 1.5f) destination.MultiplyInPlace(2.0f);
    }
    // Halving can leave nothing of a narrow strip: a visible part from 4 to 6 gives 2 to 2. The
    // answer is then false although the rectangles have been written.
    return source.min.x < source.max.x && source.min.y < source.max.y &&
           destination.min.x < destination.max.x && destination.min.y < destination.max.y;
}

} // namespace

bool MWSprite::ComputeBlitRects(const VCGeoBoundingBox2D& viewBox, float zoom,
                                VCGeoBoundingBox2D& source, VCGeoBoundingBox2D& destination)
{
    return BlitRects(
        PlacedFrameBox(HolderOf(frameHolder), FrameOf(*this, currentRow, currentFrame), topLeft),
        viewBox, zoom, source, destination);
}

// Like ComputeBlitRects, but for a surface whose outline was painted with an offset, as the
// outline painters hand it back. The box starts further left by the offset and is wider by the
// offset and one column. With offset 2, a picture 40 wide at x 100 gives a box from 98 to 141.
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

// Records for each line the columns where visible runs begin and end, in the table that the
// outline painters walk. The scan reads the locked surface, so it must hold the unmasked picture.
// It also finds the leftmost start and rightmost end, which tell a painter whether there is room
// at the side.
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
    // These start at the opposite extremes so that min and max can narrow them; a picture with
    // nothing visible leaves them at width and 0.
    outlineLeft = width;
    outlineRight = 0;
    const uint16_t key = viewport.colorKey;
    // The pitch is in bytes and a pixel takes two of them.
    const size_t stride = viewport.pitch / 2;
    uint32_t at = 2;
    for (uint32_t line = 0; line < lines; ++line) {
        const uint16_t* row = viewport.pixels + line * stride;
        // One place is skipped for the line's count, which is known only after the scan and is
        // written at its end.
        uint16_t* entries = table + at + 1;
        uint32_t count = 0;
        bool inRun = false;
        for (uint32_t column = 0; column < columns; ++column) {
            const bool visible = !IsClear(row[column], key);
            if (visible && !inRun) {
                // One transparent column after a run's end: the earlier run goes on.
                if (count != 0 && count % 2 == 0 && entries[count - 1] + 2u == column) {
                    // Dropping the earlier end reopens that run. With columns 3 to 5 and 7 to 9
                    // visible, the 5 is taken back at column 7, and the line ends up with the
                    // single run 3 to 9.
                    --count;
                } else {
                    entries[count++] = static_cast<uint16_t>(column);
                    outlineLeft = std::min<uint16_t>(outlineLeft, static_cast<uint16_t>(column));
                }
            } else if (!visible && inRun) {
                // A run one pixel wide leaves no edges.
                if (count % 2 == 1 && entries[count - 1] + 1u == column) {
                    // The start is taken back as well. With only column 4 visible, column 5 finds
                    // 4 as the open start and removes it, though outlineLeft has already taken
                    // column 4 into account.
                    --count;
                } else {
                    entries[count++] = static_cast<uint16_t>(column - 1);
                    outlineRight =
                        std::max<uint16_t>(outlineRight, static_cast<uint16_t>(column - 1));
                }
            }
            inRun = visible;
        }
        // A run still open at the last column has only its start recorded, so the count can be
        // odd. That does not upset the next line, because the pairing begins anew with each count.
        table[at] = static_cast<uint16_t>(count);
        at += 1 + count;
    }
    table[0] = static_cast<uint16_t>(lines);
    // The header entry has 16 bits, so a longer table is recorded as 65535 entries and the walk
    // stops there.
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
    // The valid mark is cleared and the offset set to zero before anything can fail, so a caller
    // reads a zero offset even when the surface could not be locked.
    sprite.outlineValid = 0;
    offset = VCGeoPoint2D(0.0f, 0.0f);
    VCDrawManager* manager = DrawManagerOf(sprite.drawManager);
    if (manager == nullptr) return;
    VCViewport viewport;
    if (!manager->LockViewport(surface, viewport, kVCLockRead | kVCLockWrite)) return;
    int32_t shift = 0;
    // With bit 0 set and too little room on the left, the outline moves right by the thickness. If
    // the leftmost run starts at column 1, its two pixels would fall on -1 and 0; shifted by 2
    // they fall on 1 and 2. The picture's own pixels are not moved here, so the caller has to use
    // the offset to line the two up.
    if ((flags & 1u) != 0 && sprite.outlineLeft < thickness) {
        shift = thickness;
        offset = VCGeoPoint2D(static_cast<float>(thickness), 0.0f);
    }
    if (thickness == 2 && viewport.pixels != nullptr) {
        const size_t stride = viewport.pitch / 2;
        const auto put = [&](uint32_t line, int32_t x) {
            // Pixels beyond the surface are dropped one by one, so an edge close to the border is
            // painted in part.
            if (x < 0 || x >= viewport.width || line >= viewport.height) return;
            viewport.pixels[line * stride + static_cast<size_t>(x)] = colour;
        };
        WalkOutlineRuns(sprite.outlineRuns.get(), sprite.outlineRunsCapacity,
                        [&](uint32_t line, uint16_t column, bool isFirst) {
                            // The test gets the column before the shift, so bands and clip
                            // rectangles are given in picture coordinates.
                            if (!keep(line, column)) return;
                            const int32_t x = column + shift;
                            if (isFirst) {
                                // A run from 3 to 9 gets columns 1 and 2 on its left and 10 and 11
                                // on its right, leaving the run itself untouched.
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

// Paints the outline only in the horizontal bands whose flag is exactly 1. bandFlags must hold
// bandCount bytes; with no bands or no flags nothing is painted.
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
        // The minimum is inside and the maximum outside, so rectangles that share a border do not
        // both claim it. The edge column is what is tested: the two pixels painted beside an
        // accepted edge may lie outside the rectangle.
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
        // The highest bit of a byte is its leftmost column. With offset 3, index 0 is read from
        // the first byte by a shift of 4.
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
            // This may step past count, which does no harm: the loop ends and no span is reported
            // for it.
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
            // Here the whole byte must lie below count, because end is handed to run and would
            // otherwise reach past the last column.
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
    // Picture and mask are cut to their common rectangle in map coordinates, so the loop below
    // needs no further tests for pixels or mask bytes.
    const int64_t rowFrom = std::max<int64_t>(top, reader.GetTop());
    const int64_t rowTo = std::min<int64_t>(top + pictureHeight, reader.GetBottom());
    const int64_t columnFrom = std::max<int64_t>(left, reader.GetLeft());
    const int64_t columnTo =
        std::min({left + pictureWidth, int64_t(reader.GetLeft()) + reader.GetCoveredWidth(),
                  int64_t(reader.GetRight())});
    // This return also protects the size computation below, where a count of 0 would wrap around
    // in unsigned arithmetic.
    if (rowFrom >= rowTo || columnFrom >= columnTo) return;
    const auto firstBit = static_cast<uint32_t>(columnFrom - reader.GetLeft());
    const auto count = static_cast<uint32_t>(columnTo - columnFrom);
    const uint32_t firstByte = firstBit / 8;
    // Just the mask bytes under the span are held. From bit 10 on for 20 columns, the bits 10 to
    // 29 lie in bytes 1 to 3, so three bytes are read and the span begins at bit 2 of the first.
    std::vector<uint8_t> bytes((firstBit + count - 1) / 8 - firstByte + 1);
    const HiddenBits bits{bytes.data(), firstBit % 8};
    const size_t stride = viewport.pitch / 2;
    for (int64_t y = rowFrom; y < rowTo; ++y) {
        if (!reader.SeekRow(static_cast<uint32_t>(y - reader.GetTop()))) return;
        // One buffer is refilled for each line, so visit must not keep the bits it is given after
        // it returns.
        reader.ReadRowBytes(firstByte, static_cast<uint32_t>(bytes.size()), bytes.data());
        visit(viewport.pixels + static_cast<size_t>(y - top) * stride +
                  static_cast<size_t>(columnFrom - left),
              bits, count);
    }
}

} // namespace

// Turns the pixels hidden by the mask into the colour key, which makes them transparent. It relies
// on the frame size that RenderFrame has just stored.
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

// Replaces the hidden part of the picture by its contour: a pixel takes the colour where it and
// its right neighbour differ in being clear, and the key otherwise. Hidden pixels clear, solid,
// solid, clear become colour, key, colour, key. The comparison runs along lines only, so level
// edges leave no mark.
void MWSprite::OutlineMaskedPixels(const MWMask& mask, const VCViewport& viewport,
                                   const VCGeoPoint2D& picturePosition, uint16_t colour)
{
    const uint16_t key = viewport.colorKey;
    const uint16_t tint = LevelTint();
    // Clear means the key or the level's tint colour here, whereas IsClear tests for the
    // placeholder.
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

// Tells whether a map point meets a visible pixel of the current frame. The surface must already
// hold that frame, since an unmasked picture is read as it stands. A point outside the picture, or
// a surface that cannot be locked, answers false.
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
    // Measured from the picture's corner, so a fraction in its position does not shift the pixel.
    // A picture 10 wide at x 100 takes points from 100 to 109, and one of no width or height takes
    // none, as the upper limit then lies below the lower.
    const int32_t x = Whole(point.x - corner.x);
    const int32_t y = Whole(point.y - corner.y);
    // The rectangle from the corner to the corner + size - 1, both included.
    if (!(point.x >= corner.x && point.y >= corner.y && point.x <= corner.x + float(width - 1) &&
          point.y <= corner.y + float(height - 1)))
        return false;
    VCViewport viewport;
    if (!manager->LockViewport(surface, viewport, kVCLockRead | kVCLockWrite)) return false;
    bool opaque = false;
    if (viewport.pixels != nullptr) {
        // A masked render has lost its hidden pixels, so the whole picture is drawn again and
        // parts behind a mask can still be hit; that is why the lock includes writing. The surface
        // then stays unmasked until the next RenderFrame, which does not reuse it because a masked
        // render keeps no stamp.
        if (masked != 0) holder->DrawFrame(viewport, picture);
        // The rectangle test above has already ruled out negative values. This one covers a
        // surface smaller than the picture.
        if (x < viewport.width && y < viewport.height)
            opaque = !IsClear(viewport.pixels[static_cast<size_t>(y) * (viewport.pitch / 2) +
                                              static_cast<size_t>(x)],
                              viewport.colorKey);
    }
    manager->ReleaseViewport(viewport);
    return opaque;
}
