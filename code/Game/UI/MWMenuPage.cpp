/*
 * Carries the modal loop that menu pages share, from preparing the root and its window to taking
 * input and flipping the finished picture. Focused opens a pass, NextInput feeds the input record
 * and key snapshot to the root and hands back its events, ReadyToDraw decides whether to paint,
 * and Update and Present put the picture on the screen. The lost flag ties the steps together: a
 * pass without focus or a task switch sets it, and the next ReadyToDraw that succeeds turns it
 * into a full repaint. Steps that need the input or the draw manager are skipped when it is null.
 */
#include "UI/MWMenuPage.h"

#include "Common/MWScreenWaits.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"

#include "Platform/Shell.h"

#include <SDL.h>

namespace {
// Shared by all pages rather than held by one; null, the starting value, turns the call in Focused
// off.
MWMenuPage::Observer gObserver = nullptr;
MWMenuPage::PageObserver gPageObserver = nullptr;
} // namespace

void MWMenuPage::SetObserver(Observer observer) { gObserver = observer; }

void MWMenuPage::SetPageObserver(PageObserver observer) { gPageObserver = observer; }

MWMenuPage::MWMenuPage(MWMenu& owner, const char* pageName, bool horizontal)
    : menu(owner), input(owner.input), draw(VCDrawManager::gInstance),
      resources(VCResourceManager::gInstance), name(pageName), window(horizontal)
{}

// Repeats the clean-up of Close, so it also runs on a page already closed, then with an empty
// window and font list. The background surface is not deleted here, only in Close.
MWMenuPage::~MWMenuPage()
{
    ui.RemoveWindow(nullptr);
    window.RemoveAllButtons();
    ReleaseFonts();
}

VCFontRenderer* MWMenuPage::LoadFont(const char* file, uint32_t flags)
{
    LoadedFont loaded;
    loaded.font = std::make_unique<VCFont>();
    loaded.font->Load(file);
    loaded.renderer = std::make_unique<VCFontRenderer>(loaded.font.get(), flags);
    // The pair lives on the heap, so this pointer stays valid when the entry moves into m_fonts or
    // the vector grows. The page keeps ownership.
    VCFontRenderer* renderer = loaded.renderer.get();
    m_fonts.push_back(std::move(loaded));
    return renderer;
}

void MWMenuPage::ReleaseFonts()
{
    // Each renderer goes before its font.
    for (LoadedFont& loaded : m_fonts) loaded.renderer.reset();
    m_fonts.clear();
}

std::u16string MWMenuPage::Text(uint32_t id) const
{
    std::u16string text;
    if (resources != nullptr && !resources->GetText(kTextGroup, id, text)) text.clear();
    return text;
}

VCGeoVector2D MWMenuPage::Resolution()
{
    if (const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile())
        return profile->graphicConfig.resolution;
    return VCGeoVector2D(MWGraphicConfig::kDefaultWidth, MWGraphicConfig::kDefaultHeight);
}

VCGeoVector2D MWMenuPage::MenuOffset()
{
    if (const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile())
        return profile->graphicConfig.menuOffset;
    // With no active profile this gives (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144, so a
    // layout point (20, 152) lands at (212, 296).
    return VCGeoVector2D((MWGraphicConfig::kDefaultWidth - kLayoutWidth) / 2.0f,
                         (MWGraphicConfig::kDefaultHeight - kLayoutHeight) / 2.0f);
}

VCGeoBoundingBox2D MWMenuPage::Place(float left, float top, float right, float bottom)
{
    const VCGeoVector2D offset = MenuOffset();
    return VCGeoBoundingBox2D(left + offset.x, top + offset.y, right + offset.x, bottom + offset.y);
}

VCGeoBoundingBox2D MWMenuPage::ScreenBox()
{
    const VCGeoVector2D size = Resolution();
    return VCGeoBoundingBox2D(0.0f, 0.0f, size.x, size.y);
}

void MWMenuPage::PrepareRoot()
{
    record = VCMouseInput{};
    keys.fill(0);
    ui.SetDrawTarget(kVCScreenSurfaceId);
    ui.ProcessInput(record, keys.data(), true);
    window.RemoveAllButtons();
    window.Create(u"Main Window", ScreenBox(), 0, 0, nullptr);
    ui.RemoveWindow(nullptr);
    ui.AddWindow(&window);
}

void MWMenuPage::ShowBackground(VCSurfaceId background)
{
    ui.backgroundSurface = background;
    if (draw == nullptr) return;
    draw->Blit(background, nullptr, kVCScreenSurfaceId, nullptr, 0);
    draw->Flip();
    // The flip brings up the other buffer, which needs the same picture, or the two would differ
    // from one flip to the next.
    draw->Blit(background, nullptr, kVCScreenSurfaceId, nullptr, 0);
}

void MWMenuPage::PointAtCursor()
{
    if (input == nullptr) return;
    input->SetCursor(kMenuCursor, 1);
    ui.SetPointerPoint(input->GetCursorPoint());
}

void MWMenuPage::AfterNestedPage()
{
    ui.Redraw();
    if (input == nullptr) return;
    ui.SetPointerPoint(input->GetCursorPoint());
    input->ClearEvents();
    // What was pressed before this point is gone; the page takes input again.
    SDL_Log("Menu: back on the %s page", name);
}

void MWMenuPage::Close(VCSurfaceId background)
{
    ui.RemoveWindow(nullptr);
    window.RemoveAllButtons();
    ReleaseFonts();
    // The root lets go of the surface id before the surface is deleted.
    ui.backgroundSurface = 0;
    if (draw != nullptr && background != 0) draw->DeleteSurface(background);
}

// QuitRequested is set outside the page, so a loop can end without done; a page's result needs a
// sensible value for that case too.
bool MWMenuPage::Running() const { return !done && !QuitRequested; }

bool MWMenuPage::Focused()
{
    if (pass == 0) SDL_Log("Menu: %s page", name);
    if (gObserver) gObserver(name, pass);
    if (gPageObserver) gPageObserver(*this);
    // Counted before the focus test, so passes spent without focus count too.
    ++pass;
    if (WindowFocused) return true;
    lost = true;
    // The page's last picture is shown again at each pause: a window system may give the window
    // a fresh buffer while it is away, which shows what its memory last held (an earlier screen's
    // picture) until the game presents again.
    if (draw != nullptr) draw->Flip();
    SleepTenthSecond();
    return false;
}

VCUIEvent* MWMenuPage::NextInput()
{
    if (input != nullptr) input->PopEventHoldingOver(record, keys.data(), m_heldOver);
    VCUIEvent* chain = ui.ProcessInput(record, keys.data(), false);
    // Movement and wheel are relative: left in the record, they would be applied again by a call
    // that brings no new input.
    record.dx = record.dy = record.wheel = 0;
    return chain;
}

bool MWMenuPage::MoreInput() const { return input != nullptr && input->GetEventCount() != 0; }

bool MWMenuPage::ReadyToDraw()
{
    if (CheckTaskSwitchKeys(keys.data())) {
        lost = true;
        return false;
    }
    if (lost) {
        ui.Redraw();
        lost = false;
    }
    return true;
}

void MWMenuPage::Update() { ui.Update(frame++); }

void MWMenuPage::Present()
{
    // The cursor must be in the picture before the flip, and what it covered is put back
    // afterwards for the next drawing.
    if (input != nullptr) input->DrawMenuCursor();
    if (draw != nullptr) draw->Flip();
    if (input != nullptr) input->RestoreUnderCursor();
}
