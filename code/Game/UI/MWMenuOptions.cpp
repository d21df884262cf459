// The options page and the graphics, key and sound pages it opens. Those pages edit copies of
// the active profile's settings and write them back only when applied; the options page writes
// the profile archive when it is left.
#include "UI/MWMenu.h"

#include "Common/MWGraphicConfig.h"
#include "Common/MWKeyConfig.h"
#include "Common/MWSoundConfig.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "UI/MWMenuPage.h"
#include "UI/MWWidgetKeyConfigListBox.h"
#include "UI/MWWidgetMenuTextButton.h"
#include "UI/MWWidgetPseudoSlider.h"
#include "UI/MWWidgetRadioButton.h"
#include "UI/MWWidgetRadioButtonEx.h"
#include "UI/MWWidgetToggleButton.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "VCLIBNG/UI/VCUIRendererShadow.h"
#include "VCLIBNG/UI/VCUIRendererText.h"
#include "VCLIBNG/UI/VCWidgetLabel.h"

#include <array>

namespace {

using OptionButton = MWWidgetMenuTextButton<VCUIRendererText>;
using SliderElement = MWWidgetRadioButtonEx<VCUIRendererShadow>;
using LevelSlider = MWWidgetPseudoSlider<SliderElement>;
using TextLabel = VCWidgetLabel<VCUIRendererText>;
using OptionRadio = MWWidgetRadioButton<VCUIRendererText>;
using OptionToggle = MWWidgetToggleButton<VCUIRendererText>;

constexpr uint32_t kOptionsBackground = 215;
constexpr uint32_t kSoundBackground = 243;
constexpr uint32_t kKeysBackground = 244;
constexpr uint32_t kListPicture = 247;
constexpr uint32_t kSliderPictures = 261;
constexpr uint32_t kOptionsTitle = 108;
constexpr uint32_t kSoundTitle = 111;
constexpr uint32_t kGraphicsBackground = 243;
constexpr uint32_t kOptionPictures = 216;
constexpr uint32_t kGraphicsTitle = 112;
constexpr uint16_t kEnterKey = 28;
constexpr uint16_t kEscapeKey = 1;
// The screen heights of the three aspects at 1024 wide: 16:9, 16:10, 4:3.
constexpr std::array<uint16_t, 3> kAspectHeights = {576, 640, 768};
constexpr float kAspectWidth = 1024.0f;
constexpr uint32_t kFirstActionText = 26;
constexpr uint32_t kLevelSteps = 10;
constexpr float kButtonStep = 35.0f;
constexpr const char* kSoundTitleFont = "Data\\Interface\\Fonts\\Title.fnt";

// Menu text buttons in a column at x 467 to 620, the first at the given top, labelled with the
// texts from the first id on.
template <size_t N>
void SetupButtons(std::array<OptionButton, N>& buttons, MWMenuPage& page, float top,
                  uint32_t firstText)
{
    VCFontRenderer* fonts[4];
    for (int i = 0; i < 4; ++i) fonts[i] = page.LoadFont(MWMenuPage::kButtonFonts[i]);
    for (size_t i = 0; i < N; ++i) {
        // The starting tops are picked so that each column ends at 439: two buttons start at 404,
        // four at 334 (334, 369, 404, 439) and five at 299.
        const float at = top + kButtonStep * static_cast<float>(i);
        buttons[i].Setup(page.Text(firstText + static_cast<uint32_t>(i)),
                         MWMenuPage::Place(467, at, 620, at + 26), 0, 0, page.resources);
        buttons[i].renderer.SetFonts(fonts[0], fonts[1], fonts[2], fonts[3]);
        buttons[i].SetEnabled(true);
        page.window.AddGroupable(&buttons[i]);
    }
}

// Buttons are matched by address, so the array passed here must be the one whose elements were
// added to the window. Events from other widgets give -1, which matches no button number in the
// callers.
template <size_t N>
int ButtonOf(const std::array<OptionButton, N>& buttons, const VCUIEvent& event)
{
    for (size_t i = 0; i < N; ++i)
        if (event.source == &buttons[i]) return static_cast<int>(i);
    return -1;
}

// After a nested page: the page is painted again and its input starts afresh.
void Repaint(MWMenuPage& page)
{
    // The nested page has drawn over the screen and registered its own cursor areas, so both the
    // picture and the areas are renewed before the outer loop goes on.
    page.AfterNestedPage();
    if (page.input != nullptr) page.input->ResetCursorRects();
}

// The last step before a page's loop, once its widgets are in the window. Events queued up to
// here, such as the click that opened the page, are dropped so that they cannot press a button on
// the new page.
void StartLoop(MWMenuPage& page)
{
    page.PointAtCursor();
    if (page.input != nullptr) {
        page.input->ClearEvents();
        page.input->ResetCursorRects();
    }
}

// The index of the slider's first checked element; none keeps the stored level.
uint16_t Setting(LevelSlider& slider, uint16_t stored)
{
    // This is the inverse of ShowLevel: level 3 checks element 3 and is read back as 3. A stored
    // level of 12 on a ten-step slider checks nothing, and as long as the user picks no element it
    // is read back as 12.
    for (uint32_t i = 0; i < slider.GetElementCount(); ++i)
        if (slider.GetElement(i)->IsChecked()) return static_cast<uint16_t>(i);
    return stored;
}

// The element of the level is checked and the others not; a level past the last element checks
// none.
void ShowLevel(LevelSlider& slider, uint16_t level)
{
    for (uint32_t i = 0; i < slider.GetElementCount(); ++i)
        slider.GetElement(i)->SetChecked(i == level);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Options page

bool MWMenu::RunOptionsPage()
{
    MWMenuPage page(*this, "options");
    // The same four buttons and the same page serve every rebuild; each turn of the outer loop
    // sets them up again.
    std::array<OptionButton, 4> buttons;
    bool result = false;
    bool rebuild = true;
    while (rebuild && !QuitRequested) {
        // The page object is reused, so its state is put back first. After a rebuild request done
        // is still true, and left that way it would stop the event loop below before its first
        // event.
        rebuild = false;
        page.pass = 0;
        page.done = false;
        page.PrepareRoot();
        VCFontRenderer* title = page.LoadFont(MWMenuPage::kTitleFont);
        // Each turn loads its own background and hands it to Close at the end of that turn, so the
        // surface does not outlive the layout it was loaded for.
        const VCSurfaceId background = LoadBackgroundResource(kOptionsBackground);
        if (background != 0)
            title->DrawTextInBox(page.Text(kOptionsTitle), background,
                                 MWMenuPage::Place(70, 10, 400, 400), 1, 0);
        page.ShowBackground(background);
        SetupButtons(buttons, page, 334, 5);
        // Escape leaves as the return button does.
        page.window.escapeButton = &buttons[3];
        StartLoop(page);
        while (page.Running()) {
            if (!page.Focused()) continue;
            do {
                for (VCUIEvent* event = page.NextInput(); event != nullptr && !page.done;
                     event = event->next) {
                    if (event->kind != VCUIEvent::kActivated) continue;
                    const int button = ButtonOf(buttons, *event);
                    if (button == 0) {
                        // A new layout: the page is built again at the new size.
                        if (RunGraphicsPage())
                            result = rebuild = page.done = true;
                        else
                            Repaint(page);
                    } else if (button == 1) {
                        // The return value is not needed: the sound page has already put accepted
                        // settings into the profile, and this page keeps its layout either way.
                        // The same holds for the key page.
                        RunSoundPage();
                        Repaint(page);
                    } else if (button == 2) {
                        RunKeyConfigPage();
                        Repaint(page);
                    } else if (button == 3) {
                        // The nested pages change the profile in memory; the archive is written
                        // here, once, for all of them. If the loop ends without this button, this
                        // Save is not reached.
                        MWPlayerProfileManager::Save();
                        page.done = true;
                    }
                }
            } while (!page.done && page.MoreInput());
            // A finished page is not drawn once more; the loop goes back to its condition and ends
            // there.
            if (page.done || !page.ReadyToDraw()) continue;
            page.Update();
            page.Present();
        }
        page.Close(background);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Key page

namespace {

// The name of the set the working key set shows: the custom set or a predefined one; an edited
// set has none.
std::u16string SetName(const MWMenuPage& page, uint16_t setIndex)
{
    // Text 18 is also the label of the page's custom-set button, the fourth of the five labels
    // that start at 15, so the name shown matches the button that loads the set.
    if (setIndex == MWKeyConfig::kCustomSet) return page.Text(18);
    if (setIndex >= MWKeyConfig::kFirstPredefinedSet) return page.Text(14u + setIndex);
    return {};
}

// One run of the key page over a working copy of the active keys: its layout, its input passes
// and the keys it leaves in the profile.
class KeyConfigRun {
public:
    KeyConfigRun(MWMenu& menu, MWPlayerProfile& profile, MWKeyConfig& working)
        : m_menu(menu), m_profile(profile), m_working(working), m_page(menu, "keys"),
          m_list(m_page.resources, MWMenuPage::kTextGroup, kFirstActionText)
    {}
    // The window inside m_page holds the addresses of m_buttons and m_list, and the list that of
    // the working keys. A copied run would have a window pointing at the widgets of another.
    KeyConfigRun(const KeyConfigRun&) = delete;
    KeyConfigRun& operator=(const KeyConfigRun&) = delete;

    void Run()
    {
        LayOut();
        RunPasses();
        // Close is given the background alone, so the saved message area has to be deleted
        // separately.
        if (m_page.draw != nullptr && m_cleanArea != 0) m_page.draw->DeleteSurface(m_cleanArea);
        m_page.Close(m_background);
    }

private:
    // ---- layout
    void LayOut()
    {
        m_page.PrepareRoot();
        VCFontRenderer* lines[3];
        for (int i = 0; i < 3; ++i) lines[i] = m_page.LoadFont(MWMenuPage::kListFonts[i]);
        m_entries = m_page.LoadFont(MWMenuPage::kEntriesFont);
        m_background = m_menu.LoadBackgroundResource(kKeysBackground);
        m_page.ShowBackground(m_background);
        KeepMessageArea();
        SetupButtons(m_buttons, m_page, 299, 15);
        // Escape leaves without writing anything, as the back button does; while a row waits
        // for a key it is that key.
        m_page.window.escapeButton = &m_buttons[4];
        m_list.Setup(u"", MWMenuPage::Place(25, 12, 449, 468), 0, kListPicture);
        m_list.renderer.SetFonts(lines[2], lines[1], lines[0]);
        m_page.window.AddFocusable(&m_list);
        // The list works on the run's own working keys, not on the profile's, which is why leaving
        // by Escape or the back button needs no undo.
        m_list.SetKeyConfig(&m_working);
        StartLoop(m_page);
    }

    // The message area as the background shows it, to draw the set's name on afresh.
    void KeepMessageArea()
    {
        // The box is set before the early return. Without a draw manager or a background
        // m_cleanArea stays 0, and both DrawSetName and the clean-up in Run take that as nothing
        // to do.
        m_messageBox = MWMenuPage::Place(460, 12, 630, 400);
        if (m_page.draw == nullptr || m_background == 0) return;
        m_cleanArea = m_page.draw->CreateSurface(
            static_cast<uint16_t>(m_messageBox.max.x - m_messageBox.min.x),
            static_cast<uint16_t>(m_messageBox.max.y - m_messageBox.min.y), 0);
        m_page.draw->Blit(m_background, &m_messageBox, m_cleanArea, nullptr, 0);
    }

    // ---- input
    void RunPasses()
    {
        while (m_page.Running()) {
            if (!m_page.Focused()) continue;
            do {
                for (VCUIEvent* event = m_page.NextInput(); event != nullptr && !m_page.done;
                     event = event->next)
                    HandleEvent(*event);
            } while (!m_page.done && m_page.MoreInput());
            if (m_page.done || !m_page.ReadyToDraw()) continue;
            // The name is drawn anew in every drawn pass, ahead of the widgets, so a change of set
            // made by any event shows up without a separate redraw request.
            DrawSetName();
            m_page.Update();
            m_page.Present();
        }
    }

    void HandleEvent(const VCUIEvent& event)
    {
        // The end of an edit has its own event kind, so it must be tested before the filter below,
        // which drops all kinds but activation. From then on the keys match no named set, and the
        // message area goes blank.
        if (event.source == &m_list && event.kind == VCUIEvent::kEditEnded) {
            m_working.setIndex = MWKeyConfig::kUnnamedSet;
            return;
        }
        if (event.kind != VCUIEvent::kActivated) return;
        switch (ButtonOf(m_buttons, event)) {
        case 0: Accept(); break;
        case 1:
        case 2:
            // Buttons 1 and 2 stand for predefined sets 0 and 1, hence the subtraction.
            m_working.LoadKeySet(static_cast<uint32_t>(ButtonOf(m_buttons, event) - 1));
            Refresh();
            break;
        case 3:
            // The index is set after the copy, so the keys are shown as the custom set whatever
            // index the copy brought along.
            m_working.CopyFrom(m_profile.customKeys);
            m_working.setIndex = MWKeyConfig::kCustomSet;
            Refresh();
            break;
        case 4: m_page.done = true; break;
        default: break;
        }
    }

    // Another set shown: its bindings, no change made yet.
    void Refresh()
    {
        // The flag is cleared after the rebuild because Accept reads it. If a user edits a key,
        // loads a predefined set and accepts, the flag is 0: the custom keys stay as they were and
        // the predefined set becomes the active one.
        m_list.Rebuild();
        m_list.changed = 0;
    }

    void DrawSetName()
    {
        if (m_page.draw == nullptr || m_cleanArea == 0) return;
        // The clean copy wipes the previous name first; without it a new name would be drawn over
        // the old one, and an edited set, which has no name, would keep showing the last.
        m_page.draw->Blit(m_cleanArea, nullptr, kVCScreenSurfaceId, &m_messageBox, 0);
        m_entries->DrawTextInBox(SetName(m_page, m_working.setIndex), kVCScreenSurfaceId,
                                 m_messageBox, 1, 0);
    }

    // ---- what the page leaves: edited keys become the custom set, and the keys shown the
    // active ones
    void Accept()
    {
        // Only edited keys replace the custom set. The index is changed before either copy is
        // made, so the active keys are taken from a set already marked as custom.
        if (m_list.changed != 0) {
            m_working.setIndex = MWKeyConfig::kCustomSet;
            m_profile.customKeys.CopyFrom(m_working);
        }
        m_profile.activeKeys.CopyFrom(m_working);
        m_page.done = true;
    }

    MWMenu& m_menu;
    MWPlayerProfile& m_profile;
    MWKeyConfig& m_working;
    // Members are initialised in the order declared here, and the constructor passes
    // m_page.resources to m_list, so m_page must stay above it.
    MWMenuPage m_page;
    VCFontRenderer* m_entries = nullptr;
    VCSurfaceId m_background = 0;
    VCGeoBoundingBox2D m_messageBox;
    VCSurfaceId m_cleanArea = 0;
    std::array<OptionButton, 5> m_buttons;
    MWWidgetKeyConfigListBox m_list;
};

} // namespace

bool MWMenu::RunKeyConfigPage()
{
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    if (profile == nullptr) return false;
    MWKeyConfig working;
    // The working copy is declared ahead of the run, which holds a reference to it. Accept is the
    // one place that carries it back into the profile.
    working.CopyFrom(profile->activeKeys);
    KeyConfigRun(*this, *profile, working).Run();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Sound page

namespace {

// One row of the sound page: its caption, the low and high marks and the slider.
struct SoundRow {
    // The order is that of the table in SetupSoundRow: caption, low mark, high mark.
    std::array<TextLabel, 3> labels;
    LevelSlider slider;
};

void SetupSoundRow(SoundRow& row, MWMenuPage& page, VCFontRenderer* font, uint32_t index)
{
    // Rows are 45.5 apart from 270 down, so the five sliders sit at 270, 315.5, 361, 406.5 and
    // 452. The box has no extent and serves as a corner.
    const VCGeoBoundingBox2D anchor = MWMenuPage::Place(
        20, 270 + 45.5f * static_cast<float>(index), 20, 270 + 45.5f * static_cast<float>(index));
    // The offsets are measured from the slider's left edge: the caption is centred at 208, half of
    // 416, with one mark at each end. Captions use texts 127 to 131, one per row, while 132 and
    // 133 are shared by all rows.
    const struct {
        uint32_t text;
        float dx;
        uint32_t alignment;
    } labels[3] = {{127 + index, 208, VCUIRendererText::kAlignCentre},
                   {132, 0, VCUIRendererText::kAlignStart},
                   {133, 416, VCUIRendererText::kAlignEnd}};
    for (size_t i = 0; i < row.labels.size(); ++i) {
        // Each label box is a single point 26 above the slider, so the alignment set below decides
        // to which side of that point the text extends.
        const VCGeoPoint2D at(anchor.min.x + labels[i].dx, anchor.min.y - 26.0f);
        TextLabel& label = row.labels[i];
        label.Setup(page.Text(labels[i].text), VCGeoBoundingBox2D(at, at), 0, 0, page.resources);
        label.renderer.SetFonts(font, font, font, font);
        label.renderer.alignment = labels[i].alignment;
        page.window.AddWidget(&label);
    }
    row.slider.Create(u"Slider", anchor, 0, kSliderPictures, page.resources, kLevelSteps);
    page.window.AddWidget(&row.slider);
}

} // namespace

bool MWMenu::RunSoundPage()
{
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    if (profile == nullptr) return false;
    // Changes are gathered in this copy. The profile receives it in one assignment when the first
    // button is pressed, and leaving any other way discards it.
    MWSoundConfig settings = profile->soundConfig;
    MWMenuPage page(*this, "sound");
    page.PrepareRoot();
    VCFontRenderer* entries = page.LoadFont(MWMenuPage::kEntriesFont);
    VCFontRenderer* title = page.LoadFont(kSoundTitleFont);
    const VCSurfaceId background = LoadBackgroundResource(kSoundBackground);
    // The title is drawn on the screen, not into the background, in both buffers.
    const std::u16string titleText = page.Text(kSoundTitle);
    // The title is centred in a band 416 wide that starts at x 20: a text 200 wide starts at 20 +
    // 108 = 128.
    const VCGeoBoundingBox2D titleAt = MWMenuPage::Place(
        static_cast<float>(20 + (416 - title->MeasureText(titleText)) / 2), 10, 0, 0);
    page.ShowBackground(background);
    title->DrawText(titleText, kVCScreenSurfaceId, titleAt.min);
    // After the flip the other buffer is the one drawn to. It holds neither picture nor title yet,
    // so both are drawn again, the background first because it would cover the text.
    if (page.draw != nullptr) {
        page.draw->Flip();
        page.draw->Blit(background, nullptr, kVCScreenSurfaceId, nullptr, 0);
        title->DrawText(titleText, kVCScreenSurfaceId, titleAt.min);
    }
    std::array<OptionButton, 2> buttons;
    SetupButtons(buttons, page, 404, 122);
    // Escape leaves without writing anything, as the back button does.
    page.window.escapeButton = &buttons[1];
    std::array<SoundRow, 5> rows;
    // The rows are set up in place because the window keeps pointers to their labels and sliders;
    // the array must not be moved or copied afterwards.
    for (uint32_t i = 0; i < rows.size(); ++i) SetupSoundRow(rows[i], page, entries, i);
    // Rows: FX, speech, music, expression, chatter.
    uint16_t expression = 0, fx = 0, speech = 0, music = 0;
    settings.GetVolumes(expression, fx, speech, music);
    // The order here is that of the rows and differs from the argument order of GetVolumes, which
    // puts expression first. The same index is used for a row, its level and its new setting.
    const std::array<uint16_t, 5> levels = {fx, speech, music, expression,
                                            settings.GetChatterLevel()};
    for (size_t i = 0; i < rows.size(); ++i) ShowLevel(rows[i].slider, levels[i]);
    StartLoop(page);

    bool result = false;
    while (page.Running()) {
        if (!page.Focused()) continue;
        do {
            for (VCUIEvent* event = page.NextInput(); event != nullptr && !page.done;
                 event = event->next) {
                // A double click counts as a press too, so a quick second click on a button is not
                // lost.
                if (event->kind != VCUIEvent::kActivated &&
                    event->kind != VCUIEvent::kDoubleClicked)
                    continue;
                const int button = ButtonOf(buttons, *event);
                if (button == 0) {
                    std::array<uint16_t, 5> set{};
                    // A slider with no element checked falls back to the level read when the page
                    // opened, so accepting does not alter a level the slider could not show.
                    for (size_t i = 0; i < rows.size(); ++i)
                        set[i] = Setting(rows[i].slider, levels[i]);
                    // Row order is turned back into argument order: expression is row 3, then FX,
                    // speech and music are rows 0, 1 and 2. Chatter, row 4, has its own setter.
                    settings.SetVolumes(set[3], set[0], set[1], set[2]);
                    settings.SetChatterLevel(set[4]);
                    profile->soundConfig = settings;
                }
                if (button >= 0) result = page.done = true;
            }
        } while (!page.done && page.MoreInput());
        if (page.done || !page.ReadyToDraw()) continue;
        page.Update();
        page.Present();
    }
    page.Close(background);
    // All five sliders use this one picture set, so it is released once, after the page is closed.
    if (page.resources != nullptr) page.resources->UnloadPictures(kSliderPictures);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Graphics page

namespace {

struct GraphicsWidgets {
    std::array<OptionButton, 2> buttons;
    std::array<OptionRadio, 3> radios;
    std::array<OptionToggle, 4> toggles;
    std::array<TextLabel, 2> labels;
};

// Option widgets take their picture's size; the box is given as their corner.
template <typename W>
void SetupOption(W& widget, MWMenuPage& page, VCFontRenderer* font, const std::u16string& text,
                 float x, float y)
{
    widget.Setup(text, MWMenuPage::Place(x, y, x, y), 0, kOptionPictures, page.resources);
    widget.renderer.SetFonts(font, font, font, font);
    page.window.AddWidget(&widget);
}

void SetupGraphicsWidgets(GraphicsWidgets& w, MWMenuPage& page, VCFontRenderer* entries)
{
    // Steps of 35 from the first label: one to each radio, 1.7 to the second label, 1.1 to the
    // first toggle and 1.2 between toggles.
    constexpr float kLabelY[2] = {90.0f, 254.5f};
    // With a step of 35 the positions follow from 90: radios at 125, 160 and 195, the second label
    // at 195 + 59.5 = 254.5, the first toggle at 254.5 + 38.5 = 293, then 42 between toggles.
    constexpr float kRadioY[3] = {125.0f, 160.0f, 195.0f};
    constexpr float kToggleY[4] = {293.0f, 335.0f, 377.0f, 419.0f};
    const char16_t* aspects[3] = {u"16:9", u"16:10", u"4:3"};
    for (size_t i = 0; i < w.radios.size(); ++i)
        SetupOption(w.radios[i], page, entries, aspects[i], 20.0f, kRadioY[i]);
    // A ring: each links to the one before, the first to the last.
    for (size_t i = 0; i < w.radios.size(); ++i)
        w.radios[i].SetNext(&w.radios[(i + w.radios.size() - 1) % w.radios.size()]);
    for (size_t i = 0; i < w.toggles.size(); ++i)
        SetupOption(w.toggles[i], page, entries, page.Text(145 + static_cast<uint32_t>(i)), 20.0f,
                    kToggleY[i]);
    // The labels borrow the size of the first radio's box, so the radios must be set up before
    // this; until then the box does not have its picture's size.
    const VCGeoVector2D labelSize(w.radios[0].box.max.x - w.radios[0].box.min.x,
                                  w.radios[0].box.max.y - w.radios[0].box.min.y);
    const std::u16string labelTexts[2] = {u"SCREEN ASPECT RATIO", page.Text(150)};
    for (size_t i = 0; i < w.labels.size(); ++i) {
        const VCGeoBoundingBox2D at = MWMenuPage::Place(20, kLabelY[i], 20, kLabelY[i]);
        w.labels[i].Setup(
            labelTexts[i],
            VCGeoBoundingBox2D(at.min.x, at.min.y, at.min.x + labelSize.x, at.min.y + labelSize.y),
            0, 0, page.resources);
        w.labels[i].renderer.SetFonts(entries, entries, entries, entries);
        page.window.AddWidget(&w.labels[i]);
    }
    SetupButtons(w.buttons, page, 404, 122);
    w.buttons[0].SetShortcutKey(kEnterKey);
    w.buttons[1].SetShortcutKey(kEscapeKey);
    // Escape leaves as the leave button does.
    page.window.escapeButton = &w.buttons[1];
}

void ShowGraphicSettings(GraphicsWidgets& w, const MWGraphicConfig& config)
{
    // A stored height other than 576, 640 or 768 checks no radio. ApplyGraphicSettings then finds
    // none checked and leaves the resolution alone unless the user picks one.
    const auto height = static_cast<uint16_t>(config.resolution.y);
    for (size_t i = 0; i < w.radios.size(); ++i)
        w.radios[i].SetChecked(height == kAspectHeights[i]);
    // Toggle 0 is checked while the dithered view cones are off.
    w.toggles[0].SetChecked(config.optionByte2 == 0);
    // The toggle numbers do not follow the option byte numbers: toggles 0 to 3 stand for bytes 2,
    // 1, 3 and 0. ApplyGraphicSettings uses the same pairing, and the two must be changed
    // together.
    w.toggles[1].SetChecked(config.optionByte1 == 1);
    w.toggles[2].SetChecked(config.optionByte3 == 1);
    w.toggles[3].SetChecked(config.optionByte0 == 1);
}

// Writes the widgets' states into the working copy and the copy into the profile; true when the
// screen size changed.
bool ApplyGraphicSettings(const GraphicsWidgets& w, MWGraphicConfig working,
                          MWGraphicConfig& stored)
{
    working.optionByte1 = w.toggles[1].IsChecked() ? 1 : 0;
    // Inverted, as in ShowGraphicSettings: a checked toggle 0 stores 0 and an unchecked one stores
    // 1.
    working.optionByte2 = w.toggles[0].IsChecked() ? 0 : 1;
    working.optionByte3 = w.toggles[2].IsChecked() ? 1 : 0;
    working.optionByte0 = w.toggles[3].IsChecked() ? 1 : 0;
    // The width is the same for all three aspects; choosing 16:10, for instance, gives 1024 by
    // 640.
    for (size_t i = 0; i < w.radios.size(); ++i)
        if (w.radios[i].IsChecked())
            working.SetResolution(VCGeoVector2D(kAspectWidth, kAspectHeights[i]));
    // The comparison has to come before the assignment below, after which the two sizes would be
    // equal.
    const bool resized =
        stored.resolution.x != working.resolution.x || stored.resolution.y != working.resolution.y;
    stored = working;
    return resized;
}

} // namespace

bool MWMenu::RunGraphicsPage()
{
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    if (profile == nullptr) return false;
    const MWGraphicConfig working = profile->graphicConfig;
    MWMenuPage page(*this, "graphics");
    page.PrepareRoot();
    VCFontRenderer* entries = page.LoadFont(MWMenuPage::kEntriesFont);
    VCFontRenderer* title = page.LoadFont(kSoundTitleFont);
    const VCSurfaceId background = LoadBackgroundResource(kGraphicsBackground);
    // Unlike on the sound page, the title is drawn into the background surface, so it must be done
    // before the background is shown and needs no second drawing after a flip.
    if (background != 0) {
        const std::u16string titleText = page.Text(kGraphicsTitle);
        title->DrawText(
            titleText, background,
            MWMenuPage::Place(static_cast<float>(20 + (416 - title->MeasureText(titleText)) / 2),
                              10, 0, 0)
                .min);
    }
    page.ShowBackground(background);
    GraphicsWidgets widgets;
    SetupGraphicsWidgets(widgets, page, entries);
    ShowGraphicSettings(widgets, working);
    StartLoop(page);

    bool result = false;
    while (page.Running()) {
        if (!page.Focused()) continue;
        do {
            for (VCUIEvent* event = page.NextInput(); event != nullptr && !page.done;
                 event = event->next) {
                if (event->kind != VCUIEvent::kActivated) continue;
                const int button = ButtonOf(widgets.buttons, *event);
                // The working copy is passed by value, so the one held here keeps the settings the
                // page opened with; the new ones arrive in the profile.
                if (button == 0)
                    result = ApplyGraphicSettings(widgets, working, profile->graphicConfig);
                if (button == 1) result = true;
                if (button >= 0) page.done = true;
            }
        } while (!page.done && page.MoreInput());
        if (page.done || !page.ReadyToDraw()) continue;
        page.Update();
        page.Present();
    }
    page.Close(background);
    if (page.resources != nullptr) page.resources->UnloadPictures(kOptionPictures);
    if (result) {
        // The size is read from the profile because the local copy never receives the applied
        // resolution.
        const auto width = static_cast<uint16_t>(profile->graphicConfig.resolution.x);
        const auto height = static_cast<uint16_t>(profile->graphicConfig.resolution.y);
        if (page.draw != nullptr) page.draw->ResizeBackBuffer(width, height);
        // The cursor's limits follow the back buffer, so that the pointer can reach the whole of
        // the new screen and does not leave it.
        if (page.input != nullptr)
            page.input->SetCursorBounds(VCGeoBoundingBox2D(0, 0, width, height));
    }
    return result;
}
