#include "View/MWTitBit.h"

#include "Common/SerializePlaceholderTag.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Text/VCFontRenderer.h"

bool MWTitBit::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "TITB"); }

// ---------------------------------------------------------------------------------------------
// The frame pass.

namespace {

const char* const kTooltipFont = "Data\\Interface\\Fonts\\tooltips.fnt";

} // namespace

MWTitBit::MWTitBit()
{
    auto loaded = std::make_unique<VCFont>();
    // A missing font leaves the texts undrawn; the mission goes on.
    if (!loaded->Load(kTooltipFont)) return;
    m_font = std::move(loaded);
    if (VCDrawManager::gInstance != nullptr)
        m_renderer = std::make_unique<VCFontRenderer>(m_font.get(), 0);
}

MWTitBit::~MWTitBit()
{
    // The renderer's surfaces go before its font.
    m_renderer.reset();
}

uint16_t MWTitBit::GetLineHeight()
{
    return m_font != nullptr ? static_cast<uint16_t>(m_font->GetColorSheet().GetHeight()) : 0;
}
