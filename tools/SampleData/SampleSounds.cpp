#include "SampleData/SampleSounds.h"

#include "LevelWriter/SoundSourcesHunkWriter.h"
#include "ResourceBuilder/ResourceFileWriter.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"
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

// A short syllable: a voiced tone under a breath of noise, rising and falling.
std::vector<int16_t> Syllable(float pitch, uint32_t frames, uint32_t seed)
{
    std::vector<int16_t> samples = SoundBuilder::Tone(frames, pitch, 7000);
    const std::vector<int16_t> overtone = SoundBuilder::Tone(frames, pitch * 2.0f, 2500);
    const std::vector<int16_t> breath = SoundBuilder::NoiseBurst(frames, 1500, seed);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        const float envelope = t < 0.2f ? t / 0.2f : (1.0f - t) / 0.8f;
        samples[i] = static_cast<int16_t>(static_cast<float>(samples[i] + overtone[i] + breath[i]) *
                                          envelope);
    }
    return samples;
}

// The voice files, as the expressions resource names them (joined to the expressions folder)
// and as they lie on disk; the first three are the member's, the rest the townsman's.
struct VoiceFile {
    const char* name;
    const char* path;
    float pitch;
    uint32_t frames;
};
constexpr VoiceFile kVoices[] = {
    {"\\posse\\yes.wav", "data/sounds/expressions/posse/yes.wav", 130.0f, 4410},
    {"\\posse\\go.wav", "data/sounds/expressions/posse/go.wav", 110.0f, 6615},
    {"\\posse\\no.wav", "data/sounds/expressions/posse/no.wav", 98.0f, 5512},
    {"\\town\\hey.wav", "data/sounds/expressions/town/hey.wav", 180.0f, 4410},
    {"\\town\\help.wav", "data/sounds/expressions/town/help.wav", 210.0f, 8820},
};
constexpr uint32_t kMemberVoices = 3;
constexpr uint32_t kVoiceCount = sizeof(kVoices) / sizeof(kVoices[0]);

// Each expression draws among two of the speaker's voices, so lines differ from one another.
std::vector<std::vector<uint32_t>> Table(uint16_t expressions, uint32_t first, uint32_t count)
{
    std::vector<std::vector<uint32_t>> table;
    for (uint32_t b = 0; b < expressions; ++b)
        table.push_back({first + b % count, first + (b + 1) % count});
    return table;
}

Writer BytesFile(const std::string& path, std::vector<uint8_t> bytes)
{
    return {path, [bytes = std::move(bytes)](const std::string& at) {
                return LevelBytes::WriteFile(at, bytes);
            }};
}

} // namespace

std::vector<Writer> SampleSounds::Files()
{
    using SoundBuilder::FxGroup;
    std::vector<Writer> files = {
        {"data/sounds/marshwind.fxg",
         [](const std::string& path) {
             return LevelBytes::WriteFile(
                 path, SoundBuilder::FxBank({FxGroup{1, kShotFx, 0, {"shot"}},
                                             FxGroup{2, kClickFx, 0, {"click"}},
                                             FxGroup{1, kShotMarkFx, 0, {"impact"}}}));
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
        WavFile("data/sounds/impact.wav", SoundBuilder::NoiseBurst(1100, 14000, 9)),
        WavFile("data/musics/quiet.wav", Track(220.0f)),
        WavFile("data/musics/alert.wav", Track(247.0f)),
        WavFile("data/musics/fight.wav", Track(294.0f)),
    };

    std::vector<SoundBuilder::MenuGroup> menu;
    for (uint32_t group : kMenuGroups) menu.push_back({group, {"press", "hover"}});
    files.push_back(BytesFile("data/sounds/menu/menu.fxg", SoundBuilder::MenuBank(menu)));
    files.push_back(WavFile("data/sounds/menu/press.wav", SoundBuilder::Click(12000)));
    files.push_back(WavFile("data/sounds/menu/hover.wav", SoundBuilder::Click(5000)));

    files.push_back({"data/sounds/expressions/expressions.res", [](const std::string& path) {
                         ResourceFileWriter writer;
                         std::vector<std::string> names;
                         for (const VoiceFile& voice : kVoices) names.emplace_back(voice.name);
                         return writer.AddSounds(kVoiceNames, names) && writer.WriteFile(path);
                     }});
    for (uint32_t i = 0; i < kVoiceCount; ++i)
        files.push_back(
            WavFile(kVoices[i].path, Syllable(kVoices[i].pitch, kVoices[i].frames, 300 + i)));
    const std::string tables = "data/sounds/expressions/";
    files.push_back(BytesFile(
        tables + SoundBuilder::ExpressionTableName(SoundBuilder::kPlayerSpeaker, kMemberTable),
        SoundBuilder::ExpressionTable(kVoiceNames, Table(kMemberLines, 0, kMemberVoices))));
    files.push_back(
        BytesFile(tables + SoundBuilder::ExpressionTableName(SoundBuilder::kCivilianSpeaker,
                                                             SampleLevel::kTownsmanVoice),
                  SoundBuilder::ExpressionTable(kVoiceNames, Table(kTownsmanPhrases, kMemberVoices,
                                                                   kVoiceCount - kMemberVoices))));
    return files;
}

LevelBytes SampleSounds::LevelSounds()
{
    LevelBytes b;
    return b.Append(SoundBuilder::LevelSoundHunk({kShotFx, kClickFx, kShotMarkFx},
                                                 {kHearthSound, kPondSound, kClockSound}, {},
                                                 {SampleLevel::kTownsmanVoice}, {kMemberTable}));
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
