// Speed of the sound object's frame update with 500 placed sources while the listener moves
// every frame (so every source is weighed again), beside a bare loop of the same sources'
// evaluations against the same listener path in the same run. Target: at most 2 times the bare
// loop, or under 100 µs. The mixer has no device: voices start and stop but nothing is mixed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Common/GameSettings.h"
#include "Platform/Mixer.h"
#include "Platform/ShellRandom.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundRequest.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"

namespace {

constexpr uint32_t kSources = 500;
constexpr uint32_t kSoundId = 9;

// A level of 500 sources over 6,000 × 6,000: most single points, one in five a four-point
// river, every fifth one looping while audible, the others repeating after pauses.
struct SourceLevel {
    SourceLevel()
    {
        GameSettings::Current().saveOption = 1;
        GameSettings::Current().debugOptions[0] = 0;
        ShellSeedRandom(7);
        MixerOpenWithoutDevice(nullptr, nullptr);
        sound = std::make_unique<MWSound>(0);
        sound->ReloadProfileSettings();
        std::vector<int16_t> hum(4410);
        for (size_t i = 0; i < hum.size(); ++i)
            hum[i] = static_cast<int16_t>(6000.0f * std::sin(0.06f * static_cast<float>(i)));
        auto entry = std::make_unique<MWSoundCacheEntry>();
        entry->name = "hum.wav";
        entry->sample = MixerCreateSample(true, hum.data(), 4410, false, 22050);
        sound->cache.sourceEntries[kSoundId] = std::move(entry);
        for (uint32_t i = 0; i < kSources; ++i) {
            auto* source =
                new MWSoundSource(kSoundId, i % 5 == 0 ? MWSoundSource::kPlayWhileAudible
                                                       : MWSoundSource::kRepeatAfterPause);
            const float x = static_cast<float>((i * 7919) % 6000);
            const float y = static_cast<float>((i * 104729) % 6000);
            source->points.push_back(VCGeoPoint2D(x, y));
            if (i % 5 == 1)
                for (int k = 1; k < 4; ++k)
                    source->points.push_back(VCGeoPoint2D(x + 150.0f * k, y + 60.0f * k));
            source->innerRadius = 200;
            source->outerRadius = 700;
            source->innerLevel = 255;
            source->outerLevel = 0;
            source->altitude = static_cast<uint8_t>(i % 4);
            source->minimumDelay = 10;
            source->maximumDelay = 40;
            sound->AddSoundSource(source);
            sources.push_back(source);
        }
        sound->StartLevelSounds();
        for (MWSoundSource* source : sources) source->RequestPlay();
    }
    ~SourceLevel()
    {
        sound.reset();
        MixerClose();
    }

    // The listener's place at frame n: a slow circle through the level.
    static VCGeoPoint2D Listener(uint64_t frame)
    {
        const float a = static_cast<float>(frame % 3600) * 0.00174533f;
        return VCGeoPoint2D(3000.0f + 2000.0f * std::cos(a), 3000.0f + 2000.0f * std::sin(a));
    }

    std::unique_ptr<MWSound> sound;
    std::vector<MWSoundSource*> sources;
};

SourceLevel& Level()
{
    static SourceLevel level;
    return level;
}

void BM_SoundUpdate500Sources(benchmark::State& state)
{
    SourceLevel& level = Level();
    uint64_t frame = 0;
    for (auto _ : state) {
        level.sound->SetListener(SourceLevel::Listener(frame++), 1.0f);
        level.sound->Update();
        // The game flushes once per presented frame; the queue stays short.
        MixerFlushCommands();
    }
    uint32_t voices = 0;
    for (int i = 0; i < kMixerVoiceCount; ++i)
        voices += (MixerGetVoice(i)->flags & MixerVoiceAllocated) != 0;
    state.counters["voices"] = voices;
}
BENCHMARK(BM_SoundUpdate500Sources)->Unit(benchmark::kMicrosecond);

// The floor: each source evaluated once against the moving listener.
void BM_EvaluateSourceBare500(benchmark::State& state)
{
    SourceLevel& level = Level();
    MWSoundGeometry& geometry = level.sound->geometry;
    uint64_t frame = 0;
    for (auto _ : state) {
        geometry.listener = SourceLevel::Listener(frame++);
        uint32_t audible = 0;
        for (MWSoundSource* source : level.sources) {
            MWSoundRequest request;
            request.kind = MWSoundRequest::kSource;
            request.owner = source;
            request.id = source->soundId;
            audible += geometry.EvaluateSource(*source, request);
        }
        benchmark::DoNotOptimize(audible);
    }
}
BENCHMARK(BM_EvaluateSourceBare500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
