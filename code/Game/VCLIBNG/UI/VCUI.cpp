/*
 * Drives a set of windows from one keyboard and one pointer, and draws them in list order. An
 * input pass first updates both devices, then offers the same state to the capturing widget or to
 * each active window, and splices the returned chains together. Drawing has two modes: without a
 * background surface every window is drawn whole, and with one only the regions and widgets named
 * by draw events are touched. The active flags affect input alone, so an inactive window is still
 * drawn.
 */
#include "VCLIBNG/UI/VCUI.h"

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/UI/VCFrameWnd.h"
#include "VCLIBNG/UI/VCUIDrawEvent.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCWidget.h"

#include <algorithm>

VCUI::VCUI() = default;

VCUI::~VCUI() = default;

bool VCUI::AddWindow(VCFrameWnd* window)
{
    windows.push_back(window);
    // Both lists must grow and shrink together, because ProcessInput reads them with the same
    // index.
    activeFlags.push_back(1);
    window->SetDrawTarget(targetSurface);
    return true;
}

bool VCUI::RemoveWindow(VCFrameWnd* window)
{
    if (window == nullptr) {
        windows.clear();
        activeFlags.clear();
        return true;
    }
    const auto at = std::find(windows.begin(), windows.end(), window);
    if (at == windows.end()) return false;
    // The index is taken from the iterator before the window is erased, since erasing invalidates
    // it. Removing the window at index 2 drops flag 2 first.
    activeFlags.erase(activeFlags.begin() + (at - windows.begin()));
    windows.erase(at);
    return true;
}

void VCUI::SetDrawTarget(VCSurfaceId surface)
{
    drawManager = VCDrawManager::gInstance;
    targetSurface = surface;
    for (VCFrameWnd* window : windows) window->SetDrawTarget(surface);
    if (mouse) mouse->SetDrawTarget(surface);
}

VCUIEvent* VCUI::ProcessInput(const VCMouseInput& record, const uint8_t* keyDown, bool updateOnly)
{
    keyboard.Update(keyDown);
    if (!mouse) {
        mouse = std::make_unique<VCUIMouse>();
        mouse->SetPosition(VCGeoPoint2D(), VCGeoPoint2D());
        mouse->SetDrawTarget(kVCScreenSurfaceId);
    }
    mouse->Update(record);
    VCUIInputState state;
    state.point = mouse->point;
    state.wheel = record.wheel;
    state.mouseFlags = mouse->flags;
    state.keyboard = &keyboard;
    state.root = this;
    // Leaving only now means the devices have already taken in this record, so the next pass
    // compares against current key and button states.
    if (updateOnly) return nullptr;
    // Capture bypasses the window list entirely, including the active flags and each window's
    // shown and hidden checks.
    if (capturedWidget != nullptr) return capturedWidget->ProcessInput(&state);

    VCUIEvent* head = nullptr;
    VCUIEvent* tail = nullptr;
    for (size_t i = 0; i < windows.size(); ++i) {
        if (activeFlags[i] != 1) continue;
        VCUIEvent* chain = windows[i]->ProcessInput(&state);
        if (chain == nullptr) continue;
        if (tail == nullptr)
            head = chain;
        else
            tail->next = chain;
        tail = chain;
        while (tail->next != nullptr) tail = tail->next;
    }
    return head;
}

void VCUI::Update(uint32_t frame)
{
    if (backgroundSurface == 0) {
        for (VCFrameWnd* window : windows) window->Draw();
        return;
    }
    for (VCFrameWnd* window : windows) {
        for (VCUIDrawEvent* event = window->CollectDrawEvents(frame); event != nullptr;
             event = event->next) {
            // The combined kind sets both flags, and the restore runs first; the other way round
            // the background would cover the fresh drawing.
            const bool restore = event->kind == VCUIDrawEvent::kRestore ||
                                 event->kind == VCUIDrawEvent::kRestoreAndDraw;
            const bool draw = event->kind == VCUIDrawEvent::kDraw ||
                              event->kind == VCUIDrawEvent::kRestoreAndDraw;
            if (restore && drawManager != nullptr)
                drawManager->Blit(backgroundSurface, &event->region, kVCScreenSurfaceId,
                                  &event->region, 0);
            if (draw && event->target != nullptr) event->target->Draw();
        }
    }
}

void VCUI::Redraw()
{
    // Both buffers of the presentation get the background.
    if (backgroundSurface != 0 && drawManager != nullptr) {
        // The screen surface stands for a different buffer after the flip, hence the same copy on
        // either side of it.
        drawManager->Blit(backgroundSurface, nullptr, kVCScreenSurfaceId, nullptr, 0);
        drawManager->Flip();
        drawManager->Blit(backgroundSurface, nullptr, kVCScreenSurfaceId, nullptr, 0);
    }
    for (VCFrameWnd* window : windows) window->Invalidate();
}

void VCUI::ResetInput()
{
    keyboard.Clear();
    // The pointer may not exist yet, as it is created in the first input pass.
    if (mouse) mouse->Reset();
}

bool VCUI::SetPointerPoint(const VCGeoPoint2D& point)
{
    if (!mouse) return false;
    mouse->point = point;
    return true;
}

VCGeoPoint2D VCUI::GetPointerPoint() const { return mouse ? mouse->point : VCGeoPoint2D(); }
