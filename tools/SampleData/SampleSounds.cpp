#include "SampleData/SampleSounds.h"

#include "LevelWriter/SoundSourcesHunkWriter.h"
#include "SampleData/SampleLayout.h"
#include "SoundBuilder/SoundBuilder.h"

namespace {

using Writer = std::pair<std::string, std::function<bool(const std::string&)>>;

Writer WavFile(const std::string& path, std::vector<int16_t> samples)
{
    return {path, [samples = std::move(samples)](const std::string& at) {
                return LevelBytes::WriteFile(at, SoundBuilder::Wav(samples));
            }};
}

// Half a second of fire: noise with a louder crackle every so often.
std::vector<int16_t> Crackle()
{
    std::vector<int16_t> samples = SoundBuilder::NoiseBurst(11025, 6000, 1847);
    for (uint32_t at : {1200u, 4100u, 7600u, 9800u}) {
        const std::vector<int16_t> click = SoundBuilder::Click(14000);
        for (size_t i = 0; i < click.size() && at + i < samples.size(); ++i)
            samples[at + i] = static_cast<int16_t>((samples[at + i] + click[i]) / 2);
    }
    return samples;
}

// Water: a low tone under soft noise.
std::vector<int16_t> Lapping()
{
    std::vector<int16_t> samples = SoundBuilder::Tone(22050, 110.0f, 5000);
    const std::vector<int16_t> noise = SoundBuilder::NoiseBurst(22050, 2000, 77);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(samples[i] + noise[i]);
    return samples;
}

// A second of ticking: a click every quarter second.
std::vector<int16_t> Ticking()
{
    std::vector<int16_t> samples(22050, 0);
    const std::vector<int16_t> click = SoundBuilder::Click(9000);
    for (size_t at = 0; at < samples.size(); at += 5512)
        for (size_t i = 0; i < click.size() && at + i < samples.size(); ++i)
            samples[at + i] = click[i];
    return samples;
}

// Two seconds of a quiet chord for the music pools.
std::vector<int16_t> Track(float root)
{
    std::vector<int16_t> samples = SoundBuilder::Tone(44100, root, 1500);
    const std::vector<int16_t> fifth = SoundBuilder::Tone(44100, root * 1.5f, 1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(samples[i] + fifth[i]);
    return samples;
}

} // namespace

std::vector<Writer> SampleSounds::Files()
{
    using SoundBuilder::FxGroup;
    std::vector<Writer> files = {
        {"data/sounds/marshwind.fxg",
         [](const std::string& path) {
             return LevelBytes::WriteFile(
                 path, SoundBuilder::FxBank(
                           {FxGroup{1, kShotFx, 0, {"shot"}}, FxGroup{2, kClickFx, 0, {"click"}}}));
         }},
        {"data/sounds/marshwind.sbk",
         [](const std::string& path) {
             return LevelBytes::WriteFile(path, SoundBuilder::SoundBank({{kHearthSound, "hearth"},
                                                                         {kPondSound, "pond"},
                                                                         {kClockSound, "clock"}}));
         }},
        WavFile("data/sounds/hearth.wav", Crackle()),
        WavFile("data/sounds/pond.wav", Lapping()),
        WavFile("data/sounds/clock.wav", Ticking()),
        WavFile("data/sounds/shot.wav", SoundBuilder::NoiseBurst(4410, 20000, 5)),
        WavFile("data/sounds/click.wav", SoundBuilder::Click(12000)),
        WavFile("data/musics/quiet.wav", Track(220.0f)),
        WavFile("data/musics/alert.wav", Track(247.0f)),
        WavFile("data/musics/fight.wav", Track(294.0f)),
    };
    return files;
}

LevelBytes SampleSounds::LevelSounds()
{
    LevelBytes b;
    return b.Append(
        SoundBuilder::LevelSoundHunk({kShotFx, kClickFx}, {kHearthSound, kPondSound, kClockSound}));
}

LevelBytes SampleSounds::Music()
{
    return MusicHunkWriter::Pools({"quiet.wav"}, {"alert.wav"}, {"fight.wav"});
}

LevelBytes SampleSounds::Sources()
{
    // The hearth plays while heard; the pond laps now and then along its top edge, heard only
    // close by. Both at ground altitude unscaled by the zoom.
    SoundSourceRecord hearth;
    hearth.soundId = kHearthSound;
    hearth.active = 1;
    hearth.kind = 1;
    hearth.innerRadius = kHearthInner;
    hearth.outerRadius = kHearthOuter;
    hearth.points = {{static_cast<uint16_t>(kHearthX), static_cast<uint16_t>(kHearthY)}};
    hearth.altitude = 3;
    const SampleBox& pond = SampleLayout::kPond;
    SoundSourceRecord lapping;
    lapping.soundId = kPondSound;
    lapping.active = 1;
    lapping.kind = 2;
    lapping.minimumDelay = 20;
    lapping.maximumDelay = 80;
    lapping.innerRadius = 40;
    lapping.outerRadius = 150;
    lapping.points = {{static_cast<uint16_t>(pond.x0), static_cast<uint16_t>(pond.y0)},
                      {static_cast<uint16_t>(pond.x1), static_cast<uint16_t>(pond.y0)}};
    lapping.altitude = 3;
    return SoundSourcesHunkWriter::Sources({hearth, lapping});
}
