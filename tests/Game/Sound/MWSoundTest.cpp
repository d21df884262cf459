/*
 * Checks MWSound against a mixer that the tests step by hand. The geometry cases call the range,
 * volume and pan arithmetic directly; the fixture cases write small tone files, banks and a level
 * hunk to disk, load them through MakeRunning and then look at the mixer's voices. Started sounds
 * are looked up after MixerFlushCommands, and Mix moves time forward, so a sound ends when a test
 * mixes past its length. Frame work such as giving back effect voices and telling actors about
 * ended expressions happens in MWSound::Update, which the tests call themselves.
 */
#include "Sound/MWSound.h"
#include "ResourceBuilder/ResourceFileWriter.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "support/Elements/TestActor.h"
#include "support/ReportCollector.h"
#include "support/Sound/SoundFiles.h"

#include <gtest/gtest.h>

using SoundFiles::FxBank;

namespace {

// An actor that notes when its expression ends.
class ListeningActor : public TestActor {
public:
    // Keeps one entry per call, duplicates included, so a test can count notifications as well as
    // see which expression ended.
    void OnSpeechEnded(int32_t phrase) override { ended.push_back(phrase); }
    std::vector<int32_t> ended;
};

// The resource manager is a member, so the expression names loaded by MakeRunning stay available
// until after the test's own sound object is gone.
class SoundTest : public SoundFixture {
protected:
    // A running sound object whose level requests effect 1 (one short tone) and the posse's
    // expression table 0 (expression 4 with two variants, the same tone through the expressions
    // resource file).
    std::unique_ptr<MWSound> MakeRunning(uint32_t toneFrames = 2205)
    {
        WriteTone("alpha.wav", toneFrames);
        WriteTone("expressions/alpha.wav", toneFrames);
        FxBank({{2, 1, 0, {"alpha"}}}).WriteTo("data/sounds/marshwind.fxg");
        ResourceFileWriter names;
        EXPECT_TRUE(names.AddSounds(1, {"\\alpha.wav"}));
        EXPECT_TRUE(names.WriteFile("data/sounds/expressions/expressions.res"));
        EXPECT_TRUE(resources.LoadResourceFile("data/sounds/expressions/expressions.res"));
        // The position in the outer list is the expression number: four empty lists come first, so
        // the fifth is expression 4. Its two zeros both pick the single name added above, which
        // gives two variants of one tone.
        SoundFiles::FromBuilder(SoundBuilder::ExpressionTable(1, {{}, {}, {}, {}, {0, 0}}))
            .WriteTo("data/sounds/expressions/" +
                     SoundBuilder::ExpressionTableName(SoundBuilder::kPlayerSpeaker, 0));
        auto sound = std::make_unique<MWSound>(0);
        // The expectations in this helper must hold with sound switched off too, because
        // SoundSwitchedOffStartsNothing builds its object here as well.
        EXPECT_TRUE(sound->ReloadProfileSettings());
        sound->cache.fxGroups[2] = sound->cache.fxGroups[1];
        const Bytes hunk =
            SoundFiles::FromBuilder(SoundBuilder::LevelSoundHunk({1}, {}, {}, {}, {0}));
        hunk.WriteTo("hunk.bin");
        VCFile file;
        EXPECT_EQ(file.Open("hunk.bin", VCFile::ModeRead), 0);
        // LoadSoundHunk answers the number of bytes it read, so equality with the hunk's size
        // shows that nothing was left over or read past the end.
        EXPECT_EQ(sound->LoadSoundHunk(file), hunk.data.size());
        // Two variants must be present here: the expression test plays variant 1 and counts on
        // variant 7 not existing.
        EXPECT_EQ(
            sound->cache.expressionGroups[MWSoundRequest::ExpressionKey(0, 0, 4)].variants.size(),
            2u);
        sound->StartLevelSounds();
        return sound;
    }
    // The allocated voices, lowest index first.
    static std::vector<MixerVoice*> Voices()
    {
        // Scanning the slots upwards gives the lowest-first order that the stop test depends on.
        // The pointers refer to the mixer's own slots, so a list taken before a voice is given
        // back no longer describes what plays.
        std::vector<MixerVoice*> voices;
        for (int i = 0; i < kMixerVoiceCount; ++i)
            if (MixerGetVoice(i)->flags & MixerVoiceAllocated) voices.push_back(MixerGetVoice(i));
        return voices;
    }
    // Counts slots by their allocated flag. An effect that has run out still counts until its slot
    // is given back.
    static int PlayingVoices()
    {
        int playing = 0;
        for (int i = 0; i < kMixerVoiceCount; ++i)
            if (MixerGetVoice(i)->flags & MixerVoiceAllocated) ++playing;
        return playing;
    }
    VCResourceManager resources;
    ReportCollector reports;
};

TEST(SoundGeometryTest, RangesVolumesAndPans)
{
    // One row per zoom step: the zoom, the two hearing distances it must give, and the music
    // volume.
    struct Case {
        float zoom, near, far;
        uint16_t music;
    };
    for (const Case& c :
         {Case{0.5f, 360, 1200, 127}, Case{1.0f, 240, 800, 97}, Case{2.0f, 160, 400, 37}}) {
        MWSoundGeometry geometry;
        geometry.SetZoom(c.zoom);
        EXPECT_FLOAT_EQ(geometry.hearNear, c.near) << c.zoom;
        EXPECT_FLOAT_EQ(geometry.hearFar, c.far) << c.zoom;
        // The formula holds: zooming in lowers the music.
        EXPECT_EQ(geometry.GetMusicVolume(), c.music) << c.zoom;
    }
    MWSoundGeometry geometry;
    geometry.listener = VCGeoPoint2D(1000.0f, 1000.0f);
    MWSoundRequest request;
    request.kind = MWSoundRequest::kFx;
    // Within near: full gain, centred.
    ASSERT_TRUE(geometry.EvaluatePoint(VCGeoPoint2D(1100.0f, 1000.0f), request));
    // The offset is 100, inside the near distance of 240 that belongs to zoom 1, so distance takes
    // nothing off. Full gain for an effect is 0.5 here, not 1.
    EXPECT_FLOAT_EQ(request.volume, 0.5f);
    EXPECT_FLOAT_EQ(request.pan, 0.0f);
    MWSoundGeometry::ToVolumePan(request);
    // Both bytes are cut, not rounded: 0.5 * 255 = 127.5 becomes 127, and pan 0 maps to the middle
    // of the range, 127.5, which also becomes 127.
    EXPECT_EQ(request.volumeByte, 127);
    EXPECT_EQ(request.panByte, 127);
    // Halfway between near and far on the right: half gain, pan half right.
    ASSERT_TRUE(geometry.EvaluatePoint(VCGeoPoint2D(1520.0f, 1000.0f), request));
    // At 520 to the right the gain is (800 - 520) / (800 - 240) = 0.5, times the base 0.5 = 0.25.
    // The pan grows over the same span: (520 - 240) / 560 = 0.5.
    EXPECT_FLOAT_EQ(request.volume, 0.25f);
    EXPECT_FLOAT_EQ(request.pan, 0.5f);
    MWSoundGeometry::ToVolumePan(request);
    // 0.25 * 255 = 63.75 is cut to 63, and pan 0.5 lies three quarters along the range: 0.75 * 255
    // = 191.25, cut to 191.
    EXPECT_EQ(request.volumeByte, 63);
    EXPECT_EQ(request.panByte, 191);
    // Vertical offsets count 1/sin 35 times: 459 up is beyond far.
    EXPECT_FALSE(geometry.EvaluatePoint(VCGeoPoint2D(1000.0f, 1000.0f - 459.0f), request));
    // Left and far-ish: below 0.02 a voice is silent and centred.
    ASSERT_TRUE(geometry.EvaluatePoint(VCGeoPoint2D(1000.0f - 780.0f, 1000.0f), request));
    // At 780 the gain is (800 - 780) / 560 * 0.5, about 0.018. That is enough for EvaluatePoint to
    // accept the sound but below the 0.02 that ToVolumePan needs for a volume other than 0.
    EXPECT_GT(request.volume, 0.01f);
    EXPECT_LT(request.volume, 0.02f);
    MWSoundGeometry::ToVolumePan(request);
    EXPECT_EQ(request.volumeByte, 0);
    // The silent case gives 128, while a centred audible sound gives 127 above, so the two centres
    // must not be compared as one value.
    EXPECT_EQ(request.panByte, 128);
    // Volume factors scale effects.
    geometry.fxFactor = 0.0f;
    // The point is the listener's own position, so distance cannot be the cause: a factor of 0
    // brings the volume to 0 and the sound is refused.
    EXPECT_FALSE(geometry.EvaluatePoint(VCGeoPoint2D(1000.0f, 1000.0f), request));
}

TEST_F(SoundTest, EffectsPlayOnMixerVoicesWithLeftRightFromPan)
{
    auto sound = MakeRunning();
    sound->SetListener(VCGeoPoint2D(0.0f, 0.0f), 1.0f);
    EXPECT_TRUE(sound->PlayFx(1, VCGeoPoint2D(520.0f, 0.0f), 0));
    MixerFlushCommands();
    ASSERT_EQ(Voices().size(), 1u);
    MixerVoice* voice = Voices()[0];
    // Same offset as in the geometry test, so volume byte 63 and pan byte 191. Left is (64 * 63)
    // >> 8 = 15 and right is (191 * 63) >> 8 = 47; the shift applies after the product.
    EXPECT_EQ(voice->volumeLeft, (255 - 191) * 63 >> 8);
    EXPECT_EQ(voice->volumeRight, 191 * 63 >> 8);
    // Inaudible: false, nothing starts.
    EXPECT_FALSE(sound->PlayFx(1, VCGeoPoint2D(5000.0f, 0.0f), 0));
    // Between 0.01 and 0.02: a silent voice.
    EXPECT_TRUE(sound->PlayFx(1, VCGeoPoint2D(-780.0f, 0.0f), 0));
    MixerFlushCommands();
    ASSERT_EQ(Voices().size(), 2u);
    // Voices() sorts by slot, not by start time, so the new voice is found by comparing with the
    // first one's pointer.
    MixerVoice* silent = Voices()[0] == voice ? Voices()[1] : Voices()[0];
    EXPECT_EQ(silent->volumeLeft, 0);
    EXPECT_EQ(silent->volumeRight, 0);
    // Unknown ids start nothing.
    sound->PlayFx(77, VCGeoPoint2D(0.0f, 0.0f), 0);
    // Still the two voices from before: the unknown effect took no slot.
    EXPECT_EQ(PlayingVoices(), 2);
    // Ended effects give their voices back at the next frame update.
    Mix(8);
    sound->Update();
    MixerFlushCommands();
    EXPECT_EQ(PlayingVoices(), 0);
}

TEST_F(SoundTest, ExpressionOwnersAreToldAndStopTakesTheLowestVoice)
{
    ListeningActor actor;
    auto sound = MakeRunning(441);
    // The first expression is placed far outside the hearing distance and must still get a voice,
    // as the two voices asserted below show. The second names variant 1 outright and plays at the
    // listener.
    sound->PlayExpression(0, 0, 4, VCGeoPoint2D(9999.0f, 9999.0f), &actor);
    sound->PlayExpressionVariant(0, 0, 4, 1, sound->geometry.listener, &actor);
    MixerFlushCommands();
    const std::vector<MixerVoice*> voices = Voices();
    ASSERT_EQ(voices.size(), 2u);
    // A voice's mixer index is also its index in sound->channels, which lets the test go from a
    // slot to the owner data kept for it.
    const int low = MixerVoiceIndex(voices[0]);
    const int high = MixerVoiceIndex(voices[1]);
    ASSERT_EQ(sound->channels[low].kind, MWSoundChannel::kExpression);
    ASSERT_EQ(sound->channels[high].kind, MWSoundChannel::kExpression);
    // One call stops one expression, even though the actor owns two. The channel turns plain and
    // the actor hears of it inside the call, without an Update.
    EXPECT_TRUE(sound->StopExpressionOf(&actor));
    EXPECT_EQ(sound->channels[low].kind, MWSoundChannel::kPlain);
    EXPECT_EQ(sound->channels[high].kind, MWSoundChannel::kExpression);
    EXPECT_EQ(actor.ended, std::vector<int32_t>{4});
    // The other one ends by itself; the frame update tells the actor.
    Mix(3);
    sound->Update();
    EXPECT_EQ(actor.ended, (std::vector<int32_t>{4, 4}));
    // With both expressions ended there is nothing left to stop, and the answer is false.
    EXPECT_FALSE(sound->StopExpressionOf(&actor));
    // An expression that cannot start tells its actor at once.
    sound->PlayExpressionVariant(0, 0, 4, 7, sound->geometry.listener, &actor);
    EXPECT_EQ(actor.ended.size(), 3u);
}

TEST_F(SoundTest, SoundSwitchedOffStartsNothing)
{
    // Must be set before MakeRunning, since the sound object takes the setting over while it is
    // being set up.
    GameSettings::Current().saveOption = 0;
    ListeningActor actor;
    auto sound = MakeRunning();
    EXPECT_EQ(sound->soundEnabled, 0);
    // With sound off there are no channels at all, so code that indexes channels by voice would
    // run out of range; the Update calls below must cope with that.
    EXPECT_TRUE(sound->channels.empty());

    // The play calls answer true although nothing starts, so true here does not promise a voice.
    // Speech counts as finished straight away.
    EXPECT_TRUE(sound->PlayFx(1, sound->geometry.listener, 0));
    sound->PlayExpression(0, 0, 4, sound->geometry.listener, &actor);
    EXPECT_TRUE(sound->PlayDialogueVoice("data/sounds/alpha.wav"));
    EXPECT_TRUE(sound->IsSpeechFinished());
    for (int i = 0; i < 5; ++i) sound->Update();
    MixerFlushCommands();
    EXPECT_EQ(PlayingVoices(), 0);
    // Unlike an expression that fails with sound on, one asked for with sound off sends the actor
    // no notice.
    EXPECT_TRUE(actor.ended.empty());
}

TEST_F(SoundTest, DuckingScalesAndRestores)
{
    auto sound = MakeRunning();
    EXPECT_FLOAT_EQ(sound->geometry.fxFactor, 1.0f);
    sound->DuckForDialogue();
    // Effects, expressions and music drop to 0.3 while speech keeps 1.0, so the dialogue voice
    // stands out from the rest.
    EXPECT_FLOAT_EQ(sound->geometry.fxFactor, 0.3f);
    EXPECT_FLOAT_EQ(sound->geometry.expressionFactor, 0.3f);
    EXPECT_FLOAT_EQ(sound->geometry.musicFactor, 0.3f);
    EXPECT_FLOAT_EQ(sound->geometry.speechFactor, 1.0f);
    // The music's new factor is flagged through this field, not applied on the spot to a voice.
    EXPECT_EQ(sound->musicVolumeDirty, 1);
    // A profile re-application keeps the duck.
    EXPECT_TRUE(sound->ApplyProfileSettings(false));
    EXPECT_FLOAT_EQ(sound->geometry.fxFactor, 0.3f);
    // ApplyVolumeSettings ends the duck; ApplyProfileSettings above deliberately leaves it in
    // place.
    sound->ApplyVolumeSettings();
    EXPECT_FLOAT_EQ(sound->geometry.fxFactor, 1.0f);
    EXPECT_FLOAT_EQ(sound->geometry.musicFactor, 1.0f);
}

TEST_F(SoundTest, DialogueVoiceEndsAndIsForgotten)
{
    auto sound = MakeRunning(441);
    ASSERT_TRUE(sound->PlayDialogueVoice("data/sounds/alpha.wav"));
    EXPECT_FALSE(sound->IsSpeechFinished());
    Mix(3);
    // No Update runs in between: mixing past the end and asking are enough to leave both the voice
    // and the sample pointer null.
    EXPECT_TRUE(sound->IsSpeechFinished());
    EXPECT_EQ(sound->speechVoice, nullptr);
    EXPECT_EQ(sound->speechSample, nullptr);
    // Releases nothing twice (the sanitizer would see a second release).
    sound->StopSpeech();
    Mix();
    // A file that cannot load leaves speech unfinished until stopped.
    EXPECT_FALSE(sound->PlayDialogueVoice("data/sounds/none.wav"));
    // A caller that only waits for IsSpeechFinished after a failed start would wait for ever; it
    // has to check the result or call StopSpeech.
    EXPECT_FALSE(sound->IsSpeechFinished());
    sound->StopSpeech();
    EXPECT_TRUE(sound->IsSpeechFinished());
}

TEST_F(SoundTest, MenuSoundsPlayAtUnityAndStopThemselves)
{
    WriteTone("menu/click.wav", 441);
    FxBank({{0, 2, 0, {"click", "click"}}}).WriteTo("data/sounds/menu/menu.fxg");
    MWSound sound(0);
    EXPECT_EQ(MWSound::Get(), &sound);
    // The argument packs two numbers, 2 in the high 16 bits and 1 in the low ones, giving 0x20001.
    // The next call, 0x30000, names nothing in the bank and is refused.
    EXPECT_TRUE(sound.PlayMenuSound((2u << 16) | 1));
    EXPECT_FALSE(sound.PlayMenuSound(3u << 16));
    MixerFlushCommands();
    ASSERT_EQ(Voices().size(), 1u);
    EXPECT_EQ(Voices()[0]->volumeLeft, 256);
    // No Update follows, so a menu sound's voice is given back by mixing alone, unlike the effects
    // above. That matters where no frame update runs.
    Mix(3);
    EXPECT_EQ(PlayingVoices(), 0);
}

TEST_F(SoundTest, SaveBlockRoundTripsAndRefusesHostileBytes)
{
    auto sound = MakeRunning();
    // Zoom 2 gives a far distance of 400, which the loaded object must show again below without
    // its own SetListener call.
    sound->SetListener(VCGeoPoint2D(12.0f, 34.0f), 2.0f);
    // 2 is the highest of the three pools, so the round trip covers the upper edge of the accepted
    // range.
    sound->musicPool = 2;
    sound->musicCounters[1] = 77;
    sound->musicTrack = 3;
    {
        // The inner scope closes the file before it is opened again for reading. Serialize serves
        // both directions and follows the mode the file was opened in.
        VCFile file;
        ASSERT_EQ(file.Open("save.bin", VCFile::ModeWrite), 0);
        ASSERT_TRUE(sound->Serialize(file));
    }
    auto loaded = MakeRunning();
    {
        VCFile file;
        ASSERT_EQ(file.Open("save.bin", VCFile::ModeRead), 0);
        ASSERT_TRUE(loaded->Serialize(file));
    }
    EXPECT_EQ(loaded->geometry.listener, VCGeoPoint2D(12.0f, 34.0f));
    EXPECT_FLOAT_EQ(loaded->geometry.hearFar, 400.0f);
    EXPECT_EQ(loaded->musicPool, 2);
    EXPECT_EQ(loaded->musicTrack, 3);
    // The counters restart after a load.
    EXPECT_EQ(loaded->musicCounters[1], 0u);
    // Every truncation and a pool past the three fail cleanly.
    std::ifstream in("save.bin", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // Runs from the empty file to one byte short of the whole block. The full length is left out,
    // as that one loads.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Bytes part;
        part.Raw(bytes.data(), cut);
        part.WriteTo("cut.bin");
        VCFile file;
        ASSERT_EQ(file.Open("cut.bin", VCFile::ModeRead), 0);
        EXPECT_FALSE(loaded->Serialize(file)) << cut;
    }
    // Offset 15 holds the pool, and 3 is the first value past 0 to 2. The offset follows from the
    // block's layout, so a field added before the pool moves it.
    bytes[15] = 3;
    Bytes hostile;
    hostile.Raw(bytes.data(), bytes.size());
    hostile.WriteTo("pool.bin");
    VCFile file;
    ASSERT_EQ(file.Open("pool.bin", VCFile::ModeRead), 0);
    EXPECT_FALSE(loaded->Serialize(file));
}

} // namespace
