#include "SampleData/SampleSounds.h"

#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"
#include "SampleData/SampleSynth.h"
#include "SoundBuilder/SoundBuilder.h"

#include <algorithm>

namespace {

using Writer = std::pair<std::string, std::function<bool(const std::string&)>>;

Writer WavFile(const std::string& path, std::vector<int16_t> samples,
               uint32_t rate = SoundBuilder::kRate)
{
    return {path, [samples = std::move(samples), rate](const std::string& at) {
                return SoundBuilder::WriteFile(at, SoundBuilder::Wav(samples, rate));
            }};
}

Writer BytesFile(const std::string& path, std::vector<uint8_t> bytes)
{
    return {path, [bytes = std::move(bytes)](const std::string& at) {
                return SoundBuilder::WriteFile(at, bytes);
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

constexpr uint32_t kRate = SampleSounds::kEffectRate;

// A shot: a crack of bright noise, the boom under it and the tail rolling away; `body` is
// the boom's pitch, `tail` how long it rolls.
std::vector<int16_t> Shot(float body, float tail, float crack, uint32_t seed)
{
    SampleSynth synth(kRate, tail);
    synth.Noise(0.0f, 0.03f, crack, 60.0f, 1.0f, seed);
    synth.Noise(0.0f, tail, 1.0f, 9.0f / tail, 0.35f, seed + 1);
    synth.Pluck(0.0f, body, 0.8f, tail, seed + 2);
    synth.Kick(0.0f, 0.7f);
    return synth.Pcm(0.95f);
}

// A step on each ground material: a thud for plain ground, a knock for wood, a brush for
// grass, a splash for water and a rustle for the bush.
std::vector<int16_t> Step(uint16_t material)
{
    SampleSynth synth(kRate, material == 5 ? 0.25f : 0.12f);
    const uint32_t seed = 700u + material;
    switch (material) {
    case 1:
    case 2:
        synth.Pluck(0.0f, material == 1 ? 180.0f : 140.0f, 0.8f, 0.1f, seed);
        synth.Noise(0.0f, 0.02f, 0.3f, 80.0f, 0.5f, seed + 10);
        break;
    case 3:
    case 4: synth.Noise(0.0f, 0.12f, 0.6f, 25.0f, material == 3 ? 0.4f : 0.8f, seed); break;
    case 5: synth.Noise(0.0f, 0.25f, 0.6f, 10.0f, 0.6f, seed); break;
    case 6: synth.Noise(0.0f, 0.12f, 0.5f, 15.0f, 0.95f, seed); break;
    default:
        synth.Kick(0.0f, 0.5f);
        synth.Noise(0.0f, 0.06f, 0.4f, 40.0f, 0.2f, seed);
        break;
    }
    return synth.Pcm(0.25f);
}

// The door: the hinge's creak (a gliding hum) for opening, a knock for closing, the latch
// rattling when locked, and the pick's small scratches.
std::vector<int16_t> Door(uint16_t fx)
{
    SampleSynth synth(kRate, 0.4f);
    switch (fx) {
    case SampleSounds::kDoorOpenFx:
        synth.Syllable(0.0f, {0.35f, 260.0f, 340.0f, 900.0f, 2400.0f, 0.0f, 0.6f, 1.0f}, 41);
        break;
    case SampleSounds::kDoorCloseFx:
        synth.Kick(0.0f, 0.8f);
        synth.Pluck(0.0f, 150.0f, 0.6f, 0.2f, 42);
        break;
    case SampleSounds::kDoorLockedFx:
        for (int i = 0; i < 3; ++i)
            synth.Pluck(0.08f * static_cast<float>(i), 900.0f, 0.6f, 0.06f, 43u + i);
        break;
    default:
        for (int i = 0; i < 5; ++i)
            synth.Noise(0.07f * static_cast<float>(i), 0.03f, 0.5f, 90.0f, 1.0f, 50u + i);
        break;
    }
    return synth.Pcm(0.6f);
}

// The dynamite going off: a sharp crack over a deep thump, the roar rolling away under it and
// earth pattering down after.
std::vector<int16_t> Blast()
{
    SampleSynth synth(kRate, 1.8f);
    synth.Noise(0.0f, 0.05f, 1.0f, 40.0f, 1.0f, 800);
    synth.Kick(0.0f, 1.0f);
    synth.Kick(0.02f, 0.8f);
    synth.Ping(0.0f, 1.0f, 70.0f, 32.0f, 0.8f, 3.5f);
    synth.Noise(0.0f, 1.8f, 3.0f, 2.2f, 0.02f, 801);
    for (uint32_t i = 0; i < 7; ++i)
        synth.Noise(0.45f + 0.13f * static_cast<float>(i), 0.04f, 0.12f, 60.0f, 0.6f, 810u + i);
    return synth.Pcm(0.95f);
}

// A flask breaking: a bright crash, then its shards ringing high and tinkling as they fall.
std::vector<int16_t> Glass()
{
    SampleSynth synth(kRate, 0.8f);
    synth.Noise(0.0f, 0.15f, 1.0f, 25.0f, 1.0f, 820);
    constexpr float kShards[][2] = {{0.0f, 3100.0f},  {0.01f, 2350.0f}, {0.03f, 4200.0f},
                                    {0.08f, 2800.0f}, {0.15f, 3700.0f}, {0.24f, 2600.0f},
                                    {0.33f, 4500.0f}, {0.45f, 3300.0f}};
    float gain = 0.6f;
    for (const auto& [at, hertz] : kShards) {
        synth.Ping(at, 0.3f, hertz, hertz, gain, 14.0f);
        gain *= 0.85f;
    }
    return synth.Pcm(0.9f);
}

// The lumina dose flaring up: a soft chime of three notes ringing together.
std::vector<int16_t> Chime()
{
    SampleSynth synth(kRate, 1.2f);
    for (int i = 0; i < 3; ++i) {
        const float hertz = SampleSynth::Note(15 + 4 * i);
        synth.Ping(0.06f * static_cast<float>(i), 1.0f, hertz, hertz, 0.5f, 3.5f);
        synth.Ping(0.06f * static_cast<float>(i), 0.5f, 2.0f * hertz, 2.0f * hertz, 0.15f, 7.0f);
    }
    return synth.Pcm(0.45f);
}

// Something falling into water: the smack on the surface, the plop of the water closing over
// it and the spray dropping back.
std::vector<int16_t> Splash()
{
    SampleSynth synth(kRate, 0.7f);
    synth.Noise(0.0f, 0.08f, 0.8f, 25.0f, 0.5f, 840);
    synth.Ping(0.02f, 0.12f, 250.0f, 900.0f, 0.8f, 18.0f);
    synth.Noise(0.05f, 0.65f, 0.6f, 6.0f, 0.75f, 841);
    for (uint32_t i = 0; i < 4; ++i)
        synth.Ping(0.18f + 0.09f * static_cast<float>(i), 0.06f,
                   600.0f + 150.0f * static_cast<float>(i),
                   1300.0f + 150.0f * static_cast<float>(i), 0.2f, 30.0f);
    return synth.Pcm(0.8f);
}

std::string StepName(uint16_t material) { return "step" + std::to_string(material); }

std::vector<SoundBuilder::FxGroup> FxGroups()
{
    using SoundBuilder::FxGroup;
    std::vector<std::string> steps;
    for (uint16_t m = 0; m < SampleSounds::kMaterials; ++m) steps.push_back(StepName(m));
    using S = SampleSounds;
    // The game adds ".wav" only to a name longer than four letters: the glow's is "chime".
    return {FxGroup{1, S::kShotFx, 0, {"gunshot"}},
            FxGroup{2, S::kClickFx, 0, {"click"}},
            FxGroup{2, S::kRifleFx, 0, {"rifle"}},
            FxGroup{2, S::kPistolFx, 0, {"pistol"}},
            FxGroup{2, S::kShotgunFx, 0, {"shotgun"}},
            FxGroup{0, S::kStepFx, 0, steps},
            FxGroup{2, S::kDoorOpenFx, 0, {"door_open"}},
            FxGroup{2, S::kDoorCloseFx, 0, {"door_close"}},
            FxGroup{2, S::kDoorLockedFx, 0, {"door_locked"}},
            FxGroup{2, S::kLockPickFx, 0, {"lock_pick"}},
            FxGroup{2, S::kBlastFx, 0, {"blast"}},
            FxGroup{2, S::kGlassFx, 0, {"glass"}},
            FxGroup{2, S::kGlowFx, 0, {"chime"}},
            FxGroup{2, S::kSplashFx, 0, {"splash"}},
            FxGroup{1, S::kShotMarkFx, 0, {"impact"}}};
}

std::vector<Writer> EffectFiles()
{
    using S = SampleSounds;
    std::vector<Writer> files = {
        BytesFile("data/sounds/marshwind.fxg", SoundBuilder::FxBank(FxGroups())),
        BytesFile("data/sounds/marshwind.sbk",
                  SoundBuilder::SoundBank({{S::kHearthSound, "hearth"},
                                           {S::kPondSound, "lapping"},
                                           {S::kClockSound, "clock"}})),
        WavFile("data/sounds/hearth.wav", Crackle()),
        WavFile("data/sounds/lapping.wav", Lapping()),
        WavFile("data/sounds/clock.wav", Ticking()),
        WavFile("data/sounds/gunshot.wav", SoundBuilder::NoiseBurst(4410, 20000, 5)),
        WavFile("data/sounds/click.wav", SoundBuilder::Click(12000)),
        WavFile("data/sounds/impact.wav", SoundBuilder::NoiseBurst(1100, 14000, 9)),
        WavFile("data/sounds/rifle.wav", Shot(70.0f, 0.6f, 1.0f, 600), kRate),
        WavFile("data/sounds/pistol.wav", Shot(110.0f, 0.35f, 0.8f, 610), kRate),
        WavFile("data/sounds/shotgun.wav", Shot(55.0f, 0.7f, 0.5f, 620), kRate),
        WavFile("data/sounds/blast.wav", Blast(), kRate),
        WavFile("data/sounds/glass.wav", Glass(), kRate),
        WavFile("data/sounds/chime.wav", Chime(), kRate),
        WavFile("data/sounds/splash.wav", Splash(), kRate),
    };
    for (uint16_t m = 0; m < S::kMaterials; ++m)
        files.push_back(WavFile("data/sounds/" + StepName(m) + ".wav", Step(m), kRate));
    for (uint16_t fx : {S::kDoorOpenFx, S::kDoorCloseFx, S::kDoorLockedFx, S::kLockPickFx}) {
        const std::string name = fx == S::kDoorOpenFx     ? "door_open"
                                 : fx == S::kDoorCloseFx  ? "door_close"
                                 : fx == S::kDoorLockedFx ? "door_locked"
                                                          : "lock_pick";
        files.push_back(WavFile("data/sounds/" + name + ".wav", Door(fx), kRate));
    }
    return files;
}

std::vector<Writer> MenuFiles()
{
    std::vector<SoundBuilder::MenuGroup> menu;
    for (uint32_t group : SampleSounds::kMenuGroups) menu.push_back({group, {"press", "hover"}});
    return {BytesFile("data/sounds/menu/menu.fxg", SoundBuilder::MenuBank(menu)),
            WavFile("data/sounds/menu/press.wav", SoundBuilder::Click(12000)),
            WavFile("data/sounds/menu/hover.wav", SoundBuilder::Click(5000))};
}

// The animations whose frames sound: the walks and runs at each foot's landing, the shots at
// their moment (the row's loop frame), the lock picked from its first frame and giving at
// its moment.
constexpr uint16_t kWalks[] = {3, 5, 133};
constexpr uint16_t kShots[] = {8, 17, 28, 55, 143, 144};
constexpr uint16_t kPickLock = 57;

uint16_t ShotFx(SampleSounds::Firearm firearm)
{
    switch (firearm) {
    case SampleSounds::Firearm::Rifle: return SampleSounds::kRifleFx;
    case SampleSounds::Firearm::Pistol: return SampleSounds::kPistolFx;
    case SampleSounds::Firearm::Shotgun: return SampleSounds::kShotgunFx;
    default: return 0;
    }
}

bool Among(uint16_t animation, const uint16_t* first, const uint16_t* last)
{
    return std::find(first, last, animation) != last;
}

void MarkRow(SpriteFileRow& row, SampleSounds::Firearm firearm)
{
    std::vector<SpriteFileFrame>& frames = row.frames;
    if (frames.empty()) return;
    const size_t moment = std::min<size_t>(row.loopFrame, frames.size() - 1);
    if (Among(row.animation, std::begin(kWalks), std::end(kWalks))) {
        frames[0].eventId = SampleSounds::kStepFx;
        if (frames.size() >= 4) frames[frames.size() / 2].eventId = SampleSounds::kStepFx;
    } else if (Among(row.animation, std::begin(kShots), std::end(kShots))) {
        frames[moment].eventId = ShotFx(firearm);
    } else if (row.animation == kPickLock) {
        frames[0].eventId = SampleSounds::kLockPickFx;
        if (moment > 0) frames[moment].eventId = SampleSounds::kDoorOpenFx;
    }
}

} // namespace

std::vector<Writer> SampleSounds::Files()
{
    std::vector<Writer> files = EffectFiles();
    for (std::vector<Writer> more : {MusicFiles(), MenuFiles(), VoiceFiles()})
        for (Writer& file : more) files.push_back(std::move(file));
    return files;
}

// The ridge's townsman speaks with the townsfolk's voice.
static_assert(SampleLevel::kTownsmanVoice == SampleSounds::kCivilianVoice);

SampleMissionSound SampleSounds::Ridge()
{
    // Brannock and Parson by the building, the townsman on his rounds.
    return {{0, 2}, {}, {kCivilianVoice}, RidgeSources()};
}

SampleMissionSound SampleSounds::Camp()
{
    // Brannock, Parson and Olmedo; the soldiers and the prisoner; the camp lies on the ridge's
    // ground, hearth and pond included.
    return {{0, 2, 4}, {kSoldierVoice}, {kCivilianVoice}, RidgeSources()};
}

SampleMissionSound SampleSounds::Town()
{
    // The whole posse, the soldiers and the townsfolk; the town lies on the ridge's ground, and
    // its script lights the hearth, the first source.
    return {{0, 1, 2, 3, 4, 5}, {kSoldierVoice}, {kCivilianVoice}, RidgeSources()};
}

LevelBytes SampleSounds::LevelSounds(const SampleMissionSound& mission)
{
    std::vector<uint16_t> fx;
    for (const SoundBuilder::FxGroup& group : FxGroups())
        fx.push_back(static_cast<uint16_t>(group.id));
    std::vector<uint32_t> placed = {kClockSound};
    for (const SoundSourceRecord& source : mission.sources)
        if (std::find(placed.begin(), placed.end(), source.soundId) == placed.end())
            placed.push_back(source.soundId);
    std::sort(placed.begin(), placed.end());
    LevelBytes b;
    return b.Append(SoundBuilder::LevelSoundHunk(fx, placed, mission.soldierVoices,
                                                 mission.civilianVoices, mission.posse));
}

LevelBytes SampleSounds::Music()
{
    return MusicHunkWriter::Pools({kTracks[0]}, {kTracks[1]}, {kTracks[2]});
}

HunkFile& SampleSounds::AddHunks(HunkFile& level, const SampleMissionSound& mission)
{
    return level.Hunk("FXBK", LevelSounds(mission))
        .Hunk("MSIC", Music())
        .Hunk("SND ", SoundSourcesHunkWriter::Sources(mission.sources));
}

std::vector<SoundSourceRecord> SampleSounds::RidgeSources()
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
    return {hearth, lapping};
}

SampleSounds::Firearm SampleSounds::FirearmOf(const std::string& spriteName)
{
    static const std::pair<const char*, Firearm> kArmed[] = {
        {"posse_member", Firearm::Rifle},   {"posse_member2", Firearm::Shotgun},
        {"camp_knife", Firearm::Rifle},     {"camp_carrier", Firearm::Rifle},
        {"camp_shooter", Firearm::Shotgun}, {"camp_soldier", Firearm::Rifle}};
    for (const auto& [name, firearm] : kArmed)
        if (spriteName == name) return firearm;
    return Firearm::None;
}

void SampleSounds::AddFrameSounds(SpriteFile& file, Firearm firearm)
{
    for (SpriteFileProfile& profile : file.profiles)
        for (SpriteFileRow& row : profile.rows) MarkRow(row, firearm);
}
