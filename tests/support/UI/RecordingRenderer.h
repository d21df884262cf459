// Renderers that draw nothing and record what the widget templates ask of them, so widget tests
// run without a draw manager or resources. One per renderer family the widgets know:
// RecordingRenderer (pictures), RecordingTextRenderer, RecordingInputFieldRenderer and
// RecordingListRenderer. The pictures are imaginary: surface ids per picture state, a size for
// zero-width boxes, and transparent corners for the pixel test.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/UI/VCWidgetRendered.h"

#include <cstdint>
#include <string>
#include <vector>

class VCResourceManager;

class RecordingRenderer {
public:
    static constexpr VCUIRenderRule kRenderRule = VCUIRenderRule::Bitmap;
    static constexpr uint32_t kNoResource = 0xFFFFFFFFu;

    // The widget's side.
    VCResourceManager* resourceManager = nullptr;
    VCGeoBoundingBox2D box;
    VCSurfaceId target = 0;
    uint32_t flags = 0;
    std::u16string text;
    uint32_t resourceId = kNoResource;
    uint32_t state = 0;
    uint32_t lastDrawn[2] = {0, 0};
    uint32_t frameCounter = 0;

    // The test's side: the imaginary resource.
    // Surface of picture state i; states past the end have none (the look-up fails).
    std::vector<uint32_t> surfaces = {100, 101, 102, 103, 104, 105};
    // Size of the first picture; a zero width means a picture of no width.
    float pictureWidth = 20.0f;
    float pictureHeight = 10.0f;
    // Pixels within this many of a corner are transparent.
    float transparentCorner = 0.0f;
    // What the pixel test answers for the alpha-renderer variant.
    uint32_t alpha = 100;

    // What was asked.
    std::vector<uint32_t> draws;
    uint32_t releases = 0;
    uint32_t targets = 0;

    void SetDrawTarget(VCSurfaceId surface)
    {
        target = surface;
        ++targets;
    }
    void SetBox(const VCGeoBoundingBox2D& newBox)
    {
        box = newBox;
        SizeFromPicture();
    }
    bool SetResource(uint32_t id)
    {
        resourceId = id;
        if (!box.IsValid()) return false;
        return SizeFromPicture();
    }
    const VCGeoBoundingBox2D& GetBox() const { return box; }
    uint32_t GetSurfaceForState(uint32_t pictureState) const
    {
        return pictureState < surfaces.size() ? surfaces[pictureState] : kNoSurface;
    }
    bool Draw(uint32_t pictureState)
    {
        state = pictureState;
        draws.push_back(pictureState);
        lastDrawn[frameCounter & 1] =
            pictureState == kPictureNone ? 0 : GetSurfaceForState(pictureState);
        return true;
    }
    bool HitTest(const VCGeoPoint2D& point) const
    {
        if (transparentCorner <= 0.0f) return true;
        const float w = box.max.x - box.min.x;
        const float h = box.max.y - box.min.y;
        const bool nearX = point.x < transparentCorner || point.x >= w - transparentCorner;
        const bool nearY = point.y < transparentCorner || point.y >= h - transparentCorner;
        return !(nearX && nearY);
    }
    bool HitTestIfShown(const VCGeoPoint2D& point) const { return alpha != 0 && HitTest(point); }
    void ReleaseResources() { ++releases; }

private:
    bool SizeFromPicture()
    {
        if (box.max.x - box.min.x != 0.0f || resourceId == kNoResource) return true;
        box.max = VCGeoPoint2D(box.min.x + pictureWidth, box.min.y + pictureHeight);
        return true;
    }
};

// A renderer whose pictures cross-fade: radios take their resource through ChangeResource.
class RecordingFadingRenderer : public RecordingRenderer {
public:
    static constexpr bool kCrossFades = true;
    uint32_t changes = 0;
    bool ChangeResource(uint32_t id)
    {
        ++changes;
        return SetResource(id);
    }
};

class RecordingTextRenderer : public RecordingRenderer {
public:
    static constexpr VCUIRenderRule kRenderRule = VCUIRenderRule::Text;
    // Which of the fonts (disabled, normal, hover, pressed) exist.
    bool fonts[4] = {true, true, true, true};

    uint32_t HasFontForState(uint32_t pictureState) const
    {
        return pictureState < 4 && fonts[pictureState] ? pictureState + 1 : 0;
    }
    bool Draw(uint32_t pictureState)
    {
        state = pictureState;
        draws.push_back(pictureState);
        // Without a background resource the slot keeps what it held (0 after construction).
        if (pictureState == kPictureNone || HasFontForState(pictureState) == 0)
            lastDrawn[frameCounter & 1] = 0;
        return true;
    }
};

class RecordingInputFieldRenderer : public RecordingRenderer {
public:
    static constexpr VCUIRenderRule kRenderRule = VCUIRenderRule::InputField;
    std::u16string label;
    uint8_t showLabel = 0;
    uint8_t useEnabledFont = 1;
    // The fonts each draw used (1 enabled, 0 disabled).
    std::vector<uint8_t> fontsUsed;
    bool stale = false;

    bool IsDrawRecordStale() const { return stale; }
    bool Draw(uint32_t pictureState)
    {
        fontsUsed.push_back(useEnabledFont);
        return RecordingRenderer::Draw(pictureState);
    }
};

// Lines of a fixed height in the box left of a scroll-bar column of a fixed width; the thumb
// spans the visible share of the track.
class RecordingListRenderer : public RecordingRenderer {
public:
    static constexpr VCUIRenderRule kRenderRule = VCUIRenderRule::ListBox;
    float lineHeight = 10.0f;
    float trackWidth = 10.0f;
    float indent = 20.0f;
    uint16_t itemCount = 0;
    float thumbSize = 1.0f;
    float thumbPosition = 0.0f;
    uint16_t lineCounter = 0;
    bool trackBuilt = false;
    // The lines drawn since the last BeginLines: text and flags.
    std::vector<std::u16string> lineTexts;
    std::vector<uint32_t> lineFlags;
    uint32_t scrollBarDraws = 0;

    uint32_t GetVisibleLineCount() const
    {
        return static_cast<uint32_t>((box.max.y - box.min.y) / lineHeight);
    }
    void SetScroll(uint16_t firstLine, uint16_t count)
    {
        itemCount = count;
        const uint32_t visible = GetVisibleLineCount();
        if (visible > count) {
            thumbSize = 1.0f;
            thumbPosition = 0.0f;
        } else {
            thumbSize = static_cast<float>(visible) / count;
            thumbPosition = static_cast<float>(firstLine) / count;
        }
    }
    VCGeoBoundingBox2D GetLineBox(uint16_t line, uint32_t itemFlags) const
    {
        VCGeoBoundingBox2D lineBox(0.0f, line * lineHeight, box.max.x - box.min.x - trackWidth,
                                   (line + 1) * lineHeight);
        if (itemFlags & 0x1000) lineBox.min.x += indent;
        lineBox.AddInPlace(box.min);
        return lineBox;
    }
    VCGeoBoundingBox2D GetScrollBarBox() const
    {
        if (!trackBuilt) return VCGeoBoundingBox2D();
        return VCGeoBoundingBox2D(box.max.x - trackWidth, box.min.y, box.max.x, box.max.y);
    }
    VCGeoBoundingBox2D GetThumbBox() const
    {
        const float h = box.max.y - box.min.y;
        return VCGeoBoundingBox2D(box.max.x - 1 - (trackWidth - 2),
                                  box.min.y + 1 + (h - 2) * thumbPosition, box.max.x - 1,
                                  box.min.y + 1 + (h - 2) * (thumbPosition + thumbSize));
    }
    uint32_t GetPixelsPerItem() const
    {
        if (itemCount == 0) return 0;
        return static_cast<uint32_t>((box.max.y - box.min.y - 2) / itemCount);
    }
    void BeginLines()
    {
        lineCounter = 0;
        lineTexts.clear();
        lineFlags.clear();
    }
    bool DrawLine(const std::u16string& line, uint32_t itemFlags)
    {
        lineTexts.push_back(line);
        lineFlags.push_back(itemFlags);
        ++lineCounter;
        return box.ContainsBox(GetLineBox(lineCounter, 0));
    }
    void DrawScrollBar()
    {
        trackBuilt = true;
        ++scrollBarDraws;
    }
};
