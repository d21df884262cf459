// The sample mission's conversation and map window: the minimap's frame and marker pictures, the
// dialogue panel's frame pieces, the dialogue font, the line texts and voice names, the voices
// themselves, the level's dialogue hunk and the script steps that start the dialogue.
#pragma once

#include "LevelWriter/LevelBytes.h"
#include "ResourceBuilder/ResourceFileWriter.h"
#include "ScriptCompiler/ScriptTypes/VMQuad.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class SampleDialogue {
public:
    static constexpr uint32_t kLineTexts = 7100;
    static constexpr uint32_t kVoiceNames = 7101;
    static constexpr uint32_t kScriptTexts = 7102;
    // The mission-end screen's closing texts: the victory's title and text, then the defeat's
    // title and the texts of the engine's own defeats (a member fallen, a civilian dead).
    static constexpr uint32_t kClosingTexts = 7103;
    static constexpr uint32_t kVictoryCount = 2;
    // The closing text the level script chooses at its start and again when it answers won:
    // the victory's, since the engine chooses its own on a defeat.
    static constexpr int32_t kVictoryText = 1;
    // The ridge's briefing, its second dialogue: voiceless lines read at the mission's start.
    static constexpr int32_t kRidgeBriefing = 1;
    // The camp's and the town's own line and closing texts; their briefing is their dialogue 0.
    static constexpr uint32_t kCampLineTexts = 7104;
    static constexpr uint32_t kCampClosingTexts = 7105;
    static constexpr uint32_t kTownLineTexts = 7106;
    static constexpr uint32_t kTownClosingTexts = 7107;
    // The closing text of the camp's and the town's own defeat (the prisoner, Don Esteban dead),
    // behind the engine's two.
    static constexpr int32_t kFallenText = 3;
    static constexpr int32_t kOwnDefeatText = 5;
    // Each mission's objective texts (ridge, camp, town), the table the mission menu lists them
    // from: its script's objectives in the order of their ids.
    static constexpr uint32_t kRidgeObjectives = 7108;
    static constexpr uint32_t kCampObjectives = 7109;
    static constexpr uint32_t kTownObjectives = 7110;
    static constexpr const char* kFont = "data/interface/fonts/dialog.fnt";
    // The one dialogue: Brannock's voiced greeting.
    static constexpr const char* kVoice = "data/interface/dialogs/greeting.wav";
    static constexpr uint32_t kVoiceFrames = 4410;
    static constexpr uint32_t kSpeaker = 1;
    // The hour-glass period (25 ticks each) in which the level script starts the greeting:
    // well into the mission, after the posse has found its feet.
    static constexpr uint32_t kGreetingPeriod = 100;

    // The pictures and voice names, into the interface's resource file.
    static bool AddResources(ResourceFileWriter& writer);
    // The line, script and closing texts, into the texts' resource file.
    static bool AddTexts(ResourceFileWriter& writer);
    // The font and the voices.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> Files();
    static LevelBytes Hunk();
    // The camp's and the town's hunks: the briefing and the closing texts.
    static LevelBytes CampHunk();
    static LevelBytes TownHunk();
    // The objective texts of each mission (ridge, camp, town), as the texts' file has them.
    static std::vector<std::u16string> Objectives(int mission);
    // The lines of each mission's briefing (ridge, camp, town), as the texts' file has them.
    static const std::vector<std::u16string>& BriefingLines(int mission);
    // The hour-glass's steps (its period in the first cell, a second cell free): in the greeting
    // period, a recorded sequence that plays dialogue 0. The quads are the class's from index 0.
    static void AppendGreetingQuads(std::vector<VMQuad>& quads);
    // The briefing's steps: a recorded sequence that plays that dialogue. Uses the first cell.
    static void AppendBriefingQuads(std::vector<VMQuad>& quads, int32_t dialogue);
};
