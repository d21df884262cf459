// The load and save pages: a list of saved games, the thumbnail of the one selected or under
// the pointer, and three buttons. The load page lists every mission reached with its saves and
// asks the caller to load one; the save page writes the running game under a typed name.
#include "UI/MWMenu.h"

#include "Platform/Shell.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "UI/MWMenuPage.h"
#include "UI/MWSaveListRows.h"
#include "UI/MWUIRendererColumnListBox.h"
#include "UI/MWWidgetInputField.h"
#include "UI/MWWidgetListBox.h"
#include "UI/MWWidgetMenuTextButton.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "VCLIBNG/UI/VCUIRendererInputField.h"
#include "VCLIBNG/UI/VCUIRendererText.h"
#include "World/MWEngine.h"

#include <SDL.h>

#include <array>
#include <memory>

namespace {

using SaveButton = MWWidgetMenuTextButton<VCUIRendererText>;

constexpr uint32_t kSaveBackground = 248;
constexpr uint32_t kListPicture = 247;
constexpr uint32_t kNameField = 201;
constexpr uint32_t kDeleteQuestion = 158;
constexpr uint32_t kOverwriteQuestion = 159;
constexpr float kButtonStep = 35.0f;
constexpr const char* kSavePageSource = "..\\code\\Game\\MWMenuSaves";
// The name field's own font, as the page names it.
constexpr const char* kNameFont = "Data\\Interface\\Fonts\\list_0.fnt";

// What the two pages share: the background, the list with its columns, the three buttons, the
// selected and hovered saves and the thumbnail area.
template <typename T>
class SaveListPage {
public:
    using ListBox = MWWidgetListBox<MWUIRendererColumnListBox, T*>;

    SaveListPage(MWMenu& menu, const char* name, uint32_t firstText,
                 std::array<uint32_t, 2> columnWidths)
        : page(menu, name), m_menu(menu)
    {
        page.PrepareRoot();
        background = menu.LoadBackgroundResource(kSaveBackground);
        page.ShowBackground(background);
        if (page.input != nullptr) page.input->ResetCursorRects();
        list.Setup(u"", MWMenuPage::Place(20, 12, 449, 431), 0, kListPicture);
        list.renderer.SetFonts(page.LoadFont(MWMenuPage::kListFonts[2], 1),
                               page.LoadFont(MWMenuPage::kListFonts[1], 1),
                               page.LoadFont(MWMenuPage::kListFonts[0], 1));
        list.renderer.AddColumn(columnWidths[0], 0);
        list.renderer.AddColumn(columnWidths[1], MWUIRendererColumnListBox::kRightAligned);
        VCFontRenderer* fonts[4];
        for (int i = 0; i < 4; ++i) fonts[i] = page.LoadFont(MWMenuPage::kButtonFonts[i]);
        VCGeoBoundingBox2D box = MWMenuPage::Place(467, 369, 620, 395);
        for (size_t i = 0; i < buttons.size(); ++i) {
            buttons[i].Setup(page.Text(firstText + static_cast<uint32_t>(i)), box, 0, 0,
                             page.resources);
            buttons[i].renderer.SetFonts(fonts[0], fonts[1], fonts[2], fonts[3]);
            buttons[i].SetEnabled(i == 2);
            page.window.AddGroupable(&buttons[i]);
            box.min.y += kButtonStep;
            box.max.y += kButtonStep;
        }
        thumbnailArea = MWMenuPage::Place(465, 12, 625, 132);
        // Escape leaves as the back button does, on the save page even while the name is being
        // typed: leaving keeps nothing of it.
        page.window.escapeButton = &buttons[2];
    }

    ~SaveListPage()
    {
        // Every save opened for its thumbnail lets it go.
        for (uint16_t i = 0; i < list.GetCount(); ++i)
            if (T** save = list.GetValue(i); save != nullptr && *save != nullptr) (*save)->Close();
        page.ui.backgroundSurface = 0;
        if (page.draw != nullptr && background != 0) page.draw->DeleteSurface(background);
        page.ui.RemoveWindow(nullptr);
        page.window.RemoveAllButtons();
        page.ReleaseFonts();
    }
    SaveListPage(const SaveListPage&) = delete;
    SaveListPage& operator=(const SaveListPage&) = delete;

    void Start()
    {
        page.PointAtCursor();
        if (page.input != nullptr) page.input->ClearEvents();
    }

    // The save of a row, or null for none.
    T* RowSave(uint32_t row)
    {
        T** value = row < 0xFFFF ? list.GetValue(static_cast<uint16_t>(row)) : nullptr;
        return value != nullptr ? *value : nullptr;
    }

    // Hover changes; true when the event was one.
    bool Hovered(const VCUIEvent& event)
    {
        if (event.source != &list || event.kind != VCUIEvent::kItemHovered) return false;
        hovered = RowSave(event.value);
        return true;
    }

    // Before a save is deleted nothing may still point at it: no pass draws it again.
    void Forget(T* save)
    {
        if (selected == save) selected = nullptr;
        if (hovered == save) hovered = nullptr;
        list.RemoveItemByValue(save);
        save->Close();
    }

    // After the background's thumbnail area is restored, the save to show draws itself there;
    // false when there was none.
    bool DrawThumbnail(VCFontRenderer* entryFont)
    {
        if (page.draw == nullptr) return false;
        page.draw->Blit(background, &thumbnailArea, kVCScreenSurfaceId, &thumbnailArea, 0);
        T* shown = selected != nullptr ? selected : hovered;
        if (shown == nullptr) return false;
        if (shown->isOpen == 0) shown->Open(entryFont);
        shown->DrawEntry(kVCScreenSurfaceId, thumbnailArea);
        return true;
    }

    // Asks, then deletes the selected save and stores the archive; true when it went.
    bool DeleteSelected(MWPlayerProfile* profile)
    {
        T* save = selected;
        if (save == nullptr || !save->IsDeletable() || profile == nullptr) return false;
        if (Ask(kDeleteQuestion, nullptr)) return false;
        Forget(save);
        profile->DeleteSave(save);
        MWPlayerProfileManager::Save();
        buttons[0].SetEnabled(false);
        buttons[1].SetEnabled(false);
        return true;
    }

    // The page's passes until it is done: each event of a chain goes to the page's handler
    // (false: a dialog ran, the rest of the chain is stale), then the thumbnail is drawn.
    template <typename OnEvent, typename OnDraw>
    void Run(OnEvent onEvent, OnDraw onDraw)
    {
        while (page.Running()) {
            if (!page.Focused()) continue;
            do {
                for (VCUIEvent* event = page.NextInput(); event != nullptr && !page.done;
                     event = event->next) {
                    if (Hovered(*event)) continue;
                    if (event->kind == VCUIEvent::kActivated && event->source == &buttons[2])
                        page.done = true;
                    else if (!onEvent(*event))
                        break;
                }
            } while (!page.done && page.MoreInput());
            if (page.done || !page.ReadyToDraw()) continue;
            page.Update();
            onDraw();
            page.Present();
        }
    }

    bool Ask(uint32_t textId, uint8_t* keys)
    {
        return m_menu.RunConfirmDialog(page.Text(textId), 0, &page.ui, VCGeoPoint2D(0.0f, 0.0f),
                                       keys);
    }

    MWMenuPage page;
    ListBox list;
    std::array<SaveButton, 3> buttons;
    VCSurfaceId background = 0;
    VCGeoBoundingBox2D thumbnailArea;
    T* selected = nullptr;
    T* hovered = nullptr;
    bool result = false;

private:
    MWMenu& m_menu;
};

template <typename T>
void AddRows(SaveListPage<T>& view, const std::vector<MWSaveListRows::Row<T>>& rows)
{
    for (const MWSaveListRows::Row<T>& row : rows) view.list.AddItem(row.text, row.save, row.flags);
}

// A copy of the running game's thumbnail, the picture a new save stores; 0 without one.
VCSurfaceId CopyRunningThumbnail(VCDrawManager* draw)
{
    MWEngine* engine = MWEngine::Instance();
    if (draw == nullptr || engine == nullptr || !engine->thumbnail.HasPixels()) return 0;
    VCPictureSixteen& picture = engine->thumbnail;
    const VCSurfaceId copy = draw->CreateSurface(picture.GetWidth(), picture.GetHeight(), 0);
    if (copy != 0 && !picture.CopyToSurface(*draw, copy)) {
        draw->DeleteSurface(copy);
        return 0;
    }
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Load page

bool MWMenu::RunLoadPage()
{
    // The mission-end screen opens this page too, outside the menus that hold back the Escape a
    // regained focus presses; here it would leave the page.
    struct HoldOpen {
        bool& flag;
        const bool was;
        ~HoldOpen() { flag = was; }
    } hold{menuOpen, menuOpen};
    menuOpen = true;
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    SaveListPage<MWSaveGame> view(*this, "load", 23, {230, 160});
    view.page.window.AddFocusable(&view.list);
    VCFontRenderer* entryFont = view.page.LoadFont(MWMenuPage::kEntriesFont);
    if (profile != nullptr) AddRows(view, MWSaveListRows::ForLoading(*profile));
    view.Start();
    MWMenuPage& page = view.page;

    auto choose = [&] {
        MWSaveGame* save = view.selected;
        if (save == nullptr) return;
        if (page.input != nullptr) page.input->SetInputActive(0);
        requestMission = static_cast<uint16_t>(save->missionIndex);
        requestSaveName = save->GetFileName();
        request = MenuRequestLoad;
        view.result = page.done = true;
    };
    view.Run(
        [&](const VCUIEvent& event) {
            if (event.source == &view.list && event.kind == VCUIEvent::kSelectionChanged) {
                view.selected = view.RowSave(event.value);
                view.buttons[0].SetEnabled(view.selected != nullptr);
                view.buttons[1].SetEnabled(view.selected != nullptr &&
                                           view.selected->IsDeletable());
            } else if (event.kind != VCUIEvent::kActivated) {
                return true;
            } else if (event.source == &view.buttons[0] || event.source == &view.list) {
                choose();
            } else if (event.source == &view.buttons[1]) {
                view.DeleteSelected(profile);
                return false;
            }
            return true;
        },
        [&] { view.DrawThumbnail(entryFont); });
    return view.result;
}

// ---------------------------------------------------------------------------------------------
// Save page

namespace {

// The name field under the list, editing at once.
void SetupNameField(MWWidgetInputField<VCUIRendererInputField>& field, VCFont& font,
                    MWMenuPage& page)
{
    field.Setup(u"", MWMenuPage::Place(20, 445, 20, 445), 0, kNameField, page.resources);
    field.renderer.caretOffset = VCGeoPoint2D(0.0f, -3.0f);
    const float width = field.box.max.x - field.box.min.x;
    const float height = field.box.max.y - field.box.min.y;
    field.GetModel().SetFonts(&font, &font);
    field.renderer.SetModel(&field.GetModel());
    field.renderer.SetTextBox(VCGeoBoundingBox2D(13.0f, 0.0f, width - 13.0f, height));
    field.SetEnabled(true);
    field.StartEditing();
    page.window.AddWidget(&field);
}

} // namespace

bool MWMenu::RunSavePage(GameInput* commands)
{
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    SaveListPage<MWCustomSaveGame> view(*this, "save", 20, {240, 165});
    MWMenuPage& page = view.page;
    page.window.AddWidget(&view.list);
    const VCSurfaceId running = CopyRunningThumbnail(page.draw);
    VCFont nameFont;
    nameFont.Load(kNameFont);
    MWWidgetInputField<VCUIRendererInputField> field;
    SetupNameField(field, nameFont, page);
    if (profile != nullptr) AddRows(view, MWSaveListRows::ForSaving(*profile));
    view.Start();

    auto nameTyped = [&] { view.buttons[0].SetEnabled(!field.GetText().empty()); };
    auto save = [&] {
        const std::u16string name = field.GetText();
        MWEngine* engine = MWEngine::Instance();
        if (name.empty() || profile == nullptr || engine == nullptr) return;
        MWCustomSaveGame* old = view.selected;
        if (old != nullptr && view.Ask(kOverwriteQuestion, page.keys.data())) return;
        MWCustomSaveGame* made =
            profile->AddCustomSave(static_cast<int32_t>(profile->currentMission));
        const std::string file = made->GetFileName();
        pendingTitle = name;
        request = MenuRequestNamedSave;
        if (!engine->SaveOrLoadGame(file, commands, true)) {
            // Nothing new is listed or stored, and the old save stays: the player may try again.
            if (request == MenuRequestNamedSave) request = MenuRequestNone;
            profile->DeleteSave(made);
            ReportMessage(1, kSavePageSource, __LINE__, "Unable to save the game in '%s'",
                          file.c_str());
            page.ui.Redraw();
            return;
        }
        // The old save goes only once the new one is written.
        if (old != nullptr) {
            view.Forget(old);
            profile->DeleteSave(old);
        }
        MWPlayerProfileManager::Save();
        made->LoadHeader();
        SDL_Log("Menu: saved %s at tick %u", file.c_str(), engine->tickCounter);
        view.result = page.done = true;
    };
    view.Run(
        [&](const VCUIEvent& event) {
            if (event.source == &view.list && event.kind == VCUIEvent::kSelectionChanged) {
                view.selected = view.RowSave(event.value);
                field.SetText(view.selected != nullptr ? view.selected->title : u"");
                field.Invalidate();
                nameTyped();
                view.buttons[1].SetEnabled(view.selected != nullptr);
            } else if (event.source == &field && (event.kind == VCUIEvent::kEditEnded ||
                                                  event.kind == VCUIEvent::kTextChanged)) {
                nameTyped();
            } else if (event.kind != VCUIEvent::kActivated) {
                return true;
            } else if (event.source == &view.buttons[0] || event.source == &field ||
                       event.source == &view.list) {
                save();
                return false;
            } else if (event.source == &view.buttons[1]) {
                if (view.DeleteSelected(profile)) field.SetText(u"");
                return false;
            }
            return true;
        },
        [&] {
            if (!view.DrawThumbnail(nullptr) && running != 0 && page.draw != nullptr)
                page.draw->Blit(running, nullptr, kVCScreenSurfaceId, &view.thumbnailArea, 0);
        });
    page.window.RemoveAllButtons();
    if (page.draw != nullptr && running != 0) page.draw->DeleteSurface(running);
    return view.result;
}
