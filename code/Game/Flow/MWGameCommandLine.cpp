// The run loop's part of the typed command line: its character source and its screen, the print
// page shown on black while the line is open (the world is not drawn then).
#include "Flow/MWGame.h"

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <string>

namespace {

// The page's distance from the screen's top left corner, and what marks the typed line.
constexpr float kPageMargin = 8.0f;
constexpr const char* kPrompt = "> ";
constexpr const char* kCursor = "_";

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

} // namespace

char MWGame::NextTypedCharacter() { return input != nullptr ? input->TakeTypedCharacter() : 0; }

void MWGame::ShowCommandLine()
{
    if (drawManager == nullptr) return;
    drawManager->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
    VCFontRenderer* font = engine != nullptr ? engine->titBits.GetFontRenderer() : nullptr;
    if (font == nullptr) return;
    const VCPrintPage& page = drawManager->GetPrintPage();
    const float lineHeight = static_cast<float>(std::max(font->GetLineHeight(), 1));
    // The last messages, oldest first, then the line being typed under them.
    VCGeoPoint2D pen(kPageMargin, kPageMargin);
    for (const std::string& message : page.GetMessages()) {
        font->DrawText(Widen(message), kVCScreenSurfaceId, pen);
        pen.y += lineHeight;
    }
    font->DrawText(Widen(kPrompt + page.GetLine() + kCursor), kVCScreenSurfaceId, pen);
}
