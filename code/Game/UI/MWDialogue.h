// The mission's conversations: a framed panel across the top of the screen with the current
// line's text, the speaker's face in the portrait panel and the line's voice. The dialogues and
// the level's further text lists come from the level hunk "DLGS". The world owns the window and
// creates it with itself; the mission's run loop hands it input and draws it.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/UI/VCFrameWnd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VCFile;
class VCFont;
class VCFontRenderer;
class MWSequenceElement;

class MWDialogue : public VCFrameWnd {
public:
    static constexpr uint32_t kHunkVersion = 4;
    static constexpr const char* kHunkName = "Hunk Dialogue";
    static constexpr uint32_t kNoVoice = 0xFFFFFFFFu;
    static constexpr uint16_t kVoicelessFrames = 75;
    static constexpr uint16_t kOpenFrames = 2;
    // The panel's frame pieces: left end, middle column, right end.
    static constexpr uint32_t kFrameGroup = 190;
    static constexpr uint16_t kBlendColor = 31;
    static constexpr uint16_t kBlendPercent = 70;
    static constexpr float kPanelLeft = 16.0f;
    static constexpr float kPanelTop = 9.0f;
    static constexpr uint16_t kPanelWidth = 988;
    static constexpr uint16_t kPanelHeight = 135;
    static constexpr const char* kFontName = "Data\\Interface\\Fonts\\dialog.fnt";
    static constexpr const char* kVoiceFolder = "Data\\Interface\\";
    static constexpr const char* kInvalidDialogue = "Trying to play an invalid dialogue";

    // One conversation: its lines as three parallel arrays.
    struct Dialogue {
        std::vector<uint16_t> speakers;
        std::vector<uint32_t> textIds;
        std::vector<uint32_t> voiceIds;
        size_t LineCount() const { return speakers.size(); }
    };

    MWDialogue();
    ~MWDialogue() override;

    // The dialogue window of the running mission; null when none exists.
    static MWDialogue* Instance();

    // The "DLGS" hunk; answers the bytes consumed (0 after a failed read).
    uint32_t LoadHunk(VCFile& file);
    // Starts a dialogue; it opens two frames later. False (reported) for an index outside the
    // list or a dialogue without lines.
    bool Play(uint16_t index);
    // The step that waits for the dialogue's end; released when the dialogue ends.
    void SetWaitingElement(MWSequenceElement* step) { waitingStep = step; }
    // Back to idle at once, without releasing the waiting step (run on load, restart and quit).
    bool Stop();
    // The skip key advances the line. Never answers an event.
    VCUIEvent* ProcessInput(VCUIInputState* state) override;
    // One frame of the dialogue.
    void Draw() override;
    bool OpenPanel();
    // The panel again over the game view (after a menu or a load); only while playing.
    bool RebuildPanel();
    // The text box, and the font and its renderer when they do not exist yet.
    void LayoutText();
    bool Serialize(VCFile& file);

    // No dialogue on screen or about to open.
    bool IsIdle() const { return playing == 0 && openCountdown == 0; }
    uint16_t GetDialogueCount() const { return static_cast<uint16_t>(dialogues.size()); }

    std::vector<Dialogue> dialogues;
    // The TEXT resource of the line texts and the WAVE resource of the voice file names.
    uint32_t textResource = 0;
    uint32_t voiceResource = 0;

    uint8_t playing = 0;
    uint8_t voiceStarted = 0;
    uint8_t voiceless = 0;
    // Set by the run loop after a menu: the next frame draws nothing.
    uint8_t skipOneFrame = 0;
    uint16_t openCountdown = 0;
    uint16_t currentDialogue = 0;
    uint16_t currentLine = 0;
    // Set by the run loop from the key bindings; 0 for none.
    uint16_t skipKey = 0;
    uint16_t voicelessCountdown = 0;
    uint32_t frameCounter = 0;
    MWSequenceElement* waitingStep = nullptr;

    VCSurfaceId panelSurface = 0;
    VCGeoBoundingBox2D panelBox;
    VCGeoBoundingBox2D textBox;

    // The mission menu's objective texts and the resource their ids are read from.
    std::vector<uint32_t> menuTextIds;
    uint32_t menuTextResource = 0;
    // The script texts (shown by the level script, browsed in the view's first debug mode),
    // the in-game texts (the closing texts: the first inGameFirstCount entries, then the
    // others; browsed in the second mode) and the resources their ids are read from.
    std::vector<uint32_t> scriptTextIds;
    std::vector<uint32_t> inGameTextIds;
    uint32_t inGameFirstCount = 0;
    uint32_t scriptTextResource = 0;
    uint32_t inGameTextResource = 0;

private:
    bool ReadHunk(VCFile& file);
    // Builds the panel surface over the background surface; blended once from a scratch
    // surface (opening) or piece by piece (rebuilding).
    bool BuildPanel(VCSurfaceId background, bool throughScratch);
    void DrawFrame(VCSurfaceId target, bool blendEach);
    void DeletePanel();
    void ResetFont();
    void StartLine();
    void MoveMouth();
    void DrawLineText();
    // The line is over: its voice stops and the next line comes.
    void AdvanceLine();
    // The last line is over: idle, the waiting step released.
    void EndDialogue();
    void SetSpeakerMode(bool on);
    const Dialogue* Current() const;

    std::unique_ptr<VCFont> m_font;
    std::unique_ptr<VCFontRenderer> m_renderer;
};
