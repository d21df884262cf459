#include "Sound/MWSound.h"

#include "Sound/MWSoundSource.h"
#include "World/SerializePlaceholderTag.h"

uint32_t MWSound::LoadSoundHunk(VCFile&) { return 0; }

uint32_t MWSound::LoadMusicHunk(VCFile&) { return 0; }

uint32_t MWSound::LoadSourcesHunk(VCFile&) { return 0; }

MWSound::~MWSound()
{
    for (MWSoundSource* source : sources) delete source;
}

void MWSound::AddSoundSource(MWSoundSource* source) { sources.push_back(source); }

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
