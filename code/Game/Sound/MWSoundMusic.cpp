// Music by alert level and the placed sources' hunk: bodies still to come.
#include "Sound/MWSound.h"
#include "Sound/MWSoundGeometry.h"
#include "Sound/MWSoundSource.h"

uint32_t MWSound::LoadMusicHunk(VCFile&) { return 0; }

uint32_t MWSound::LoadSourcesHunk(VCFile&) { return 0; }

void MWSound::RequestMusicMode(uint8_t mode) { musicRequests.push_back({mode, false}); }

void MWSound::ForceMusicMode(uint8_t mode) { musicRequests.push_back({mode, true}); }

void MWSound::PlayMusicTrack(uint32_t) {}

void MWSound::MusicEndCallback(MixerVoice*, void* user)
{
    if (user != nullptr) static_cast<MWSound*>(user)->musicChangePending = 1;
}

bool MWSoundGeometry::EvaluateSource(MWSoundSource&, MWSoundRequest&) { return false; }

float MWSoundGeometry::AltitudeGain(float, uint8_t) const { return 1.0f; }

bool MWSoundCache::LoadMusicPools(VCFile&) { return true; }

bool MWSoundCache::CheckMusicFile(const std::string&) { return true; }

void MWSound::UpdateMusic() {}
