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
    static constexpr uint32_t kIdle = 0;
    static constexpr uint32_t kOnItems = 1;
    static constexpr uint32_t kHeld = 2;
    static constexpr uint32_t kDraggedOut = 3;
    static constexpr uint32_t kOnScrollBar = 4;
    static constexpr uint32_t kDraggingThumb = 5;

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
        m_values.AddTail(value);
        m_texts.AddTail(itemText);
        m_flags.AddTail(itemFlags);
        return static_cast<uint16_t>(m_values.GetCount() - 1);
    }

    // The items after it move up one place; a selection or hover on it becomes none.
    bool RemoveItem(uint16_t index)
    {
        if (index >= GetCount()) return false;
        m_values.RemoveAt(index);
        m_texts.RemoveAt(index);
        m_flags.RemoveAt(index);
        const uint16_t count = GetCount();
        // A selection or hover behind the removed item keeps its number, unless that now lies
        // past the last item.
        if (m_selected == index || (m_selected != kNoItem && m_selected >= count))
            m_selected = kNoItem;
        if (m_hovered == index || (m_hovered != kNoItem && m_hovered >= count)) m_hovered = kNoItem;
        if (m_firstLine > 0 && count - m_firstLine < VisibleLines()) --m_firstLine;
        m_dirty[0] = m_dirty[1] = 1;
        return true;
    }

    bool RemoveItemByValue(const T& value)
    {
        const int32_t index = m_values.IndexOf(value, true);
        return index >= 0 && RemoveItem(static_cast<uint16_t>(index));
    }

    void Clear()
    {
        m_values.RemoveAll();
        m_texts.RemoveAll();
        m_flags.RemoveAll();
        m_selected = m_hovered = kNoItem;
        m_firstLine = 0;
        m_dirty[0] = m_dirty[1] = 1;
    }

    uint16_t GetCount() const { return static_cast<uint16_t>(m_values.GetCount()); }
    uint16_t GetSelected() const { return m_selected; }
    uint16_t GetHovered() const { return m_hovered; }
    uint16_t GetFirstLine() const { return m_firstLine; }
    T* GetValue(uint16_t index) { return index < GetCount() ? m_values.GetAt(index) : nullptr; }
    std::u16string* GetItemText(uint16_t index)
    {
        return index < GetCount() ? m_texts.GetAt(index) : nullptr;
    }

    // The first item, in list order, whose line box holds the point (edges inclusive), or none.
    // Items above the first visible line are never found.
    uint16_t HitTestItem(const VCGeoPoint2D& point)
    {
        const uint16_t count = GetCount();
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t line = static_cast<uint16_t>(i - m_firstLine);
            if (this->renderer.GetLineBox(line, *m_flags.GetAt(i)).Contains(point)) return i;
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
        if (m_firstLine == m_drawnFirst[bit] && m_hovered == m_drawnHovered[bit] &&
            m_selected == m_drawnSelected[bit]) {
            if (!m_dirty[bit]) return nullptr;
            m_dirty[bit] = 0;
            draw.kind = VCUIDrawEvent::kRestoreAndDraw;
            return &draw;
        }
        if (m_dirty[bit]) {
            m_dirty[bit] = 0;
            draw.kind = VCUIDrawEvent::kRestoreAndDraw;
        } else {
            draw.kind = this->Render(GetVisualState());
        }
        m_drawnFirst[bit] = m_firstLine;
        m_drawnHovered[bit] = m_hovered;
        m_drawnSelected[bit] = m_selected;
        return &draw;
    }

    void Draw() override
    {
        R& r = this->renderer;
        r.SetScroll(m_firstLine, GetCount());
        r.DrawScrollBar();
        r.BeginLines();
        const uint16_t count = GetCount();
        for (uint16_t i = m_firstLine; i < count; ++i) {
            uint32_t look = *m_flags.GetAt(i);
            if (i == m_selected)
                look |= kItemSelectedLook;
            else if (i == m_hovered)
                look |= kItemHoveredLook;
            if (!r.DrawLine(*m_texts.GetAt(i), look)) break;
        }
    }

    void Invalidate() override { m_drawnFirst[0] = m_drawnFirst[1] = kNoItem; }

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        const uint32_t s = this->visualState;
        if (s == kIdle || s == kOnItems || s == kHeld || s == kOnScrollBar)
            this->renderer.SetScroll(m_firstLine, GetCount());
        Pointer at;
        at.inBox = this->box.ContainsHalfOpen(state->point);
        at.onColumn = this->renderer.GetScrollBarBox().Contains(state->point);
        at.onItems = at.inBox && !at.onColumn;
        switch (s) {
        case kIdle:
            if (!at.onItems && !at.onColumn) return nullptr;
            this->visualState = at.onItems ? kOnItems : kOnScrollBar;
            return this->Report(VCUIEvent::kHover);
        case kOnItems: return InputOnItems(state, at);
        case kHeld: return InputHeld(state, at);
        case kDraggedOut: return InputDraggedOut(state, at);
        case kOnScrollBar: return InputOnScrollBar(state, at);
        case kDraggingThumb:
            if (state->mouseFlags & VCUIMouse::kLeftHeld) return DragThumb(state->point);
            this->ReleaseCapture(state);
            this->visualState = at.onItems ? kOnItems : at.onColumn ? kOnScrollBar : kIdle;
            return nullptr;
        default: return nullptr;
        }
    }

private:
    // Where the pointer is: in the box, on the scroll bar's column, on the items.
    struct Pointer {
        bool inBox = false;
        bool onColumn = false;
        bool onItems = false;
    };

    // Resting on the items: leaving them, the wheel, a double click, a right click that clears
    // the selection, the press that holds the items, or the hover.
    VCUIEvent* InputOnItems(VCUIInputState* state, const Pointer& at)
    {
        const uint16_t mouse = state->mouseFlags;
        if (at.onColumn || !at.inBox) {
            if (at.onColumn) {
                if (!(mouse & VCUIMouse::kLeftHeld)) this->visualState = kOnScrollBar;
            } else {
                this->visualState = kIdle;
            }
            if (m_hovered == kNoItem) return nullptr;
            m_hovered = kNoItem;
            return this->Report(VCUIEvent::kItemHovered, kNoItem);
        }
        if (state->wheel != 0) return Scroll(state->wheel);
        if (mouse & VCUIMouse::kLeftDoubleClick) return this->Report(VCUIEvent::kActivated, 0);
        if ((mouse & VCUIMouse::kRightClick) && m_selected != kNoItem) {
            m_selected = kNoItem;
            return this->Report(VCUIEvent::kSelectionChanged, kNoItem);
        }
        if (mouse & VCUIMouse::kLeftHeld) {
            this->visualState = kHeld;
            this->TakeCapture(state);
        }
        return HoverAt(state->point, true);
    }

    // Held on the items: the release selects the hovered item, a double click activates.
    VCUIEvent* InputHeld(VCUIInputState* state, const Pointer& at)
    {
        const uint16_t mouse = state->mouseFlags;
        VCUIEvent* result = state->wheel != 0 ? Scroll(state->wheel) : nullptr;
        if (VCUIEvent* hover = HoverAt(state->point, false)) result = hover;
        if (!at.onItems) {
            this->visualState = kDraggedOut;
        } else if (mouse & VCUIMouse::kLeftClick) {
            m_selected = m_hovered;
            this->ReleaseCapture(state);
            this->visualState = kOnItems;
            result = this->Report(VCUIEvent::kSelectionChanged, m_selected);
        } else if (mouse & VCUIMouse::kLeftDoubleClick) {
            this->ReleaseCapture(state);
            this->visualState = kOnItems;
            result = this->Report(VCUIEvent::kActivated, 0);
        }
        return result;
    }

    // Held and moved off the items: back on them holds again; a release ends the hold.
    VCUIEvent* InputDraggedOut(VCUIInputState* state, const Pointer& at)
    {
        const uint16_t mouse = state->mouseFlags;
        if (at.inBox) {
            VCUIEvent* result = state->wheel != 0 ? Scroll(state->wheel) : nullptr;
            if (at.onItems) {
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
    }

    // On the scroll bar: the wheel, a click above or below the thumb pages, a press on the
    // thumb drags it.
    VCUIEvent* InputOnScrollBar(VCUIInputState* state, const Pointer& at)
    {
        const VCGeoPoint2D& p = state->point;
        const uint16_t mouse = state->mouseFlags;
        if (at.onItems && !(mouse & VCUIMouse::kLeftHeld)) {
            this->visualState = kOnItems;
            return nullptr;
        }
        if (!at.inBox) {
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
            m_lastPoint = p;
            this->TakeCapture(state);
            this->visualState = kDraggingThumb;
        }
        return nullptr;
    }

    uint16_t VisibleLines() { return static_cast<uint16_t>(this->renderer.GetVisibleLineCount()); }

    // The item under the pointer becomes the hovered one when it changed (event 11). In the
    // pointer's resting state that also needs the pointer to have moved since the last point.
    VCUIEvent* HoverAt(const VCGeoPoint2D& p, bool needsMotion)
    {
        const uint16_t item = HitTestItem(p);
        if (item == m_hovered || (needsMotion && p == m_lastPoint)) return nullptr;
        m_hovered = item;
        m_lastPoint = p;
        return this->Report(VCUIEvent::kItemHovered, item);
    }

    VCUIEvent* Scroll(int16_t wheel) { return wheel > 0 ? ScrollUp(0) : ScrollDown(0); }

    VCUIEvent* ScrollUp(uint32_t value)
    {
        if (m_firstLine == 0) return nullptr;
        --m_firstLine;
        return this->Report(VCUIEvent::kScrolledUp, value);
    }

    VCUIEvent* ScrollDown(uint32_t value)
    {
        if (m_firstLine + VisibleLines() >= GetCount()) return nullptr;
        ++m_firstLine;
        return this->Report(VCUIEvent::kScrolledDown, value);
    }

    // One line per input record once the pointer moved further than one item's share of the
    // track from where the last step left it.
    VCUIEvent* DragThumb(const VCGeoPoint2D& p)
    {
        // An empty list has no share to move by.
        if (GetCount() == 0) return nullptr;
        const float dx = p.x - m_lastPoint.x;
        const float dy = p.y - m_lastPoint.y;
        const float share = static_cast<float>(this->renderer.GetPixelsPerItem());
        if (std::sqrt(dx * dx + dy * dy) <= share) return nullptr;
        VCUIEvent* moved = nullptr;
        if (m_lastPoint.y > p.y) {
            if (m_firstLine > 0) {
                --m_firstLine;
                moved = this->Report(VCUIEvent::kScrolledUp, m_firstLine);
            }
        } else if (m_firstLine + VisibleLines() < GetCount()) {
            ++m_firstLine;
            moved = this->Report(VCUIEvent::kScrolledDown, m_firstLine);
        }
        if (moved) m_lastPoint = p;
        return moved;
    }

    void Step(bool forward)
    {
        const uint16_t count = GetCount();
        if (count == 0) {
            m_hovered = kNoItem;
            return;
        }
        if (m_selected == kNoItem) {
            m_selected = m_hovered != kNoItem ? m_hovered : (m_firstLine < count ? m_firstLine : 0);
        } else if (forward) {
            if (m_selected + 1 < count) {
                ++m_selected;
                if (m_selected >= m_firstLine + VisibleLines()) ++m_firstLine;
            }
        } else if (m_selected > 0) {
            --m_selected;
            if (m_selected < m_firstLine) --m_firstLine;
        }
        m_hovered = kNoItem;
    }

    CursorList<T> m_values;
    CursorList<std::u16string> m_texts;
    CursorList<uint32_t> m_flags;
    uint16_t m_selected = kNoItem;
    uint16_t m_hovered = kNoItem;
    uint16_t m_firstLine = 0;
    // Per presentation buffer: what was drawn there last.
    uint16_t m_drawnSelected[2] = {kNoItem, kNoItem};
    uint16_t m_drawnHovered[2] = {kNoItem, kNoItem};
    uint16_t m_drawnFirst[2] = {kNoItem, kNoItem};
    uint8_t m_dirty[2] = {0, 0};
    VCGeoPoint2D m_lastPoint{-1.0f, -1.0f};
};
