// The editable text behind a text field: the characters with their pixel widths in the field's
// font, a caret, the editing flag, a maximum length and the text saved when editing began (for
// cancelling). Owned by its text field widget; the input-field renderer asks it for the caret's
// pixel offset and for the characters that fit left and right of the caret.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VCFont;

class VCUIInputFieldText {
public:
    // One element of the text: a character and its width in the font (spacing + advance).
    struct Character {
        uint16_t code = 0;
        uint32_t width = 0;
    };

    static constexpr uint32_t kUnlimited = 0xFFFFFFFFu;

    // MoveCaret directions.
    static constexpr uint32_t kCaretRight = 0;
    static constexpr uint32_t kCaretLeft = 1;
    static constexpr uint32_t kCaretStart = 2;
    static constexpr uint32_t kCaretEnd = 3;

    // GetVisibleText directions: towards the start from the caret, towards the end after it.
    static constexpr uint32_t kBeforeCaret = 0;
    static constexpr uint32_t kAfterCaret = 1;

    VCUIInputFieldText();
    virtual ~VCUIInputFieldText();

    std::u16string GetText() const;
    uint32_t GetLength() const { return static_cast<uint32_t>(m_characters.size() - 1); }
    // The character left of the caret, -1 at the start.
    int32_t GetCaretIndex() const { return static_cast<int32_t>(m_caret) - 1; }
    // Sum of the widths up to and including the element left of the caret.
    uint32_t GetCaretOffset() const;
    bool IsEditing() const { return m_editing != 0; }
    VCFont* GetFont() const { return m_font; }
    VCFont* GetDisabledFont() const { return m_disabledFont; }
    uint32_t GetMaxLength() const { return m_maxLength; }
    const std::u16string& GetSavedText() const { return m_savedText; }

    // The owner sets both fonts and the maximum length before use.
    void SetFonts(VCFont* font, VCFont* disabledFont)
    {
        m_font = font;
        m_disabledFont = disabledFont;
    }
    void SetMaxLength(uint32_t maxLength) { m_maxLength = maxLength; }

    // Inserts right of the caret and moves the caret onto it. A full field refuses silently; a
    // character the font cannot show is refused with a report.
    bool InsertChar(uint16_t code);
    // -1: the character left of the caret; 0 to length - 1: that character. Others are ignored.
    void DeleteAt(int32_t index);
    void MoveCaret(uint32_t direction);
    // Sets the flag and puts the caret at the end.
    void SetEditing(bool editing);
    void SaveText() { m_savedText = GetText(); }
    // Replaces the text (widths from the font, no length or glyph check); caret at the start.
    void SetText(const std::u16string& text);
    void RestoreText() { SetText(m_savedText); }
    // The characters next to the caret whose widths, measured again in the font, fit in width.
    std::u16string GetVisibleText(uint32_t direction, uint32_t width) const;

private:
    uint32_t MeasureChar(uint16_t code) const;

    // Element 0 is the dummy in front of the text; the caret is the index of the element just
    // left of it.
    std::vector<Character> m_characters;
    size_t m_caret = 0;
    VCFont* m_font = nullptr;
    VCFont* m_disabledFont = nullptr;
    uint8_t m_editing = 0;
    uint32_t m_maxLength = kUnlimited;
    std::u16string m_savedText;
};
