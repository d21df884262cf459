/*
 * Draws an editable line of text over the blended background, with the text split at the caret so
 * that the caret stays inside the text box. SetModel must come first, since it builds the font
 * renderers that Draw uses. Each Draw also notes the caret, editing flag and length in one of two
 * alternating records. IsDrawRecordStale compares the model with the record that the next Draw
 * will overwrite.
 */
#include "VCLIBNG/UI/VCUIRendererInputField.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIInputFieldText.h"

namespace {

constexpr char kSource[] = "..\\code\\Game\\VCLIBNG\\UI\\VCUIRendererInputField";
constexpr char kNoCaret[] = "Unable to retrieve a resource for the input field renderer";

} // namespace

VCUIRendererInputField::~VCUIRendererInputField() { DeleteFonts(); }

// Nulls the pointers after deleting, so SetModel and the destructor can both call it, in any order
// and more than once.
void VCUIRendererInputField::DeleteFonts()
{
    delete enabledFont;
    delete disabledFont;
    enabledFont = nullptr;
    disabledFont = nullptr;
}

void VCUIRendererInputField::SetModel(VCUIInputFieldText* textModel)
{
    // The old renderers go before the model is checked, so passing null leaves the field with
    // neither model nor fonts.
    DeleteFonts();
    model = textModel;
    if (!model) return;
    if (model->GetFont()) enabledFont = new VCFontRenderer(model->GetFont(), 0);
    if (model->GetDisabledFont()) disabledFont = new VCFontRenderer(model->GetDisabledFont(), 0);
}

bool VCUIRendererInputField::SetTextBox(const VCGeoBoundingBox2D& relativeBox)
{
    // Shifts the box from renderer coordinates to screen pixels. A box that does not fit leaves
    // the previous textBox in place.
    const VCGeoBoundingBox2D placed = relativeBox.Plus(box.min);
    if (!box.ContainsBox(placed)) return false;
    textBox = placed;
    return true;
}

bool VCUIRendererInputField::IsDrawRecordStale() const
{
    if (!model) return false;
    // drawCounter already points past the last draw, so its low bit picks the older record: after
    // draws 0 and 1 the counter is 2, and record 0 is compared.
    const DrawRecord& shown = records[drawCounter & 1];
    return shown.editing != (model->IsEditing() ? 1 : 0) ||
           shown.caretPixels != model->GetCaretOffset() || shown.length != model->GetLength();
}

bool VCUIRendererInputField::Draw(uint32_t pictureState)
{
    if (model) {
        // Written before any early return, so the record is refreshed even when the draw stops
        // further down.
        DrawRecord& record = records[drawCounter & 1];
        record.caretPixels = model->GetCaretOffset();
        record.editing = model->IsEditing() ? 1 : 0;
        record.length = model->GetLength();
    }
    ++drawCounter;

    VCFontRenderer* font = useEnabledFont == 1 ? enabledFont : disabledFont;
    // Without a background picture the base returns false, and neither text nor caret is drawn.
    if (!VCUIRendererShadow::Draw(pictureState)) return false;
    // A disabled field shows its background only.
    if (useEnabledFont == 0) {
        CurrentSlot() = 0;
        return false;
    }
    if (!model || !font || !drawManager) return false;

    // Half the spare height centres the line vertically: a box 20 high with a line height of 14
    // gives a lift of 3.
    const float lift =
        (textBox.max.y - textBox.min.y - static_cast<float>(font->GetLineHeight())) * 0.5f;
    const int32_t caret = static_cast<int32_t>(model->GetCaretOffset());
    const int32_t width = static_cast<int32_t>(textBox.max.x - textBox.min.x);
    // A caret beyond the box scrolls the text left so that the caret sits at its right edge.
    const int32_t shift = caret >= width ? width - caret : 0;
    const std::u16string left = model->GetVisibleText(VCUIInputFieldText::kBeforeCaret,
                                                      static_cast<uint32_t>(caret + shift));
    const std::u16string right = model->GetVisibleText(
        VCUIInputFieldText::kAfterCaret, static_cast<uint32_t>(width - caret - shift));
    const VCGeoPoint2D pen(textBox.min.x, textBox.min.y + lift);
    font->DrawText(left + right, target, pen);

    const bool editing = model->IsEditing();
    if (showLabel == 1 && !editing) {
        const float labelX = textBox.max.x - static_cast<float>(font->MeasureText(label));
        font->DrawText(label, target, VCGeoPoint2D(labelX, textBox.min.y + lift));
    }
    if (editing) {
        // The text is already on the target here, so a missing caret picture returns false with
        // the text still drawn.
        VCSurfaceId caretSurface = 0;
        if (!resourceManager ||
            !resourceManager->GetSurface(resourceId, kCaretPicture, caretSurface)) {
            ReportMessage(0, kSource, __LINE__, kNoCaret);
            return false;
        }
        VCGeoBoundingBox2D caretBox(
            VCGeoPoint2D(textBox.min.x + static_cast<float>(caret + shift), textBox.min.y),
            static_cast<float>(drawManager->GetSurfaceWidth(caretSurface)),
            static_cast<float>(drawManager->GetSurfaceHeight(caretSurface)));
        caretBox.AddInPlace(caretOffset);
        drawManager->BlitBlended(caretSurface, nullptr, target, &caretBox, kCaretColor,
                                 kCaretPercent, kVCBlitColorKey);
    }
    return true;
}
