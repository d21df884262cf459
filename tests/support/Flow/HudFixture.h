// A mission whose level holds posse members given as an "ELEM" hunk, with the head-up display's
// pictures of our resource builder, and one frame of the display as the run loop gives it: its
// events, the record's mode and the world's selection (as the orders leave them), the refresh.
#pragma once

#include "CatalogueBuilder/CatalogueWriter.h"
#include "Flow/MWGame.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "Posse/MWElementActorPC.h"
#include "ResourceBuilder/HudPictureGroups.h"
#include "ResourceBuilder/UiPictureGroups.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Posse/CharacterLevelSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace missionrun {

class HudFixture : public MissionRunFixture {
protected:
    // Writes the level `name` with these members and the display's pictures, and makes the game.
    void MakeHudMission(const char* scratchPrefix, const char* name, const LevelBytes& members)
    {
        EnterScratchFolder(scratchPrefix);
        GameSettings::Current().levelsFolder = "levels";
        std::filesystem::create_directories("levels");
        ASSERT_TRUE(CatalogueWriter::WriteSampleCatalogueFiles("."));
        ASSERT_TRUE(charactertest::WriteCharacterSprite());
        HunkFile level;
        level.Hunk("ELEM", members);
        ASSERT_TRUE(level.Save(std::string("levels/") + name + ".mwd"));
        StartRunLoopServices();
        ResourceFileWriter writer;
        ASSERT_TRUE(
            UiPictureGroups::AddAll(writer, 180, 118, 40, 40, HudPictureGroups::kPanelContents));
        ASSERT_TRUE(HudPictureGroups::AddAll(writer));
        ASSERT_TRUE(writer.WriteFile("hud.res"));
        ASSERT_TRUE(resources->LoadResourceFile("hud.res"));
        MWGame& made = Make(name);
        ASSERT_TRUE(made.levelLoaded);
        g = &made;
        world = made.engine;
        input.memberHealth.fill(100);
    }

    // Only these members selected in the world and in the record.
    void Select(uint16_t mask)
    {
        world->SelectByMask(MWEngine::kSelectNone);
        if (mask != 0) world->SelectByMask(mask);
        input.selectionMask = mask;
    }
    void Frame(std::vector<VCUIEvent> events = {})
    {
        for (size_t i = 0; i + 1 < events.size(); ++i) events[i].next = &events[i + 1];
        g->HandleHUDEvents(events.empty() ? nullptr : events.data(), input, g->translator);
        input.actionMode = g->actionType;
        input.selectionMask = 0;
        for (uint16_t bit : MWEngine::kPosseBits)
            if (MWElementActorPC* member = world->GetMember(bit);
                member && world->SeekSelected(member))
                input.selectionMask = static_cast<uint16_t>(input.selectionMask | bit);
        g->RefreshHUD(input, g->translator);
    }
    static VCUIEvent Event(uint32_t kind, void* source, uint32_t value = 0)
    {
        VCUIEvent e;
        e.kind = kind;
        e.source = source;
        e.value = value;
        return e;
    }
    // The content the panel shows or moves to.
    uint32_t Shown() const
    {
        return g->panel.pending ? g->panel.nextContent : g->panel.currentContent;
    }
    // The checked action button, 1 to 5, or 0.
    int Checked() const
    {
        for (size_t i = 0; i < g->actionButtons.size(); ++i)
            if (g->actionButtons[i].IsChecked()) return static_cast<int>(i + 1);
        return 0;
    }

    MWGame* g = nullptr;
    MWEngine* world = nullptr;
    GameInput input;
};

} // namespace missionrun
