/*
 * Lays out and draws the visible lines of a list and its scroll bar. The line font's height
 * decides the line boxes and how many fit, and SetScroll turns the scroll position into the thumb
 * fractions that GetThumbBox later maps to pixels. For each pass over the lines, BeginLines must
 * reset the counter before DrawLine is called, and the caller stops once DrawLine answers false.
 * DrawScrollBar creates its two surfaces on first use and reuses them afterwards.
 */
#include "VCLIBNG/UI/VCUIRendererListbox.h"

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"

namespace {

// Maps the alignment bits to the modes of DrawTextInBox. The two number their modes in different
// orders, so shifting the bits down would not do: 0x100 becomes 3 and 0x200 becomes 1. Unlisted
// values fall back to 0.
uint16_t AlignmentOf(uint32_t itemFlags)
{
    switch (itemFlags & VCUIRendererListbox::kAlignMask) {
    case 0x000: return 0;
    case 0x100: return 3;
    case 0x200: return 1;
    case 0x300: return 2;
    default: return 0;
    }
}

} // namespace

VCUIRendererListbox::~VCUIRendererListbox()
{
    // The draw manager's surfaces go with it: only a living one still holds them.
    VCDrawManager* manager = VCDrawManager::gInstance;
    if (!manager) return;
    if (thumbSurface != kVCInvalidSurfaceId) manager->DeleteSurface(thumbSurface);
    if (trackSurface != kVCInvalidSurfaceId) manager->DeleteSurface(trackSurface);
}

bool VCUIRendererListbox::SetFonts(VCFontRenderer* normal, VCFontRenderer* hovered,
                                   VCFontRenderer* selected)
{
    // Stored as normal, selected, hovered, which is the order LineFont indexes and differs from
    // the parameter order. The fonts are kept even when the answer is false.
    lineFonts[0] = normal;
    lineFonts[1] = selected;
    lineFonts[2] = hovered;
    if (!normal || !hovered || !selected) return false;
    return normal->GetLineHeight() == hovered->GetLineHeight() &&
           normal->GetLineHeight() == selected->GetLineHeight();
}

uint32_t VCUIRendererListbox::GetLineHeight() const
{
    if (!lineFonts[0] || lineFonts[0]->GetLineHeight() <= 0) return 0;
    return static_cast<uint32_t>(lineFonts[0]->GetLineHeight());
}

uint32_t VCUIRendererListbox::GetVisibleLineCount() const
{
    const uint32_t lineHeight = GetLineHeight();
    if (lineHeight == 0) return 0;
    // The cast drops a partly visible line: a box 100 high with lines of 16 holds 6.
    return static_cast<uint32_t>((box.max.y - box.min.y) / static_cast<float>(lineHeight));
}

void VCUIRendererListbox::SetScroll(uint16_t firstLine, uint16_t count)
{
    itemCount = count;
    const uint32_t visible = GetVisibleLineCount();
    // An empty list is wholly shown, also in a box too short for a line (no share of nothing).
    if (count == 0 || visible > count) {
        thumbSize = 1.0f;
        thumbPosition = 0.0f;
    } else {
        // With 10 of 40 items visible and item 20 first, the thumb takes 0.25 of the track and
        // starts at 0.5.
        thumbSize = static_cast<float>(visible) / count;
        thumbPosition = static_cast<float>(firstLine) / count;
    }
}

// Asks the global draw manager instead of the drawManager member, so a width is available even
// while that member is null.
float VCUIRendererListbox::PictureWidth(int32_t index)
{
    VCSurfaceId surface = 0;
    if (!resourceManager || !resourceManager->GetSurface(resourceId, index, surface) ||
        surface == 0 || !VCDrawManager::gInstance)
        return 0.0f;
    return VCDrawManager::gInstance->GetSurfaceWidth(surface);
}

float VCUIRendererListbox::TrackWidth()
{
    if (trackSurface != kVCInvalidSurfaceId && drawManager)
        return drawManager->GetSurfaceWidth(trackSurface);
    // Before the track exists its width is that of its top picture, so lines keep their boxes.
    return PictureWidth(0);
}

VCGeoBoundingBox2D VCUIRendererListbox::GetLineBox(uint16_t line, uint32_t itemFlags)
{
    const float lineHeight = static_cast<float>(GetLineHeight());
    // Built relative to the list's corner and moved to the screen at the end. An indent shifts the
    // left edge only, so the line gets narrower and keeps its right edge.
    VCGeoBoundingBox2D lineBox(0.0f, line * lineHeight, box.max.x - box.min.x - TrackWidth(),
                               (line + 1) * lineHeight);
    if (itemFlags & kIndented) lineBox.min.x += indent;
    lineBox.AddInPlace(box.min);
    return lineBox;
}

VCGeoBoundingBox2D VCUIRendererListbox::GetScrollBarBox()
{
    if (trackSurface == kVCInvalidSurfaceId) return VCGeoBoundingBox2D(0.0f, 0.0f, 0.0f, 0.0f);
    return VCGeoBoundingBox2D(box.max.x - TrackWidth(), box.min.y, box.max.x, box.max.y);
}

VCGeoBoundingBox2D VCUIRendererListbox::GetThumbBox()
{
    const float thumbWidth = thumbSurface != kVCInvalidSurfaceId && drawManager
                                 ? drawManager->GetSurfaceWidth(thumbSurface)
                                 : PictureWidth(3);
    // One pixel is kept free at the top and bottom. In a box 102 high the track is 100, so size
    // 0.25 and position 0.5 give a thumb from 51 to 76 below the box top.
    const float track = box.max.y - box.min.y - 2.0f;
    return VCGeoBoundingBox2D(box.max.x - 1.0f - thumbWidth,
                              box.min.y + 1.0f + track * thumbPosition, box.max.x - 1.0f,
                              box.min.y + 1.0f + track * (thumbPosition + thumbSize));
}

uint32_t VCUIRendererListbox::GetPixelsPerItem() const
{
    if (itemCount == 0) return 0;
    const float track = box.max.y - box.min.y - 2.0f;
    if (track <= 0.0f) return 0;
    // Rounded down: 100 track pixels for 40 items give 2. With more items than pixels the result
    // is 0 as well, so a caller must check before dividing by it.
    return static_cast<uint32_t>(track / itemCount);
}

VCFontRenderer* VCUIRendererListbox::LineFont(uint32_t itemFlags) const
{
    // Marked items use a parallel set in the same style order, so an entry missing there yields
    // null and does not fall back to the plain font.
    VCFontRenderer* const* set = (itemFlags & kMarked) ? markedFonts : lineFonts;
    switch (itemFlags & kStyleMask) {
    case kStyleNormal: return set[0];
    case kStyleSelected: return set[1];
    case kStyleHovered: return set[2];
    default: return nullptr;
    }
}

bool VCUIRendererListbox::DrawLine(const std::u16string& line, uint32_t itemFlags)
{
    const VCGeoBoundingBox2D lineBox = GetLineBox(lineCounter, itemFlags);
    if (VCFontRenderer* font = LineFont(itemFlags))
        font->DrawTextInBox(line, target, lineBox, AlignmentOf(itemFlags), 0);
    ++lineCounter;
    return box.ContainsBox(GetLineBox(lineCounter, itemFlags));
}

void VCUIRendererListbox::BuildColumn(VCSurfaceId surface, int32_t top, int32_t middle,
                                      int32_t bottom, float height)
{
    // All three pictures are fetched before anything is blitted, so a missing one leaves the
    // surface untouched.
    VCSurfaceId pieces[3] = {0, 0, 0};
    const int32_t indexes[3] = {top, middle, bottom};
    for (int i = 0; i < 3; ++i)
        if (!resourceManager->GetSurface(resourceId, indexes[i], pieces[i]) || pieces[i] == 0)
            return;
    const float width = drawManager->GetSurfaceWidth(surface);
    const float topHeight = drawManager->GetSurfaceHeight(pieces[0]);
    const float bottomHeight = drawManager->GetSurfaceHeight(pieces[2]);
    // With ends of 8 rows each, a height of 40 stretches the middle over rows 8 to 32. A height of
    // 12 puts the bottom at 4 to 12, and the top, blitted last, covers the overlap.
    const float middleEnd = height - bottomHeight;
    // A column shorter than its ends draws them overlapping, without a middle of negative height.
    if (middleEnd > topHeight) {
        const VCGeoBoundingBox2D middleBox(0.0f, topHeight, width, middleEnd);
        drawManager->Blit(pieces[1], nullptr, surface, &middleBox, 0);
    }
    const VCGeoBoundingBox2D bottomBox(0.0f, middleEnd, width, height);
    drawManager->Blit(pieces[2], nullptr, surface, &bottomBox, 0);
    const VCGeoBoundingBox2D topBox(0.0f, 0.0f, width, topHeight);
    drawManager->Blit(pieces[0], nullptr, surface, &topBox, 0);
}

void VCUIRendererListbox::DrawScrollBar()
{
    if (!drawManager || !resourceManager) return;
    const float height = box.max.y - box.min.y;
    // The thumb surface alone is tested because both surfaces are made together or not at all.
    if (thumbSurface == kVCInvalidSurfaceId) {
        const auto column = static_cast<uint16_t>(height);
        const auto thumbWidth = static_cast<uint16_t>(PictureWidth(3));
        const auto trackWidth = static_cast<uint16_t>(PictureWidth(0));
        if (column == 0 || thumbWidth == 0 || trackWidth == 0) return;
        // The thumb surface gets the full column height, so it can hold any thumb size without
        // being created again.
        thumbSurface = drawManager->CreateSurface(thumbWidth, column, 0);
        trackSurface = drawManager->CreateSurface(trackWidth, column, 0);
        if (thumbSurface == kVCInvalidSurfaceId || trackSurface == kVCInvalidSurfaceId) {
            if (thumbSurface != kVCInvalidSurfaceId) drawManager->DeleteSurface(thumbSurface);
            if (trackSurface != kVCInvalidSurfaceId) drawManager->DeleteSurface(trackSurface);
            // Resetting both handles keeps the pair consistent and lets the next draw try again.
            thumbSurface = trackSurface = kVCInvalidSurfaceId;
            return;
        }
        BuildColumn(thumbSurface, 3, 4, 5, height);
        BuildColumn(trackSurface, 0, 1, 2, height);
        thumbBuiltHeight = column;
    }

    const VCGeoBoundingBox2D bar = GetScrollBarBox();
    drawManager->Blit(trackSurface, nullptr, target, &bar, kVCBlitColorKey);

    const VCGeoBoundingBox2D thumb = GetThumbBox();
    const float surfaceHeight = drawManager->GetSurfaceHeight(thumbSurface);
    float thumbHeight = thumb.max.y - thumb.min.y;
    if (thumbHeight > surfaceHeight) thumbHeight = surfaceHeight;
    // A thumb less than one pixel high is left out; the track is already drawn.
    if (thumbHeight < 1.0f) return;
    const auto rows = static_cast<uint16_t>(thumbHeight);
    // Compared in whole rows, so scrolling without a size change reuses the built thumb.
    if (rows != thumbBuiltHeight) {
        BuildColumn(thumbSurface, 3, 4, 5, rows);
        thumbBuiltHeight = rows;
    }
    // Only the top rows hold the current thumb; those below may still show a taller one built
    // earlier.
    const VCGeoBoundingBox2D shown(0.0f, 0.0f, drawManager->GetSurfaceWidth(thumbSurface), rows);
    drawManager->BlitBlended(thumbSurface, &shown, target, &thumb, kThumbColor, kThumbPercent,
                             kVCBlitColorKey);
}
