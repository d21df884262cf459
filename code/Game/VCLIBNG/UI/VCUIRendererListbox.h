// Draws list lines in the box left of a scroll-bar column, and the scroll bar: a track and a
// thumb, each built once into a surface of its own from a top, a stretched middle and a bottom
// picture (track: pictures 0, 1, 2; thumb: 3, 4, 5). The thumb is rebuilt only when its height
// changes; both surfaces go with the renderer.
#pragma once

#include "VCLIBNG/UI/VCUIRenderer.h"

class VCFontRenderer;

class VCUIRendererListbox : public VCUIRenderer {
public:
    static constexpr VCUIRenderRule kRenderRule = VCUIRenderRule::ListBox;
    // Item flags read by the lines.
    static constexpr uint32_t kStyleMask = 0xF0;
    static constexpr uint32_t kStyleNormal = 0x00;
    static constexpr uint32_t kStyleSelected = 0x10;
    static constexpr uint32_t kStyleHovered = 0x20;
    static constexpr uint32_t kAlignMask = 0xF00;
    static constexpr uint32_t kIndented = 0x1000;
    static constexpr uint32_t kMarked = 0x2000;
    static constexpr uint16_t kThumbColor = 31;
    static constexpr uint16_t kThumbPercent = 20;

    VCUIRendererListbox() = default;
    ~VCUIRendererListbox() override;

    // True when the three fonts have the same line height.
    bool SetFonts(VCFontRenderer* normal, VCFontRenderer* hovered, VCFontRenderer* selected);
    // The normal font's line height (0 without a font).
    uint32_t GetLineHeight() const;
    uint32_t GetVisibleLineCount() const;
    void SetScroll(uint16_t firstLine, uint16_t count);
    // Line n below the first visible one, left of the scroll-bar column.
    VCGeoBoundingBox2D GetLineBox(uint16_t line, uint32_t itemFlags);
    // Empty until the scroll bar was first drawn.
    VCGeoBoundingBox2D GetScrollBarBox();
    VCGeoBoundingBox2D GetThumbBox();
    // Track pixels per item, 0 for an empty list.
    uint32_t GetPixelsPerItem() const;
    void BeginLines() { lineCounter = 0; }
    // Draws the line and answers whether the next one still fits in the box.
    bool DrawLine(const std::u16string& line, uint32_t itemFlags);
    // The font of a line by its flags' style and mark; null when none is set.
    VCFontRenderer* LineFont(uint32_t itemFlags) const;
    void DrawScrollBar();
    // The list draws through its lines and the scroll bar; a look alone adds nothing.
    bool Draw(uint32_t pictureState)
    {
        state = pictureState;
        return true;
    }

    // Fonts by style (normal, selected, hovered), for plain and for marked items; not owned.
    VCFontRenderer* lineFonts[3] = {nullptr, nullptr, nullptr};
    VCFontRenderer* markedFonts[3] = {nullptr, nullptr, nullptr};
    VCSurfaceId thumbSurface = kVCInvalidSurfaceId;
    VCSurfaceId trackSurface = kVCInvalidSurfaceId;
    // Fractions of the track.
    float thumbSize = 1.0f;
    float thumbPosition = 0.0f;
    uint16_t thumbBuiltHeight = 0;
    uint16_t lineCounter = 0;
    uint16_t itemCount = 0;
    uint16_t indent = 20;

private:
    // Width of picture index of the resource, 0 when it is missing.
    float PictureWidth(int32_t index);
    float TrackWidth();
    // Rows 0 to height of the surface: top picture, middle stretched between, bottom picture
    // ending at height. A height below top + bottom leaves out the middle.
    void BuildColumn(VCSurfaceId surface, int32_t top, int32_t middle, int32_t bottom,
                     float height);
};
