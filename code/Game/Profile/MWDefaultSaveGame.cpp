/*
 * Presents the start of a mission as an entry among the saved games. The title is worked out once,
 * at construction, from the campaign's section names, while the caption is built anew for each
 * drawing. Open lends the entry a font renderer, DrawEntry draws with it, and Close lets go of it.
 */
#include "Profile/MWSaveGame.h"

#include "Platform/Shell.h"
#include "Profile/MWCampaign.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"

#include <cstdio>

namespace {

// The caption above a mission-start entry's number.
constexpr uint32_t kStartCaptionGroup = 202;
constexpr uint32_t kStartCaptionIndex = 160;
// The demo edition numbers no missions.
constexpr int32_t kDemoEdition = 2;

std::u16string Widen(const std::string& text)
{
    std::u16string wide;
    wide.reserve(text.size());
    // Through unsigned char, so that a byte such as 0xE9 becomes 0x00E9 and is not sign-extended
    // to 0xFFE9.
    for (const char c : text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return wide;
}

// The campaign has to be loaded before the entry is made. Without one, or with an index outside
// its missions, the title falls back to a number counted from 1: index 5 gives "Level 6".
std::u16string MissionTitle(int32_t missionIndex)
{
    const MWCampaign* campaign = MWCampaign::Instance();
    const size_t missions = campaign != nullptr ? campaign->missions.size() : 0;
    if (missionIndex >= 0 && static_cast<size_t>(missionIndex) < missions) {
        const std::string& name = campaign->missions[static_cast<size_t>(missionIndex)].sectionName;
        // A longer section name does not fit the title's room: the title stays empty.
        return name.size() < 64 ? Widen(name) : std::u16string();
    }
    char text[32];
    std::snprintf(text, sizeof text, "Level %i", missionIndex + 1);
    return Widen(text);
}

} // namespace

MWDefaultSaveGame::MWDefaultSaveGame(MWSaveGameRegistry* registryArgument, int32_t missionArgument)
    : MWSaveGame(registryArgument, missionArgument, MissionTitle(missionArgument))
{}

// The renderer is only borrowed and must live until Close.
bool MWDefaultSaveGame::Open(VCFontRenderer* renderer)
{
    fontRenderer = renderer;
    isOpen = 1;
    return true;
}

void MWDefaultSaveGame::Close()
{
    isOpen = 0;
    fontRenderer = nullptr;
}

// Two lines: the caption from the resources, then the mission number counted from 1, so index 4
// gives "05". Without a resource manager the first line is empty.
std::u16string MWDefaultSaveGame::GetEntryText() const
{
    std::u16string caption;
    if (VCResourceManager::gInstance != nullptr)
        VCResourceManager::gInstance->GetText(kStartCaptionGroup, kStartCaptionIndex, caption);
    caption.push_back(u'\n');
    if (Edition == kDemoEdition) {
        caption += u"demo";
    } else {
        char number[16];
        std::snprintf(number, sizeof number, "%02i", missionIndex + 1);
        for (const char* at = number; *at != '\0'; ++at) caption.push_back(char16_t(*at));
    }
    // The text's buffer holds 512 characters.
    if (caption.size() > 511) caption.resize(511);
    return caption;
}

bool MWDefaultSaveGame::DrawEntry(VCSurfaceId destination, const VCGeoBoundingBox2D& box)
{
    // An entry that is not open draws nothing, and that is no failure.
    if (fontRenderer == nullptr) return true;
    // A margin of 5 on each side: a box from 10 to 110 leaves 15 to 105 for the text.
    const VCGeoBoundingBox2D inner(box.min.x + 5, box.min.y + 5, box.max.x - 5, box.max.y - 5);
    fontRenderer->DrawTextInBox(GetEntryText(), destination, inner, 1, 0);
    return true;
}
