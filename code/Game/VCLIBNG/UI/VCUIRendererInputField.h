// Draws a text field: the background picture of the state, the part of the model's text that
// fits the text box around the caret, an optional right-aligned label while not editing, and
// the caret (picture 5) while editing. Two draw records, one per presentation buffer, tell the
// widget when caret, editing or length changed since that buffer was drawn.
#pragma once

#include "VCLIBNG/UI/VCUIRendererShadow.h"

class VCFontRenderer;
class VCUIInputFieldText;

class VCUIRendererInputField : public VCUIRendererShadow {
public:
    static constexpr VCUIRenderRule kRenderRule = VCUIRenderRule::InputField;
    static constexpr int32_t kCaretPicture = 5;
    static constexpr uint16_t kCaretColor = 31;
    static constexpr uint16_t kCaretPercent = 65;

    // What one draw showed.
    struct DrawRecord {
        uint32_t caretPixels = 0;
        uint8_t editing = 0;
        uint32_t length = 0;
    };

    VCUIRendererInputField() = default;
    ~VCUIRendererInputField() override;

    // Makes the two font renderers on the model's fonts (those made before are deleted).
    void SetModel(VCUIInputFieldText* textModel);
    // The box is relative to the renderer box's corner and must lie inside it; false otherwise.
    bool SetTextBox(const VCGeoBoundingBox2D& relativeBox);
    // The model differs from what this buffer showed two draws ago.
    bool IsDrawRecordStale() const;
    bool Draw(uint32_t pictureState);

    std::u16string label;
    uint8_t showLabel = 0;
    VCFontRenderer* enabledFont = nullptr;  // owned
    VCFontRenderer* disabledFont = nullptr; // owned
    VCUIInputFieldText* model = nullptr;
    VCGeoBoundingBox2D textBox; // screen pixels
    // The widget writes its enabled byte here before each draw.
    uint8_t useEnabledFont = 1;
    // Added to the caret's place.
    VCGeoPoint2D caretOffset;
    DrawRecord records[2];
    uint32_t drawCounter = 0;

private:
    void DeleteFonts();
};
