/*
 * Edits a key set through a list whose row index is also the action index. ProcessInput runs the
 * base list, then starts, cancels or completes a capture, the time in which one row waits for a
 * key. StartCapture empties the action's key and switches off keyboard navigation; Bind or
 * EndCaptureRestoring ends the wait and switches it on again. Key 0 stands for no key throughout,
 * and m_captureRow tells whether a row is waiting.
 */
#include "UI/MWWidgetKeyConfigListBox.h"

#include "Common/MWKeyConfig.h"
#include "UI/MWFrameWnd.h"
#include "VCLIBNG/Input/VCInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "VCLIBNG/UI/VCUIMouse.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr uint16_t kEnter = 28;
// The event kind a changed binding reports, and its sound.
constexpr int32_t kBindingSound = 0;

// The keys the interface names, by key index, with their text ids; the arrows (text id 0) have
// no name.
constexpr std::pair<uint16_t, uint16_t> kKeyNames[] = {
    {0, 168},  {1, 57},   {14, 63},  {15, 58},  {28, 68},  {29, 61},  {42, 59},  {54, 60},
    {55, 92},  {56, 64},  {57, 62},  {58, 66},  {59, 69},  {60, 70},  {61, 71},  {62, 72},
    {63, 73},  {64, 74},  {65, 75},  {66, 76},  {67, 77},  {68, 78},  {69, 90},  {70, 82},
    {71, 103}, {72, 104}, {73, 105}, {74, 93},  {75, 100}, {76, 101}, {77, 102}, {78, 94},
    {79, 97},  {80, 98},  {81, 99},  {82, 96},  {83, 106}, {87, 79},  {88, 80},  {156, 95},
    {157, 67}, {181, 91}, {183, 81}, {184, 65}, {197, 83}, {199, 89}, {201, 86}, {207, 88},
    {209, 87}, {210, 84}, {211, 85}, {200, 0},  {203, 0},  {205, 0},  {208, 0},
};

// KeyName gives 200, 203, 205 and 208 an empty text, so a row bound to one of them would look
// blank.
constexpr std::array<uint16_t, 11> kReservedKeys = {59,  68,  70,  87,  156, 183,
                                                    199, 200, 203, 205, 208};

} // namespace

MWWidgetKeyConfigListBox::MWWidgetKeyConfigListBox(VCResourceManager* resources, uint32_t textGroup,
                                                   uint32_t firstTextId)
    : m_resources(resources), m_textGroup(textGroup), m_firstTextId(firstTextId)
{
    soundMap[VCUIEvent::kEditEnded] = kBindingSound;
    m_event.source = static_cast<VCWidget*>(this);
}

MWWidgetKeyConfigListBox::~MWWidgetKeyConfigListBox() = default;

// Empty without a resource manager or when the lookup fails.
std::u16string MWWidgetKeyConfigListBox::Text(uint32_t group, uint32_t id) const
{
    std::u16string text;
    if (m_resources == nullptr || !m_resources->GetText(group, id, text)) text.clear();
    return text;
}

bool MWWidgetKeyConfigListBox::IsReserved(uint16_t key)
{
    return std::find(kReservedKeys.begin(), kReservedKeys.end(), key) != kReservedKeys.end();
}

// The table goes first, and only keys missing from it are turned into a character. Key 28 gives
// text 68, key 200 an empty name, and key 0 text 168, the same as kUnboundText, so Rebuild shows
// an action without a key as unbound.
std::u16string MWWidgetKeyConfigListBox::KeyName(uint16_t key) const
{
    for (const auto& [index, textId] : kKeyNames) {
        if (index != key) continue;
        return textId != 0 ? Text(kKeyTextGroup, textId) : std::u16string();
    }
    uint16_t code = 0;
    if (!KeyIndexToKeyCode(key, code) || code == 0) return {};
    return std::u16string(1, static_cast<char16_t>(code));
}

void MWWidgetKeyConfigListBox::SetKeyConfig(MWKeyConfig* config)
{
    // Returning early keeps the changed mark and a capture in progress.
    if (config == m_config) return;
    m_config = config;
    Rebuild();
    changed = 0;
}

void MWWidgetKeyConfigListBox::Rebuild()
{
    Clear();
    // The waiting row is gone with the old rows. ProcessInput switches the keys back on at its
    // next run.
    m_captureRow = kNotWaiting;
    if (m_config == nullptr) return;
    for (uint32_t action = 0; action < MWKeyConfig::kActionCount; ++action) {
        const std::u16string name = Text(m_textGroup, m_firstTextId + action);
        // The name is also stored alone as the row's value, from which SetRowKeyText builds the
        // text anew.
        AddItem(name + u"|" + KeyName(m_config->GetKey(action)), name, 0);
    }
}

void MWWidgetKeyConfigListBox::SetRowKeyText(uint16_t row, const std::u16string& keyText)
{
    std::u16string* text = GetItemText(row);
    const std::u16string* name = GetValue(row);
    if (text == nullptr || name == nullptr) return;
    *text = *name + u"|" + keyText;
    Invalidate();
}

// Both the window's navigation and the list's own keys are switched, so that during a capture
// arrows and Enter don't move the selection or press buttons.
void MWWidgetKeyConfigListBox::EnableKeys(bool on)
{
    if (ownerWindow != nullptr) ownerWindow->navigationEnabled = on ? 1 : 0;
    keyboardEnabled = on ? 1 : 0;
}

// Needs a key set and a valid row. The old key must be saved before it is set to 0, since
// EndCaptureRestoring puts it back from m_previousKey.
void MWWidgetKeyConfigListBox::StartCapture(uint16_t row)
{
    m_previousKey = m_config->GetKey(row);
    m_captureRow = row;
    SetRowKeyText(row, u"");
    m_config->GetKey(row) = 0;
    EnableKeys(false);
}

void MWWidgetKeyConfigListBox::EndCaptureRestoring()
{
    // A row left without a new key gets its old one back.
    if (m_config->GetKey(m_captureRow) == 0) {
        m_config->GetKey(m_captureRow) = m_previousKey;
        SetRowKeyText(m_captureRow, KeyName(m_previousKey));
    }
    m_captureRow = kNotWaiting;
    EnableKeys(true);
}

// The lowest index wins when several keys go down together. A key already held doesn't count, as
// its state hasn't changed in this update.
uint16_t MWWidgetKeyConfigListBox::PressedKey(const VCUIKeyboard& keyboard)
{
    for (uint16_t key = 0; key < VCUIKeyboard::kKeyCount; ++key)
        if (keyboard.GetKeyState(key) == VCUIKeyboard::kKeyDown && keyboard.HasKeyStateChanged(key))
            return key;
    return kNotWaiting;
}

// Takes the key for the waiting row or refuses it, and reports kEditEnded in both cases, with the
// base list's events chained behind. The event is a member, so the next call overwrites it. A
// refusal leaves m_captureRow set, the keys off and changed as it was.
VCUIEvent* MWWidgetKeyConfigListBox::Bind(uint16_t key, VCUIEvent* result)
{
    if (IsReserved(key)) {
        // Refused: the row says so and waits on.
        m_config->GetKey(m_captureRow) = 0;
        SetRowKeyText(m_captureRow, Text(kKeyTextGroup, kReservedText));
    } else {
        // Keeps a key on one action: if action 2 has key 30 and row 5 takes it, action 2 drops to
        // 0 and shows the unbound text.
        const uint16_t other = m_config->FindKey(key);
        if (other != MWKeyConfig::kNotFound && other != m_captureRow) {
            m_config->GetKey(other) = 0;
            SetRowKeyText(other, Text(kKeyTextGroup, kUnboundText));
        }
        m_config->GetKey(m_captureRow) = key;
        SetRowKeyText(m_captureRow, KeyName(key));
        m_captureRow = kNotWaiting;
        EnableKeys(true);
        changed = 1;
        // Enter is still down here. Without this mark its release would start a new capture on the
        // same row.
        m_enterBound = key == kEnter ? 1 : 0;
    }
    m_event.kind = VCUIEvent::kEditEnded;
    m_event.source = static_cast<VCWidget*>(this);
    m_event.value = 0;
    m_event.next = result;
    return &m_event;
}

VCUIEvent* MWWidgetKeyConfigListBox::ProcessInput(VCUIInputState* state)
{
    // Runs first so that the selection read below includes any change made by this input.
    VCUIEvent* result = MWWidgetListBox::ProcessInput(state);
    if (m_config == nullptr || state->keyboard == nullptr) return result;
    if (m_captureRow == kNotWaiting) EnableKeys(true);
    const uint16_t selected = GetSelected();
    // While the waiting row stays selected, clicks and Enter start nothing and only the key search
    // below runs.
    if (m_captureRow != selected) {
        if (m_captureRow != kNotWaiting) {
            // The selection left the waiting row. This only cancels; another click or Enter is
            // needed to start a capture on the new row.
            EndCaptureRestoring();
        } else if (selected != kNoItem) {
            const VCUIKeyboard& keyboard = *state->keyboard;
            const bool clicked = (state->mouseFlags & VCUIMouse::kLeftClick) != 0 &&
                                 box.ContainsHalfOpen(state->point) &&
                                 !renderer.GetScrollBarBox().Contains(state->point);
            // The release is used because the press would be found by PressedKey and bound at
            // once.
            const bool enterReleased =
                keyboard.GetKeyState(kEnter) == 0 && keyboard.HasKeyStateChanged(kEnter);
            // This release belongs to the press that bound Enter, so it is used up here.
            if (enterReleased && m_enterBound != 0)
                m_enterBound = 0;
            else if (clicked || (enterReleased && hasFocus != 0))
                StartCapture(selected);
        }
    }
    if (m_captureRow == kNotWaiting) return result;
    // Also reached in the update that started the capture, so a key going down together with the
    // click is bound right away.
    const uint16_t key = PressedKey(*state->keyboard);
    if (key == kNotWaiting) return result;
    VCUIEvent* own = Bind(key, result);
    PlaySoundFor(own);
    return own;
}
