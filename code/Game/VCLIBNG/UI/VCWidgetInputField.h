// A text field: pressed and released on it, a stand-alone field starts editing its text (keys
// then edit it through the text model) while a grouped field is selected among its group.
// R is the input-field renderer, which draws the model's text and caret.
#pragma once

#include "Platform/Shell.h"
#include "VCLIBNG/Input/VCInput.h"
#include "VCLIBNG/UI/VCUIInputFieldText.h"
#include "VCLIBNG/UI/VCWidgetRendered.h"

#include <cstdint>

// Runs a text field as a state machine: ProcessInput takes one input record, moves visualState and
// returns at most one event chain. Typed text lives in the model, and the widget's own text is
// only a copy that SetText and GetText refresh. Fields linked through SetNext form a ring, which
// selection walks to clear the others. Edits begin by saving the text, so that Escape can put it
// back, and the keyboard is read only in the editing state. Drawing turns the state into a look
// number for the renderer.
inline constexpr char kNoConversionForScanCode[] = "No conversion for the scan code %i\n";
// FindActiveField's answer when no field is active.
inline constexpr uint32_t kNoActiveField = 0xFFFF;

// R must offer box, label, showLabel, useEnabledFont, a two-entry lastDrawn and Draw(look), since
// the methods below use them directly.
template <typename R>
class VCWidgetInputField : public VCWidgetRendered<R> {
public:
    // Selected: a grouped field chosen among its group.
    static constexpr uint32_t kIdle = 0;
    static constexpr uint32_t kHover = 1;
    static constexpr uint32_t kSelected = 2;
    static constexpr uint32_t kPressed = 4;
    static constexpr uint32_t kEditing = 13;

    VCWidgetInputField() { m_secondEvent.source = this; }

    VCUIInputFieldText& GetModel() { return m_model; }
    void SetNext(VCWidgetInputField* field) { m_next = field; }
    VCWidgetInputField* GetNext() const { return m_next; }
    // A null link alone makes a field stand-alone, so the last field of an unclosed chain would
    // count as one too.
    bool IsGrouped() const { return m_next != nullptr; }

    VCUIDrawEvent* CollectDrawEvent(uint32_t frameCounter) override
    {
        VCUIDrawEvent* drawn = VCWidgetRendered<R>::CollectDrawEvent(frameCounter);
        // The caret and the frame are drawn a little outside the box.
        drawn->region =
            VCGeoBoundingBox2D(this->renderer.box.min.x - 5.0f, this->renderer.box.min.y - 5.0f,
                               this->renderer.box.max.x + 5.0f, this->renderer.box.max.y + 5.0f);
        return drawn;
    }

    void Draw() override
    {
        this->renderer.useEnabledFont = this->enabled;
        const uint32_t look = this->GetVisualState();
        // An idle field with shownWhenIdle off has the look kPictureNone and draws nothing.
        if (look != kPictureNone) this->renderer.Draw(look);
    }

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        if (!this->enabled) return nullptr;
        const uint16_t flags = state->mouseFlags;
        switch (this->visualState) {
        case kIdle:
            // The button must be up on entry, so a press begun elsewhere and dragged onto the
            // field does not press it.
            if (this->IsHit(state) && !(flags & VCUIMouse::kLeftHeld)) {
                this->visualState = kHover;
                return this->Report(VCUIEvent::kHover);
            }
            return nullptr;
        case kHover: {
            const bool hit = this->IsHit(state);
            if (hit && (flags & VCUIMouse::kLeftHeld)) {
                this->visualState = kPressed;
                this->TakeCapture(state);
            } else if (!hit && !(flags & VCUIMouse::kLeftHeld)) {
                this->visualState = kIdle;
                // Capture can still be held here: a press dragged off the field falls back to
                // hover without letting go, and this ends it once the button is up.
                this->ReleaseCapture(state);
            }
            return nullptr;
        }
        case kPressed:
            if (!this->IsHit(state)) {
                this->visualState = kHover;
                // When the release arrives in the same record as the move off the field, capture
                // ends at once and no edit starts.
                if (flags & VCUIMouse::kLeftClick) this->ReleaseCapture(state);
                return nullptr;
            }
            if (!(flags & VCUIMouse::kLeftClick)) return nullptr;
            this->ReleaseCapture(state);
            if (!IsGrouped()) {
                this->visualState = kEditing;
                // The text is saved before any key can change it; Escape returns to this copy.
                m_model.SaveText();
                m_model.SetEditing(true);
                return this->Report(VCUIEvent::kEditStarted);
            }
            this->visualState = kSelected;
            // Starting at the next field and stopping at this one clears the others but leaves
            // this field selected. No event is reported for the selection.
            ClearGroup(m_next, this);
            return nullptr;
        case kSelected:
            // A double click is only reported, and the state stays selected. A grouped field
            // enters editing through StartEditing, not from here.
            if (this->IsHit(state) && (flags & VCUIMouse::kLeftDoubleClick))
                return this->Report(VCUIEvent::kDoubleClicked);
            return nullptr;
        case kEditing: return ProcessEditing(state);
        default: return nullptr;
        }
    }

    uint32_t GetVisualState() override
    {
        if (!this->enabled) return 0;
        switch (this->visualState) {
        case kIdle: return this->shownWhenIdle ? 1 : kPictureNone;
        case kHover: return 2;
        case kSelected:
        case kEditing: return 3;
        case kPressed: return 4;
        default: return 1;
        }
    }

    // A new text, caret at the start, drawn again in both buffers.
    void SetText(const std::u16string& newText)
    {
        Redraw();
        this->text = newText;
        m_model.SetText(newText);
    }
    const std::u16string& GetText()
    {
        // Keys change the model alone, so the widget's copy is stale until this line. The returned
        // reference shows later changes to that copy as well.
        this->text = m_model.GetText();
        return this->text;
    }
    void SetLabel(const std::u16string& label)
    {
        this->renderer.label = label;
        this->renderer.showLabel = 1;
    }
    // A grouped field becomes the selected one of its group; a stand-alone field is left as is.
    void SelectInGroup()
    {
        if (!IsGrouped()) return;
        this->visualState = kSelected;
        ClearGroup(m_next, this);
    }
    // Editing with the caret at the end; the rest of the group is not touched.
    void StartEditing()
    {
        // Unlike the mouse path, this works on grouped fields too and reports no event.
        this->visualState = kEditing;
        m_model.SaveText();
        m_model.SetEditing(true);
    }
    // Every selected or edited field from start up to stop (or a missing link) ends editing,
    // keeping its text, and goes idle.
    static void ClearGroup(VCWidgetInputField* start, VCWidgetInputField* stop)
    {
        // In a ring A, B, C, selecting B calls this with C and B: C and A are visited, then the
        // walk stops. In a closed ring, stop must be one of its fields, or the loop does not end.
        for (VCWidgetInputField* field = start; field && field != stop; field = field->m_next) {
            if (field->visualState != kSelected && field->visualState != kEditing) continue;
            field->m_model.SetEditing(false);
            field->visualState = kIdle;
        }
    }
    // Index of the first enabled field that is hovered, selected, pressed or edited.
    static uint32_t FindActiveField(VCWidgetInputField* const* fields, uint32_t count)
    {
        // Array order decides, not the kind of activity: for null, idle, hovered, edited the
        // answer is 2, the hovered one.
        for (uint32_t i = 0; i < count; ++i) {
            const VCWidgetInputField* field = fields[i];
            if (!field || !field->enabled) continue;
            const uint32_t s = field->visualState;
            if (s == kHover || s == kSelected || s == kPressed || s == kEditing) return i;
        }
        return kNoActiveField;
    }

private:
    void Redraw()
    {
        this->renderer.lastDrawn[0] = kNoSurface;
        this->renderer.lastDrawn[1] = kNoSurface;
    }
    void StopEditing()
    {
        m_model.SetEditing(false);
        // A grouped field stays the chosen one of its group after an edit. Reporting the end is
        // left to the callers.
        this->visualState = IsGrouped() ? kSelected : kIdle;
        Redraw();
    }

    VCUIEvent* ProcessEditing(VCUIInputState* state)
    {
        // A press outside ends the edit and keeps the text; keys in the same record are ignored.
        if ((state->mouseFlags & VCUIMouse::kLeftHeld) && !this->IsHit(state)) {
            StopEditing();
            return this->Report(VCUIEvent::kEditEnded);
        }
        VCUIKeyboard& keyboard = *state->keyboard;
        // Keys handled later in the loop overwrite this, so a record with several keys returns
        // only the last one's event.
        VCUIEvent* result = nullptr;
        // Keys run in ascending index, and the state test ends the loop once one stops the edit.
        // With Escape (1) and key 30 both down, key 30 is not typed.
        for (uint32_t key = 0; key < 256 && this->visualState == kEditing; ++key) {
            if (keyboard.GetKeyState(static_cast<uint16_t>(key)) != 1) continue;
            const uint32_t repeat = keyboard.repeatState[key];
            if (repeat != 0 && repeat != 2) continue;
            switch (key) {
            case 1: // Escape
                // Restoring comes before the edit is closed. The event is the same as for Enter,
                // which differs by its chained second event.
                m_model.RestoreText();
                StopEditing();
                result = this->Report(VCUIEvent::kEditEnded);
                break;
            case 14: // Backspace
                m_model.DeleteAt(-1);
                result = this->Report(VCUIEvent::kTextChanged);
                break;
            case 28: // Enter
                // Enter on an empty text does nothing, and editing goes on.
                if (m_model.GetLength() == 0) break;
                StopEditing();
                result = this->Report(VCUIEvent::kEditEnded);
                m_secondEvent.kind = 1;
                m_secondEvent.source = this;
                m_secondEvent.value = 0;
                m_secondEvent.next = nullptr;
                // One record can return two events this way. The second is a member, so it stays
                // valid while the widget lives, until the next Enter refills it.
                result->next = &m_secondEvent;
                break;
            case 42: // the Shift keys
            // Shift is skipped here so that it never reaches the character conversion below.
            case 54: break;
            case 199: // Home
                // Caret moves report kTextChanged as well, so a listener cannot take that event as
                // proof of a different text.
                m_model.MoveCaret(VCUIInputFieldText::kCaretStart);
                result = this->Report(VCUIEvent::kTextChanged);
                break;
            case 200: // Up
            case 205: // Right
                m_model.MoveCaret(VCUIInputFieldText::kCaretRight);
                result = this->Report(VCUIEvent::kTextChanged);
                break;
            case 203: // Left
            case 208: // Down
                m_model.MoveCaret(VCUIInputFieldText::kCaretLeft);
                result = this->Report(VCUIEvent::kTextChanged);
                break;
            case 207: // End
                m_model.MoveCaret(VCUIInputFieldText::kCaretEnd);
                result = this->Report(VCUIEvent::kTextChanged);
                break;
            case 211: // Delete
                m_model.DeleteAt(m_model.GetCaretIndex() + 1);
                result = this->Report(VCUIEvent::kTextChanged);
                break;
            default: {
                uint16_t code = 0;
                if (!KeyIndexToKeyCode(key, code)) {
                    ReportMessage(0, kInputFieldSource, __LINE__, kNoConversionForScanCode,
                                  static_cast<int>(key));
                    // A key without a conversion is only logged; the loop goes on and an earlier
                    // key's event is kept.
                    break;
                }
                Redraw();
                // A character the model refuses gives no event of its own, though the redraw has
                // already been asked for.
                if (m_model.InsertChar(code)) result = this->Report(VCUIEvent::kTextChanged);
                break;
            }
            }
        }
        return result;
    }

    static constexpr char kInputFieldSource[] = "..\\code\\Game\\VCLIBNG\\UI\\VCWidgetInputField";

    VCUIInputFieldText m_model;
    // Not owned: linked fields are never deleted here and must outlive their use in the ring.
    VCWidgetInputField* m_next = nullptr;
    VCUIEvent m_secondEvent{};
};
