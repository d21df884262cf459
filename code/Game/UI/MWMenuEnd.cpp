// The screens the run loop shows over the frozen mission: the mission-end screen (a debriefing
// when the mission was won; load, restart, quick load or quit when it was lost) and the pause
// screen.
#include "UI/MWMenu.h"

#include "Common/MWRunningMission.h"
#include "Common/MWScreenWaits.h"
#include "Platform/Shell.h"
#include "Posse/MWGameInputTranslator.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Profile/MWSaveGame.h"
#include "Sound/MWSound.h"
#include "UI/MWDialogue.h"
#include "UI/MWMenuPage.h"
#include "UI/MWWidgetMenuTextButton.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "VCLIBNG/UI/VCUIRendererText.h"
#include "View/MWTitBit.h"
#include "World/MWEngine.h"

#include <array>
#include <string>
#include <vector>

namespace {

using EndButton = MWWidgetMenuTextButton<VCUIRendererText>;

constexpr const char* kEndSource = "..\\code\\Game\\MWMenu";
constexpr uint32_t kEndPanel = 241;
constexpr uint16_t kBlendColour = 31;
constexpr uint16_t kBlendPercent = 60;
constexpr uint32_t kLoadText = 116;
constexpr uint32_t kTimeText = 165;
constexpr uint32_t kMinutesText = 166;
constexpr uint32_t kPauseText = 191;
constexpr size_t kTimeLength = 127;
constexpr uint16_t kQuickLoadAction = 15;
constexpr float kPictureBottom = 174.0f;
constexpr float kTitleTop = 180.0f;

// The mission's closing texts, read with the level's dialogue data: its text group and one list
// of text ids, the victory texts first, then the defeat texts.
struct ClosingTexts {
    uint32_t group = 0;
    std::vector<uint32_t> ids;
    uint32_t victoryCount = 0;
};

ClosingTexts ReadClosingTexts()
{
    ClosingTexts texts;
    if (const MWDialogue* dialogue = MWDialogue::Instance())
        texts = {dialogue->inGameTextResource, dialogue->inGameTextIds, dialogue->inGameFirstCount};
    return texts;
}

// A closing text, or false when the entry is missing or marks none.
bool ClosingText(VCResourceManager* resources, const ClosingTexts& texts, int64_t index,
                 std::u16string& text)
{
    if (resources == nullptr || index < 0 || static_cast<uint64_t>(index) >= texts.ids.size())
        return false;
    const uint32_t id = texts.ids[static_cast<size_t>(index)];
    return id != 0xFFFFFFFFu && resources->GetText(texts.group, id, text);
}

VCFontRenderer* TooltipFont()
{
    const MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? engine->titBits.GetFontRenderer() : nullptr;
}

// The debriefing picture, its bottom edge at y 174, centred, drawn translucent.
void DrawDebriefingPicture(VCDrawManager& draw, const std::string& file, VCSurfaceId background,
                           uint16_t width)
{
    VCPictureSixteen picture;
    if (file.empty() || !picture.Load(file)) return;
    const uint16_t pw = picture.GetWidth();
    const uint16_t ph = picture.GetHeight();
    if (pw == 0 || ph == 0) return;
    const VCSurfaceId surface = draw.CreateSurface(pw, ph, 0);
    if (surface == 0) return;
    if (picture.CopyToSurface(draw, surface)) {
        picture.FreePixels();
        const float left = static_cast<float>((width - pw) / 2);
        const VCGeoBoundingBox2D at(left, kPictureBottom - ph, left + pw, kPictureBottom);
        draw.BlitBlended(surface, nullptr, background, &at, kBlendColour, kBlendPercent, 1);
    }
    draw.DeleteSurface(surface);
}

std::u16string TimeLine(const MWMenuPage& page)
{
    const std::string minutes = std::to_string(RunningMissionPlayTime());
    std::u16string line = page.Text(kTimeText) + u" : " +
                          std::u16string(minutes.begin(), minutes.end()) + u" " +
                          page.Text(kMinutesText);
    if (line.size() > kTimeLength) line.resize(kTimeLength);
    return line;
}

// A key or the left button pressed since the screen opened.
bool AnyPress(const MWMenuPage& page)
{
    for (size_t key = 1; key < 255; ++key)
        if (page.keys[key] != 0) return true;
    return page.record.left == 1;
}

// The panel behind the defeat's buttons, drawn translucent, and the load, restart and quit
// buttons on it.
void SetupDefeatButtons(MWMenuPage& page, std::array<EndButton, 3>& buttons, VCSurfaceId background)
{
    VCSurfaceId panel = 0;
    if (page.draw != nullptr && page.resources != nullptr &&
        page.resources->GetSurface(kEndPanel, 0, panel) && panel != 0) {
        const VCGeoBoundingBox2D source(0.0f, 0.0f, 161.0f, 98.0f);
        const VCGeoBoundingBox2D at = MWMenuPage::Place(463, 370, 624, 468);
        page.draw->BlitBlended(panel, &source, background, &at, kBlendColour, kBlendPercent, 1);
    }
    if (page.resources != nullptr) page.resources->UnloadPictures(kEndPanel);
    VCFontRenderer* fonts[4];
    for (int i = 0; i < 4; ++i) fonts[i] = page.LoadFont(MWMenuPage::kButtonFonts[i]);
    const std::array<uint32_t, 3> labels = {kLoadText, 119, 120};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const float top = 370.0f + 35.0f * static_cast<float>(i);
        buttons[i].Setup(page.Text(labels[i]), MWMenuPage::Place(463, top, 624, top + 28), 0, 0,
                         page.resources);
        buttons[i].renderer.SetFonts(fonts[0], fonts[1], fonts[2], fonts[3]);
        buttons[i].SetEnabled(true);
        page.window.AddGroupable(&buttons[i]);
    }
}

// The debriefing picture, the title, the closing text the game-over index names and the
// mission's time, drawn onto the tinted background.
void DrawDebriefing(MWMenuPage& page, VCSurfaceId background, const std::string& pictureFile,
                    const std::u16string& title, const ClosingTexts& closing,
                    const VCGeoBoundingBox2D& textBox)
{
    const uint16_t width = page.draw->GetSurfaceWidth(background);
    const uint16_t height = page.draw->GetSurfaceHeight(background);
    DrawDebriefingPicture(*page.draw, pictureFile, background, width);
    VCFontRenderer* tooltips = TooltipFont();
    if (tooltips != nullptr && !title.empty()) {
        const int32_t titleWidth = tooltips->MeasureText(title);
        tooltips->DrawText(title, background,
                           VCGeoPoint2D(static_cast<float>((width - titleWidth) / 2), kTitleTop));
    }
    const MWEngine* engine = MWEngine::Instance();
    std::u16string text;
    if (ClosingText(page.resources, closing, engine != nullptr ? engine->defeatTextIndex : -1,
                    text)) {
        if (tooltips != nullptr) tooltips->DrawTextInBox(text, background, textBox, 1, 0);
    } else {
        ReportMessage(0, kEndSource, __LINE__, "Index is out of range for victory condition");
    }
    if (tooltips != nullptr)
        tooltips->DrawTextInBox(TimeLine(page), background,
                                VCGeoBoundingBox2D(0.0f, 0.0f, width, height), 3, 0);
}

// The screen shown behind the end screen's texts, with no key or button held from before.
void StartEndInput(MWMenuPage& page, VCSurfaceId background)
{
    VCThreadedInput* in = page.input;
    if (in != nullptr) in->ResetCursorRects();
    page.ShowBackground(background);
    page.record = VCMouseInput{};
    page.keys.fill(0);
    page.ui.ProcessInput(page.record, page.keys.data(), true);
    if (in != nullptr) {
        in->ClearEvents();
        page.ui.SetPointerPoint(in->GetCursorPoint());
    }
}

// The page's windows, buttons, fonts and background go; no event is left for the caller.
void CloseEndScreen(MWMenuPage& page, VCSurfaceId background)
{
    page.ui.RemoveWindow(nullptr);
    page.window.RemoveAllButtons();
    page.ReleaseFonts();
    page.ui.backgroundSurface = 0;
    if (page.draw != nullptr && background != 0) page.draw->DeleteSurface(background);
    if (page.input != nullptr) page.input->ClearEvents();
}

} // namespace

namespace {

// One run of the mission-end screen: its layout, its input passes and the request a lost
// mission's buttons leave for the run loop.
class EndScreenRun {
public:
    EndScreenRun(MWMenu& menu, bool won)
        : m_menu(menu), m_won(won), m_page(menu, won ? "victory" : "defeat"), m_draw(m_page.draw),
          m_in(m_page.input), m_profile(MWPlayerProfileManager::GetActiveProfile()), m_result(won)
    {}
    EndScreenRun(const EndScreenRun&) = delete;
    EndScreenRun& operator=(const EndScreenRun&) = delete;

    bool Run()
    {
        LayOut();
        RunPasses();
        CloseEndScreen(m_page, m_background);
        return m_result;
    }

private:
    // ---- layout
    void LayOut()
    {
        if (m_in != nullptr) {
            m_in->SetCursorShown(0);
            m_in->SetCursor(MWMenuPage::kMenuCursor, 1);
        }
        const uint16_t width = m_draw != nullptr ? m_draw->GetScreenWidth() : 0;
        const uint16_t height = m_draw != nullptr ? m_draw->GetScreenHeight() : 0;
        if (m_draw != nullptr) {
            m_background = m_draw->CreateSurface(width, height, 0);
            m_draw->Blit(kVCScreenSurfaceId, nullptr, m_background, nullptr, 0);
            m_menu.TintScreen(m_background, 30, 0.25f);
        }
        m_page.PrepareRoot();

        const ClosingTexts closing = ReadClosingTexts();
        std::string pictureFile;
        std::u16string title;
        const VCGeoBoundingBox2D textBox(30.0f, 210.0f, width - 30.0f, m_won ? 370.0f : 350.0f);
        if (m_won) {
            if (m_menu.campaign != nullptr) pictureFile = m_menu.campaign->GetCurrentVictoryFile();
            ClosingText(m_page.resources, closing, 0, title);
        } else {
            if (m_menu.campaign != nullptr) pictureFile = m_menu.campaign->GetCurrentDefeatFile();
            SetupDefeatButtons(m_page, m_buttons, m_background);
            ClosingText(m_page.resources, closing, closing.victoryCount, title);
        }
        if (m_draw != nullptr && m_background != 0)
            DrawDebriefing(m_page, m_background, pictureFile, title, closing, textBox);

        StartEndInput(m_page, m_background);
        const MWGameInputTranslator* translator = MWGameInputTranslator::Current();
        m_quickLoadKey =
            translator != nullptr ? translator->GetActionKey(kQuickLoadAction) : uint16_t{0};
    }

    // ---- input
    void RunPasses()
    {
        bool repaint = false;
        MWSound* sound = MWSound::Get();
        while (m_page.Running()) {
            if (!m_page.Focused()) continue;
            bool quickLoadPressed = false;
            bool anyPressed = false;
            ReadPass(quickLoadPressed, anyPressed);
            if (CheckTaskSwitchKeys(m_page.keys.data())) {
                if (sound != nullptr) sound->PauseAll();
                repaint = true;
                continue;
            }
            if (m_page.done) break;
            if (!m_won && quickLoadPressed && RequestQuickLoad()) break;
            if (repaint || m_page.lost) {
                if (repaint && sound != nullptr) sound->ResumeAll();
                m_page.ui.Redraw();
                repaint = m_page.lost = false;
            }
            if (m_won && anyPressed) {
                m_result = true;
                break;
            }
            m_page.Update();
            m_page.Present();
        }
    }

    // A press anywhere in the pass's records counts, also one released in the same pass.
    void ReadPass(bool& quickLoadPressed, bool& anyPressed)
    {
        do {
            for (VCUIEvent* event = m_page.NextInput(); event != nullptr && !m_page.done;
                 event = event->next)
                if (event->kind == VCUIEvent::kActivated) Activate(event->source);
            quickLoadPressed =
                quickLoadPressed || (m_quickLoadKey != 0 && m_quickLoadKey < m_page.keys.size() &&
                                     m_page.keys[m_quickLoadKey] != 0);
            anyPressed = anyPressed || AnyPress(m_page);
        } while (!m_page.done && m_page.MoreInput());
    }

    void Activate(const void* source)
    {
        if (source == &m_buttons[0]) {
            LoadOrStay();
        } else if (source == &m_buttons[1]) {
            RequestRestart();
        } else if (source == &m_buttons[2]) {
            m_result = false;
            m_page.done = true;
        }
    }

    // A save chosen on the load page ends the screen; otherwise the screen is shown again.
    void LoadOrStay()
    {
        if (m_menu.RunLoadPage()) {
            m_result = m_page.done = true;
            return;
        }
        m_page.ui.Redraw();
        if (m_in != nullptr) {
            m_in->ClearEvents();
            m_page.ui.SetPointerPoint(m_in->GetCursorPoint());
        }
    }

    // ---- requests
    // The run loop restarts the mission from its restart save, or from its level when that save
    // cannot be read.
    void RequestRestart()
    {
        m_menu.requestMission =
            static_cast<uint16_t>(m_profile != nullptr ? m_profile->currentMission : 0);
        m_menu.requestSaveName.clear();
        m_menu.request = MenuRequestRestart;
        m_result = m_page.done = true;
    }

    // The quick-load key loads the profile's quick save when there is one.
    bool RequestQuickLoad()
    {
        if (m_profile == nullptr ||
            !FileExists(m_profile->GetFilePrefix() + MWQuickSaveGame::kFileName))
            return false;
        m_menu.requestMission = static_cast<uint16_t>(m_profile->currentMission);
        m_menu.requestSaveName = MWQuickSaveGame::kFileName;
        m_menu.request = MenuRequestLoad;
        m_result = true;
        return true;
    }

    MWMenu& m_menu;
    const bool m_won;
    MWMenuPage m_page;
    VCDrawManager* m_draw;
    VCThreadedInput* m_in;
    MWPlayerProfile* m_profile;
    VCSurfaceId m_background = 0;
    std::array<EndButton, 3> m_buttons;
    uint16_t m_quickLoadKey = 0;
    // Closing the window quits a lost mission; a won one goes on.
    bool m_result;
};

} // namespace

bool MWMenu::RunMissionEndScreen(uint32_t victory)
{
    // A regained focus must not press the Escape that would end the screen as a key would: the
    // debriefing would go on to the outro, or the next mission, with no key pressed.
    const bool wasOpen = menuOpen;
    menuOpen = true;
    const bool result = EndScreenRun(*this, victory != 0).Run();
    menuOpen = wasOpen;
    return result;
}

bool MWMenu::RunPauseScreen(uint16_t pauseKey)
{
    VCDrawManager* draw = drawManager != nullptr ? drawManager : VCDrawManager::gInstance;
    if (draw == nullptr) {
        WaitForKeyPress(pauseKey, kVCScreenSurfaceId);
        return true;
    }
    const uint16_t width = draw->GetScreenWidth();
    const uint16_t height = draw->GetScreenHeight();
    const VCSurfaceId surface = draw->CreateSurface(width, height, 0);
    draw->Blit(kVCScreenSurfaceId, nullptr, surface, nullptr, 0);
    TintScreen(surface, 210, 0.35f);
    std::u16string text;
    VCResourceManager* store = resources != nullptr ? resources : VCResourceManager::gInstance;
    if (VCFontRenderer* tooltips = TooltipFont();
        tooltips != nullptr && store != nullptr &&
        store->GetText(MWMenuPage::kTextGroup, kPauseText, text)) {
        const VCGeoVector2D size = MWMenuPage::Resolution();
        const auto x = static_cast<int32_t>(size.x);
        const auto y = static_cast<int32_t>(size.y);
        const int32_t textWidth = tooltips->MeasureText(text);
        tooltips->DrawText(
            text, surface,
            VCGeoPoint2D(static_cast<float>((x - textWidth) / 2), static_cast<float>(y / 2)));
    }
    draw->Blit(surface, nullptr, kVCScreenSurfaceId, nullptr, 0);
    WaitForKeyPress(pauseKey, surface);
    draw->DeleteSurface(surface);
    return true;
}
