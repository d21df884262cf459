// A widget drawn by an embedded renderer R, deciding each frame through the renderer's two
// last-drawn slots (one per presentation buffer) whether it must be drawn again.
//
// What R offers the widget templates:
//   fields      resourceManager (VCResourceManager*), box (VCGeoBoundingBox2D), flags (u32),
//               text (std::u16string), lastDrawn[2] (u32), frameCounter (u32)
//   operations  SetDrawTarget(VCSurfaceId), SetBox(box), SetResource(id) -> bool,
//               Draw(picture state) -> bool, HitTest(point relative to the box) -> bool,
//               ReleaseResources(), GetSurfaceForState(state) -> u32 (kNoSurface on failure)
//   kRenderRule how Render decides (VCUIRenderRule below), with what that rule needs:
//               Text HasFontForState(state) -> u32, InputField IsDrawRecordStale() -> bool
//   optional    HitTestIfShown(point) (multi-pictures), kCrossFades with ChangeResource(id)
//               (radios take new pictures by cross-fade)
#pragma once

#include "VCLIBNG/UI/VCUI.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "VCLIBNG/UI/VCUIMouse.h"
#include "VCLIBNG/UI/VCWidget.h"

#include <cstdint>
#include <string>

class VCResourceManager;

// How a renderer's widget answers Render: the family of the renderer.
enum class VCUIRenderRule : uint8_t {
    Bitmap,     // bitmap, shadow, alpha and the game's picture renderers
    Text,       // a text in the font of the state, over an optional picture
    InputField, // an editable text, redrawn when caret, editing or length changed
    ListBox,    // lines and a scroll bar; the list decides in CollectDrawEvent
};

// Picture state of a widget that draws nothing.
inline constexpr uint32_t kPictureNone = 255;
// What a renderer answers for a picture it cannot find; a slot that must be drawn again.
inline constexpr uint32_t kNoSurface = 0xFFFFFFFFu;

template <typename R>
class VCWidgetRendered : public VCWidget {
public:
    VCWidgetRendered() = default;

    void SetDrawTarget(VCSurfaceId surface) override { renderer.SetDrawTarget(surface); }
    void ReleaseResources() override { renderer.ReleaseResources(); }
    void Draw() override { renderer.Draw(GetVisualState()); }
    void Invalidate() override
    {
        renderer.lastDrawn[0] = kNoSurface;
        renderer.lastDrawn[1] = kNoSurface;
    }
    VCUIDrawEvent* CollectDrawEvent(uint32_t frameCounter) override
    {
        renderer.frameCounter = frameCounter;
        drawEvent.region = renderer.box;
        drawEvent.kind = Render(GetVisualState());
        drawEvent.target = this;
        drawEvent.next = nullptr;
        return &drawEvent;
    }
    void MoveBy(const VCGeoPoint2D& offset) override
    {
        box.AddInPlace(offset);
        renderer.box.AddInPlace(offset);
    }

    // Picture state: 0 disabled, 1 normal, 2 hover, 3 pressed, 4 hover on a checked toggle, or
    // a picture index; kPictureNone draws nothing.
    virtual uint32_t GetVisualState() { return kPictureNone; }
    // The draw-event kind the current buffer needs for the state.
    virtual uint32_t Render(uint32_t state)
    {
        const uint32_t slot = renderer.lastDrawn[renderer.frameCounter & 1];
        if constexpr (R::kRenderRule == VCUIRenderRule::Text) {
            const uint32_t look = state == kPictureNone ? 0 : renderer.HasFontForState(state);
            if (look == slot) return VCUIDrawEvent::kNothing;
            return look != 0 ? VCUIDrawEvent::kDraw : VCUIDrawEvent::kRestore;
        } else {
            if constexpr (R::kRenderRule == VCUIRenderRule::InputField) {
                if (renderer.IsDrawRecordStale()) return VCUIDrawEvent::kRestoreAndDraw;
            } else if constexpr (R::kRenderRule == VCUIRenderRule::ListBox) {
                if (state != kPictureNone) return VCUIDrawEvent::kRestoreAndDraw;
            }
            if (state == kPictureNone)
                return slot == 0 ? VCUIDrawEvent::kNothing : VCUIDrawEvent::kRestore;
            const uint32_t surface = renderer.GetSurfaceForState(state);
            if (surface == kNoSurface) return VCUIDrawEvent::kRestoreAndDraw;
            if (surface == slot) return VCUIDrawEvent::kNothing;
            return surface != 0 ? VCUIDrawEvent::kDraw : VCUIDrawEvent::kRestore;
        }
    }

    // Stores text, box and id, and sets the renderer up on the resource; a box of zero width
    // takes the size of the resource's first picture. False when the renderer cannot size it.
    bool Setup(const std::u16string& widgetText, const VCGeoBoundingBox2D& widgetBox,
               uint32_t widgetId, uint32_t resourceId, VCResourceManager* resources)
    {
        VCWidget::Setup(widgetText, widgetBox, widgetId);
        renderer.resourceManager = resources;
        renderer.SetBox(widgetBox);
        const bool sized = renderer.SetResource(resourceId);
        renderer.flags = widgetId;
        renderer.text = widgetText;
        if (box.max.x - box.min.x == 0.0f) box = renderer.box;
        return sized;
    }

    void SetText(const std::u16string& widgetText)
    {
        text = widgetText;
        renderer.text = widgetText;
    }

    R renderer;

protected:
    // The box holds the point (max edges excluded) and the renderer's pixel there is opaque.
    bool IsHit(const VCUIInputState* state)
    {
        return box.ContainsHalfOpen(state->point) && renderer.HitTest(state->point.Minus(box.min));
    }
};
