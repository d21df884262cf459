// The dialogue window without a screen: line timing by voice, by countdown and by the skip
// key, the speaking face, the waiting step, the level hunk and the save block. Voices are short
// tones played by a device-less mixer.
#include "UI/MWDialogue.h"

#include "AI/MWSequenceElement.h"
#include "LevelWriter/DialogueHunkWriter.h"
#include "Platform/Mixer.h"
#include "ResourceBuilder/ResourceFileWriter.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/UI/VCFramePannelFX.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "support/ReportCollector.h"
#include "support/Sound/SoundFiles.h"
#include "support/Sound/SoundStage.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace {

constexpr uint32_t kTexts = 600;
constexpr uint32_t kVoices = 601;
// An index into the 256-byte key array that PressSkip hands to the keyboard, and the value the
// dialogue is told to listen for.
constexpr uint16_t kSkipKey = 57;
constexpr uint32_t kNoVoice = MWDialogue::kNoVoice;

using Line = DialogueHunkWriter::Line;

// Not reset between tests. That does no harm, since each read moves it on by 1000 and the tests
// use no absolute time.
uint32_t gClock = 0;

// Wires a dialogue to a real sound object on a mixer without a device. Two clocks run apart: Draw
// advances the dialogue by a frame, Mix advances the voices by a buffer, and a test chooses how
// they interleave.
class DialogueTest : public WorkingFolder {
protected:
    void SetUp() override
    {
        // The base comes first here and last in TearDown, because the relative paths below belong
        // to the folder it manages.
        WorkingFolder::SetUp();
        std::filesystem::create_directories("data/interface/dialogs");
        // A voice of 441 frames (a fiftieth of a second) and one of the same length.
        SoundFiles::Tone(441).WriteTo("data/interface/dialogs/hello.wav");
        SoundFiles::Tone(441).WriteTo("data/interface/dialogs/bye.wav");
        ResourceFileWriter writer;
        // Ids count from 0 in the order given: text 0 is "Howdy." and text 1 "So long."; in the
        // same way voice 0 is hello.wav and voice 1 bye.wav.
        ASSERT_TRUE(writer.AddText(kTexts, {u"Howdy.", u"So long."}));
        ASSERT_TRUE(writer.AddSounds(kVoices, {"dialogs\\hello.wav", "dialogs\\bye.wav"}));
        ASSERT_TRUE(writer.WriteFile("dialogue.res"));
        ASSERT_TRUE(resources.LoadResourceFile("dialogue.res"));
        stage.emplace();
        sound = std::make_unique<MWSound>(0);
        // The stage works on the sound object by reference, so it is started once the object
        // exists and stopped before it is destroyed.
        stage->Start(*sound);
        dialogue.textResource = kTexts;
        dialogue.voiceResource = kVoices;
        dialogue.skipKey = kSkipKey;
        // Every pass a second later: no release counts as a double press.
        keyboard.SetClock([] { return gClock += 1000; });
        keyboard.Update(nullptr);
    }
    void TearDown() override
    {
        // The order matters: stop the stage while the sound object still lives, then destroy the
        // sound, then the stage it was playing on.
        stage->Stop();
        sound.reset();
        stage.reset();
        WorkingFolder::TearDown();
    }

    // Dialogues of the given lines (speaker, text id, voice id).
    void Give(const std::vector<std::vector<Line>>& dialogues)
    {
        dialogue.dialogues.clear();
        for (const std::vector<Line>& lines : dialogues) {
            MWDialogue::Dialogue& d = dialogue.dialogues.emplace_back();
            for (const Line& line : lines) {
                // The three vectors run in parallel: entry n of each belongs to line n, so they
                // must grow together.
                d.speakers.push_back(static_cast<uint16_t>(line.speaker));
                d.textIds.push_back(line.textId);
                d.voiceIds.push_back(line.voiceId);
            }
        }
    }
    // Play, then the two frames that open the panel (the second one starts the first line).
    void PlayAndOpen(uint16_t index)
    {
        // A failing ASSERT leaves this helper only, and the calling test goes on after it.
        ASSERT_TRUE(dialogue.Play(index));
        dialogue.Draw();
        // The first Draw is spent on opening, so playing is still 0 after it.
        EXPECT_EQ(dialogue.playing, 0);
        dialogue.Draw();
        ASSERT_EQ(dialogue.playing, 1);
    }
    // Runs frames until the dialogue is idle; answers how many (at most limit).
    int FramesUntilIdle(int limit = 1000)
    {
        int frames = 0;
        // The limit keeps a dialogue that never ends from hanging the test; an answer equal to it
        // means the dialogue did not finish. One that is idle already answers 0.
        while (!dialogue.IsIdle() && frames < limit) {
            dialogue.Draw();
            ++frames;
        }
        return frames;
    }
    // Mixes one buffer so the voices advance and their ends are noted.
    static void Mix()
    {
        // Four bytes per frame of the buffer. The flush before the callback lets voices just
        // started take part in this buffer, and the one after it carries out what the mixing
        // queued.
        std::vector<uint8_t> out(kMixerBufferFrames * 4);
        MixerFlushCommands();
        MixerAudioCallback(nullptr, out.data(), static_cast<int>(out.size()));
        MixerFlushCommands();
    }
    // The skip key pressed and released: its release is this pass's event.
    void PressSkip()
    {
        std::array<uint8_t, 256> keys{};
        keys[kSkipKey] = 1;
        // Two updates are needed, since a release exists only after a press. ProcessInput has to
        // follow at once: a further keyboard update would replace the release as the current
        // event.
        keyboard.Update(keys.data());
        keys[kSkipKey] = 0;
        keyboard.Update(keys.data());
        VCUIInputState state;
        state.keyboard = &keyboard;
        EXPECT_EQ(dialogue.ProcessInput(&state), nullptr);
    }

    VCResourceManager resources;
    std::optional<SoundStage> stage;
    std::unique_ptr<MWSound> sound;
    // The panel is not handed to the dialogue anywhere here, yet its speaker fields follow the
    // dialogue. It has to exist while a dialogue plays.
    VCFramePannelFX panel;
    MWDialogue dialogue;
    VCUIKeyboard keyboard{500};
};

} // namespace

TEST_F(DialogueTest, AVoicelessLineStays76FramesAndReleasesTheWaitingStep)
{
    Give({{{2, 0, kNoVoice}}});
    MWSequenceElement step;
    step.state = MWSequenceElement::kRunning;
    // Handed over before Play. When the dialogue ends, the step goes from running to done and the
    // dialogue drops its pointer.
    dialogue.SetWaitingElement(&step);
    PlayAndOpen(0);
    EXPECT_EQ(panel.speakerMode, 1);
    EXPECT_EQ(panel.speaker, 2u);
    // Opening the dialogue ducks the effects; the end of this test follows them back to 1.0.
    EXPECT_FLOAT_EQ(sound->geometry.fxFactor, 0.3f);
    // The opening frame showed the line first; 75 more frames.
    EXPECT_EQ(FramesUntilIdle(), 75);
    EXPECT_EQ(step.state, MWSequenceElement::kDone);
    EXPECT_EQ(dialogue.waitingStep, nullptr);
    EXPECT_EQ(panel.speakerMode, 0);
    // The volumes come back in the next frame.
    EXPECT_FLOAT_EQ(sound->geometry.fxFactor, 0.3f);
    dialogue.Draw();
    EXPECT_FLOAT_EQ(sound->geometry.fxFactor, 1.0f);
}

TEST_F(DialogueTest, AVoicedLineEndsWithItsVoice)
{
    Give({{{1, 0, 0}, {3, 1, 1}}});
    PlayAndOpen(0);
    EXPECT_EQ(dialogue.voiceStarted, 1);
    EXPECT_FALSE(sound->IsSpeechFinished());
    // The voice plays on for as many frames as it takes.
    for (int i = 0; i < 10; ++i) dialogue.Draw();
    EXPECT_EQ(dialogue.currentLine, 0);
    for (int i = 0; i < 3; ++i) Mix();
    dialogue.Draw();
    EXPECT_EQ(dialogue.currentLine, 1);
    dialogue.Draw();
    EXPECT_EQ(dialogue.voiceStarted, 1);
    EXPECT_EQ(panel.speaker, 3u);
    for (int i = 0; i < 3; ++i) Mix();
    dialogue.Draw();
    // After the last line the Draw that notices the voice's end also makes the dialogue idle.
    EXPECT_TRUE(dialogue.IsIdle());
}

TEST_F(DialogueTest, AVoiceThatCannotPlayKeepsTheVoicelessTiming)
{
    // Voice 7 names no file of the voice list.
    Give({{{1, 0, 7}}});
    PlayAndOpen(0);
    // The list holds voices 0 and 1. With no voice started, the countdown has to end the line;
    // waiting for speech would have nothing to wait for.
    EXPECT_EQ(dialogue.voiceStarted, 0);
    EXPECT_EQ(FramesUntilIdle(), 75);
}

TEST_F(DialogueTest, SkippingTheLastLineEndsAtOnceAndRestoresTheVolumes)
{
    // Voiced, voiceless and voiced again, so skipping is tried out of both kinds of line and on
    // the last one.
    Give({{{1, 0, 0}, {2, 1, kNoVoice}, {3, 0, 1}}});
    MWSequenceElement step;
    step.state = MWSequenceElement::kRunning;
    dialogue.SetWaitingElement(&step);
    PlayAndOpen(0);
    PressSkip();
    // ProcessInput itself advances the line and stops the voice, before any Draw. The new line's
    // voice or countdown starts with the Draw below.
    EXPECT_EQ(dialogue.currentLine, 1);
    EXPECT_TRUE(sound->IsSpeechFinished());
    dialogue.Draw();
    EXPECT_EQ(dialogue.voiceless, 1);
    // A skipped voice-less line leaves no countdown to the next: it starts with its voice.
    PressSkip();
    dialogue.Draw();
    EXPECT_EQ(dialogue.currentLine, 2);
    EXPECT_EQ(dialogue.voiceless, 0);
    EXPECT_EQ(dialogue.voiceStarted, 1);
    EXPECT_FLOAT_EQ(sound->geometry.fxFactor, 0.3f);
    PressSkip();
    // No Draw follows the last skip, so ending the dialogue, releasing the step, restoring the
    // volumes and freeing the panel surface all happen within ProcessInput. After a natural end
    // the volumes come back one frame later.
    EXPECT_TRUE(dialogue.IsIdle());
    EXPECT_EQ(step.state, MWSequenceElement::kDone);
    EXPECT_FLOAT_EQ(sound->geometry.fxFactor, 1.0f);
    EXPECT_EQ(dialogue.panelSurface, 0u);
}

TEST_F(DialogueTest, InvalidDialoguesAreRefused)
{
    Give({{{1, 0, kNoVoice}}, {}});
    ReportCollector reports;
    // The index equal to the count, and a dialogue without lines.
    for (uint16_t index : {2, 1}) {
        EXPECT_FALSE(dialogue.Play(index)) << index;
        EXPECT_TRUE(dialogue.IsIdle()) << index;
    }
    // One report for each refused call.
    EXPECT_EQ(reports.Count("Trying to play an invalid dialogue"), 2);
    EXPECT_EQ(panel.speakerMode, 0);
}

TEST_F(DialogueTest, TheMouthMovesEveryThirdFrame)
{
    Give({{{4, 0, kNoVoice}}});
    PlayAndOpen(0);
    // Read after the opening frame, so the first entry already belongs to frame counter 0.
    std::vector<uint32_t> steps = {panel.blendStep};
    for (int i = 0; i < 7; ++i) {
        dialogue.Draw();
        steps.push_back(panel.blendStep);
    }
    // The frame counter before each frame: 0 (the opening frame), 1, 2, 3 ...
    EXPECT_EQ(steps, (std::vector<uint32_t>{1, 1, 1, 4, 4, 4, 7, 7}));
    // The opening frame and the seven in the loop make 8. The first of the two Draws in
    // PlayAndOpen, when nothing played yet, is not counted.
    EXPECT_EQ(dialogue.frameCounter, 8u);
}

TEST_F(DialogueTest, StopForgetsTheStepSoALoadedDialogueNeverReleasesIt)
{
    Give({{{1, 0, kNoVoice}}});
    // On the heap so that it can be freed below while the dialogue lives on, as a load would do.
    auto step = std::make_unique<MWSequenceElement>();
    step->state = MWSequenceElement::kRunning;
    dialogue.SetWaitingElement(step.get());
    PlayAndOpen(0);
    // The save of the playing dialogue, then the run loop's stop before a load.
    {
        VCFile file;
        ASSERT_EQ(file.Open("block.bin", VCFile::ModeWrite), 0);
        ASSERT_TRUE(dialogue.Serialize(file));
    }
    // Stop has to come before the step is freed: it drops the pointer, and a later end of the
    // dialogue would otherwise write kDone into freed memory.
    EXPECT_TRUE(dialogue.Stop());
    EXPECT_TRUE(dialogue.IsIdle());
    EXPECT_EQ(panel.speakerMode, 0);
    // The load frees the old world's steps; the loaded dialogue plays to its end.
    step.reset();
    {
        VCFile file;
        ASSERT_EQ(file.Open("block.bin", VCFile::ModeRead), 0);
        ASSERT_TRUE(dialogue.Serialize(file));
    }
    EXPECT_EQ(dialogue.playing, 1);
    // One more than the usual 75, because no frame of the loaded line was spent in PlayAndOpen:
    // the line runs its full 76 frames in this loop.
    EXPECT_EQ(FramesUntilIdle(), 76);
}

TEST_F(DialogueTest, TheSaveBlockRoundTripsAndRefusesLinesTheLevelLacks)
{
    Give({{{1, 0, kNoVoice}}, {{1, 0, kNoVoice}, {2, 1, kNoVoice}}});
    dialogue.playing = 1;
    dialogue.currentDialogue = 1;
    dialogue.currentLine = 1;
    dialogue.panelBox = VCGeoBoundingBox2D(16, 9, 1004, 144);
    auto write = [&](MWDialogue& from) {
        VCFile file;
        EXPECT_EQ(file.Open("block.bin", VCFile::ModeWrite), 0);
        EXPECT_TRUE(from.Serialize(file));
    };
    write(dialogue);
    const std::vector<uint8_t> bytes = LevelBytes::ReadFile("block.bin");
    // One byte for playing, two for the dialogue, two for the line and sixteen for the box make
    // 21. The offsets 0, 1 and 3 in the cases below rest on this layout.
    ASSERT_EQ(bytes.size(), 21u);
    auto read = [&](const std::vector<uint8_t>& block) {
        LevelBytes::WriteFile("in.bin", block);
        VCFile file;
        EXPECT_EQ(file.Open("in.bin", VCFile::ModeRead), 0);
        return dialogue.Serialize(file);
    };
    dialogue.playing = 0;
    dialogue.currentLine = 0;
    ASSERT_TRUE(read(bytes));
    EXPECT_EQ(dialogue.playing, 1);
    EXPECT_EQ(dialogue.currentDialogue, 1);
    EXPECT_EQ(dialogue.currentLine, 1);
    EXPECT_EQ(dialogue.panelBox.min, VCGeoPoint2D(16, 9));
    EXPECT_EQ(dialogue.panelBox.max, VCGeoPoint2D(1004, 144));
    write(dialogue);
    // Writing the loaded state again must give the same bytes, which also covers fields not
    // compared one by one.
    EXPECT_EQ(LevelBytes::ReadFile("block.bin"), bytes);

    ReportCollector reports;
    // The value 2 equals the count in both refused cases, the first index out of range. In the
    // idle case both numbers read 0x0909 = 2313 and are accepted, since they are not used while
    // nothing plays.
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> values;
        bool loads;
    } cases[] = {
        {"dialogue past the list", 1, {2, 0}, false},
        {"line past the dialogue", 3, {2, 0}, false},
        {"idle with any numbers", 0, {0, 9, 9, 9, 9}, true},
    };
    for (const Case& c : cases) {
        // Starts from the good block each time, so a single change decides the outcome.
        std::vector<uint8_t> block = bytes;
        std::copy(c.values.begin(), c.values.end(), block.begin() + static_cast<long>(c.at));
        EXPECT_EQ(read(block), c.loads) << c.what;
    }
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(
            read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))))
            << "cut at " << cut;
}

TEST_F(DialogueTest, TheLevelHunkRoundTripsAndHostileHunksFail)
{
    DialogueHunkWriter hunk;
    hunk.textResource = 7;
    hunk.voiceResource = 8;
    // Speaker 0x10002 does not fit 16 bits; the loaded value is expected to be its low half, 2.
    hunk.dialogues = {{{1, 10, kNoVoice}, {0x10002, 11, 3}}, {{5, 12, 4}}};
    hunk.scriptTextResource = 20;
    hunk.scriptTextIds = {21, 22};
    hunk.menuTextResource = 30;
    hunk.menuTextIds = {31};
    hunk.inGameTextResource = 40;
    hunk.inGameFirstIds = {41, 42};
    hunk.inGameFurtherIds = {43};
    auto load = [&](const std::vector<uint8_t>& bytes) {
        LevelBytes::WriteFile("hunk.bin", bytes);
        VCFile file;
        EXPECT_EQ(file.Open("hunk.bin", VCFile::ModeRead), 0);
        return dialogue.LoadHunk(file);
    };
    const std::vector<uint8_t> good = hunk.Build().Data();
    // LoadHunk answers the number of bytes read, and 0 for a hunk it refuses.
    ASSERT_EQ(load(good), good.size());
    ASSERT_EQ(dialogue.GetDialogueCount(), 2);
    EXPECT_EQ(dialogue.dialogues[0].speakers, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(dialogue.dialogues[0].textIds, (std::vector<uint32_t>{10, 11}));
    EXPECT_EQ(dialogue.dialogues[0].voiceIds, (std::vector<uint32_t>{kNoVoice, 3}));
    EXPECT_EQ(dialogue.dialogues[1].voiceIds, (std::vector<uint32_t>{4}));
    EXPECT_EQ(dialogue.textResource, 7u);
    EXPECT_EQ(dialogue.voiceResource, 8u);
    EXPECT_EQ(dialogue.scriptTextResource, 20u);
    EXPECT_EQ(dialogue.scriptTextIds, (std::vector<uint32_t>{21, 22}));
    EXPECT_EQ(dialogue.menuTextResource, 30u);
    EXPECT_EQ(dialogue.menuTextIds, (std::vector<uint32_t>{31}));
    EXPECT_EQ(dialogue.inGameTextResource, 40u);
    // The first and further ids end up in one list. inGameFirstCount = 2 marks the border: entries
    // 0 and 1 are first ids and entry 2 is a further one.
    EXPECT_EQ(dialogue.inGameTextIds, (std::vector<uint32_t>{41, 42, 43}));
    EXPECT_EQ(dialogue.inGameFirstCount, 2u);

    ReportCollector reports;
    // Another version is reported and read on.
    DialogueHunkWriter older = hunk;
    older.version = 3;
    EXPECT_EQ(load(older.Build().Data()), good.size());
    EXPECT_EQ(reports.Count("Version Check Failed on Hunk Dialogue (file version 3, expected "
                            "version 4)."),
              1);

    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    DialogueHunkWriter huge = hunk;
    // Only the count changes; the data stays that of two dialogues. At four bytes each, 0x40000000
    // entries come to 2^32, which is 0 in 32 bits, so a size check multiplied in 32 bits would let
    // this count pass.
    huge.dialogueCountOverride = 0x40000000;
    cases.emplace_back("dialogue count past the bytes", huge.Build().Data());
    auto patched = [&](const char* what, size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        // Writes the value lowest byte first, so 3 becomes 03 00 00 00.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        cases.emplace_back(what, bytes);
    };
    patched("line count past the bytes", 16, 0xFFFFFFF0u);
    // The hunk ends with the count of further ids and its single id 43, four bytes each, so the
    // count lies 8 before the end. Raising it from 1 to 3 asks for two ids that are not there.
    patched("further in-game count past the bytes", good.size() - 8, 3);
    for (size_t cut = 0; cut < good.size(); cut += 1)
        cases.emplace_back(
            "cut at " + std::to_string(cut),
            std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
    for (const auto& [what, bytes] : cases) {
        // Emptied before each load, so that a count of 0 afterwards shows that the refused hunk
        // left no half-read dialogues behind.
        dialogue.dialogues.clear();
        EXPECT_EQ(load(bytes), 0u) << what;
        // A failed hunk leaves the window as it was.
        EXPECT_EQ(dialogue.GetDialogueCount(), 0) << what;
    }
    // At least one report per case; a lower bound is used so that a hunk may be reported more than
    // once.
    EXPECT_GE(reports.Count("Serialize failed reason is"), static_cast<int>(cases.size()));
}
