#include "Sound/MWSound.h"

#include "Common/SerializePlaceholderTag.h"
#include "Sound/MWSoundSource.h"

#include <algorithm>

uint32_t MWSound::LoadSoundHunk(VCFile&) { return 0; }

uint32_t MWSound::LoadMusicHunk(VCFile&) { return 0; }

uint32_t MWSound::LoadSourcesHunk(VCFile&) { return 0; }

MWSound::~MWSound()
{
    for (MWSoundSource* source : sources) delete source;
}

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

bool MWSound::PlayFx(uint16_t soundId, const VCGeoPoint2D& point, int32_t parameter)
{
    playedFx.push_back({soundId, point, parameter});
    return true;
}

bool MWSound::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "SOND"); }

// What the mission and the launcher ask of the sound system.
bool MWSound::ApplyProfileSettings() { return true; }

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

void MWSound::StopAll(uint32_t) { ++stopAllCalls; }

void MWSound::Update() { ++updateCalls; }

void MWSound::StartLevelSounds() { ++levelSoundStarts; }

bool MWSound::PlayExpression(uint8_t speakerKind, uint16_t voiceSet, int32_t phrase,
                             const VCGeoPoint2D& point, MWElementActor* speaker)
{
    playedExpressions.push_back({speakerKind, voiceSet, phrase, point, speaker});
    return true;
}

bool MWSound::PlayExpressionVariant(uint8_t speakerKind, uint16_t voiceSet, int32_t phrase,
                                    uint8_t variant, const VCGeoPoint2D& point,
                                    MWElementActor* speaker)
{
    playedExpressions.push_back({speakerKind, voiceSet, phrase, point, speaker, variant});
    return true;
}

void MWSound::StopExpressionOf(MWElementActor* actor) { stoppedExpressions.push_back(actor); }

void MWSound::StopSoundSource(MWSoundSource* source)
{
    if (source == nullptr) return;
    source->playing = 0;
    stoppedSources.push_back(source);
}
