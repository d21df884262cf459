// The confirmation dialog: a panel with a message and two buttons over a copy of the screen,
// asked before a save or a profile is overwritten or deleted.
#include "UI/MWMenu.h"

#include "Platform/Shell.h"
#include "UI/MWMenuPage.h"
#include "UI/MWWidgetMenuTextButton.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "VCLIBNG/UI/VCUIRendererText.h"

#include <algorithm>
#include <array>

namespace {

using ConfirmButton = MWWidgetMenuTextButton<VCUIRendererText>;

constexpr uint32_t kConfirmPanel = 259;
constexpr float kAboveCentre = 25.0f;

// The labels of the two buttons by kind; other kinds leave them empty.
std::array<uint32_t, 2> ButtonTexts(uint32_t kind)
{
    if (kind == 0) return {125, 126};
    if (kind == 1) return {121, 123};
    return {0, 0};
}

// A box relative to the panel's top-left corner.
VCGeoBoundingBox2D InPanel(const VCGeoBoundingBox2D& panel, float left, float top, float right,
                           float bottom)
{
    return VCGeoBoundingBox2D(panel.min.x + left, panel.min.y + top, panel.min.x + right,
                              panel.min.y + bottom);
}

} // namespace

bool MWMenu::RunConfirmDialog(const std::u16string& message, uint32_t kind, VCUI* callerRoot,
                              const VCGeoPoint2D& point, uint8_t* keySnapshot)
{
    MWMenuPage page(*this, "confirm", true);
    VCDrawManager* draw = page.draw;
    VCThreadedInput* in = page.input;
    const std::array<uint32_t, 2> labels = ButtonTexts(kind);

    // The screen as it is, to put back when the dialog ends, and the copy the panel goes onto.
    const uint16_t width = draw != nullptr ? draw->GetScreenWidth() : 0;
    const uint16_t height = draw != nullptr ? draw->GetScreenHeight() : 0;
    VCSurfaceId saved = 0;
    VCSurfaceId working = 0;
    if (draw != nullptr) {
        saved = draw->CreateSurface(width, height, 0);
        working = draw->CreateSurface(width, height, 0);
        draw->Blit(kVCScreenSurfaceId, nullptr, saved, nullptr, 0);
        draw->Blit(saved, nullptr, working, nullptr, 0);
    }

    VCSurfaceId panel = 0;
    VCGeoBoundingBox2D box(0.0f, 0.0f, 0.0f, 0.0f);
    if (draw != nullptr && page.resources != nullptr &&
        page.resources->GetSurface(kConfirmPanel, 0, panel) && panel != 0)
        box = VCGeoBoundingBox2D(0.0f, 0.0f, draw->GetSurfaceWidth(panel),
                                 draw->GetSurfaceHeight(panel));
    if (point.x == 0.0f && point.y == 0.0f) {
        CentreBoxOn(box, VCGeoPoint2D(static_cast<float>(width / 2),
                                      static_cast<float>(height / 2) - kAboveCentre));
    } else {
        CentreBoxOn(box, point);
    }
    if (panel != 0) draw->Blit(panel, nullptr, working, &box, 0);

    page.ui.SetDrawTarget(kVCScreenSurfaceId);
    page.window.Create(u"Main Window", box, 0, 0, nullptr);
    page.ui.AddWindow(&page.window);
    VCFontRenderer* fonts[4];
    for (int i = 0; i < 4; ++i) fonts[i] = page.LoadFont(MWMenuPage::kButtonFonts[i]);
    VCFontRenderer* entries = page.LoadFont(MWMenuPage::kEntriesFont);
    if (working != 0)
        entries->DrawTextInBox(message, working, InPanel(box, 131, 15, 379, 96), 1, 0);

    ConfirmButton left;
    ConfirmButton right;
    // The window moves its widgets by its own corner, the panel's.
    left.Setup(page.Text(labels[0]), VCGeoBoundingBox2D(127, 121, 214, 149), 0, 0, page.resources);
    right.Setup(page.Text(labels[1]), VCGeoBoundingBox2D(293, 121, 380, 149), 0, 0, page.resources);
    for (ConfirmButton* button : {&left, &right}) {
        button->renderer.SetFonts(fonts[0], fonts[1], fonts[2], fonts[3]);
        button->SetEnabled(true);
        page.window.AddGroupable(button);
    }
    page.ShowBackground(working);
    const uint8_t wasActive = gInputActive;
    uint8_t wasShown = 1;
    if (in != nullptr) {
        in->ResetCursorRects();
        page.ui.ProcessInput(page.record, page.keys.data(), true);
        page.PointAtCursor();
        in->ClearEvents();
        wasShown = in->GetShown();
        in->SetInputActive(1);
        in->SetCursorShown(0);
    }

    // Closing the window keeps what the caller asked about.
    bool answer = true;
    while (page.Running()) {
        if (!page.Focused()) continue;
        do {
            for (VCUIEvent* event = page.NextInput(); event != nullptr; event = event->next) {
                if (event->kind != VCUIEvent::kActivated) continue;
                if (event->source == &left || event->source == &right) {
                    answer = event->source == &right;
                    page.done = true;
                }
            }
        } while (!page.done && page.MoreInput());
        if (page.done || !page.ReadyToDraw()) continue;
        page.Update();
        page.Present();
    }

    if (draw != nullptr) {
        draw->Blit(saved, nullptr, kVCScreenSurfaceId, nullptr, 0);
        draw->Flip();
        draw->Blit(saved, nullptr, kVCScreenSurfaceId, nullptr, 0);
        page.ui.backgroundSurface = 0;
        draw->DeleteSurface(saved);
        draw->DeleteSurface(working);
    }
    if (page.resources != nullptr) page.resources->UnloadPictures(kConfirmPanel);
    page.ui.RemoveWindow(nullptr);
    page.window.RemoveAllButtons();
    page.ReleaseFonts();
    if (in != nullptr) {
        in->SetInputActive(wasActive);
        in->SetCursorShown(wasShown);
        in->ClearEvents();
        in->ResetCursorRects();
        if (callerRoot != nullptr) callerRoot->SetPointerPoint(in->GetCursorPoint());
    }
    if (keySnapshot != nullptr) std::copy(page.keys.begin(), page.keys.end(), keySnapshot);
    return answer;
}
