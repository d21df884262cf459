// The movies page: the cinematics of the missions the active profile has reached, and the
// campaign's closing one once it is finished, played on the player's pick.
#include "UI/MWMenu.h"

#include "Common/NarrowToWide.h"
#include "Platform/Shell.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "UI/MWMenuPage.h"
#include "UI/MWWidgetListBox.h"
#include "UI/MWWidgetMenuTextButton.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "VCLIBNG/UI/VCUIRendererListbox.h"
#include "VCLIBNG/UI/VCUIRendererText.h"

#include <array>

namespace {

using MovieList = MWWidgetListBox<VCUIRendererListbox, int>;
using MovieButton = MWWidgetMenuTextButton<VCUIRendererText>;

constexpr uint32_t kMoviesBackground = 243;
constexpr uint32_t kMoviesListPicture = 247;
constexpr uint32_t kMoviesTitle = 110;
constexpr uint32_t kPlayText = 13;
constexpr uint32_t kRowFlags = 512;
constexpr int kOutroRow = -1;

// Missions up to the highest reached that have a title, then the closing row when the campaign
// is finished.
void AddMovieRows(MovieList& list, const MWCampaign& campaign, uint32_t highest)
{
    // Each row carries the mission's index rather than its place in the list, because untitled
    // missions are skipped. With 5 missions, a highest of 2 and mission 1 untitled, the two rows
    // carry 0 and 2.
    const auto count = static_cast<uint32_t>(campaign.missions.size());
    for (uint32_t i = 0; i < count && i <= highest; ++i)
        if (!campaign.missions[i].title.empty())
            list.AddItem(NarrowToWide(campaign.missions[i].title), static_cast<int>(i), kRowFlags);
    // Mission indexes end at count - 1, so a highest equal to count lies past the last mission.
    // With 5 missions, 4 lists missions alone and 5 adds the closing row, whose value of -1 no
    // mission index can take.
    if (highest >= count) list.AddItem(NarrowToWide(campaign.title), kOutroRow, kRowFlags);
}

// Plays the selected row's cinematic with input off; keys and clicks made meanwhile are dropped.
void PlaySelected(MWMenuPage& page, MovieList& list, MWCampaign& campaign)
{
    // A null value means there is no row to play; the return comes before input is touched, so
    // there is nothing to switch back on.
    const int* value = list.GetValue(list.GetSelected());
    if (value == nullptr) return;
    if (page.input != nullptr) page.input->SetInputActive(0);
    if (*value == kOutroRow)
        campaign.PlayOutro();
    else
        campaign.PlayMissionCinematic(static_cast<uint32_t>(*value));
    // The event queue, the page's mouse record and its key table are emptied before input is
    // switched on again, so that a key or click from the movie cannot act on the page afterwards.
    if (page.input != nullptr) page.input->ClearEvents();
    page.record = VCMouseInput{};
    page.keys.fill(0);
    if (page.input != nullptr) page.input->SetInputActive(1);
    page.AfterNestedPage();
}

} // namespace

bool MWMenu::RunMoviesPage()
{
    MWMenuPage page(*this, "movies");
    page.PrepareRoot();
    VCFontRenderer* title = page.LoadFont(MWMenuPage::kTitleFont);
    const VCSurfaceId background = LoadBackgroundResource(kMoviesBackground);
    // The title goes into the background surface itself, so it has to be drawn before the
    // background is shown. An id of 0 means there is no surface to draw on.
    if (background != 0)
        title->DrawTextInBox(page.Text(kMoviesTitle), background,
                             MWMenuPage::Place(13, 10, 442, 413), 1, 0);
    page.ShowBackground(background);
    VCFontRenderer* fonts[4];
    for (int i = 0; i < 4; ++i) fonts[i] = page.LoadFont(MWMenuPage::kButtonFonts[i]);
    // The window is handed the addresses of these buttons and of the list below, so they must stay
    // in place for as long as the page runs.
    std::array<MovieButton, 2> buttons;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const float top = i == 0 ? 404.0f : 439.0f;
        buttons[i].Setup(page.Text(kPlayText + static_cast<uint32_t>(i)),
                         MWMenuPage::Place(467, top, 620, top + 26), 0, 0, page.resources);
        buttons[i].renderer.SetFonts(fonts[0], fonts[1], fonts[2], fonts[3]);
        buttons[i].SetEnabled(true);
        page.window.AddGroupable(&buttons[i]);
    }
    // Escape leaves as the back button does.
    page.window.escapeButton = &buttons[1];
    MovieList list;
    list.Setup(u"List box movies", MWMenuPage::Place(20, 65, 449, 468), 0, kMoviesListPicture);
    list.renderer.SetFonts(page.LoadFont(MWMenuPage::kListFonts[2], 1),
                           page.LoadFont(MWMenuPage::kListFonts[1], 1),
                           page.LoadFont(MWMenuPage::kListFonts[0], 1));
    page.window.AddFocusable(&list);
    const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    // With no active profile the highest mission counts as 0, which offers the first mission at
    // most. With no campaign the list stays empty.
    if (campaign != nullptr) AddMovieRows(list, *campaign, profile ? profile->highestMission : 0);
    page.PointAtCursor();
    if (page.input != nullptr) page.input->ClearEvents();

    bool result = false;
    while (page.Running()) {
        if (!page.Focused()) continue;
        do {
            for (VCUIEvent* event = page.NextInput(); event != nullptr && !page.done;
                 event = event->next) {
                if (event->kind != VCUIEvent::kActivated) continue;
                // The play button and an activated row take the same path, and both play the
                // list's selection. Without a campaign neither does anything.
                if ((event->source == &buttons[0] || event->source == &list) && campaign != nullptr)
                    PlaySelected(page, list, *campaign);
                else if (event->source == &buttons[1])
                    result = page.done = true;
            }
        } while (!page.done && page.MoreInput());
        if (page.done || !page.ReadyToDraw()) continue;
        page.Update();
        page.Present();
    }
    page.Close(background);
    return result;
}
