#include "UI/MWDialogue.h"

#include "AI/MWSequenceElement.h"
#include "Platform/Shell.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCFramePannelFX.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"

namespace {

MWDialogue* gDialogue = nullptr;
constexpr const char* kSource = "MWDialogue";

} // namespace

MWDialogue::MWDialogue() { gDialogue = this; }

MWDialogue::~MWDialogue()
{
    DeletePanel();
    // The renderer's surfaces go before its font.
    m_renderer.reset();
    m_font.reset();
    if (gDialogue == this) gDialogue = nullptr;
}

MWDialogue* MWDialogue::Instance() { return gDialogue; }

const MWDialogue::Dialogue* MWDialogue::Current() const
{
    return currentDialogue < dialogues.size() ? &dialogues[currentDialogue] : nullptr;
}

void MWDialogue::SetSpeakerMode(bool on)
{
    if (VCFramePannelFX::gInstance != nullptr) VCFramePannelFX::gInstance->speakerMode = on;
}

bool MWDialogue::Play(uint16_t index)
{
    // A dialogue without lines would end before it showed anything, and its first line's
    // speaker does not exist: it is refused like an index outside the list.
    if (index >= dialogues.size() || dialogues[index].LineCount() == 0) {
        ReportMessage(1, kSource, __LINE__, "%s", kInvalidDialogue);
        return false;
    }
    currentDialogue = index;
    SetSpeakerMode(true);
    if (VCFramePannelFX::gInstance != nullptr)
        VCFramePannelFX::gInstance->SetSpeakerLevel(dialogues[index].speakers[0], 0.0f, 0);
    openCountdown = kOpenFrames;
    return true;
}

bool MWDialogue::Stop()
{
    MWSound* sound = MWSound::Get();
    if (voiceStarted != 0 && sound != nullptr) sound->StopSpeech();
    playing = voiceStarted = voiceless = 0;
    openCountdown = 0;
    currentLine = 0;
    SetSpeakerMode(false);
    DeletePanel();
    // The step is forgotten, not released: the load, restart or quit that stops the dialogue
    // frees it, and no later dialogue end may touch it.
    waitingStep = nullptr;
    return true;
}

VCUIEvent* MWDialogue::ProcessInput(VCUIInputState* state)
{
    if (playing == 0 || skipKey == 0 || state == nullptr || state->keyboard == nullptr)
        return nullptr;
    if (state->keyboard->GetKeyState(skipKey) != VCUIKeyboard::kKeyReleased) return nullptr;
    AdvanceLine();
    const Dialogue* dialogue = Current();
    if (dialogue == nullptr || currentLine >= dialogue->LineCount()) {
        EndDialogue();
        // Skipping the last line gives the other sounds back at once.
        if (MWSound* sound = MWSound::Get()) sound->ApplyVolumeSettings();
    }
    return nullptr;
}

void MWDialogue::AdvanceLine()
{
    MWSound* sound = MWSound::Get();
    if (voiceStarted != 0 && sound != nullptr) sound->StopSpeech();
    voiceStarted = 0;
    // A skipped voice-less line must not hand its countdown to the next line, which would
    // then start without its voice.
    voiceless = 0;
    ++currentLine;
}

void MWDialogue::EndDialogue()
{
    DeletePanel();
    currentLine = 0;
    SetSpeakerMode(false);
    playing = 0;
    voiceStarted = voiceless = 0;
    MWSequenceElement* step = waitingStep;
    waitingStep = nullptr;
    if (step != nullptr)
        step->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
}

void MWDialogue::Draw()
{
    if (skipOneFrame != 0) {
        skipOneFrame = 0;
        return;
    }
    if (openCountdown != 0) {
        if (--openCountdown != 0) return;
        OpenPanel();
    }
    MWSound* sound = MWSound::Get();
    if (playing == 0) {
        // Volumes come back in every frame without a dialogue.
        if (sound != nullptr) sound->ApplyVolumeSettings();
        return;
    }
    const Dialogue* dialogue = Current();
    if (dialogue == nullptr || currentLine >= dialogue->LineCount()) {
        EndDialogue();
        return;
    }
    // A dialogue loaded from a save has no panel yet.
    if (panelSurface == 0) RebuildPanel();
    VCDrawManager* draw = VCDrawManager::gInstance;
    const bool shown = IsShown();
    if (draw != nullptr && panelSurface != 0 && shown)
        draw->Blit(panelSurface, nullptr, kVCScreenSurfaceId, &panelBox, 0);
    if (voiceStarted == 0 && voiceless == 0) StartLine();
    MoveMouth();
    if (shown) DrawLineText();
    if (voiceStarted != 0 && (sound == nullptr || sound->IsSpeechFinished())) AdvanceLine();
    if (voiceless != 0) {
        if (voicelessCountdown == 0)
            AdvanceLine();
        else
            --voicelessCountdown;
    }
    if (currentLine >= dialogue->LineCount()) EndDialogue();
}

void MWDialogue::StartLine()
{
    const Dialogue& dialogue = *Current();
    const uint32_t voice = dialogue.voiceIds[currentLine];
    MWSound* sound = MWSound::Get();
    std::string name;
    VCResourceManager* resources = VCResourceManager::gInstance;
    // Without a sound object or with the sound switched off, and for a voice that cannot
    // start, the line keeps the voice-less timing: its speech would never end, or end at once.
    const bool voiced = voice != kNoVoice && sound != nullptr && sound->soundEnabled != 0 &&
                        resources != nullptr && resources->GetSound(voiceResource, voice, name) &&
                        sound->PlayDialogueVoice(kVoiceFolder + name);
    if (voiced) {
        voiceStarted = 1;
    } else {
        voiceless = 1;
        voicelessCountdown = kVoicelessFrames;
    }
    const float level = sound != nullptr ? sound->GetSpeechGain() : 1.0f;
    if (VCFramePannelFX::gInstance != nullptr)
        VCFramePannelFX::gInstance->SetSpeakerLevel(dialogue.speakers[currentLine], level,
                                                    frameCounter);
}

void MWDialogue::MoveMouth()
{
    VCFramePannelFX* panel = VCFramePannelFX::gInstance;
    if (frameCounter % 3 == 0 && panel != nullptr) {
        const MWSound* sound = MWSound::Get();
        panel->previousMouthFrame = panel->mouthFrame;
        panel->SetSpeakerLevel(Current()->speakers[currentLine],
                               sound != nullptr ? sound->GetSpeechGain() : 1.0f, frameCounter + 1);
    }
    ++frameCounter;
}

void MWDialogue::DrawLineText()
{
    VCResourceManager* resources = VCResourceManager::gInstance;
    if (m_renderer == nullptr || resources == nullptr) return;
    std::u16string text;
    if (!resources->GetText(textResource, Current()->textIds[currentLine], text)) return;
    m_renderer->DrawTextInBox(text, kVCScreenSurfaceId, textBox, 0, 0);
}
