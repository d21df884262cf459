/*
 * Edits one text around a caret and measures it in pixels for drawing. Element 0 of the vector is
 * a zero-width dummy, so character i sits at element i + 1 and a caret of 0 means the start of the
 * text. InsertChar and SetText store each width beside its character and GetCaretOffset adds those
 * up, while GetVisibleText measures afresh. Fonts have to be set before text goes in: without one
 * InsertChar refuses and SetText stores zero widths.
 */
#include "VCLIBNG/UI/VCUIInputFieldText.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Font/VCFont.h"

#include <algorithm>
#include <limits>

namespace {

constexpr char kSource[] = "..\\code\\Game\\VCLIBNG\\UI\\VCUIInputFieldText";
constexpr char kNoRepresentation[] =
    "Unable to insert a character (%i) : the current font (%s) has no representation for it";

// Widths are added in 64 bits and capped here, so a very long text yields the largest offset
// rather than a small wrapped one.
uint32_t Saturate(uint64_t sum)
{
    return static_cast<uint32_t>(std::min<uint64_t>(sum, std::numeric_limits<uint32_t>::max()));
}

} // namespace

VCUIInputFieldText::VCUIInputFieldText() : m_characters(1) {}

VCUIInputFieldText::~VCUIInputFieldText() = default;

uint32_t VCUIInputFieldText::MeasureChar(uint16_t code) const
{
    if (!m_font) return 0;
    // A negative sum (a hostile spacing) counts as no width rather than wrapping to a huge one.
    const int64_t width = int64_t{m_font->GetLetterSpacing()} + m_font->GetCharAdvance(code);
    return width > 0 ? Saturate(static_cast<uint64_t>(width)) : 0;
}

std::u16string VCUIInputFieldText::GetText() const
{
    std::u16string text;
    text.reserve(m_characters.size() - 1);
    for (size_t i = 1; i < m_characters.size(); ++i) text.push_back(m_characters[i].code);
    return text;
}

uint32_t VCUIInputFieldText::GetCaretOffset() const
{
    uint64_t sum = 0;
    // The bound includes the caret's own element: with widths 0, 8, 6, 7 and the caret at 2 the
    // offset is 14.
    for (size_t i = 0; i <= m_caret; ++i) sum += m_characters[i].width;
    return Saturate(sum);
}

bool VCUIInputFieldText::InsertChar(uint16_t code)
{
    // The size counts the dummy, so a limit of 5 lets the fourth character in and refuses the
    // fifth.
    if (m_maxLength != kUnlimited && m_maxLength <= m_characters.size()) return false;
    if (!m_font || !m_font->FindGlyph(code)) {
        const std::string name = m_font ? m_font->GetName() : std::string();
        ReportMessage(0, kSource, __LINE__, kNoRepresentation, int{code}, name.c_str());
        return false;
    }
    m_characters.insert(m_characters.begin() + static_cast<ptrdiff_t>(m_caret + 1),
                        Character{code, MeasureChar(code)});
    ++m_caret;
    return true;
}

// With "abc" and the caret at 3, index 0 erases element 1 and the caret drops to 2, still right
// after c. With the caret at 0, index -1 selects the dummy and nothing changes.
void VCUIInputFieldText::DeleteAt(int32_t index)
{
    size_t element = 0;
    if (index == -1)
        element = m_caret;
    else if (index >= 0 && static_cast<uint32_t>(index) < GetLength())
        element = static_cast<size_t>(index) + 1;
    if (element == 0) return; // the dummy, or an index outside the text
    m_characters.erase(m_characters.begin() + static_cast<ptrdiff_t>(element));
    // The caret stays on its character; when that one went, it moves to the one before.
    if (m_caret >= element) --m_caret;
}

void VCUIInputFieldText::MoveCaret(uint32_t direction)
{
    switch (direction) {
    case kCaretRight:
        if (m_caret + 1 < m_characters.size()) ++m_caret;
        break;
    case kCaretLeft:
        if (m_caret > 0) --m_caret;
        break;
    case kCaretStart: m_caret = 0; break;
    case kCaretEnd: m_caret = m_characters.size() - 1; break;
    default: break;
    }
}

void VCUIInputFieldText::SetEditing(bool editing)
{
    m_editing = editing ? 1 : 0;
    m_caret = m_characters.size() - 1;
}

void VCUIInputFieldText::SetText(const std::u16string& text)
{
    // The dummy must survive, since GetLength, GetText and the caret all count on element 0 being
    // there.
    m_characters.resize(1);
    m_characters.reserve(text.size() + 1);
    for (char16_t c : text) m_characters.push_back({static_cast<uint16_t>(c), MeasureChar(c)});
    m_caret = 0;
}

std::u16string VCUIInputFieldText::GetVisibleText(uint32_t direction, uint32_t width) const
{
    std::u16string visible;
    uint64_t sum = 0;
    // Walks back from the caret to find where the fitting part starts, then copies forward to keep
    // reading order. A sum equal to the width still fits; three characters of 10 in a width of 25
    // give the two nearest the caret.
    if (direction == kBeforeCaret) {
        size_t first = m_caret + 1;
        for (size_t i = m_caret; i > 0; --i) {
            sum += MeasureChar(m_characters[i].code);
            if (sum > width) break;
            first = i;
        }
        for (size_t i = first; i <= m_caret; ++i) visible.push_back(m_characters[i].code);
    } else {
        for (size_t i = m_caret + 1; i < m_characters.size(); ++i) {
            sum += MeasureChar(m_characters[i].code);
            if (sum > width) break;
            visible.push_back(m_characters[i].code);
        }
    }
    return visible;
}
