// The main menu: play, profiles, movies, credits and quit, over the statistics of the active
// profile.
#include "UI/MWMenu.h"

#include "Flow/MWCampaign.h"
#include "Flow/MWPlayerProfile.h"
#include "Flow/MWPlayerProfileManager.h"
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

bool MWMenu::RunMainMenu()
{
    MWMenuPage page(*this, "main");
    VCFontRenderer* fonts[4];
    for (int i = 0; i < 4; ++i) fonts[i] = page.LoadFont(MWMenuPage::kButtonFonts[i]);
    VCFontRenderer* entries = page.LoadFont(MWMenuPage::kEntriesFont);
    std::array<MenuButton, kButtonCount> buttons;
    VCDrawManager* draw = page.draw;
    VCThreadedInput* in = page.input;
    if (in != nullptr) in->SetCursorShown(0);

    VCSurfaceId background = 0;
    VCSurfaceId statisticsBackup = 0;
    bool result = false;
    bool rebuild = true;
    while (rebuild) {
        rebuild = false;
        page.pass = 0;
        VCGeoBoundingBox2D buttonBox = MWMenuPage::Place(467, 299, 620, 325);
        const VCGeoBoundingBox2D statisticsBox = MWMenuPage::Place(60, 175, 400, 400);
        page.PrepareRoot();
        if (draw != nullptr) {
            if (background != 0) draw->DeleteSurface(background);
            if (statisticsBackup != 0) draw->DeleteSurface(statisticsBackup);
            background = LoadBackgroundResource(kBackground);
            const VCGeoBoundingBox2D backupBox(
                0.0f, 0.0f, statisticsBox.max.x - statisticsBox.min.x,
                statisticsBox.max.y - statisticsBox.min.y);
            statisticsBackup = draw->CreateSurface(static_cast<uint16_t>(backupBox.max.x),
                                                   static_cast<uint16_t>(backupBox.max.y), 0);
            draw->Blit(background, &statisticsBox, statisticsBackup, &backupBox, 0);
        }
        page.ShowBackground(background);
        if (in != nullptr) in->ResetCursorRects();
        for (int i = 0; i < kButtonCount; ++i) {
            MenuButton& button = buttons[static_cast<size_t>(i)];
            button.Setup(page.Text(static_cast<uint32_t>(i)), buttonBox, 0, 0, page.resources);
            button.renderer.SetFonts(fonts[0], fonts[1], fonts[2], fonts[3]);
            button.SetEnabled(true);
            page.window.AddGroupable(&button);
            buttonBox.min.y += kButtonStep;
            buttonBox.max.y += kButtonStep;
        }
        buttons[0].SetShortcutKey(kEnter);
        buttons[4].SetShortcutKey(kEscape);
        // The demo has no movies and no credits.
        if (Edition == 2) {
            buttons[2].SetEnabled(false);
            buttons[3].SetEnabled(false);
        }
        page.PointAtCursor();
        if (in != nullptr) in->ClearEvents();
        page.frame = 0;
        const MWPlayerProfile* shown = nullptr;
        page.done = false;
        page.ui.Redraw();

        while (page.Running()) {
            if (!page.Focused()) continue;
            do {
                for (VCUIEvent* event = page.NextInput(); event != nullptr; event = event->next) {
                    if (event->kind != VCUIEvent::kActivated) continue;
                    if (event->source == &buttons[0]) {
                        page.done = true;
                        result = true;
                    } else if (event->source == &buttons[4]) {
                        page.done = true;
                        result = false;
                    } else if (event->source == &buttons[2] || event->source == &buttons[3]) {
                        if (event->source == &buttons[2])
                            RunMoviesPage();
                        else if (MWCampaign* campaign = MWCampaign::Instance())
                            campaign->PlayCredits();
                        page.AfterNestedPage();
                        if (in != nullptr) in->ResetCursorRects();
                    } else if (event->source == &buttons[1]) {
                        const VCGeoVector2D before = MWMenuPage::Resolution();
                        RunProfilesPage();
                        const VCGeoVector2D after = MWMenuPage::Resolution();
                        if (in != nullptr) {
                            page.ui.SetPointerPoint(in->GetCursorPoint());
                            in->ClearEvents();
                        }
                        shown = nullptr;
                        if (static_cast<uint16_t>(before.x) == static_cast<uint16_t>(after.x) &&
                            static_cast<uint16_t>(before.y) == static_cast<uint16_t>(after.y)) {
                            page.ui.Redraw();
                            if (in != nullptr) in->ResetCursorRects();
                        } else {
                            const auto width = static_cast<uint16_t>(after.x);
                            const auto height = static_cast<uint16_t>(after.y);
                            if (draw != nullptr) draw->ResizeBackBuffer(width, height);
                            if (in != nullptr)
                                in->SetCursorBounds(VCGeoBoundingBox2D(0, 0, width, height));
                            page.done = true;
                            rebuild = true;
                        }
                    }
                    if (page.done) break;
                }
            } while (!page.done && page.MoreInput());
            if (!page.ReadyToDraw()) continue;
            const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
            if (profile != nullptr && profile != shown && draw != nullptr) {
                const std::u16string texts[5] = {page.Text(kProfileText), page.Text(kCurrentText),
                                                 page.Text(kHighestText), page.Text(kTimeText),
                                                 page.Text(kFinishedText)};
                const MWCampaign* campaign = MWCampaign::Instance();
                const auto missions =
                    campaign != nullptr ? static_cast<uint32_t>(campaign->missions.size()) : 0u;
                draw->Blit(statisticsBackup, nullptr, background, &statisticsBox, 0);
                entries->DrawTextInBox(FormatStatistics(*profile, missions, texts), background,
                                       statisticsBox, 1, 0);
                page.ui.Redraw();
                shown = profile;
            }
            if (rebuild) continue;
            page.Update();
            page.Present();
        }
    }

    page.ReleaseFonts();
    if (draw != nullptr) {
        if (background != 0) draw->DeleteSurface(background);
        if (statisticsBackup != 0) draw->DeleteSurface(statisticsBackup);
    }
    page.ui.backgroundSurface = 0;
    return result;
}
