// The mission menu: the hub between missions (the campaign map with the current mission's
// marker) and inside one (the frozen mission under a panel, its objectives and time).
#include "UI/MWMenu.h"

#include "Common/MWRunningMission.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "UI/MWDialogue.h"
#include "UI/MWMenuPage.h"
#include "UI/MWWidgetMenuTextButton.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "VCLIBNG/UI/VCUIRendererText.h"
#include "View/MWTitBit.h"
#include "World/MWEngine.h"

#include <array>
#include <string>

namespace {

using MenuButton = MWWidgetMenuTextButton<VCUIRendererText>;

constexpr int kButtonCount = 6;
constexpr float kButtonStep = 35.0f;
constexpr uint32_t kMarker = 213;
constexpr uint32_t kPanel = 241;
constexpr uint32_t kFrame = 251;
constexpr uint16_t kBlendColour = 31;
constexpr uint16_t kPanelPercent = 40;
constexpr uint16_t kFramePercent = 70;
constexpr uint32_t kButtonTexts = 115;
constexpr uint32_t kStartText = 138;
constexpr uint32_t kSkipText = 139;
constexpr uint32_t kConfirmLeaveText = 140;
constexpr uint32_t kEndBriefingText = 141;
constexpr uint32_t kFinishedText = 157;
constexpr uint32_t kTimeText = 165;
constexpr uint32_t kMinutesText = 166;
constexpr size_t kTimeLength = 511;
constexpr size_t kMenuAction = 26;
constexpr uint16_t kEscape = 1;
const char* const kMapFolder = "Data\\Interface\\Maps\\";

std::u16string Number(int64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

VCGeoBoundingBox2D PictureBox(VCResourceManager* resources, uint32_t id, VCSurfaceId& surface)
{
    surface = 0;
    VCDrawManager* draw = VCDrawManager::gInstance;
    if (resources == nullptr || draw == nullptr || !resources->GetSurface(id, 0, surface))
        return VCGeoBoundingBox2D(0.0f, 0.0f, 0.0f, 0.0f);
    return VCGeoBoundingBox2D(0.0f, 0.0f, draw->GetSurfaceWidth(surface),
                              draw->GetSurfaceHeight(surface));
}

} // namespace

void MWMenu::DrawObjectivesPanel(VCSurfaceId background, const VCGeoBoundingBox2D& panelBox,
                                 uint8_t showAll, VCFontRenderer* openFont,
                                 VCFontRenderer* doneFont)
{
    VCDrawManager* draw = VCDrawManager::gInstance;
    VCResourceManager* store = VCResourceManager::gInstance;
    if (draw == nullptr || store == nullptr) return;
    const float width = panelBox.min.x - 17.0f;
    const float height = MWMenuPage::Resolution().y - 70.0f;
    if (width < 1.0f || height < 1.0f) return;
    const VCSurfaceId panel =
        draw->CreateSurface(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0);
    std::array<VCSurfaceId, 7> pieces{};
    std::array<float, 7> w{};
    std::array<float, 7> h{};
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!store->GetSurface(kFrame, static_cast<int32_t>(i), pieces[i])) pieces[i] = 0;
        if (pieces[i] != 0) {
            w[i] = draw->GetSurfaceWidth(pieces[i]);
            h[i] = draw->GetSurfaceHeight(pieces[i]);
        }
    }
    auto put = [&](size_t i, float x, float y) {
        if (pieces[i] == 0) return;
        const VCGeoBoundingBox2D to(x, y, x + w[i], y + h[i]);
        draw->Blit(pieces[i], nullptr, panel, &to, kVCBlitColorKey);
    };
    draw->Fill(panel, nullptr, kBlendColour, 0);
    put(3, 0.0f, 0.0f);
    put(6, width - w[6], 9.0f);
    put(5, 16.0f, height - h[5]);
    put(4, width - w[4], height - h[4]);
    const uint16_t key = draw->GetColorKey(kVCScreenSurfaceId);
    const VCGeoBoundingBox2D leftBand(0.0f, h[3], 16.0f, height);
    draw->Fill(panel, &leftBand, key, 0);
    for (float y = h[6] + 9.0f; y <= height - h[4] - 1.0f; y += 1.0f) {
        put(1, width - w[1], y);
        if (y >= h[3]) put(0, 16.0f, y);
    }
    const VCGeoBoundingBox2D topBand(w[3], 0.0f, width, 9.0f);
    draw->Fill(panel, &topBand, key, 0);
    for (float x = w[5] + 16.0f; x <= width - w[4] - 1.0f; x += 1.0f) {
        put(2, x, height - h[2]);
        if (x >= w[3]) put(2, x, 9.0f);
    }
    const VCGeoBoundingBox2D whole(0.0f, 0.0f, width, height);
    draw->BlitBlended(panel, nullptr, background, &whole, kBlendColour, kFramePercent, 1);
    draw->DeleteSurface(panel);

    const MWDialogue* dialogue = MWDialogue::Instance();
    if (dialogue == nullptr) return;
    VCGeoBoundingBox2D textBox(w[3] + 10.0f, h[2] + 19.0f, width - w[6], height - h[2] - 10.0f);
    auto show = [&](uint32_t textId, VCFontRenderer* font) {
        if (font == nullptr) return;
        std::u16string text;
        if (!store->GetText(dialogue->menuTextResource, textId, text)) return;
        const uint16_t lines = font->DrawTextInBox(text, background, textBox, 0, 4);
        textBox.min.y += static_cast<float>((font->GetLineHeight() - 4) * lines + 5);
    };
    if (showAll != 0) {
        for (uint32_t textId : dialogue->menuTextIds) show(textId, doneFont);
        return;
    }
    for (uint32_t i = 0; i < objectives.GetCount(); ++i) {
        const ObjectiveEntry* entry = objectives.GetAt(static_cast<int32_t>(i));
        // An id outside the level's table names no text.
        if (entry == nullptr || entry->id < 0 ||
            static_cast<size_t>(entry->id) >= dialogue->menuTextIds.size())
            continue;
        show(dialogue->menuTextIds[static_cast<size_t>(entry->id)],
             entry->done != 0 ? doneFont : openFont);
    }
}

namespace {

// One run of the mission menu. Between missions (mode 0) it shows the campaign map with the
// current mission's marker; inside one (mode 1, or 2 for the briefing) the frozen mission under
// the panel, with the objectives and the time played. An options change of the screen between
// missions lays the menu out again.
class MissionMenuRun {
public:
    MissionMenuRun(MWMenu& menu, uint32_t mode, GameInput* commands, uint8_t showAllObjectives)
        : m_menu(menu), m_page(menu, "mission"), m_draw(m_page.draw), m_in(m_page.input),
          m_mode(mode), m_commands(commands), m_showAll(showAllObjectives)
    {}

    bool Run()
    {
        bool rebuild = true;
        while (rebuild) {
            m_rebuild = false;
            LayOut();
            RunPasses();
            Close();
            rebuild = m_rebuild;
        }
        if (m_mode != 0 && m_result && m_in != nullptr) m_in->SetCursorShown(1);
        return m_result;
    }

private:
    // ---- layout
    void LayOut()
    {
        m_page.pass = 0;
        for (int i = 0; i < 4; ++i) m_fonts[i] = m_page.LoadFont(MWMenuPage::kButtonFonts[i]);
        m_openFont = m_page.LoadFont(MWMenuPage::kListFonts[0]);
        m_doneFont = m_page.LoadFont(MWMenuPage::kListFonts[2]);
        m_confirmLeave = false;
        m_page.PrepareRoot();
        m_profile = MWPlayerProfileManager::GetActiveProfile();
        m_campaign = MWCampaign::Instance();
        m_missions =
            m_campaign != nullptr ? static_cast<uint32_t>(m_campaign->missions.size()) : 0u;
        m_panelPicture = 0;
        m_panelBox = VCGeoBoundingBox2D();
        if (m_mode != 0) {
            m_panelBox = PictureBox(m_page.resources, kPanel, m_panelPicture);
            m_panelBox.AddInPlace(MWMenuPage::Place(463, 265, 463, 265).min);
        }
        LayOutButtons();
        m_background = 0;
        m_markerShown = false;
        if (m_mode == 0)
            LayOutCampaignMap();
        else if (m_draw != nullptr)
            LayOutMissionPanel();
        Open();
    }

    void LayOutButtons()
    {
        VCGeoBoundingBox2D buttonBox = MWMenuPage::Place(467, 264, 620, 290);
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            MenuButton& button = m_buttons[i];
            button.Setup(m_page.Text(kButtonTexts + static_cast<uint32_t>(i)), buttonBox, 0, 0,
                         m_page.resources);
            button.renderer.SetFonts(m_fonts[0], m_fonts[1], m_fonts[2], m_fonts[3]);
            button.SetEnabled(true);
            m_page.window.AddGroupable(&button);
            buttonBox.min.y += kButtonStep;
            buttonBox.max.y += kButtonStep;
        }
    }

    // The campaign map with the marker; start, or the finished line once every mission is done.
    void LayOutCampaignMap()
    {
        // Past the list the campaign leaves these as they are: no map and no marker then.
        std::string mapPicture;
        VCGeoPoint2D position(-1.0f, -1.0f);
        uint8_t textAtBottom = 0;
        if (m_campaign != nullptr)
            m_campaign->GetCurrentMapInfo(mapPicture, position, textAtBottom);
        if (position.x != -1.0f || position.y != -1.0f) {
            m_markerShown = true;
            const VCGeoVector2D offset = MWMenuPage::MenuOffset();
            m_markerAt = VCGeoPoint2D(position.x + offset.x, position.y + offset.y);
        }
        m_background = m_menu.LoadBackgroundPicture(std::string(kMapFolder) + mapPicture);
        m_markerBox = PictureBox(m_page.resources, kMarker, m_marker);
        if (m_marker == 0) m_markerShown = false;
        m_buttons[2].SetEnabled(false);
        if (m_profile != nullptr && m_profile->highestMission >= m_missions) {
            m_buttons[0].SetText(m_page.Text(kFinishedText));
            m_buttons[0].SetEnabled(false);
        } else {
            m_buttons[0].SetText(m_page.Text(kStartText));
            m_buttons[4].SetEnabled(false);
        }
    }

    // The frozen mission under the panel: the briefing's skip and end buttons, or the objectives.
    void LayOutMissionPanel()
    {
        const VCGeoBoundingBox2D screen = MWMenuPage::ScreenBox();
        m_background =
            m_draw->CreateSurface(static_cast<uint16_t>(screen.max.x),
                                  static_cast<uint16_t>(screen.max.y), m_mode == 2 ? 0 : 0x10);
        m_draw->Blit(kVCScreenSurfaceId, nullptr, m_background, nullptr, 0);
        if (m_panelPicture != 0)
            m_draw->BlitBlended(m_panelPicture, nullptr, m_background, &m_panelBox, kBlendColour,
                                kPanelPercent, 1);
        if (m_mode == 2) {
            const MWEngine* engine = MWEngine::Instance();
            m_buttons[2].SetText(m_page.Text(kSkipText));
            m_buttons[2].SetEnabled(engine != nullptr && !engine->skipSaveName.empty() &&
                                    FileExists(engine->skipSaveName));
            m_buttons[4].SetText(m_page.Text(kEndBriefingText));
        } else {
            m_menu.DrawObjectivesPanel(m_background, m_panelBox, m_showAll, m_openFont, m_doneFont);
            const MWDialogue* dialogue = MWDialogue::Instance();
            if (dialogue != nullptr && !dialogue->IsIdle()) m_buttons[2].SetEnabled(false);
        }
        DrawPlayTime(screen);
    }

    void DrawPlayTime(const VCGeoBoundingBox2D& screen)
    {
        std::u16string time = m_page.Text(kTimeText) + u" : " + Number(RunningMissionPlayTime()) +
                              u" " + m_page.Text(kMinutesText);
        if (time.size() > kTimeLength) time.resize(kTimeLength);
        const MWEngine* engine = MWEngine::Instance();
        if (VCFontRenderer* tooltips =
                engine != nullptr ? engine->titBits.GetFontRenderer() : nullptr)
            tooltips->DrawTextInBox(time, m_background, screen, 3, 0);
    }

    void Open()
    {
        m_page.ShowBackground(m_background);
        m_page.PointAtCursor();
        m_page.frame = 0;
        if (m_in != nullptr) {
            m_in->ClearEvents();
            m_in->SetCursorShown(0);
            m_in->ResetCursorRects();
        }
        m_page.ui.Redraw();
        m_buttons[0].SetShortcutKey(kEscape);
        // Between missions Escape goes back to the main menu as the leave button does; inside a
        // mission the menu key already resumes.
        if (m_mode == 0) m_page.window.escapeButton = &m_buttons[5];
        m_menuKey = m_profile != nullptr ? m_profile->activeKeys.codes[kMenuAction] : uint16_t{0};
        m_page.done = false;
    }

    // ---- input
    void RunPasses()
    {
        while (m_page.Running()) {
            if (!m_page.Focused()) continue;
            do {
                VCUIEvent* chain = m_page.NextInput();
                if (MenuKeyPressed()) {
                    m_page.done = m_result = true;
                    break;
                }
                for (VCUIEvent* event = chain; event != nullptr && !m_page.done;
                     event = event->next)
                    if (event->kind == VCUIEvent::kActivated) Activate(event->source);
            } while (!m_page.done && m_page.MoreInput());
            if (!m_page.ReadyToDraw()) continue;
            m_page.Update();
            DrawMarker();
            m_page.Present();
        }
    }

    // Inside a mission the menu key closes the menu as it opened it.
    bool MenuKeyPressed() const
    {
        return m_mode != 0 && m_menuKey != 0 && m_menuKey < m_page.keys.size() &&
               m_page.keys[m_menuKey] > 0;
    }

    void Activate(const void* source)
    {
        if (source == &m_buttons[0])
            Resume();
        else if (source == &m_buttons[1])
            Load();
        else if (source == &m_buttons[2])
            SaveOrSkip();
        else if (source == &m_buttons[3])
            Options();
        else if (source == &m_buttons[4])
            Restart();
        else if (source == &m_buttons[5])
            Leave();
    }

    // Start or go on; between missions the newest save of the current mission is loaded.
    void Resume()
    {
        if (m_mode == 0 && m_profile != nullptr) {
            const MWDynamicSaveGame* save = m_profile->GetMostRecentSave();
            if (save != nullptr &&
                save->missionIndex == static_cast<int32_t>(m_profile->currentMission)) {
                m_menu.requestMission = static_cast<uint16_t>(m_profile->currentMission);
                m_menu.requestSaveName = save->GetFileName();
                m_menu.request = 1;
            }
        }
        m_page.done = m_result = true;
    }

    void Load()
    {
        const bool loaded = m_menu.RunLoadPage();
        m_page.done = m_result = loaded;
        if (m_in != nullptr) {
            m_page.ui.SetPointerPoint(m_in->GetCursorPoint());
            m_in->ClearEvents();
            m_in->ResetCursorRects();
        }
        if (!loaded)
            m_page.ui.Redraw();
        else if (m_draw != nullptr)
            m_draw->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
    }

    // The briefing's skip, or the save page.
    void SaveOrSkip()
    {
        if (m_mode == 2) {
            m_menu.request = 3;
            m_page.done = m_result = true;
            return;
        }
        m_menu.RunSavePage(m_commands);
        m_page.AfterNestedPage();
        if (m_in != nullptr) m_in->ResetCursorRects();
    }

    // A change of the screen lays the map out again, or in a mission asks the run loop to.
    void Options()
    {
        const bool relayout = m_menu.RunOptionsPage();
        if (const MWPlayerProfile* now = MWPlayerProfileManager::GetActiveProfile())
            m_menuKey = now->activeKeys.codes[kMenuAction];
        if (!relayout) {
            m_page.AfterNestedPage();
            if (m_in != nullptr) m_in->ResetCursorRects();
        } else if (m_mode == 0) {
            m_page.done = true;
            m_result = false;
            m_rebuild = true;
        } else {
            m_menu.request = 5;
            m_page.done = m_result = true;
        }
    }

    // The campaign from its start, the mission from its start, or the briefing again.
    void Restart()
    {
        if (m_mode == 0) {
            if (m_profile != nullptr) m_profile->SetCurrentMission(0);
            m_menu.requestMission = 0;
            m_menu.request = 4;
            m_menu.requestSaveName.clear();
        } else if (m_mode == 1) {
            m_menu.requestMission =
                static_cast<uint16_t>(m_profile != nullptr ? m_profile->currentMission : 0);
            m_menu.request = 4;
            m_menu.requestSaveName.clear();
        } else if (MWEngine* engine = MWEngine::Instance()) {
            engine->LoadBriefingGame();
        }
        m_page.done = m_result = true;
    }

    // Inside a mission the first press asks again, on a fresh panel.
    void Leave()
    {
        if (m_mode == 0 || m_confirmLeave) {
            m_page.done = true;
            m_result = false;
            return;
        }
        if (m_draw != nullptr && m_panelPicture != 0) {
            m_draw->BlitBlended(m_panelPicture, nullptr, m_background, &m_panelBox, kBlendColour,
                                kPanelPercent, 1);
            m_draw->BlitBlended(m_panelPicture, nullptr, kVCScreenSurfaceId, &m_panelBox,
                                kBlendColour, kPanelPercent, 1);
            m_page.Present();
            m_draw->BlitBlended(m_panelPicture, nullptr, kVCScreenSurfaceId, &m_panelBox,
                                kBlendColour, kPanelPercent, 1);
        }
        m_buttons[5].SetText(m_page.Text(kConfirmLeaveText));
        for (MenuButton& button : m_buttons) button.Invalidate();
        m_confirmLeave = true;
    }

    void DrawMarker()
    {
        if (m_mode != 0 || !m_markerShown || m_draw == nullptr) return;
        VCGeoBoundingBox2D at = m_markerBox;
        at.AddInPlace(m_markerAt);
        m_draw->BlitBlended(m_marker, &m_markerBox, kVCScreenSurfaceId, &at, kBlendColour,
                            kPanelPercent, 1);
    }

    void Close()
    {
        m_page.ReleaseFonts();
        if (m_draw != nullptr && m_background != 0) m_draw->DeleteSurface(m_background);
        m_page.ui.backgroundSurface = 0;
        if (m_page.resources != nullptr)
            for (uint32_t id : {kPanel, kMarker, kFrame}) m_page.resources->UnloadPictures(id);
        m_page.ui.RemoveWindow(nullptr);
        m_page.window.RemoveAllButtons();
    }

    MWMenu& m_menu;
    MWMenuPage m_page;
    VCDrawManager* m_draw;
    VCThreadedInput* m_in;
    const uint32_t m_mode;
    GameInput* const m_commands;
    const uint8_t m_showAll;
    std::array<MenuButton, kButtonCount> m_buttons;
    VCFontRenderer* m_fonts[4] = {};
    VCFontRenderer* m_openFont = nullptr;
    VCFontRenderer* m_doneFont = nullptr;
    MWPlayerProfile* m_profile = nullptr;
    const MWCampaign* m_campaign = nullptr;
    uint32_t m_missions = 0;
    VCSurfaceId m_panelPicture = 0;
    VCGeoBoundingBox2D m_panelBox;
    VCSurfaceId m_background = 0;
    bool m_markerShown = false;
    VCSurfaceId m_marker = 0;
    VCGeoBoundingBox2D m_markerBox;
    VCGeoPoint2D m_markerAt;
    uint16_t m_menuKey = 0;
    bool m_confirmLeave = false;
    bool m_result = false;
    bool m_rebuild = false;
};

} // namespace

bool MWMenu::RunMissionMenu(uint32_t mode, GameInput* commands, uint8_t showAllObjectives)
{
    menuOpen = true;
    const bool result = MissionMenuRun(*this, mode, commands, showAllObjectives).Run();
    menuOpen = false;
    return result;
}
