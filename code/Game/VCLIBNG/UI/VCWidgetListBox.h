// A list of items (a value of type T, a display text and item flags each) drawn in lines with a
// scroll bar: the pointer hovers items, a click selects one, a double click activates it, and the
// wheel, the arrows of the bar and the dragged thumb scroll it. R derives from the list renderer.
//
// What R offers beyond the other renderers: SetScroll(first line, count), GetLineBox(line,
// flags), GetScrollBarBox(), GetThumbBox(), GetPixelsPerItem(), GetVisibleLineCount(),
// BeginLines(), DrawLine(text, flags) -> whether the next line fits, DrawScrollBar().
#pragma once

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/UI/VCWidgetRendered.h"

#include <cmath>
#include <cstdint>
#include <string>

inline constexpr uint16_t kNoItem = 0xFFFF;

// Flags the list adds to an item's own when drawing it.
inline constexpr uint32_t kItemSelectedLook = 0x10;
inline constexpr uint32_t kItemHoveredLook = 0x20;

template <typename R, typename T>
class VCWidgetListBox : public VCWidgetRendered<R> {
public:
    // Held: the button held on the items (captured); dragged out: held and moved off them.
    enum : uint32_t {
        kIdle = 0,
        kOnItems = 1,
        kHeld = 2,
        kDraggedOut = 3,
        kOnScrollBar = 4,
        kDraggingThumb = 5,
    };

    VCWidgetListBox() = default;

    // Set up on the global resource store, as the menu pages do with every list.
    bool Setup(const std::u16string& widgetText, const VCGeoBoundingBox2D& widgetBox,
               uint32_t widgetId, uint32_t resourceId)
    {
        VCWidgetRendered<R>::Setup(widgetText, widgetBox, widgetId, resourceId,
                                   VCResourceManager::gInstance);
        return true;
    }

    uint16_t AddItem(const std::u16string& itemText, const T& value, uint32_t itemFlags)
    {
        values.AddTail(value);
        texts.AddTail(itemText);
        flags.AddTail(itemFlags);
        return static_cast<uint16_t>(values.GetCount() - 1);
    }

    // The items after it move up one place; a selection or hover on it becomes none.
    bool RemoveItem(uint16_t index)
    {
        if (index >= GetCount()) return false;
        values.RemoveAt(index);
        texts.RemoveAt(index);
        flags.RemoveAt(index);
        const uint16_t count = GetCount();
        // A selection or hover behind the removed item keeps its number, unless that now lies
        // past the last item.
        if (selected == index || (selected != kNoItem && selected >= count)) selected = kNoItem;
        if (hovered == index || (hovered != kNoItem && hovered >= count)) hovered = kNoItem;
        if (firstLine > 0 && count - firstLine < VisibleLines()) --firstLine;
        dirty[0] = dirty[1] = 1;
        return true;
    }

    bool RemoveItemByValue(const T& value)
    {
        const int32_t index = values.IndexOf(value, true);
        return index >= 0 && RemoveItem(static_cast<uint16_t>(index));
    }

    void Clear()
    {
        values.RemoveAll();
        texts.RemoveAll();
        flags.RemoveAll();
        selected = hovered = kNoItem;
        firstLine = 0;
        dirty[0] = dirty[1] = 1;
    }

    uint16_t GetCount() const { return static_cast<uint16_t>(values.GetCount()); }
    uint16_t GetSelected() const { return selected; }
    uint16_t GetHovered() const { return hovered; }
    uint16_t GetFirstLine() const { return firstLine; }
    T* GetValue(uint16_t index) { return index < GetCount() ? values.GetAt(index) : nullptr; }
    std::u16string* GetItemText(uint16_t index)
    {
        return index < GetCount() ? texts.GetAt(index) : nullptr;
    }

    // The first item, in list order, whose line box holds the point (edges inclusive), or none.
    // Items above the first visible line are never found.
    uint16_t HitTestItem(const VCGeoPoint2D& point)
    {
        const uint16_t count = GetCount();
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t line = static_cast<uint16_t>(i - firstLine);
            if (this->renderer.GetLineBox(line, *flags.GetAt(i)).Contains(point)) return i;
        }
        return kNoItem;
    }

    // Keyboard steps: the first step takes the hovered item or else the first visible line.
    void SelectNext() { Step(true); }
    void SelectPrevious() { Step(false); }

    uint32_t GetVisualState() override { return 1; }

    VCUIDrawEvent* CollectDrawEvent(uint32_t frameCounter) override
    {
        const uint32_t bit = frameCounter & 1;
        this->renderer.frameCounter = frameCounter;
        VCUIDrawEvent& draw = this->drawEvent;
        draw.region = this->renderer.box;
        draw.target = this;
        draw.next = nullptr;
        if (firstLine == drawnFirst[bit] && hovered == drawnHovered[bit] &&
            selected == drawnSelected[bit]) {
            if (!dirty[bit]) return nullptr;
            dirty[bit] = 0;
            draw.kind = VCUIDrawEvent::kRestoreAndDraw;
            return &draw;
        }
        if (dirty[bit]) {
            dirty[bit] = 0;
            draw.kind = VCUIDrawEvent::kRestoreAndDraw;
        } else {
            draw.kind = this->Render(GetVisualState());
        }
        drawnFirst[bit] = firstLine;
        drawnHovered[bit] = hovered;
        drawnSelected[bit] = selected;
        return &draw;
    }

    void Draw() override
    {
        R& r = this->renderer;
        r.SetScroll(firstLine, GetCount());
        r.DrawScrollBar();
        r.BeginLines();
        const uint16_t count = GetCount();
        for (uint16_t i = firstLine; i < count; ++i) {
            uint32_t look = *flags.GetAt(i);
            if (i == selected)
                look |= kItemSelectedLook;
            else if (i == hovered)
                look |= kItemHoveredLook;
            if (!r.DrawLine(*texts.GetAt(i), look)) break;
        }
    }

    void Invalidate() override { drawnFirst[0] = drawnFirst[1] = kNoItem; }

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        const VCGeoPoint2D& p = state->point;
        const uint16_t mouse = state->mouseFlags;
        const uint32_t s = this->visualState;
        if (s == kIdle || s == kOnItems || s == kHeld || s == kOnScrollBar)
            this->renderer.SetScroll(firstLine, GetCount());
        const bool inBox = this->box.ContainsHalfOpen(p);
        const bool onColumn = this->renderer.GetScrollBarBox().Contains(p);
        const bool onItems = inBox && !onColumn;
        switch (s) {
        case kIdle:
            if (onItems) {
                this->visualState = kOnItems;
                return this->Report(VCUIEvent::kHover);
            }
            if (onColumn) {
                this->visualState = kOnScrollBar;
                return this->Report(VCUIEvent::kHover);
            }
            return nullptr;
        case kOnItems:
            if (onColumn || !inBox) {
                if (onColumn) {
                    if (!(mouse & VCUIMouse::kLeftHeld)) this->visualState = kOnScrollBar;
                } else {
                    this->visualState = kIdle;
                }
                if (hovered == kNoItem) return nullptr;
                hovered = kNoItem;
                return this->Report(VCUIEvent::kItemHovered, kNoItem);
            }
            if (state->wheel != 0) return Scroll(state->wheel);
            if (mouse & VCUIMouse::kLeftDoubleClick) return this->Report(VCUIEvent::kActivated, 0);
            if ((mouse & VCUIMouse::kRightClick) && selected != kNoItem) {
                selected = kNoItem;
                return this->Report(VCUIEvent::kSelectionChanged, kNoItem);
            }
            if (mouse & VCUIMouse::kLeftHeld) {
                this->visualState = kHeld;
                this->TakeCapture(state);
            }
            return HoverAt(p, true);
        case kHeld: {
            VCUIEvent* result = state->wheel != 0 ? Scroll(state->wheel) : nullptr;
            if (VCUIEvent* hover = HoverAt(p, false)) result = hover;
            if (!onItems) {
                this->visualState = kDraggedOut;
            } else if (mouse & VCUIMouse::kLeftClick) {
                selected = hovered;
                this->ReleaseCapture(state);
                this->visualState = kOnItems;
                result = this->Report(VCUIEvent::kSelectionChanged, selected);
            } else if (mouse & VCUIMouse::kLeftDoubleClick) {
                this->ReleaseCapture(state);
                this->visualState = kOnItems;
                result = this->Report(VCUIEvent::kActivated, 0);
            }
            return result;
        }
        case kDraggedOut:
            if (inBox) {
                VCUIEvent* result = state->wheel != 0 ? Scroll(state->wheel) : nullptr;
                if (onItems) {
                    this->visualState = kHeld;
                } else if (mouse & VCUIMouse::kLeftClick) {
                    this->visualState = kOnScrollBar;
                    this->ReleaseCapture(state);
                }
                return result;
            }
            if (mouse & VCUIMouse::kLeftClick) {
                this->visualState = kIdle;
                this->ReleaseCapture(state);
            }
            return nullptr;
        case kOnScrollBar: {
            if (onItems && !(mouse & VCUIMouse::kLeftHeld)) {
                this->visualState = kOnItems;
                return nullptr;
            }
            if (!inBox) {
                this->visualState = kIdle;
                return nullptr;
            }
            if (state->wheel != 0) return Scroll(state->wheel);
            const VCGeoBoundingBox2D thumb = this->renderer.GetThumbBox();
            if (mouse & VCUIMouse::kLeftClick) {
                if (p.y < thumb.min.y) return ScrollUp(0);
                if (p.y > thumb.max.y) return ScrollDown(0);
                return nullptr;
            }
            if ((mouse & VCUIMouse::kLeftHeld) && thumb.Contains(p)) {
                lastPoint = p;
                this->TakeCapture(state);
                this->visualState = kDraggingThumb;
            }
            return nullptr;
        }
        case kDraggingThumb:
            if (mouse & VCUIMouse::kLeftHeld) return DragThumb(p);
            this->ReleaseCapture(state);
            this->visualState = onItems ? kOnItems : onColumn ? kOnScrollBar : kIdle;
            return nullptr;
        default: return nullptr;
        }
    }

private:
    uint16_t VisibleLines() { return static_cast<uint16_t>(this->renderer.GetVisibleLineCount()); }

    // The item under the pointer becomes the hovered one when it changed (event 11). In the
    // pointer's resting state that also needs the pointer to have moved since the last point.
    VCUIEvent* HoverAt(const VCGeoPoint2D& p, bool needsMotion)
    {
        const uint16_t item = HitTestItem(p);
        if (item == hovered || (needsMotion && p == lastPoint)) return nullptr;
        hovered = item;
        lastPoint = p;
        return this->Report(VCUIEvent::kItemHovered, item);
    }

    VCUIEvent* Scroll(int16_t wheel) { return wheel > 0 ? ScrollUp(0) : ScrollDown(0); }

    VCUIEvent* ScrollUp(uint32_t value)
    {
        if (firstLine == 0) return nullptr;
        --firstLine;
        return this->Report(VCUIEvent::kScrolledUp, value);
    }

    VCUIEvent* ScrollDown(uint32_t value)
    {
        if (firstLine + VisibleLines() >= GetCount()) return nullptr;
        ++firstLine;
        return this->Report(VCUIEvent::kScrolledDown, value);
    }

    // One line per input record once the pointer moved further than one item's share of the
    // track from where the last step left it.
    VCUIEvent* DragThumb(const VCGeoPoint2D& p)
    {
        // An empty list has no share to move by.
        if (GetCount() == 0) return nullptr;
        const float dx = p.x - lastPoint.x;
        const float dy = p.y - lastPoint.y;
        const float share = static_cast<float>(this->renderer.GetPixelsPerItem());
        if (std::sqrt(dx * dx + dy * dy) <= share) return nullptr;
        VCUIEvent* moved = nullptr;
        if (lastPoint.y > p.y) {
            if (firstLine > 0) {
                --firstLine;
                moved = this->Report(VCUIEvent::kScrolledUp, firstLine);
            }
        } else if (firstLine + VisibleLines() < GetCount()) {
            ++firstLine;
            moved = this->Report(VCUIEvent::kScrolledDown, firstLine);
        }
        if (moved) lastPoint = p;
        return moved;
    }

    void Step(bool forward)
    {
        const uint16_t count = GetCount();
        if (count == 0) {
            hovered = kNoItem;
            return;
        }
        if (selected == kNoItem) {
            selected = hovered != kNoItem ? hovered : (firstLine < count ? firstLine : 0);
        } else if (forward) {
            if (selected + 1 < count) {
                ++selected;
                if (selected >= firstLine + VisibleLines()) ++firstLine;
            }
        } else if (selected > 0) {
            --selected;
            if (selected < firstLine) --firstLine;
        }
        hovered = kNoItem;
    }

    CursorList<T> values;
    CursorList<std::u16string> texts;
    CursorList<uint32_t> flags;
    uint16_t selected = kNoItem;
    uint16_t hovered = kNoItem;
    uint16_t firstLine = 0;
    // Per presentation buffer: what was drawn there last.
    uint16_t drawnSelected[2] = {kNoItem, kNoItem};
    uint16_t drawnHovered[2] = {kNoItem, kNoItem};
    uint16_t drawnFirst[2] = {kNoItem, kNoItem};
    uint8_t dirty[2] = {0, 0};
    VCGeoPoint2D lastPoint{-1.0f, -1.0f};
};
