// The key page's list: one row per action of a key set, its name and the name of its key. A
// left click on a row, or Enter released on the selected one, makes the row wait for a key; the
// next key pressed is bound to the action, and an action that had that key loses it. The key
// page owns the list and the key set it edits.
#pragma once

#include "UI/MWUIRendererKeyConfigListBox.h"
#include "UI/MWWidgetListBox.h"
#include "VCLIBNG/UI/VCUIEvent.h"

#include <cstdint>
#include <string>

class MWKeyConfig;
class VCResourceManager;

class MWWidgetKeyConfigListBox
    : public MWWidgetListBox<MWUIRendererKeyConfigListBox, std::u16string> {
public:
    static constexpr uint16_t kNotWaiting = 0xFFFF;
    // The interface texts of an unbound row and of a refused key.
    static constexpr uint32_t kUnboundText = 168;
    static constexpr uint32_t kReservedText = 167;
    static constexpr uint32_t kKeyTextGroup = 202;

    MWWidgetKeyConfigListBox(VCResourceManager* resources, uint32_t textGroup,
                             uint32_t firstTextId);
    ~MWWidgetKeyConfigListBox() override;

    // A new key set fills the rows again; the same one changes nothing.
    void SetKeyConfig(MWKeyConfig* config);
    // One row per action, in action order.
    void Rebuild();
    void SetRowKeyText(uint16_t row, const std::u16string& keyText);
    VCUIEvent* ProcessInput(VCUIInputState* state) override;

    // The name of a key index: the interface's name, its character, or nothing.
    std::u16string KeyName(uint16_t key) const;
    // F1, F10, Scroll Lock, F11, keypad Enter, Print Screen, Home and the arrows.
    static bool IsReserved(uint16_t key);

    uint16_t GetCaptureRow() const { return m_captureRow; }
    MWKeyConfig* GetKeyConfig() const { return m_config; }
    // A binding was changed since the key set was given.
    uint8_t changed = 0;

private:
    std::u16string Text(uint32_t group, uint32_t id) const;
    void EnableKeys(bool on);
    void StartCapture(uint16_t row);
    void EndCaptureRestoring();
    // The first key that went down in this update, or none.
    static uint16_t PressedKey(const VCUIKeyboard& keyboard);
    VCUIEvent* Bind(uint16_t key, VCUIEvent* result);

    VCResourceManager* m_resources;
    uint32_t m_textGroup;
    uint32_t m_firstTextId;
    MWKeyConfig* m_config = nullptr;
    uint8_t m_enterBound = 0;
    uint16_t m_previousKey = 0;
    uint16_t m_captureRow = kNotWaiting;
    VCUIEvent m_event{};
};
