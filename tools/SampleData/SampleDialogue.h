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
    // The closing text the level script chooses at its start: the victory's, since the engine
    // chooses its own on a defeat.
    static constexpr int32_t kVictoryText = 1;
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
    // The hour-glass's steps (its period in the first cell, a second cell free): in the greeting
    // period, a recorded sequence that plays dialogue 0. The quads are the class's from index 0.
    static void AppendGreetingQuads(std::vector<VMQuad>& quads);
};
