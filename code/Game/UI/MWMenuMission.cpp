// The mission menu: the hub between missions (the campaign map with the current mission's
// marker) and inside one (the frozen mission under a panel, its objectives and time).
#include "UI/MWMenu.h"

#include "Flow/MWCampaign.h"
#include "Flow/MWGame.h"
#include "Flow/MWPlayerProfile.h"
#include "Flow/MWPlayerProfileManager.h"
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

bool MWMenu::RunMissionMenu(uint32_t mode, GameInput* commands, uint8_t showAllObjectives)
{
    menuOpen = true;
    MWMenuPage page(*this, "mission");
    VCDrawManager* draw = page.draw;
    VCThreadedInput* in = page.input;
    std::array<MenuButton, kButtonCount> buttons;
    bool result = false;
    bool rebuild = true;
    while (rebuild) {
        rebuild = false;
        page.pass = 0;
        VCFontRenderer* fonts[4];
        for (int i = 0; i < 4; ++i) fonts[i] = page.LoadFont(MWMenuPage::kButtonFonts[i]);
        VCFontRenderer* openFont = page.LoadFont(MWMenuPage::kListFonts[0]);
        VCFontRenderer* doneFont = page.LoadFont(MWMenuPage::kListFonts[2]);
        bool confirmLeave = false;
        page.PrepareRoot();
        MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        const MWCampaign* campaign = MWCampaign::Instance();
        const auto missions =
            campaign != nullptr ? static_cast<uint32_t>(campaign->missions.size()) : 0u;

        VCSurfaceId panelPicture = 0;
        VCGeoBoundingBox2D panelBox;
        if (mode != 0) {
            panelBox = PictureBox(page.resources, kPanel, panelPicture);
            panelBox.AddInPlace(MWMenuPage::Place(463, 265, 463, 265).min);
        }

        VCGeoBoundingBox2D buttonBox = MWMenuPage::Place(467, 264, 620, 290);
        for (int i = 0; i < kButtonCount; ++i) {
            MenuButton& button = buttons[static_cast<size_t>(i)];
            button.Setup(page.Text(kButtonTexts + static_cast<uint32_t>(i)), buttonBox, 0, 0,
                         page.resources);
            button.renderer.SetFonts(fonts[0], fonts[1], fonts[2], fonts[3]);
            button.SetEnabled(true);
            page.window.AddGroupable(&button);
            buttonBox.min.y += kButtonStep;
            buttonBox.max.y += kButtonStep;
        }

        VCSurfaceId background = 0;
        bool markerShown = false;
        VCSurfaceId marker = 0;
        VCGeoBoundingBox2D markerBox;
        VCGeoPoint2D markerAt;
        const VCGeoBoundingBox2D screen = MWMenuPage::ScreenBox();
        const auto screenWidth = static_cast<uint16_t>(screen.max.x);
        const auto screenHeight = static_cast<uint16_t>(screen.max.y);
        if (mode == 0) {
            // Past the list the campaign leaves these as they are: no map and no marker then.
            std::string mapPicture;
            VCGeoPoint2D position(-1.0f, -1.0f);
            uint8_t textAtBottom = 0;
            if (campaign != nullptr)
                campaign->GetCurrentMapInfo(mapPicture, position, textAtBottom);
            if (position.x != -1.0f || position.y != -1.0f) {
                markerShown = true;
                const VCGeoVector2D offset = MWMenuPage::MenuOffset();
                markerAt = VCGeoPoint2D(position.x + offset.x, position.y + offset.y);
            }
            background = LoadBackgroundPicture(std::string(kMapFolder) + mapPicture);
            markerBox = PictureBox(page.resources, kMarker, marker);
            if (marker == 0) markerShown = false;
            buttons[2].SetEnabled(false);
            if (profile != nullptr && profile->highestMission >= missions) {
                buttons[0].SetText(page.Text(kFinishedText));
                buttons[0].SetEnabled(false);
            } else {
                buttons[0].SetText(page.Text(kStartText));
                buttons[4].SetEnabled(false);
            }
        } else if (draw != nullptr) {
            background = draw->CreateSurface(screenWidth, screenHeight, mode == 2 ? 0 : 0x10);
            draw->Blit(kVCScreenSurfaceId, nullptr, background, nullptr, 0);
            if (panelPicture != 0)
                draw->BlitBlended(panelPicture, nullptr, background, &panelBox, kBlendColour,
                                  kPanelPercent, 1);
            if (mode == 2) {
                const MWEngine* engine = MWEngine::Instance();
                buttons[2].SetText(page.Text(kSkipText));
                buttons[2].SetEnabled(engine != nullptr && !engine->skipSaveName.empty() &&
                                      FileExists(engine->skipSaveName));
                buttons[4].SetText(page.Text(kEndBriefingText));
            } else {
                DrawObjectivesPanel(background, panelBox, showAllObjectives, openFont, doneFont);
                const MWDialogue* dialogue = MWDialogue::Instance();
                if (dialogue != nullptr && !dialogue->IsIdle()) buttons[2].SetEnabled(false);
            }
            const MWGame* game = MWGame::Instance();
            std::u16string time = page.Text(kTimeText) + u" : " +
                                  Number(game != nullptr ? game->playTimeMinutes : 0) + u" " +
                                  page.Text(kMinutesText);
            if (time.size() > kTimeLength) time.resize(kTimeLength);
            const MWEngine* engine = MWEngine::Instance();
            if (VCFontRenderer* tooltips =
                    engine != nullptr ? engine->titBits.GetFontRenderer() : nullptr)
                tooltips->DrawTextInBox(time, background, screen, 3, 0);
        }

        page.ShowBackground(background);
        page.PointAtCursor();
        page.frame = 0;
        if (in != nullptr) {
            in->ClearEvents();
            in->SetCursorShown(0);
            in->ResetCursorRects();
        }
        page.ui.Redraw();
        buttons[0].SetShortcutKey(kEscape);
        uint16_t menuKey =
            profile != nullptr ? profile->activeKeys.codes[kMenuAction] : uint16_t{0};
        page.done = false;

        while (page.Running()) {
            if (!page.Focused()) continue;
            do {
                VCUIEvent* chain = page.NextInput();
                if (mode != 0 && menuKey != 0 && menuKey < page.keys.size() &&
                    page.keys[menuKey] > 0) {
                    page.done = true;
                    result = true;
                    break;
                }
                for (VCUIEvent* event = chain; event != nullptr; event = event->next) {
                    if (event->kind != VCUIEvent::kActivated) continue;
                    if (event->source == &buttons[0]) {
                        if (mode == 0 && profile != nullptr) {
                            const MWDynamicSaveGame* save = profile->GetMostRecentSave();
                            if (save != nullptr &&
                                save->missionIndex ==
                                    static_cast<int32_t>(profile->currentMission)) {
                                requestMission = static_cast<uint16_t>(profile->currentMission);
                                requestSaveName = save->GetFileName();
                                request = 1;
                            }
                        }
                        page.done = true;
                        result = true;
                    } else if (event->source == &buttons[1]) {
                        const bool loaded = RunLoadPage();
                        page.done = result = loaded;
                        if (in != nullptr) {
                            page.ui.SetPointerPoint(in->GetCursorPoint());
                            in->ClearEvents();
                            in->ResetCursorRects();
                        }
                        if (!loaded)
                            page.ui.Redraw();
                        else if (draw != nullptr)
                            draw->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
                    } else if (event->source == &buttons[2]) {
                        if (mode == 2) {
                            request = 3;
                            page.done = true;
                            result = true;
                        } else {
                            RunSavePage(commands);
                            page.AfterNestedPage();
                            if (in != nullptr) in->ResetCursorRects();
                        }
                    } else if (event->source == &buttons[3]) {
                        const bool relayout = RunOptionsPage();
                        if (const MWPlayerProfile* now = MWPlayerProfileManager::GetActiveProfile())
                            menuKey = now->activeKeys.codes[kMenuAction];
                        if (!relayout) {
                            page.AfterNestedPage();
                            if (in != nullptr) in->ResetCursorRects();
                        } else if (mode == 0) {
                            page.done = true;
                            result = false;
                            rebuild = true;
                        } else {
                            request = 5;
                            page.done = true;
                            result = true;
                        }
                    } else if (event->source == &buttons[4]) {
                        if (mode == 0) {
                            if (profile != nullptr) profile->SetCurrentMission(0);
                            requestMission = 0;
                            request = 4;
                            requestSaveName.clear();
                        } else if (mode == 1) {
                            requestMission = static_cast<uint16_t>(
                                profile != nullptr ? profile->currentMission : 0);
                            request = 4;
                            requestSaveName.clear();
                        } else if (MWEngine* engine = MWEngine::Instance()) {
                            engine->LoadBriefingGame();
                        }
                        page.done = true;
                        result = true;
                    } else if (event->source == &buttons[5]) {
                        if (mode == 0 || confirmLeave) {
                            page.done = true;
                            result = false;
                        } else {
                            if (draw != nullptr && panelPicture != 0) {
                                draw->BlitBlended(panelPicture, nullptr, background, &panelBox,
                                                  kBlendColour, kPanelPercent, 1);
                                draw->BlitBlended(panelPicture, nullptr, kVCScreenSurfaceId,
                                                  &panelBox, kBlendColour, kPanelPercent, 1);
                                page.Present();
                                draw->BlitBlended(panelPicture, nullptr, kVCScreenSurfaceId,
                                                  &panelBox, kBlendColour, kPanelPercent, 1);
                            }
                            buttons[5].SetText(page.Text(kConfirmLeaveText));
                            for (MenuButton& button : buttons) button.Invalidate();
                            confirmLeave = true;
                        }
                    }
                    if (page.done) break;
                }
            } while (!page.done && page.MoreInput());
            if (!page.ReadyToDraw()) continue;
            page.Update();
            if (mode == 0 && markerShown && draw != nullptr) {
                VCGeoBoundingBox2D at = markerBox;
                at.AddInPlace(markerAt);
                draw->BlitBlended(marker, &markerBox, kVCScreenSurfaceId, &at, kBlendColour,
                                  kPanelPercent, 1);
            }
            page.Present();
        }

        page.ReleaseFonts();
        if (draw != nullptr && background != 0) draw->DeleteSurface(background);
        page.ui.backgroundSurface = 0;
        if (page.resources != nullptr)
            for (uint32_t id : {kPanel, kMarker, kFrame}) page.resources->UnloadPictures(id);
        page.ui.RemoveWindow(nullptr);
        page.window.RemoveAllButtons();
    }
    if (mode != 0 && result && in != nullptr) in->SetCursorShown(1);
    menuOpen = false;
    return result;
}
