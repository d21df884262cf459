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

// One run of the confirmation dialog: its layout over a copy of the screen, its input passes
// and the answer it leaves for the caller.
class ConfirmRun {
public:
    explicit ConfirmRun(MWMenu& menu)
        : m_page(menu, "confirm", true), m_draw(m_page.draw), m_in(m_page.input)
    {}
    ConfirmRun(const ConfirmRun&) = delete;
    ConfirmRun& operator=(const ConfirmRun&) = delete;

    bool Run(const std::u16string& message, uint32_t kind, VCUI* callerRoot,
             const VCGeoPoint2D& point, uint8_t* keySnapshot)
    {
        LayOut(message, kind, point);
        RunPasses();
        Close(callerRoot, keySnapshot);
        return m_answer;
    }

private:
    // ---- layout
    void LayOut(const std::u16string& message, uint32_t kind, const VCGeoPoint2D& point)
    {
        const std::array<uint32_t, 2> labels = ButtonTexts(kind);
        CopyScreen();
        const VCGeoBoundingBox2D box = PlacePanel(point);
        m_page.ui.SetDrawTarget(kVCScreenSurfaceId);
        m_page.window.Create(u"Main Window", box, 0, 0, nullptr);
        m_page.ui.AddWindow(&m_page.window);
        VCFontRenderer* fonts[4];
        for (int i = 0; i < 4; ++i) fonts[i] = m_page.LoadFont(MWMenuPage::kButtonFonts[i]);
        VCFontRenderer* entries = m_page.LoadFont(MWMenuPage::kEntriesFont);
        if (m_working != 0)
            entries->DrawTextInBox(message, m_working, InPanel(box, 131, 15, 379, 96), 1, 0);

        // The window moves its widgets by its own corner, the panel's.
        m_left.Setup(m_page.Text(labels[0]), VCGeoBoundingBox2D(127, 121, 214, 149), 0, 0,
                     m_page.resources);
        m_right.Setup(m_page.Text(labels[1]), VCGeoBoundingBox2D(293, 121, 380, 149), 0, 0,
                      m_page.resources);
        for (ConfirmButton* button : {&m_left, &m_right}) {
            button->renderer.SetFonts(fonts[0], fonts[1], fonts[2], fonts[3]);
            button->SetEnabled(true);
            m_page.window.AddGroupable(button);
        }
        m_page.ShowBackground(m_working);
        StartInput();
    }

    // The screen as it is, to put back when the dialog ends, and the copy the panel goes onto.
    void CopyScreen()
    {
        m_width = m_draw != nullptr ? m_draw->GetScreenWidth() : 0;
        m_height = m_draw != nullptr ? m_draw->GetScreenHeight() : 0;
        if (m_draw == nullptr) return;
        m_saved = m_draw->CreateSurface(m_width, m_height, 0);
        m_working = m_draw->CreateSurface(m_width, m_height, 0);
        m_draw->Blit(kVCScreenSurfaceId, nullptr, m_saved, nullptr, 0);
        m_draw->Blit(m_saved, nullptr, m_working, nullptr, 0);
    }

    // The panel, centred on the point asked for or a little above the screen's centre, drawn
    // onto the copy; returns its box.
    VCGeoBoundingBox2D PlacePanel(const VCGeoPoint2D& point)
    {
        VCSurfaceId panel = 0;
        VCGeoBoundingBox2D box(0.0f, 0.0f, 0.0f, 0.0f);
        if (m_draw != nullptr && m_page.resources != nullptr &&
            m_page.resources->GetSurface(kConfirmPanel, 0, panel) && panel != 0)
            box = VCGeoBoundingBox2D(0.0f, 0.0f, m_draw->GetSurfaceWidth(panel),
                                     m_draw->GetSurfaceHeight(panel));
        if (point.x == 0.0f && point.y == 0.0f) {
            MWMenu::CentreBoxOn(box, VCGeoPoint2D(static_cast<float>(m_width / 2),
                                                  static_cast<float>(m_height / 2) - kAboveCentre));
        } else {
            MWMenu::CentreBoxOn(box, point);
        }
        if (panel != 0) m_draw->Blit(panel, nullptr, m_working, &box, 0);
        return box;
    }

    // No key or button held from before; the input stays on while the dialog is up.
    void StartInput()
    {
        m_wasActive = gInputActive;
        if (m_in == nullptr) return;
        m_in->ResetCursorRects();
        m_page.ui.ProcessInput(m_page.record, m_page.keys.data(), true);
        m_page.PointAtCursor();
        m_in->ClearEvents();
        m_wasShown = m_in->GetShown();
        m_in->SetInputActive(1);
        m_in->SetCursorShown(0);
    }

    // ---- input
    void RunPasses()
    {
        while (m_page.Running()) {
            if (!m_page.Focused()) continue;
            do {
                for (VCUIEvent* event = m_page.NextInput(); event != nullptr; event = event->next)
                    if (event->kind == VCUIEvent::kActivated) Activate(event->source);
            } while (!m_page.done && m_page.MoreInput());
            if (m_page.done || !m_page.ReadyToDraw()) continue;
            m_page.Update();
            m_page.Present();
        }
    }

    void Activate(const void* source)
    {
        if (source != &m_left && source != &m_right) return;
        m_answer = source == &m_right;
        m_page.done = true;
    }

    // ---- the answer: the screen put back, the input as the caller had it
    void Close(VCUI* callerRoot, uint8_t* keySnapshot)
    {
        if (m_draw != nullptr) {
            m_draw->Blit(m_saved, nullptr, kVCScreenSurfaceId, nullptr, 0);
            m_draw->Flip();
            m_draw->Blit(m_saved, nullptr, kVCScreenSurfaceId, nullptr, 0);
            m_page.ui.backgroundSurface = 0;
            m_draw->DeleteSurface(m_saved);
            m_draw->DeleteSurface(m_working);
        }
        if (m_page.resources != nullptr) m_page.resources->UnloadPictures(kConfirmPanel);
        m_page.ui.RemoveWindow(nullptr);
        m_page.window.RemoveAllButtons();
        m_page.ReleaseFonts();
        if (m_in != nullptr) {
            m_in->SetInputActive(m_wasActive);
            m_in->SetCursorShown(m_wasShown);
            m_in->ClearEvents();
            m_in->ResetCursorRects();
            if (callerRoot != nullptr) callerRoot->SetPointerPoint(m_in->GetCursorPoint());
        }
        if (keySnapshot != nullptr) std::copy(m_page.keys.begin(), m_page.keys.end(), keySnapshot);
    }

    MWMenuPage m_page;
    VCDrawManager* m_draw;
    VCThreadedInput* m_in;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    VCSurfaceId m_saved = 0;
    VCSurfaceId m_working = 0;
    ConfirmButton m_left;
    ConfirmButton m_right;
    uint8_t m_wasActive = 0;
    uint8_t m_wasShown = 1;
    // Closing the window keeps what the caller asked about.
    bool m_answer = true;
};

} // namespace

bool MWMenu::RunConfirmDialog(const std::u16string& message, uint32_t kind, VCUI* callerRoot,
                              const VCGeoPoint2D& point, uint8_t* keySnapshot)
{
    return ConfirmRun(*this).Run(message, kind, callerRoot, point, keySnapshot);
}
