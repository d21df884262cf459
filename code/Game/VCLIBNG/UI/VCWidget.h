// The base of every element of a window: its flags, shortcut key, id, text and screen box, and
// the event and draw-event records it reuses on every call (so no input or frame allocates).
// Widgets are members of their page, window owner or parent widget; a window only points at them.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/UI/VCUIDrawEvent.h"
#include "VCLIBNG/UI/VCUIEvent.h"

#include <cstdint>
#include <string>

struct VCUIInputState;

class VCWidget {
public:
    VCWidget() = default;
    VCWidget(const VCWidget&) = delete;
    VCWidget& operator=(const VCWidget&) = delete;
    virtual ~VCWidget() = default;

    virtual void SetDrawTarget(VCSurfaceId surface) = 0;
    // Lets the resource store free the widget's pictures, to be read again on demand.
    virtual void ReleaseResources() = 0;
    virtual void Draw() = 0;
    // Forget what was drawn, so the next frame draws again.
    virtual void Invalidate() = 0;
    virtual VCUIDrawEvent* CollectDrawEvent(uint32_t frameCounter) = 0;
    // The events of this input, chained through their next links; null when none.
    virtual VCUIEvent* ProcessInput(VCUIInputState* state) = 0;
    virtual void MoveBy(const VCGeoPoint2D& offset) { box.AddInPlace(offset); }

    void Setup(const std::u16string& widgetText, const VCGeoBoundingBox2D& widgetBox,
               uint32_t widgetId)
    {
        text = widgetText;
        box = widgetBox;
        id = widgetId;
    }

    bool IsEnabled() const { return enabled != 0; }
    void SetEnabled(bool on) { enabled = on ? 1 : 0; }
    bool HasHoverLook() const { return hoverLook != 0; }
    void SetHoverLook(bool on) { hoverLook = on ? 1 : 0; }
    bool IsShownWhenIdle() const { return shownWhenIdle != 0; }
    void SetShownWhenIdle(bool on) { shownWhenIdle = on ? 1 : 0; }
    uint16_t GetShortcutKey() const { return shortcutKey; }
    void SetShortcutKey(uint16_t key) { shortcutKey = key; }
    uint32_t GetId() const { return id; }
    const std::u16string& GetWidgetText() const { return text; }
    const VCGeoBoundingBox2D& GetBox() const { return box; }
    uint32_t GetState() const { return visualState; }

protected:
    // The root's input capture: while taken, this widget alone receives input. Released only
    // when this widget holds it.
    void TakeCapture(VCUIInputState* state);
    void ReleaseCapture(VCUIInputState* state);

    // Fills the reused event record and returns it as a chain of one.
    VCUIEvent* Report(uint32_t kind, uint32_t value = 0)
    {
        event.kind = kind;
        event.source = this;
        event.value = value;
        event.next = nullptr;
        return &event;
    }
    // Kind 4 when the previous event of this widget was an activation too, else kind 1.
    VCUIEvent* Activation(uint32_t value = 0)
    {
        const bool again =
            event.kind == VCUIEvent::kActivated || event.kind == VCUIEvent::kActivatedAgain;
        return Report(again ? VCUIEvent::kActivatedAgain : VCUIEvent::kActivated, value);
    }

public:
    uint8_t enabled = 1;
    // When 0, pointing at the widget does not change its look.
    uint8_t hoverLook = 1;
    // When 0, buttons, toggles and radios draw nothing in their idle states.
    uint8_t shownWhenIdle = 1;
    uint16_t shortcutKey = 0; // engine key index, 0 = none
    uint32_t id = 0;
    std::u16string text;
    // Screen pixels once added to a window; hit tests exclude the max edges.
    VCGeoBoundingBox2D box;
    VCUIEvent event{};
    VCUIDrawEvent drawEvent{};
    uint32_t visualState = 0;
};
