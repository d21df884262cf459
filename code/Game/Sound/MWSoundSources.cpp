// The sound object's side of placed sources: registration, suspension and the source passes of
// the frame update.
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"

#include <algorithm>

bool MWSound::AddSoundSource(MWSoundSource* source)
{
    // Registered even while level sounds do not run: callers give their sources away.
    sources.push_back(source);
    return true;
}

void MWSound::RemoveSoundSource(MWSoundSource* source)
{
    if (source == nullptr) return;
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
    removedSources.push_back(source);
}

void MWSound::StopSoundSource(MWSoundSource* source)
{
    if (source == nullptr) return;
    source->playing = 0;
    stoppedSources.push_back(source);
}

void MWSound::SuspendSources() {}

void MWSound::ResumeSourceFlags() {}

void MWSound::StartSources() {}

void MWSound::ClearSources() {}

void MWSound::UpdateSourcesBeforeRelease() {}

void MWSound::UpdateSourcesAfterRelease() {}

void MWSound::BindSource(MWSoundSource*, int32_t) {}

void MWSound::UnbindSource(MWSoundSource*) {}

uint32_t MWSound::SourceSoundId(MWSoundSource* source, bool& loop)
{
    loop = source->playKind == 1;
    return source->soundId;
}

bool MWSound::SerializeSources(VCFile&) { return true; }
