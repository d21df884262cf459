// The sound object's side of placed sources: registration, suspension and the source passes of
// the frame update.
#include "Sound/MWSound.h"

#include "Platform/Mixer.h"
#include "Platform/ShellRandom.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceClock.h"
#include "Sound/MWSoundSourceManager.h"
#include "VCLIBNG/File/VCFile.h"

namespace {

// The volume and pan of an evaluated request on a playing voice, as a start sets them.
void ApplyToVoice(MixerVoice* voice, MWSoundRequest& request)
{
    MWSoundGeometry::ToVolumePan(request);
    MixerSetVoiceVolume(voice, ((255 - request.panByte) * request.volumeByte) >> 8,
                        (request.panByte * request.volumeByte) >> 8);
}

MWSoundRequest SourceRequest(MWSoundSource* source)
{
    MWSoundRequest request;
    request.kind = MWSoundRequest::kSource;
    request.owner = source;
    request.id = source->soundId;
    return request;
}

MWSoundSourceManager& Registry(MWSound& sound)
{
    if (sound.sourceManager == nullptr)
        sound.sourceManager = std::make_unique<MWSoundSourceManager>(&sound);
    return *sound.sourceManager;
}

// Stops the source's voice and gives its channel back; the channel unbinds the source.
void ReleaseSourceVoice(MWSound& sound, MWSoundSource* source)
{
    if (source->voiceIndex < 0) return;
    const int32_t index = source->voiceIndex;
    MixerStopVoice(MixerGetVoice(index));
    sound.SetChannel(index, MWSoundChannel::kPlain, nullptr, 0);
    // A channel table without the voice (sound off) leaves the binding to clear here.
    source->voiceIndex = -1;
}

} // namespace

bool MWSound::AddSoundSource(MWSoundSource* source)
{
    if (source == nullptr) return false;
    // Registered even while level sounds do not run: callers give their sources away. Without
    // running sounds no sample is loaded for it.
    return Registry(*this).Add(source, levelSoundsRunning != 0);
}

void MWSound::RemoveSoundSource(MWSoundSource* source)
{
    if (source == nullptr) return;
    MWSoundSourceManager& registry = Registry(*this);
    if (registry.IndexOf(source) < 0) return;
    ReleaseSourceVoice(*this, source);
    if (source == clock) clock = nullptr;
    registry.Remove(source);
}

void MWSound::StopSoundSource(MWSoundSource* source)
{
    if (source == nullptr) return;
    if (source->active == 0) return;
    source->on = 0;
    source->active = 0;
    ReleaseSourceVoice(*this, source);
}

void MWSound::SuspendSources()
{
    if (sourceManager == nullptr) return;
    for (MWSoundSource* source : sourceManager->GetSlots()) {
        if (source == nullptr || source->on == 0) continue;
        source->active = source->on;
        source->on = 0;
        ReleaseSourceVoice(*this, source);
    }
}

void MWSound::ResumeSourceFlags()
{
    if (sourceManager == nullptr) return;
    for (MWSoundSource* source : sourceManager->GetSlots())
        if (source != nullptr && source->on == 0) source->on = source->active;
}

void MWSound::StartSources()
{
    if (sourceManager == nullptr) return;
    for (MWSoundSource* source : sourceManager->GetSlots())
        if (source != nullptr) source->on = source->active;
}

void MWSound::ClearSources()
{
    if (sourceManager == nullptr) return;
    // No channel may keep a source that is about to go.
    for (MWSoundSource* source : sourceManager->GetSlots())
        if (source != nullptr) ReleaseSourceVoice(*this, source);
    sourceManager->Clear();
    clock = nullptr;
}

void MWSound::BindSource(MWSoundSource* source, int32_t voiceIndex)
{
    source->voiceIndex = voiceIndex;
    if (source->cacheEntry == nullptr) source->cacheEntry = cache.FindSourceEntry(source->soundId);
    if (source->cacheEntry != nullptr) ++source->cacheEntry->useCount;
}

void MWSound::UnbindSource(MWSoundSource* source)
{
    source->voiceIndex = -1;
    if (source->cacheEntry != nullptr && source->cacheEntry->useCount > 0)
        --source->cacheEntry->useCount;
}

uint32_t MWSound::SourceSoundId(MWSoundSource* source, bool& loop)
{
    loop = source->kind == MWSoundSource::kPlayWhileAudible;
    return source->soundId;
}

void MWSound::UpdateSourcesBeforeRelease()
{
    if (sourceManager == nullptr) return;
    // The clock ran through its envelope: its voice goes.
    if (clock != nullptr && clock->ticking == 0 && clock->frameCount != 0) StopSoundSource(clock);
    // Every source but the clock, which has its own steps. The clock is normally slot 0, but a
    // level without placed sources has none and its first slot is an ordinary source.
    const std::vector<MWSoundSource*>& slots = sourceManager->GetSlots();
    for (MWSoundSource* source : slots) {
        if (source == nullptr || source == clock || source->on == 0 || source->kind == 1 ||
            source->voiceIndex < 0)
            continue;
        if (MixerIsVoicePlaying(MixerGetVoice(source->voiceIndex))) continue;
        switch (source->kind) {
        case MWSoundSource::kPlayOnceKept:
            ReleaseSourceVoice(*this, source);
            source->on = source->active = 0;
            break;
        case MWSoundSource::kRepeatAfterPause:
            ReleaseSourceVoice(*this, source);
            source->countdown = source->DrawPause(ShellRand());
            break;
        case MWSoundSource::kPlayOnce:
            ReleaseSourceVoice(*this, source);
            source->on = source->active = 0;
            // Slots never move, so removing while walking them is safe.
            sourceManager->Remove(source);
            break;
        default: ReleaseSourceVoice(*this, source); break;
        }
    }
}

void MWSound::UpdateSourcesAfterRelease()
{
    if (sourceManager == nullptr) return;
    if (clock != nullptr && clock->ticking != 0 && clock->frameCount == 0 && clock->active == 0)
        clock->on = clock->active = clock->changed = 1;

    const std::vector<MWSoundSource*>& slots = sourceManager->GetSlots();
    for (MWSoundSource* source : slots) {
        if (source == nullptr) continue;
        if (source->on != 0 && source->voiceIndex < 0) {
            MWSoundRequest request = SourceRequest(source);
            const bool audible = geometry.EvaluateSource(*source, request);
            bool start = false;
            switch (source->kind) {
            case MWSoundSource::kPlayOnceKept:
            case MWSoundSource::kPlayOnce: start = true; break;
            case MWSoundSource::kPlayWhileAudible: start = audible; break;
            case MWSoundSource::kRepeatAfterPause: start = audible && source->countdown == 0; break;
            default: break;
            }
            if (start) StartVoice(request);
        }
        if (source->kind == MWSoundSource::kRepeatAfterPause && source->countdown != 0)
            --source->countdown;
    }

    if (clock != nullptr && clock->on != 0 && clock->voiceIndex >= 0) {
        MWSoundRequest request = SourceRequest(clock);
        geometry.EvaluateSource(*clock, request);
        ApplyToVoice(MixerGetVoice(clock->voiceIndex), request);
    }

    for (MWSoundSource* source : slots) {
        if (source == nullptr || source == clock) continue;
        if (listenerMoved == 0 && source->changed == 0) continue;
        if (source->on != 0 && source->voiceIndex >= 0) {
            MWSoundRequest request = SourceRequest(source);
            const bool audible = geometry.EvaluateSource(*source, request);
            const bool once = source->kind == MWSoundSource::kPlayOnceKept ||
                              source->kind == MWSoundSource::kPlayOnce;
            if (once || audible)
                ApplyToVoice(MixerGetVoice(source->voiceIndex), request);
            else
                ReleaseSourceVoice(*this, source);
        }
        source->changed = 0;
    }

    if (clock != nullptr) clock->Tick();
}

bool MWSound::SerializeSources(VCFile& file)
{
    MWSoundSourceManager& registry = Registry(*this);
    if (file.IsReading()) ClearSources();
    if (!registry.Serialize(file)) return false;
    if (file.IsReading()) {
        MWSoundSource* first = registry.GetSlotCount() != 0 ? registry.GetSource(0) : nullptr;
        clock = first != nullptr && first->IsClock() ? static_cast<MWSoundSourceClock*>(first)
                                                     : nullptr;
    }
    return true;
}
