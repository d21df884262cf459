#include "Sound/MWSound.h"

#include "Common/SerializePlaceholderTag.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"

#include <algorithm>

namespace {
MWSound* gSound = nullptr;
}

MWSound::MWSound(uint32_t) { gSound = this; }

MWSound::~MWSound()
{
    for (MWSoundSource* source : sources) delete source;
    if (gSound == this) gSound = nullptr;
}

MWSound* MWSound::Get() { return gSound; }

bool MWSound::ReloadProfileSettings(const char* path) { return ApplyProfileSettings(true, path); }

bool MWSound::ApplyProfileSettings(bool, const char*) { return true; }

bool MWSound::ResetChannels(uint32_t) { return true; }

void MWSound::ApplyVolumes(bool) {}

void MWSound::DuckForDialogue() {}

void MWSound::ApplyVolumeSettings() {}

uint32_t MWSound::LoadSoundHunk(VCFile&) { return 0; }

void MWSound::StartLevelSounds() { ++levelSoundStarts; }

void MWSound::StopAll(bool) { ++stopAllCalls; }

bool MWSound::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "SOND"); }

void MWSound::Update() { ++updateCalls; }

void MWSound::SetListener(const VCGeoPoint2D& point, float zoom)
{
    geometry.listener = point;
    geometry.zoom = zoom;
}

void MWSound::ResumeSources(const VCGeoPoint2D& point, float zoom) { SetListener(point, zoom); }

void MWSound::SuspendSources() {}

void MWSound::PauseAll()
{
    ++pauseAllCalls;
    paused = true;
}

void MWSound::ResumeAll()
{
    ++resumeAllCalls;
    paused = false;
}

void MWSound::SetChannel(int32_t, uint32_t, void*, uint32_t) {}

bool MWSound::StartVoice(MWSoundRequest&) { return false; }

void MWSound::ReleaseFinishedChannels() {}

bool MWSound::PlayFx(uint32_t id, const VCGeoPoint2D& point, int32_t variant)
{
    playedFx.push_back({id, point, variant});
    return true;
}

void MWSound::PlayExpression(uint8_t speakerKind, uint8_t table, uint16_t expression,
                             const VCGeoPoint2D& point, MWElementActor* actor)
{
    playedExpressions.push_back({speakerKind, table, expression, point, actor});
}

void MWSound::PlayExpressionVariant(uint8_t speakerKind, uint8_t table, uint16_t expression,
                                    uint16_t variant, const VCGeoPoint2D& point,
                                    MWElementActor* actor)
{
    playedExpressions.push_back(
        {speakerKind, table, expression, point, actor, static_cast<uint8_t>(variant)});
}

bool MWSound::StopExpressionOf(MWElementActor* actor)
{
    stoppedExpressions.push_back(actor);
    return false;
}

bool MWSound::PlayMenuSound(uint32_t) { return false; }

bool MWSound::PlayDialogueVoice(const std::string&) { return true; }

void MWSound::StopSpeech() {}

bool MWSound::IsSpeechFinished() const { return speechFinished != 0 || soundEnabled == 0; }

bool MWSound::AddSoundSource(MWSoundSource* source)
{
    sources.push_back(source);
    return true;
}

void MWSound::RemoveSoundSource(MWSoundSource* source)
{
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
    removedSources.push_back(source);
}

void MWSound::StopSoundSource(MWSoundSource* source)
{
    if (source == nullptr) return;
    source->playing = 0;
    stoppedSources.push_back(source);
}

void MWSound::MenuSoundEndCallback(MixerVoice*, void*) {}

void MWSound::SpeechEndCallback(MixerVoice*, void*) {}
