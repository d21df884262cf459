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
    title = windowTitle;
    box = windowBox;
    id = windowId;
    resourceId = windowResourceId;
    resourceManager = resources;
    windowEvent.kind = VCUIEvent::kInWindow;
    windowEvent.source = this;
    windowEvent.value = 0;
    windowEvent.next = nullptr;
    hiddenWidgets.RemoveAll();
    created = 1;
}

void VCFrameWnd::SetDrawTarget(VCSurfaceId surface)
{
    drawManager = VCDrawManager::gInstance;
    targetSurface = surface;
    for (VCWidget* widget : widgets) widget->SetDrawTarget(surface);
}

bool VCFrameWnd::IsHidden(VCWidget* widget) const
{
    if (hiddenWidgets.IsEmpty()) return false;
    // The look-up moves the list's cursor, which is bookkeeping rather than window state.
    return const_cast<CursorList<VCWidget*>&>(hiddenWidgets).IndexOf(widget, true) >= 0;
}

VCUIEvent* VCFrameWnd::AppendChain(VCUIEvent* head, VCUIEvent* chain)
{
    if (!chain) return head;
    if (!head) return chain;
    VCUIEvent* tail = head;
    for (;;) {
        if (tail == chain) return head;
        if (!tail->next) break;
        tail = tail->next;
    }
    tail->next = chain;
    return head;
}

VCUIEvent* VCFrameWnd::ProcessInput(VCUIInputState* state)
{
    if (!shown || !created) return nullptr;
    VCUIEvent* head = nullptr;
    VCUIEvent* tail = nullptr;
    if (box.Contains(state->point)) {
        windowEvent.next = nullptr;
        head = tail = &windowEvent;
    }
    for (VCWidget* widget : widgets) {
        if (IsHidden(widget)) continue;
        VCUIEvent* chain = widget->ProcessInput(state);
        if (!chain) continue;
        // Appending from the previous widget's chain keeps the walks short.
        if (head)
            AppendChain(tail, chain);
        else
            head = chain;
        tail = chain;
    }
    return head;
}

VCUIDrawEvent* VCFrameWnd::CollectDrawEvents(uint32_t frameCounter)
{
    if (!shown || !created) return nullptr;
    VCUIDrawEvent* head = nullptr;
    VCUIDrawEvent* tail = nullptr;
    for (VCWidget* widget : widgets) {
        if (IsHidden(widget)) continue;
        VCUIDrawEvent* drawn = widget->CollectDrawEvent(frameCounter);
        if (!drawn) continue;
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
    if (!shown) return;
    for (VCWidget* widget : widgets)
        if (!IsHidden(widget)) widget->Draw();
}

void VCFrameWnd::Invalidate()
{
    if (!shown) return;
    for (VCWidget* widget : widgets)
        if (!IsHidden(widget)) widget->Invalidate();
}

void VCFrameWnd::SetBox(const VCGeoBoundingBox2D& windowBox) { box = windowBox; }

VCGeoBoundingBox2D VCFrameWnd::GetBox() { return box; }

void VCFrameWnd::AddWidget(VCWidget* widget)
{
    if (!widget) return;
    widgets.push_back(widget);
    if (drawManager) widget->SetDrawTarget(targetSurface);
    widget->MoveBy(box.min);
}

bool VCFrameWnd::RemoveWidget(VCWidget* widget)
{
    if (!widget) {
        widgets.clear();
        return true;
    }
    auto it = std::find(widgets.begin(), widgets.end(), widget);
    if (it == widgets.end()) return false;
    *it = widgets.back();
    widgets.pop_back();
    return true;
}

bool VCFrameWnd::HideWidget(VCWidget* widget)
{
    if (std::find(widgets.begin(), widgets.end(), widget) == widgets.end()) return false;
    if (IsHidden(widget)) return false;
    hiddenWidgets.AddHead(widget);
    return true;
}

bool VCFrameWnd::ShowWidget(VCWidget* widget)
{
    const int32_t at = hiddenWidgets.IndexOf(widget, true);
    if (at < 0) return false;
    hiddenWidgets.RemoveAt(at);
    return true;
}

bool VCFrameWnd::IsShown() { return shown != 0; }

void VCFrameWnd::SetShown(bool on) { shown = on ? 1 : 0; }
