// The dialogue window's framed panel: the screen or the game view behind it, the frame pieces
// blended over it, and the text box inside.
#include "UI/MWDialogue.h"

#include "Sound/MWSound.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCFramePannelFX.h"

namespace {

// The frame's middle column fills the pixels between the two ends' widths.
constexpr uint16_t kMiddleStart = 90;
constexpr uint16_t kMiddleEnd = 972;
// The text box inside the panel: from its corner + (90, 5) to its far corner - (18, 10).
constexpr float kTextLeft = 90.0f;
constexpr float kTextTop = 5.0f;
constexpr float kTextRight = 18.0f;
constexpr float kTextBottom = 10.0f;

VCGeoBoundingBox2D PanelBox()
{
    return VCGeoBoundingBox2D(MWDialogue::kPanelLeft, MWDialogue::kPanelTop,
                              MWDialogue::kPanelLeft + MWDialogue::kPanelWidth,
                              MWDialogue::kPanelTop + MWDialogue::kPanelHeight);
}

} // namespace

bool MWDialogue::OpenPanel()
{
    frameCounter = 0;
    const bool built = BuildPanel(kVCScreenSurfaceId, true);
    LayoutText();
    SetBox(panelBox);
    const Dialogue* dialogue = Current();
    if (VCFramePannelFX::gInstance != nullptr && dialogue != nullptr && dialogue->LineCount() != 0)
        VCFramePannelFX::gInstance->SetSpeakerLevel(dialogue->speakers[0], 0.0f, 0);
    playing = 1;
    currentLine = 0;
    voiceStarted = voiceless = 0;
    if (MWSound* sound = MWSound::Get()) sound->DuckForDialogue();
    return built;
}

bool MWDialogue::RebuildPanel()
{
    if (playing == 0) return false;
    VCDrawManager* draw = VCDrawManager::gInstance;
    const VCSurfaceId view = draw != nullptr ? draw->GetViewSurfaceId() : 0;
    const bool built =
        BuildPanel(view != kVCInvalidSurfaceId && view != 0 ? view : kVCScreenSurfaceId, false);
    // The resolution may have changed: the font's surfaces are made again.
    ResetFont();
    LayoutText();
    SetBox(panelBox);
    return built;
}

bool MWDialogue::BuildPanel(VCSurfaceId background, bool throughScratch)
{
    DeletePanel();
    panelBox = PanelBox();
    VCDrawManager* draw = VCDrawManager::gInstance;
    if (draw == nullptr) return false;
    const VCSurfaceId panel = draw->CreateSurface(kPanelWidth, kPanelHeight, 0);
    if (panel == kVCInvalidSurfaceId) return false;
    panelSurface = panel;
    draw->Blit(background, &panelBox, panelSurface, nullptr, 0);
    if (!throughScratch) {
        DrawFrame(panelSurface, true);
        return true;
    }
    const VCSurfaceId scratch = draw->CreateSurface(kPanelWidth, kPanelHeight, 0);
    if (scratch == kVCInvalidSurfaceId) return false;
    DrawFrame(scratch, false);
    draw->BlitBlended(scratch, nullptr, panelSurface, nullptr, kBlendColor, kBlendPercent, 0);
    draw->DeleteSurface(scratch);
    return true;
}

void MWDialogue::DrawFrame(VCSurfaceId target, bool blendEach)
{
    VCDrawManager* draw = VCDrawManager::gInstance;
    VCResourceManager* resources = VCResourceManager::gInstance;
    if (draw == nullptr || resources == nullptr) return;
    // A width of 0 draws the piece at its own size; the middle columns fill the full height.
    const auto place = [&](int32_t piece, float left, float width) {
        VCSurfaceId surface = 0;
        if (!resources->GetSurface(kFrameGroup, piece, surface) || surface == 0) return;
        const bool ownSize = width <= 0.0f;
        const float w = ownSize ? draw->GetSurfaceWidth(surface) : width;
        const float h = ownSize ? draw->GetSurfaceHeight(surface) : kPanelHeight;
        const VCGeoBoundingBox2D to(left, 0.0f, left + w, h);
        if (blendEach)
            draw->BlitBlended(surface, nullptr, target, &to, kBlendColor, kBlendPercent, 0);
        else
            draw->Blit(surface, nullptr, target, &to, 0);
    };
    place(0, 0.0f, 0.0f);
    VCSurfaceId right = 0;
    if (resources->GetSurface(kFrameGroup, 2, right) && right != 0)
        place(2, static_cast<float>(kPanelWidth - draw->GetSurfaceWidth(right)), 0.0f);
    for (uint16_t x = kMiddleStart; x < kMiddleEnd; ++x) place(1, x, 1.0f);
}

void MWDialogue::DeletePanel()
{
    if (panelSurface != 0 && VCDrawManager::gInstance != nullptr)
        VCDrawManager::gInstance->DeleteSurface(panelSurface);
    panelSurface = 0;
}

void MWDialogue::ResetFont()
{
    m_renderer.reset();
    m_font.reset();
}

void MWDialogue::LayoutText()
{
    textBox = VCGeoBoundingBox2D(panelBox.min.x + kTextLeft, panelBox.min.y + kTextTop,
                                 panelBox.max.x - kTextRight, panelBox.max.y - kTextBottom);
    if (m_renderer != nullptr || VCDrawManager::gInstance == nullptr) return;
    auto font = std::make_unique<VCFont>();
    // A missing font leaves the lines unwritten; the voices and the timing go on.
    if (!font->Load(kFontName)) return;
    m_font = std::move(font);
    m_renderer = std::make_unique<VCFontRenderer>(m_font.get(), 0);
}
