// The profiles page: up to ten players' profiles as ten name fields, and the buttons that choose,
// create, rename and delete them. The archive is written whenever the active profile or a name
// changes; a deletion takes the profile's save files at once.
#include "UI/MWMenu.h"

#include "Common/MWGraphicConfig.h"
#include "Common/NarrowToWide.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "UI/MWMenuPage.h"
#include "UI/MWWidgetInputField.h"
#include "UI/MWWidgetMenuTextButton.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "VCLIBNG/UI/VCUIRendererInputField.h"
#include "VCLIBNG/UI/VCUIRendererText.h"

#include <array>
#include <cstdio>

namespace {

using NameField = MWWidgetInputField<VCUIRendererInputField>;
using ProfileButton = MWWidgetMenuTextButton<VCUIRendererText>;

constexpr uint32_t kProfilesBackground = 203;
constexpr uint32_t kNameFieldPicture = 201;
constexpr uint32_t kProfilesTitle = 107;
// The four button texts have consecutive ids in the order of the Button values: ChooseButton takes
// 9 and DeleteButton 9 + 3 = 12.
constexpr uint32_t kFirstButtonText = 9;
constexpr uint32_t kDeleteQuestion = 124;
constexpr uint32_t kSlots = 10;
constexpr uint32_t kMaxNameLength = 22;
constexpr float kSlotStep = 32.0f;
constexpr const char* kDisabledEntriesFont = "Data\\Interface\\Fonts\\entries_0.fnt";

// The values index m_buttons and also set each button's text and position, so reordering them
// means reordering the texts.
enum Button : size_t {
    ChooseButton,
    NewButton,
    RenameButton,
    DeleteButton
};

// The name without spaces at either end; a name of spaces only is no name.
std::u16string TrimSpaces(const std::u16string& text)
{
    // For "  Al B " the first non-space is at 2 and the last at 5, so 5 - 2 + 1 = 4 characters
    // remain: "Al B". Spaces inside the name stay, and so do tabs.
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

// Ties the ten name fields and four buttons to the profile manager, field i standing for the
// manager's profile i. The constructor builds the screen, Run passes each event of the root to
// Handle, and Handle calls Choose, Create, Delete or Rename. Those change the manager first and
// then bring the screen back in step through Fill and EnableButtons.
class ProfilesPage {
public:
    explicit ProfilesPage(MWMenu& menu);
    ~ProfilesPage();
    ProfilesPage(const ProfilesPage&) = delete;
    ProfilesPage& operator=(const ProfilesPage&) = delete;

    bool Run();

private:
    void SetupFields();
    void SetupButtons();
    // The slot's field shows its profile, or nothing when the slot is empty.
    void Fill(uint32_t slot);
    void EnableButtons();
    // The first enabled field hovered, selected, pressed or edited; kNoActiveField for none.
    uint32_t Highlighted() const;
    static bool IsHighlightState(uint32_t state);

    // False when a dialog ran: the rest of the chain is stale.
    bool Handle(const VCUIEvent& event);
    int32_t FieldIndex(const void* source) const;
    void Choose(uint32_t slot);
    void Create();
    void Delete(uint32_t slot);
    void Rename(uint32_t slot);

    MWMenu& m_menu;
    MWMenuPage m_page;
    MWPlayerProfileManager& m_profiles;
    // Declared ahead of m_fields, so both fonts outlive the fields whose models are given their
    // addresses.
    VCFont m_entryFont;
    VCFont m_disabledFont;
    std::array<NameField, kSlots> m_fields;
    std::array<ProfileButton, 4> m_buttons;
    VCSurfaceId m_background = 0;
    // What a new profile starts with: the default options and the screen the page opened on.
    MWGraphicConfig m_entrySettings;
    bool m_result = false;
};

ProfilesPage::ProfilesPage(MWMenu& menu)
    : m_menu(menu), m_page(menu, "profiles"), m_profiles(MWPlayerProfileManager::Instance())
{
    m_page.PrepareRoot();
    VCFontRenderer* title = m_page.LoadFont(MWMenuPage::kTitleFont);
    m_background = menu.LoadBackgroundResource(kProfilesBackground);
    // The title is drawn into the background surface itself, before ShowBackground copies it to
    // the screen, so no widget has to repaint it. Without a surface there is nothing to draw on.
    if (m_background != 0)
        title->DrawTextInBox(m_page.Text(kProfilesTitle), m_background,
                             MWMenuPage::Place(20, 20, 442, 500), 1, 0);
    m_page.ShowBackground(m_background);
    m_entryFont.Load(MWMenuPage::kEntriesFont);
    m_disabledFont.Load(kDisabledEntriesFont);
    SetupFields();
    SetupButtons();
    m_page.PointAtCursor();
    if (m_page.input != nullptr) {
        // Input queued before the page opened must not act on its fields and buttons.
        m_page.input->ClearEvents();
        m_page.input->SetCursorShown(0);
    }
    // Taken once at opening, because Rename and Delete can make another profile active and so
    // change what Resolution returns.
    m_entrySettings.SetResolution(MWMenuPage::Resolution());
}

// Close has to run here, while the fields and buttons still exist: they are declared after m_page
// and so are destroyed before it, and its window must have let go of them by then.
ProfilesPage::~ProfilesPage() { m_page.Close(m_background); }

void ProfilesPage::SetupFields()
{
    for (uint32_t i = 0; i < kSlots; ++i) {
        NameField& field = m_fields[i];
        // Tops run from 152 for slot 0 to 152 + 32 * 9 = 440 for slot 9; each field is 27 high,
        // which leaves a gap of 5.
        const float top = 152.0f + kSlotStep * static_cast<float>(i);
        field.Setup(u"Profile", MWMenuPage::Place(20, top, 442, top + 27), 0, kNameFieldPicture,
                    m_page.resources);
        // The chain wraps around, so slot 9 leads back to slot 0.
        field.SetNext(&m_fields[(i + 1) % kSlots]);
        field.renderer.caretOffset = VCGeoPoint2D(0.0f, -3.0f);
        field.GetModel().SetFonts(&m_entryFont, &m_disabledFont);
        // The model counts its leading empty element against the limit.
        field.GetModel().SetMaxLength(kMaxNameLength + 1);
        field.renderer.SetModel(&field.GetModel());
        const float width = field.box.max.x - field.box.min.x;
        const float height = field.box.max.y - field.box.min.y;
        // The text box is relative to the field: with a width of 442 - 20 = 422 it runs from 13 to
        // 409.
        field.renderer.SetTextBox(VCGeoBoundingBox2D(13.0f, 0.0f, width - 13.0f, height));
        Fill(i);
        m_page.window.AddWidget(&field);
    }
    // The active profile is known only by pointer, so its slot is found by comparison. With no
    // active profile, no field is selected here.
    const MWPlayerProfile* active = MWPlayerProfileManager::GetActiveProfile();
    for (uint32_t i = 0; i < kSlots; ++i)
        if (active != nullptr && m_profiles.GetProfile(i) == active) m_fields[i].SelectInGroup();
}

void ProfilesPage::SetupButtons()
{
    VCFontRenderer* fonts[4];
    // Loaded through the page, so Close releases these fonts. The array keeps the order disabled,
    // normal, hover, pressed that SetFonts is given.
    for (int i = 0; i < 4; ++i) fonts[i] = m_page.LoadFont(MWMenuPage::kButtonFonts[i]);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // Tops are 334, 369, 404 and 439, so the last button ends at 470, inside the 480 of the
        // layout.
        const float top = 334.0f + 35.0f * static_cast<float>(i);
        m_buttons[i].Setup(m_page.Text(kFirstButtonText + static_cast<uint32_t>(i)),
                           MWMenuPage::Place(467, top, 620, top + 31), 0, 0, m_page.resources);
        m_buttons[i].renderer.SetFonts(fonts[0], fonts[1], fonts[2], fonts[3]);
        m_page.window.AddGroupable(&m_buttons[i]);
    }
    EnableButtons();
}

void ProfilesPage::Fill(uint32_t slot)
{
    NameField& field = m_fields[slot];
    const MWPlayerProfile* profile = m_profiles.GetProfile(slot);
    // Disabling the field of an empty slot also keeps it out of Highlighted.
    field.SetEnabled(profile != nullptr);
    if (profile == nullptr) {
        field.SetText(u"");
        field.SetLabel(u"");
        return;
    }
    const MWCampaign* campaign = m_menu.campaign;
    const auto missions =
        campaign != nullptr ? static_cast<uint32_t>(campaign->missions.size()) : 0u;
    field.SetText(profile->name);
    field.SetLabel(MWMenu::FormatProfileLabel(*profile, missions));
}

// Follows the number of profiles, so it must run after each addition or deletion: with none only
// NewButton is enabled, with ten only the other three are.
void ProfilesPage::EnableButtons()
{
    const uint32_t count = m_profiles.GetProfileCount();
    m_buttons[NewButton].SetEnabled(count < kSlots);
    for (Button button : {ChooseButton, RenameButton, DeleteButton})
        m_buttons[button].SetEnabled(count > 0);
}

bool ProfilesPage::IsHighlightState(uint32_t state)
{
    return state == NameField::kHover || state == NameField::kSelected ||
           state == NameField::kPressed || state == NameField::kEditing;
}

// Looks from slot 0 upwards, so the lowest slot wins when several fields qualify, for instance one
// selected and another hovered.
uint32_t ProfilesPage::Highlighted() const
{
    for (uint32_t i = 0; i < kSlots; ++i)
        if (m_fields[i].enabled && IsHighlightState(m_fields[i].GetState())) return i;
    return kNoActiveField;
}

// Only addresses are compared, so an event from a button or another widget simply gives -1.
int32_t ProfilesPage::FieldIndex(const void* source) const
{
    for (uint32_t i = 0; i < kSlots; ++i)
        if (source == &m_fields[i]) return static_cast<int32_t>(i);
    return -1;
}

void ProfilesPage::Choose(uint32_t slot)
{
    if (slot == kNoActiveField || m_profiles.GetProfile(slot) == nullptr) return;
    m_profiles.SetActiveProfileIndex(slot);
    MWPlayerProfileManager::Save();
    // The only place that sets the result to true; a loop that ends in another way returns false.
    m_result = m_page.done = true;
}

// Adds the profile with an empty name and opens its field for typing. The name is set when the
// edit ends, in Rename, which also makes the profile active and saves the archive.
void ProfilesPage::Create()
{
    if (m_profiles.GetProfileCount() >= kSlots) return;
    MWPlayerProfile* profile = m_profiles.AddProfile(u"");
    if (profile == nullptr) return;
    profile->graphicConfig = m_entrySettings;
    // A new profile comes last: with three already there, it takes slot 3.
    const uint32_t slot = m_profiles.GetProfileCount() - 1;
    Fill(slot);
    m_fields[slot].SelectInGroup();
    m_fields[slot].StartEditing();
    EnableButtons();
}

void ProfilesPage::Delete(uint32_t slot)
{
    if (slot == kNoActiveField) return;
    // A true answer from the dialog means the profile is kept.
    if (m_menu.RunConfirmDialog(m_page.Text(kDeleteQuestion), 0, &m_page.ui,
                                VCGeoPoint2D(0.0f, 0.0f), m_page.keys.data()))
        return;
    m_profiles.DeleteProfile(slot);
    // Edit and highlight states belong to the fields, not the profiles; left as they were, they
    // would point at whatever profile the slot shows next.
    for (NameField& field : m_fields) {
        field.GetModel().SetEditing(false);
        field.visualState = NameField::kIdle;
    }
    // All ten are refilled, since a deletion can change which profile a slot holds.
    for (uint32_t i = 0; i < kSlots; ++i) Fill(i);
    if (m_profiles.GetProfileCount() > 0) {
        m_profiles.SetActiveProfileIndex(0);
        m_fields[0].SelectInGroup();
    }
    EnableButtons();
}

void ProfilesPage::Rename(uint32_t slot)
{
    MWPlayerProfile* profile = m_profiles.GetProfile(slot);
    if (profile == nullptr) return;
    std::u16string name = TrimSpaces(m_fields[slot].GetText());
    // A field left blank or filled with spaces only gets the default name, so no profile is stored
    // without one.
    if (name.empty()) name = MWPlayerProfileManager::kDefaultProfileName;
    profile->SetName(name);
    // Shows the name as stored, which may differ from what was typed. The renamed profile then
    // becomes the active one, whichever was active before.
    Fill(slot);
    m_profiles.SetActiveProfileIndex(slot);
    MWPlayerProfileManager::Save();
}

bool ProfilesPage::Handle(const VCUIEvent& event)
{
    const int32_t field = FieldIndex(event.source);
    // Events from a field are settled here. Editing that ends renames that slot, a double click
    // chooses it if it is highlighted, and an activation chooses the highlighted slot, which need
    // not be the source.
    if (field >= 0) {
        const auto slot = static_cast<uint32_t>(field);
        if (event.kind == VCUIEvent::kEditEnded)
            Rename(slot);
        else if (event.kind == VCUIEvent::kDoubleClicked &&
                 IsHighlightState(m_fields[slot].GetState()))
            Choose(slot);
        else if (event.kind == VCUIEvent::kActivated)
            Choose(Highlighted());
        return true;
    }
    if (event.kind != VCUIEvent::kActivated) return true;
    if (event.source == &m_buttons[ChooseButton]) {
        Choose(Highlighted());
    } else if (event.source == &m_buttons[NewButton]) {
        Create();
    } else if (event.source == &m_buttons[RenameButton]) {
        // Only opens the field for editing; the new name is taken later, when kEditEnded arrives.
        if (const uint32_t slot = Highlighted(); slot != kNoActiveField) {
            m_fields[slot].SelectInGroup();
            m_fields[slot].StartEditing();
        }
    } else if (event.source == &m_buttons[DeleteButton]) {
        Delete(Highlighted());
        // Returned even when no field was highlighted and no dialog opened; the rest of the chain
        // is then dropped as well.
        return false;
    }
    return true;
}

bool ProfilesPage::Run()
{
    while (m_page.Running()) {
        if (!m_page.Focused()) continue;
        // The queue is emptied before anything is painted, so several inputs cost one picture.
        // When Handle returns false only the current chain is left, and the next NextInput brings
        // a new one.
        do {
            for (VCUIEvent* event = m_page.NextInput(); event != nullptr && !m_page.done;
                 event = event->next)
                if (!Handle(*event)) break;
        } while (!m_page.done && m_page.MoreInput());
        // Once a profile is chosen the page ends without painting again.
        if (m_page.done || !m_page.ReadyToDraw()) continue;
        m_page.Update();
        m_page.Present();
    }
    return m_result;
}

} // namespace

std::u16string MWMenu::FormatProfileLabel(const MWPlayerProfile& profile, uint32_t missionCount)
{
    char text[64];
    // With 10 missions, highestMission 4, currentMission 4 and 37 minutes give "Level 5 - 37 mn.",
    // as missions count from 0. At highestMission 10 only "37 mn." remains.
    if (profile.highestMission < missionCount)
        std::snprintf(text, sizeof text, "Level %d - %d mn.",
                      static_cast<int>(profile.currentMission + 1),
                      static_cast<int>(profile.playMinutes));
    else
        std::snprintf(text, sizeof text, "%d mn.", static_cast<int>(profile.playMinutes));
    return NarrowToWide(text);
}

bool MWMenu::RunProfilesPage()
{
    // The page lives for this call only: its destructor closes it after Run's result has been
    // taken.
    ProfilesPage page(*this);
    return page.Run();
}
