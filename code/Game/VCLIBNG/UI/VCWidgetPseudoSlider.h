// A row of W widgets side by side acting as one slider: the pointer over it picks an element
// (event 13 when that changes), a drag is captured and clamped to the row, and its end activates.
// W is a rendered widget with SetNext(W*) that links the elements into a ring.
#pragma once

#include "VCLIBNG/UI/VCUI.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIMouse.h"
#include "VCLIBNG/UI/VCWidget.h"

#include <cmath>
#include <cstdint>
#include <string>

class VCResourceManager;

template <typename W>
class VCWidgetPseudoSlider : public VCWidget {
public:
    static constexpr uint32_t kIdle = 0;
    static constexpr uint32_t kHover = 1;
    static constexpr uint32_t kDragging = 2;

    // The slider hides right clicks from its elements.
    static constexpr uint16_t kElementFlagMask = 0xFF7D;

    VCWidgetPseudoSlider() = default;
    ~VCWidgetPseudoSlider() override { DeleteElements(); }

    // Makes count elements from the slider box's left edge rightwards, each as wide as its
    // picture; the slider ends where the last one ends. False as soon as one cannot be set up.
    bool Create(const std::u16string& sliderText, const VCGeoBoundingBox2D& sliderBox,
                uint32_t sliderId, uint32_t resourceId, VCResourceManager* resources,
                uint32_t count)
    {
        DeleteElements();
        VCWidget::Setup(sliderText, sliderBox, sliderId);
        if (count == 0) return false;
        m_elements = new W[count];
        m_lastDrawn = new VCUIDrawEvent*[count]();
        m_elementCount = count;
        float x = 0.0f;
        bool ok = false;
        for (uint32_t i = 0; i < count; ++i) {
            W& element = m_elements[i];
            const VCGeoPoint2D corner(box.min.x + x, box.min.y);
            ok = element.Setup(sliderText, VCGeoBoundingBox2D(corner, corner), sliderId, resourceId,
                               resources);
            x = std::trunc(x + (element.box.max.x - element.box.min.x));
            element.SetNext(&m_elements[(i + 1) % count]);
            box.max = element.box.max;
            if (!ok) break;
        }
        return ok;
    }

    uint32_t GetElementCount() const { return m_elementCount; }
    W* GetElement(uint32_t i) { return i < m_elementCount ? &m_elements[i] : nullptr; }
    uint32_t GetIndex() const { return m_index; }

    void SetDrawTarget(VCSurfaceId surface) override
    {
        for (uint32_t i = 0; i < m_elementCount; ++i) m_elements[i].SetDrawTarget(surface);
    }
    void ReleaseResources() override
    {
        for (uint32_t i = 0; i < m_elementCount; ++i) m_elements[i].ReleaseResources();
    }
    void Invalidate() override
    {
        for (uint32_t i = 0; i < m_elementCount; ++i) m_elements[i].Invalidate();
    }
    // The elements move with the slider, so that they stay where the slider is.
    void MoveBy(const VCGeoPoint2D& offset) override
    {
        VCWidget::MoveBy(offset);
        for (uint32_t i = 0; i < m_elementCount; ++i) m_elements[i].MoveBy(offset);
    }

    VCUIDrawEvent* CollectDrawEvent(uint32_t frameCounter) override
    {
        bool any = false;
        uint32_t kind = 1;
        for (uint32_t i = 0; i < m_elementCount; ++i) {
            m_lastDrawn[i] = m_elements[i].CollectDrawEvent(frameCounter);
            if (!m_lastDrawn[i]) continue;
            any = true;
            if (m_lastDrawn[i]->kind > kind) kind = m_lastDrawn[i]->kind;
        }
        if (!any) return nullptr;
        drawEvent.kind = kind;
        drawEvent.target = this;
        drawEvent.next = nullptr;
        return &drawEvent;
    }

    void Draw() override
    {
        for (uint32_t i = 0; i < m_elementCount; ++i)
            if (!m_lastDrawn[i] || m_lastDrawn[i]->kind != 0) m_elements[i].Draw();
    }

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        const VCGeoPoint2D& p = state->point;
        const uint16_t flags = state->mouseFlags;
        switch (visualState) {
        case kIdle:
            if (!box.Contains(p) || (flags & VCUIMouse::kLeftHeld)) return nullptr;
            FeedElements(*state, p);
            visualState = kHover;
            m_index = IndexAt(p.x);
            return Report(VCUIEvent::kHover);
        case kHover:
            if (box.Contains(p)) {
                if (flags & VCUIMouse::kLeftHeld) {
                    visualState = kDragging;
                    this->TakeCapture(state);
                }
            } else {
                visualState = kIdle;
            }
            return Follow(*state, p, nullptr);
        case kDragging: {
            VCUIEvent* result = nullptr;
            if (flags & VCUIMouse::kLeftClick) {
                visualState = box.Contains(p) ? kHover : kIdle;
                this->ReleaseCapture(state);
                result = Report(VCUIEvent::kActivated);
            }
            return Follow(*state, Clamp(p), result);
        }
        default: return nullptr;
        }
    }

private:
    void DeleteElements()
    {
        delete[] m_elements;
        delete[] m_lastDrawn;
        m_elements = nullptr;
        m_lastDrawn = nullptr;
        m_elementCount = 0;
    }

    float ElementWidth(uint32_t i) const
    {
        return m_elements[i].box.max.x - m_elements[i].box.min.x;
    }

    // The element under x, counted in widths of the first element. Elements without a picture
    // have no width: everything is element 0 then.
    uint32_t IndexAt(float x) const
    {
        if (m_elementCount == 0) return 0;
        const float width = ElementWidth(0);
        if (!(width > 0.0f)) return 0;
        const float at = std::trunc((x - box.min.x) / width);
        if (!(at > 0.0f)) return 0;
        return at >= static_cast<float>(m_elementCount - 1) ? m_elementCount - 1
                                                            : static_cast<uint32_t>(at);
    }

    // A dragged pointer stays on the row: half an element inside either end, and on the row's
    // middle height when above or below it.
    VCGeoPoint2D Clamp(VCGeoPoint2D p) const
    {
        if (m_elementCount == 0) return p;
        if (p.x >= box.max.x)
            p.x = box.max.x - ElementWidth(m_elementCount - 1) / 2.0f;
        else if (p.x <= box.min.x)
            p.x = box.min.x + ElementWidth(0) / 2.0f;
        if (p.y >= box.max.y || p.y <= box.min.y) p.y = (box.min.y + box.max.y) / 2.0f;
        return p;
    }

    void FeedElements(const VCUIInputState& state, const VCGeoPoint2D& p)
    {
        VCUIInputState masked = state;
        masked.point = p;
        masked.mouseFlags = static_cast<uint16_t>(state.mouseFlags & kElementFlagMask);
        // The elements' own events are not the slider's: they are dropped.
        for (uint32_t i = 0; i < m_elementCount; ++i) m_elements[i].ProcessInput(&masked);
    }

    // The elements see the pointer, and a change of element replaces any other event by 13.
    VCUIEvent* Follow(const VCUIInputState& state, const VCGeoPoint2D& p, VCUIEvent* result)
    {
        FeedElements(state, p);
        const uint32_t now = IndexAt(p.x);
        if (now == m_index) return result;
        m_index = now;
        return Report(VCUIEvent::kElementHovered);
    }

    W* m_elements = nullptr;
    uint32_t m_elementCount = 0;
    uint32_t m_index = 0;
    // What each element answered in the last CollectDrawEvent (owned by the element).
    VCUIDrawEvent** m_lastDrawn = nullptr;
};
