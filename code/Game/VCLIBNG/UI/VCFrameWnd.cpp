/*
 * Runs input, drawing and invalidation over one ordered list of widget pointers, skipping those
 * found in a second list of hidden ones. Input and draw-event passes join the records the widgets
 * return into a single linked chain, and they need both the shown flag and an earlier Create; Draw
 * and Invalidate check the shown flag alone. The chains link records in place rather than copying
 * them, so a caller should finish with one before starting the next pass.
 */
#include "VCLIBNG/UI/VCFrameWnd.h"

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCWidget.h"

#include <algorithm>

VCFrameWnd::VCFrameWnd() = default;

VCFrameWnd::~VCFrameWnd() = default;

void VCFrameWnd::Create(const std::u16string& windowTitle, const VCGeoBoundingBox2D& windowBox,
                        uint32_t windowId, uint32_t windowResourceId, VCResourceManager* resources)
{
    m_title = windowTitle;
    m_box = windowBox;
    m_id = windowId;
    m_resourceId = windowResourceId;
    m_resourceManager = resources;
    // The window's own event is filled in once here; later passes reset only its link.
    m_windowEvent.kind = VCUIEvent::kInWindow;
    m_windowEvent.source = this;
    m_windowEvent.value = 0;
    m_windowEvent.next = nullptr;
    // A repeated Create makes every widget visible again but leaves the widget list as it was.
    m_hiddenWidgets.RemoveAll();
    m_created = 1;
}

void VCFrameWnd::SetDrawTarget(VCSurfaceId surface)
{
    // A non-null manager also tells AddWidget that a target was set, so widgets added later
    // receive it too.
    m_drawManager = VCDrawManager::gInstance;
    m_targetSurface = surface;
    for (VCWidget* widget : m_widgets) widget->SetDrawTarget(surface);
}

bool VCFrameWnd::IsHidden(VCWidget* widget) const
{
    if (m_hiddenWidgets.IsEmpty()) return false;
    // The look-up moves the list's cursor, which is bookkeeping rather than window state.
    return const_cast<CursorList<VCWidget*>&>(m_hiddenWidgets).IndexOf(widget, true) >= 0;
}

VCUIEvent* VCFrameWnd::AppendChain(VCUIEvent* head, VCUIEvent* chain)
{
    if (!chain) return head;
    if (!head) return chain;
    VCUIEvent* tail = head;
    for (;;) {
        // This test comes before the step to the next record, so a chain whose first record is
        // already the last one of head is caught as well.
        if (tail == chain) return head;
        if (!tail->next) break;
        tail = tail->next;
    }
    tail->next = chain;
    return head;
}

VCUIEvent* VCFrameWnd::ProcessInput(VCUIInputState* state)
{
    if (!m_shown || !m_created) return nullptr;
    VCUIEvent* head = nullptr;
    VCUIEvent* tail = nullptr;
    if (m_box.Contains(state->point)) {
        // The record is reused on every pass, so the link left from the previous pass must be cut
        // before new events are appended.
        m_windowEvent.next = nullptr;
        head = tail = &m_windowEvent;
    }
    for (VCWidget* widget : m_widgets) {
        if (IsHidden(widget)) continue;
        VCUIEvent* chain = widget->ProcessInput(state);
        if (!chain) continue;
        // Appending from the previous widget's chain keeps the walks short.
        if (head)
            AppendChain(tail, chain);
        else
            head = chain;
        // This is the first record of the latest chain, not its last. With A->B followed by C,
        // AppendChain starts at A, walks to B and links C there.
        tail = chain;
    }
    return head;
}

VCUIDrawEvent* VCFrameWnd::CollectDrawEvents(uint32_t frameCounter)
{
    if (!m_shown || !m_created) return nullptr;
    VCUIDrawEvent* head = nullptr;
    VCUIDrawEvent* tail = nullptr;
    for (VCWidget* widget : m_widgets) {
        if (IsHidden(widget)) continue;
        VCUIDrawEvent* drawn = widget->CollectDrawEvent(frameCounter);
        if (!drawn) continue;
        // Clears any link left from an earlier frame, which could otherwise lead into records that
        // do not belong to this pass.
        drawn->next = nullptr;
        if (tail)
            tail->next = drawn;
        else
            head = drawn;
        tail = drawn;
    }
    return head;
}

void VCFrameWnd::Draw()
{
    if (!m_shown) return;
    for (VCWidget* widget : m_widgets)
        if (!IsHidden(widget)) widget->Draw();
}

void VCFrameWnd::Invalidate()
{
    if (!m_shown) return;
    for (VCWidget* widget : m_widgets)
        if (!IsHidden(widget)) widget->Invalidate();
}

void VCFrameWnd::SetBox(const VCGeoBoundingBox2D& windowBox) { m_box = windowBox; }

VCGeoBoundingBox2D VCFrameWnd::GetBox() { return m_box; }

void VCFrameWnd::AddWidget(VCWidget* widget)
{
    if (!widget) return;
    m_widgets.push_back(widget);
    if (m_drawManager) widget->SetDrawTarget(m_targetSurface);
    // With the box's minimum at (100, 40), the widget is shifted by 100 and 40 pixels, once, at
    // the time of adding.
    widget->MoveBy(m_box.min);
}

bool VCFrameWnd::RemoveWidget(VCWidget* widget)
{
    if (!widget) {
        m_widgets.clear();
        return true;
    }
    auto it = std::find(m_widgets.begin(), m_widgets.end(), widget);
    if (it == m_widgets.end()) return false;
    *it = m_widgets.back();
    // Filling the gap from the end avoids shifting, but changes input and draw order: removing A
    // from A, B, C leaves C, B.
    m_widgets.pop_back();
    return true;
}

bool VCFrameWnd::HideWidget(VCWidget* widget)
{
    if (std::find(m_widgets.begin(), m_widgets.end(), widget) == m_widgets.end()) return false;
    // Refusing a second entry keeps one ShowWidget call enough to undo the hiding.
    if (IsHidden(widget)) return false;
    m_hiddenWidgets.AddHead(widget);
    return true;
}

bool VCFrameWnd::ShowWidget(VCWidget* widget)
{
    const int32_t at = m_hiddenWidgets.IndexOf(widget, true);
    if (at < 0) return false;
    m_hiddenWidgets.RemoveAt(at);
    return true;
}

bool VCFrameWnd::IsShown() { return m_shown != 0; }

void VCFrameWnd::SetShown(bool on) { m_shown = on ? 1 : 0; }
