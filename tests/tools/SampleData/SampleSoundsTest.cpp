// Our sample campaign's sounds through the game's own readers: the camp's level loads every bank
// and table it names without a report; every effect, step material and expression of every
// speaker finds its clip; every table's lines name clips that lie on disk; the tracks and the
// movies' themes decode; the people's sprites carry their steps and shots; the thrown items'
// landings are loud enough to hear and sound from the first frame of each landing's row; and a
// soldier's alarm in the camp switches the music to the alert pool, then the fight pool.
#include "SampleData/SampleSounds.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleConfiguration.h"
#include "SampleData/SampleThrownSprites.h"

#include "AI/MWArtificialIntelligence.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRow.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/NpcRecord.h"
#include "Platform/Mixer.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWParson.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundCacheEntry.h"
#include "Sound/MWSoundRequest.h"
#include "SoundBuilder/SoundBuilder.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/GLTestFixture.h"
#include "support/ReportCollector.h"
#include "support/SampleSuiteFolder.h"
#include "support/Sound/MemoryMovie.h"
#include "support/Sound/SoundStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

// The 16-bit samples of a mono WAV file as our tools write it (a 44-byte header).
std::vector<int16_t> WavSamples(const std::string& path)
{
    const std::vector<uint8_t> bytes = LevelBytes::ReadFile(path);
    std::vector<int16_t> samples(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

class SampleSoundsTest : public GLTestFixture {
protected:
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        SampleSuiteFolder::Enter("sample_sounds_suite");
    }
    static void TearDownTestSuite() { SampleSuiteFolder::Leave(); }
    void SetUp() override
    {
        ClearSearchPaths();
        AddSearchPath("");
        GameSettings::Current() = GameSettings{};
        GameSettings::Current().StoreStartValues(1, "");
        ASSERT_TRUE(draw.Initialize(1024, 768, 1));
        ASSERT_TRUE(resources.LoadResourceFile("Data\\Sounds\\Expressions\\Expressions.res"));
        // The stage first: it outlives the sound object.
        stage = std::make_unique<SoundStage>();
        soundObject = std::make_unique<MWSound>();
    }
    void TearDown() override
    {
        if (stage != nullptr) stage->Stop();
        world.reset();
        soundObject.reset();
        stage.reset();
        VCSimpleVirtualMachine::Shutdown();
        GameSettings::Current() = GameSettings{};
        ClearSearchPaths();
    }

    // The camp mission (or another) loaded with its sounds running on a device-less mixer.
    void LoadCamp(const char* level = SampleConfiguration::kCampLevelName)
    {
        world = std::make_unique<MWEngine>(&draw, soundObject.get());
        ASSERT_TRUE(world->LoadLevel(level));
        stage->Start(sound());
    }
    MWSound& sound() { return *soundObject; }

    // The loaded entry of an expression; null when none.
    MWSoundCacheEntry* Expression(uint8_t speakerKind, uint16_t table, uint16_t expression)
    {
        return sound().cache.GetExpressionEntry(
            MWSoundRequest::ExpressionKey(speakerKind, static_cast<uint8_t>(table), expression));
    }

    VCDrawManager draw;
    VCResourceManager resources;
    std::unique_ptr<SoundStage> stage;
    std::unique_ptr<MWSound> soundObject;
    std::unique_ptr<MWEngine> world;
};

// Every effect the bank holds, and the step on each ground material, plays at the listener.
TEST_F(SampleSoundsTest, EveryEffectAndEveryStepOfTheCampPlays)
{
    ReportCollector reports;
    LoadCamp();
    EXPECT_EQ(reports.Count("not found"), 0);
    EXPECT_EQ(reports.Count("Invalid"), 0);
    using S = SampleSounds;
    for (uint16_t fx : {S::kShotFx, S::kClickFx, S::kRifleFx, S::kPistolFx, S::kShotgunFx,
                        S::kDoorOpenFx, S::kDoorCloseFx, S::kDoorLockedFx, S::kLockPickFx,
                        S::kShotMarkFx, S::kBlastFx, S::kGlassFx, S::kGlowFx, S::kSplashFx}) {
        // A drawn group may come out silent now and then: a few draws find its clip.
        MWSoundCacheEntry* entry = nullptr;
        for (int draw = 0; draw < 4 && entry == nullptr; ++draw)
            entry = sound().cache.GetFxEntry(fx, 0);
        ASSERT_NE(entry, nullptr) << fx;
        EXPECT_TRUE(entry->IsLoaded()) << fx;
    }
    // The placed sounds of the level: the clock, the hearth and the pond.
    for (uint32_t id : {S::kClockSound, S::kHearthSound, S::kPondSound}) {
        MWSoundCacheEntry* entry = sound().cache.GetSourceEntry(id, false);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_TRUE(entry->IsLoaded()) << id;
    }
    // Each material its own clip; water's splash is the longest.
    std::vector<uint32_t> lengths;
    for (uint8_t material = 0; material < S::kMaterials; ++material) {
        MWSoundCacheEntry* entry = sound().cache.GetFxEntry(S::kStepFx, material);
        ASSERT_NE(entry, nullptr) << int(material);
        ASSERT_TRUE(entry->IsLoaded()) << int(material);
        EXPECT_EQ(entry->name, "step" + std::to_string(material) + ".wav");
        lengths.push_back(entry->sample->length >> 8);
    }
    EXPECT_EQ(std::max_element(lengths.begin(), lengths.end()) - lengths.begin(), 5);
    EXPECT_EQ(sound().cache.GetFxEntry(S::kStepFx, S::kMaterials), nullptr);
    const size_t before = stage->Voices().size();
    EXPECT_TRUE(sound().PlayFx(S::kRifleFx, sound().geometry.listener, 0));
    EXPECT_EQ(stage->Voices().size(), before + 1);
}

// The camp names the voices of its three members, its soldiers and its prisoner: every line
// and phrase of theirs loads a clip. The town names the whole posse's: the hunk built for it
// loads through the same reader, and every member's every line has its clip too.
TEST_F(SampleSoundsTest, EveryLineOfEverySpeakerTheMissionsNameFindsItsClip)
{
    ReportCollector reports;
    LoadCamp();
    using S = SampleSounds;
    for (uint16_t member : SampleSounds::Camp().posse)
        for (uint16_t line = 0; line < S::kMemberLines; ++line) {
            MWSoundCacheEntry* entry = Expression(SoundBuilder::kPlayerSpeaker, member, line);
            ASSERT_TRUE(entry != nullptr && entry->IsLoaded()) << member << "/" << line;
        }
    for (uint16_t phrase = 0; phrase < S::kSoldierPhrases; ++phrase) {
        MWSoundCacheEntry* soldier =
            Expression(SoundBuilder::kEnemySpeaker, S::kSoldierVoice, phrase);
        ASSERT_TRUE(soldier != nullptr && soldier->IsLoaded()) << phrase;
        MWSoundCacheEntry* townsman =
            Expression(SoundBuilder::kCivilianSpeaker, S::kCivilianVoice, phrase);
        ASSERT_TRUE(townsman != nullptr && townsman->IsLoaded()) << phrase;
    }
    // A soldier's alarm is not a townsman's cry for help, and a dying cry is neither.
    EXPECT_NE(Expression(1, S::kSoldierVoice, 12)->name,
              Expression(2, S::kCivilianVoice, 12)->name);
    EXPECT_NE(Expression(1, S::kSoldierVoice, 12)->name, Expression(1, S::kSoldierVoice, 1)->name);
    EXPECT_EQ(reports.Count("not found"), 0);

    const std::string path = "town_sounds.bin";
    ASSERT_TRUE(LevelBytes::WriteFile(path, S::LevelSounds(S::Town()).Data()));
    VCFile file;
    ASSERT_EQ(file.Open(path, VCFile::ModeRead), VCFileNoError);
    EXPECT_EQ(sound().LoadSoundHunk(file), file.GetSize());
    for (uint16_t member = 0; member < S::kPosseTables; ++member)
        for (uint16_t line = 0; line < S::kMemberLines; ++line) {
            MWSoundCacheEntry* entry = Expression(SoundBuilder::kPlayerSpeaker, member, line);
            ASSERT_TRUE(entry != nullptr && entry->IsLoaded()) << member << "/" << line;
        }
    // Each member speaks with a voice of his own.
    EXPECT_NE(Expression(0, 0, 1)->name, Expression(0, 3, 1)->name);
    EXPECT_EQ(reports.Count("not found"), 0);
    std::filesystem::remove(path);
}

// Read as files: each table's header, its count of expressions, and every variant an index
// into the resource's names whose file lies under the expressions folder.
TEST_F(SampleSoundsTest, EveryTableNamesClipsThatLieOnDisk)
{
    const std::vector<std::string> names = SampleSounds::VoiceNames();
    struct Table {
        uint8_t kind;
        uint16_t table;
        uint32_t expressions;
    };
    std::vector<Table> tables = {
        {SoundBuilder::kEnemySpeaker, SampleSounds::kSoldierVoice, SampleSounds::kSoldierPhrases},
        {SoundBuilder::kCivilianSpeaker, SampleSounds::kCivilianVoice,
         SampleSounds::kTownsmanPhrases}};
    for (uint16_t member = 0; member < SampleSounds::kPosseTables; ++member)
        tables.push_back({SoundBuilder::kPlayerSpeaker, member, SampleSounds::kMemberLines});
    for (const Table& t : tables) {
        const std::string file =
            "data/sounds/expressions/" + SoundBuilder::ExpressionTableName(t.kind, t.table);
        SCOPED_TRACE(file);
        const std::vector<uint8_t> b = LevelBytes::ReadFile(file);
        ASSERT_GE(b.size(), 16u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "FUEN");
        EXPECT_EQ(ReadU32(b, 8), SampleSounds::kVoiceNames);
        ASSERT_EQ(ReadU32(b, 12), t.expressions);
        size_t at = 16;
        for (uint32_t e = 0; e < t.expressions; ++e) {
            ASSERT_LE(at + 4, b.size());
            const uint32_t variants = ReadU32(b, at);
            at += 4;
            ASSERT_GE(variants, 1u);
            for (uint32_t v = 0; v < variants; ++v, at += 4) {
                ASSERT_LE(at + 4, b.size());
                const uint32_t index = ReadU32(b, at);
                ASSERT_LT(index, names.size());
                std::string clip = names[index];
                std::replace(clip.begin(), clip.end(), '\\', '/');
                EXPECT_TRUE(std::filesystem::is_regular_file("data/sounds/expressions" + clip))
                    << clip;
            }
        }
        EXPECT_EQ(at, b.size());
    }
}

// The pools' tracks are four seconds each at the low rate; the movies carry our themes (the
// same on both channels, where the stand-in tone differs between them).
TEST_F(SampleSoundsTest, TracksAndTheMoviesThemesDecode)
{
    for (const char* track : SampleSounds::kTracks) {
        SCOPED_TRACE(track);
        MixerSample* sample = LoadWavSample(std::string("Data\\Musics\\") + track);
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->rate, SampleSounds::kMusicRate);
        EXPECT_EQ(sample->length >> 8, 4 * SampleSounds::kMusicRate);
        MixerReleaseSample(sample);
    }
    for (const char* movie : {"data/cinematics/intro.ogv", "data/cinematics/camp.ogv",
                              "data/cinematics/town.ogv", "data/cinematics/outro.ogv"}) {
        SCOPED_TRACE(movie);
        const DecodedMovie decoded = DecodeWhole(LevelBytes::ReadFile(movie));
        ASSERT_EQ(decoded.channels, 2);
        ASSERT_FALSE(decoded.samples.empty());
        double energy = 0.0;
        double difference = 0.0;
        for (size_t i = 0; i + 1 < decoded.samples.size(); i += 2) {
            energy += double(decoded.samples[i]) * decoded.samples[i];
            const double d = double(decoded.samples[i]) - decoded.samples[i + 1];
            difference += d * d;
        }
        EXPECT_GT(energy / (decoded.samples.size() / 2), 1e5);
        EXPECT_LT(difference, energy * 0.01);
    }
}

// The camp's people as the game reads their sprites: the soldier's walk steps on its first
// frame and halfway, his shot is a rifle's at its moment; Parson's is the shotgun; the
// prisoner carries no gun.
TEST_F(SampleSoundsTest, PeopleStepAndShootOnTheirFrames)
{
    LoadCamp();
    const auto frameSound = [](const MWSprite& sprite, uint32_t animation, bool atMoment) {
        const uint16_t row = sprite.GetAnimationRowIndex(animation, 0);
        if (row == MWSprite::kNoRow) return uint16_t{0xFFFF};
        const MWSpriteRow& r = *sprite.rows[row];
        return r.frames[atMoment ? r.loopFrame : 0].eventId;
    };
    int soldiers = 0;
    for (MWElement* element : world->elementList) {
        auto* npc = dynamic_cast<MWElementActorNPC*>(element);
        if (npc == nullptr) continue;
        const MWSprite& sprite = *npc->sprite;
        EXPECT_EQ(frameSound(sprite, 3, false), SampleSounds::kStepFx);
        const uint16_t row = sprite.GetAnimationRowIndex(3, 0);
        EXPECT_EQ(sprite.rows[row]->frames[sprite.rows[row]->frames.Size() / 2].eventId,
                  SampleSounds::kStepFx);
        if (npc->typeCode == NpcRecord::kVillainTypeCode) {
            ++soldiers;
            EXPECT_EQ(frameSound(sprite, 28, true), SampleSounds::kRifleFx);
        } else {
            EXPECT_EQ(frameSound(sprite, 28, true), 0);
        }
    }
    EXPECT_EQ(soldiers, 3);
    ASSERT_NE(world->parson, nullptr);
    EXPECT_EQ(frameSound(*world->parson->sprite, 28, true), SampleSounds::kShotgunFx);
}

// What a thrown item's landing sounds like, as the game loads it: each is loud at its start
// (the glow's chime softer, but no whisper), louder than a step in water; the blast is the
// loudest and the longest, rolling on for over a second, and it is a deep boom where the glass
// rings high.
TEST_F(SampleSoundsTest, ThrownItemsLandingsAreLoudEnoughToHear)
{
    LoadCamp();
    using S = SampleSounds;
    struct Heard {
        uint32_t frames = 0;
        double loudness = 0.0;  // over the first 0.3 seconds, root mean square
        double crossings = 0.0; // the same span's sign changes per second: how high it rings
    };
    const auto hear = [this](uint16_t fx, uint8_t variant) {
        Heard heard;
        MWSoundCacheEntry* entry = sound().cache.GetFxEntry(fx, variant);
        if (entry == nullptr || !entry->IsLoaded()) return heard;
        const MixerSample& sample = *entry->sample;
        heard.frames = sample.length >> 8;
        const uint32_t span = std::min(heard.frames, sample.rate * 3 / 10);
        double energy = 0.0;
        uint32_t crossings = 0;
        for (uint32_t i = 0; i < span; ++i) {
            energy += double(sample.data[i]) * sample.data[i];
            if (i > 0 && (sample.data[i - 1] < 0) != (sample.data[i] < 0)) ++crossings;
        }
        if (span != 0) {
            heard.loudness = std::sqrt(energy / span);
            heard.crossings = double(crossings) * sample.rate / span;
        }
        return heard;
    };
    const Heard waterStep = hear(S::kStepFx, 5);
    ASSERT_GT(waterStep.frames, 0u);
    struct Case {
        uint16_t fx;
        double loudness;
    };
    for (const Case& c : {Case{S::kBlastFx, 5000.0}, Case{S::kGlassFx, 4000.0},
                          Case{S::kSplashFx, 4000.0}, Case{S::kGlowFx, 2500.0}}) {
        SCOPED_TRACE(c.fx);
        const Heard heard = hear(c.fx, 0);
        ASSERT_GT(heard.frames, 0u);
        EXPECT_GE(heard.loudness, c.loudness);
        EXPECT_GT(heard.loudness, waterStep.loudness);
    }
    const Heard blast = hear(S::kBlastFx, 0);
    for (uint16_t other : {S::kGlassFx, S::kSplashFx, S::kGlowFx, S::kRifleFx}) {
        EXPECT_GT(blast.loudness, hear(other, 0).loudness) << other;
        EXPECT_GT(blast.frames, hear(other, 0).frames) << other;
    }
    EXPECT_GT(blast.frames, S::kEffectRate);
    EXPECT_LT(blast.crossings * 2.0, hear(S::kGlassFx, 0).crossings);
}

// The town's stock as the game reads its sprites: the dynamite's blast, the flask's breaking
// and the lumina dose's glow sound on the first frame of their landing's row, a splash on the
// first of the splash row of whatever can fall into water, each in every direction and only
// there, so that it is heard once as the landing starts.
TEST_F(SampleSoundsTest, ThrownItemsSoundAsTheirLandingStarts)
{
    LoadCamp(SampleConfiguration::kTownLevelName);
    using S = SampleSounds;
    using T = SampleThrownSprites;
    struct Case {
        uint32_t subtype;
        uint16_t landing; // the landing row's sound; 0 for an item with none
    };
    for (const Case& c : {Case{T::kDynamite, S::kBlastFx}, Case{T::kFlask, S::kGlassFx},
                          Case{T::kLumina, S::kGlowFx}, Case{T::kStone, 0}}) {
        SCOPED_TRACE(c.subtype);
        // The members' templates of what they throw.
        const MWSprite* sprite = nullptr;
        for (const MWElementObject* stock :
             {world->hollis->throwTemplate, world->parson->throwTemplate,
              world->fenwu->luminaDoseTemplate, world->olmedo->throwTemplate})
            if (stock != nullptr && stock->subtype == c.subtype) sprite = stock->sprite;
        ASSERT_NE(sprite, nullptr);
        for (const auto& [animation, fx] :
             {std::pair<uint16_t, uint16_t>{T::kEffect, c.landing}, {T::kSplash, S::kSplashFx}}) {
            if (fx == 0) continue;
            for (uint16_t direction = 0; direction < 16; ++direction) {
                SCOPED_TRACE(testing::Message() << animation << " " << direction);
                const uint16_t row = sprite->GetAnimationRowIndex(animation, direction);
                ASSERT_NE(row, MWSprite::kNoRow);
                const MWSpriteRow& r = *sprite->rows[row];
                ASSERT_GT(r.frames.Size(), 1u);
                EXPECT_EQ(r.frames[0].eventId, fx);
                for (size_t f = 1; f < r.frames.Size(); ++f) EXPECT_EQ(r.frames[f].eventId, 0);
            }
        }
        // Lying and flying are silent.
        const uint16_t lying = sprite->GetAnimationRowIndex(T::kLying, 0);
        ASSERT_NE(lying, MWSprite::kNoRow);
        EXPECT_EQ(sprite->rows[lying]->frames[0].eventId, 0);
    }
}

// A soldier raising the alarm in the camp switches the music from the quiet track to the
// alert track, and fighting to the fight track: the sample the music voice plays is the file's.
TEST_F(SampleSoundsTest, ASoldiersAlarmSwitchesTheCampsMusicPool)
{
    LoadCamp();
    const auto playing = [this](const char* track) {
        const std::vector<int16_t> file = WavSamples(std::string("data/musics/") + track);
        const MixerSample* sample = sound().musicSample;
        if (sample == nullptr || file.empty() || (sample->length >> 8) != file.size()) return false;
        return std::equal(file.begin(), file.end(), sample->data);
    };
    sound().musicChangePending = 1;
    sound().UpdateMusic();
    EXPECT_EQ(sound().musicPool, 0);
    EXPECT_TRUE(playing(SampleSounds::kTracks[0]));

    MWElementActorNPC* soldier = nullptr;
    for (MWElement* element : world->elementList)
        if (element->typeCode == NpcRecord::kVillainTypeCode && soldier == nullptr)
            soldier = dynamic_cast<MWElementActorNPC*>(element);
    ASSERT_NE(soldier, nullptr);
    soldier->SetAlertState(1, false);
    EXPECT_EQ(MWArtificialIntelligence::VillainsAlertMaximum(), 1);
    sound().UpdateMusic();
    EXPECT_EQ(sound().musicPool, 1);
    EXPECT_TRUE(playing(SampleSounds::kTracks[1]));

    // Some frames of alert go by, each lowering the pools' counters as the frame update does.
    for (int frame = 0; frame < 30; ++frame) {
        for (uint32_t& counter : sound().musicCounters)
            if (counter != 0) --counter;
        sound().UpdateMusic();
    }
    EXPECT_EQ(sound().musicPool, 1);
    soldier->SetAlertState(2, false);
    sound().UpdateMusic();
    EXPECT_EQ(sound().musicPool, 2);
    EXPECT_TRUE(playing(SampleSounds::kTracks[2]));
    MixerFlushCommands();
}

} // namespace
