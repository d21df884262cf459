// The main menu: play, profiles, movies, credits and quit, over the statistics of the active
// profile.
#include "UI/MWMenu.h"

#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "UI/MWMenuPage.h"
#include "UI/MWWidgetMenuTextButton.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "VCLIBNG/UI/VCUIRendererText.h"

#include "Platform/Shell.h"

#include <array>
#include <string>

namespace {

using MenuButton = MWWidgetMenuTextButton<VCUIRendererText>;

constexpr uint32_t kBackground = 240;
constexpr int kButtonCount = 5;
constexpr float kButtonStep = 35.0f;
// The statistics' texts: profile, current mission, highest mission, play time, and the line
// that replaces the current mission once the campaign is finished.
constexpr uint32_t kProfileText = 153;
constexpr uint32_t kCurrentText = 154;
constexpr uint32_t kHighestText = 155;
constexpr uint32_t kTimeText = 156;
constexpr uint32_t kFinishedText = 190;
constexpr size_t kStatisticsLength = 1023;
constexpr uint16_t kEnter = 28;
constexpr uint16_t kEscape = 1;

std::u16string Number(int64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::u16string MWMenu::FormatStatistics(const MWPlayerProfile& profile, uint32_t missionCount,
                                        const std::u16string (&texts)[5])
{
    const std::u16string& profileText = texts[0];
    std::u16string text = profileText + u" : " + profile.name + u"\n";
    if (profile.currentMission < missionCount)
        text += texts[1] + u" : " + Number(int64_t{profile.currentMission} + 1) + u"\n";
    else
        text += texts[4] + u"\n";
    text += texts[2] + u" : " + Number(profile.highestMission) + u"\n";
    text += texts[3] + u" : " + Number(profile.playMinutes) + u" min";
    if (text.size() > kStatisticsLength) text.resize(kStatisticsLength);
    return text;
}

namespace {

// One run of the main menu. A profile chosen with another screen size lays it out again.
class MainMenuRun {
public:
    explicit MainMenuRun(MWMenu& menu)
        : m_menu(menu), m_page(menu, "main"), m_draw(m_page.draw), m_in(m_page.input)
    {
        for (int i = 0; i < 4; ++i) m_fonts[i] = m_page.LoadFont(MWMenuPage::kButtonFonts[i]);
        m_entries = m_page.LoadFont(MWMenuPage::kEntriesFont);
        if (m_in != nullptr) m_in->SetCursorShown(0);
    }
    ~MainMenuRun()
    {
        m_page.ReleaseFonts();
        if (m_draw != nullptr) {
            if (m_background != 0) m_draw->DeleteSurface(m_background);
            if (m_statisticsBackup != 0) m_draw->DeleteSurface(m_statisticsBackup);
        }
        m_page.ui.backgroundSurface = 0;
    }
    MainMenuRun(const MainMenuRun&) = delete;
    MainMenuRun& operator=(const MainMenuRun&) = delete;

    bool Run()
    {
        bool rebuild = true;
        while (rebuild) {
            m_rebuild = false;
            LayOut();
            RunPasses();
            rebuild = m_rebuild;
        }
        return m_result;
    }

private:
    // ---- layout
    void LayOut()
    {
        m_page.pass = 0;
        m_statisticsBox = MWMenuPage::Place(60, 175, 400, 400);
        m_page.PrepareRoot();
        if (m_draw != nullptr) LoadBackground();
        m_page.ShowBackground(m_background);
        if (m_in != nullptr) m_in->ResetCursorRects();
        LayOutButtons();
        m_page.PointAtCursor();
        if (m_in != nullptr) m_in->ClearEvents();
        m_page.frame = 0;
        m_shown = nullptr;
        m_page.done = false;
        m_page.ui.Redraw();
    }

    // The background, and a copy of its statistics box to draw each profile's over.
    void LoadBackground()
    {
        if (m_background != 0) m_draw->DeleteSurface(m_background);
        if (m_statisticsBackup != 0) m_draw->DeleteSurface(m_statisticsBackup);
        m_background = m_menu.LoadBackgroundResource(kBackground);
        const VCGeoBoundingBox2D backupBox(0.0f, 0.0f,
                                           m_statisticsBox.max.x - m_statisticsBox.min.x,
                                           m_statisticsBox.max.y - m_statisticsBox.min.y);
        m_statisticsBackup = m_draw->CreateSurface(static_cast<uint16_t>(backupBox.max.x),
                                                   static_cast<uint16_t>(backupBox.max.y), 0);
        m_draw->Blit(m_background, &m_statisticsBox, m_statisticsBackup, &backupBox, 0);
    }

    void LayOutButtons()
    {
        VCGeoBoundingBox2D buttonBox = MWMenuPage::Place(467, 299, 620, 325);
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            MenuButton& button = m_buttons[i];
            button.Setup(m_page.Text(static_cast<uint32_t>(i)), buttonBox, 0, 0, m_page.resources);
            button.renderer.SetFonts(m_fonts[0], m_fonts[1], m_fonts[2], m_fonts[3]);
            button.SetEnabled(true);
            m_page.window.AddGroupable(&button);
            buttonBox.min.y += kButtonStep;
            buttonBox.max.y += kButtonStep;
        }
        m_buttons[0].SetShortcutKey(kEnter);
        m_buttons[4].SetShortcutKey(kEscape);
        // Escape leaves as the leave button does.
        m_page.window.escapeButton = &m_buttons[4];
        // The demo has no movies and no credits.
        if (Edition == 2) {
            m_buttons[2].SetEnabled(false);
            m_buttons[3].SetEnabled(false);
        }
    }

    // ---- input
    void RunPasses()
    {
        while (m_page.Running()) {
            if (!m_page.Focused()) continue;
            do {
                for (VCUIEvent* event = m_page.NextInput(); event != nullptr && !m_page.done;
                     event = event->next)
                    if (event->kind == VCUIEvent::kActivated) Activate(event->source);
            } while (!m_page.done && m_page.MoreInput());
            if (!m_page.ReadyToDraw()) continue;
            DrawStatistics();
            if (m_rebuild) continue;
            m_page.Update();
            m_page.Present();
        }
    }

    void Activate(const void* source)
    {
        if (source == &m_buttons[0]) {
            m_page.done = m_result = true;
        } else if (source == &m_buttons[4]) {
            m_page.done = true;
            m_result = false;
        } else if (source == &m_buttons[2] || source == &m_buttons[3]) {
            if (source == &m_buttons[2])
                m_menu.RunMoviesPage();
            else if (MWCampaign* campaign = MWCampaign::Instance())
                campaign->PlayCredits();
            m_page.AfterNestedPage();
            if (m_in != nullptr) m_in->ResetCursorRects();
        } else if (source == &m_buttons[1]) {
            Profiles();
        }
    }

    // After the profiles page: another screen size resizes the back buffer and lays the menu
    // out again.
    void Profiles()
    {
        const VCGeoVector2D before = MWMenuPage::Resolution();
        m_menu.RunProfilesPage();
        const VCGeoVector2D after = MWMenuPage::Resolution();
        if (m_in != nullptr) {
            m_page.ui.SetPointerPoint(m_in->GetCursorPoint());
            m_in->ClearEvents();
        }
        m_shown = nullptr;
        const auto width = static_cast<uint16_t>(after.x);
        const auto height = static_cast<uint16_t>(after.y);
        if (static_cast<uint16_t>(before.x) == width && static_cast<uint16_t>(before.y) == height) {
            m_page.ui.Redraw();
            if (m_in != nullptr) m_in->ResetCursorRects();
            return;
        }
        if (m_draw != nullptr) m_draw->ResizeBackBuffer(width, height);
        if (m_in != nullptr) m_in->SetCursorBounds(VCGeoBoundingBox2D(0, 0, width, height));
        m_page.done = true;
        m_rebuild = true;
    }

    // The active profile's statistics, drawn again whenever another profile is active.
    void DrawStatistics()
    {
        const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        if (profile == nullptr || profile == m_shown || m_draw == nullptr) return;
        const std::u16string texts[5] = {m_page.Text(kProfileText), m_page.Text(kCurrentText),
                                         m_page.Text(kHighestText), m_page.Text(kTimeText),
                                         m_page.Text(kFinishedText)};
        const MWCampaign* campaign = MWCampaign::Instance();
        const auto missions =
            campaign != nullptr ? static_cast<uint32_t>(campaign->missions.size()) : 0u;
        m_draw->Blit(m_statisticsBackup, nullptr, m_background, &m_statisticsBox, 0);
        m_entries->DrawTextInBox(MWMenu::FormatStatistics(*profile, missions, texts), m_background,
                                 m_statisticsBox, 1, 0);
        m_page.ui.Redraw();
        m_shown = profile;
    }

    MWMenu& m_menu;
    MWMenuPage m_page;
    VCDrawManager* m_draw;
    VCThreadedInput* m_in;
    VCFontRenderer* m_fonts[4] = {};
    VCFontRenderer* m_entries = nullptr;
    std::array<MenuButton, kButtonCount> m_buttons;
    VCSurfaceId m_background = 0;
    VCSurfaceId m_statisticsBackup = 0;
    VCGeoBoundingBox2D m_statisticsBox;
    const MWPlayerProfile* m_shown = nullptr;
    bool m_result = false;
    bool m_rebuild = false;
};

} // namespace

bool MWMenu::RunMainMenu()
{
    // No mission runs under the main menu: regaining the window's focus must not press the
    // Escape that would leave it (and the program).
    const bool wasOpen = menuOpen;
    menuOpen = true;
    const bool result = MainMenuRun(*this).Run();
    menuOpen = wasOpen;
    return result;
}
