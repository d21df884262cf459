// The sound object's source passes on a device-less mixer: a looping source starts when
// audible and yields its voice when the listener walks away, a single-play source goes once it
// has played, stops release channels, and sound off still keeps and frees what it is given.
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "support/Sound/SoundFiles.h"

#include <gtest/gtest.h>

namespace {

class SoundSources : public SoundFixture {
protected:
    std::unique_ptr<MWSound> MakeRunning()
    {
        WriteTone("hum.wav", 2205);
        auto sound = std::make_unique<MWSound>(0);
        EXPECT_TRUE(sound->ReloadProfileSettings());
        sound->cache.RegisterEntry(sound->cache.sourceEntries, 50, "hum.wav");
        // The level's source hunk puts the clock at slot 0.
        Bytes hunk;
        hunk.U32(7).U16(0);
        hunk.WriteTo("sources.bin");
        VCFile file;
        EXPECT_EQ(file.Open("sources.bin", VCFile::ModeRead), 0);
        EXPECT_EQ(sound->LoadSourcesHunk(file), 6u);
        EXPECT_NE(sound->clock, nullptr);
        sound->StartLevelSounds();
        sound->SetListener(VCGeoPoint2D(0, 0), 1.0f);
        return sound;
    }
    static MWSoundSource* Placed(uint32_t kind, float x)
    {
        auto* source = new MWSoundSource(50, kind);
        source->innerRadius = 100;
        source->outerRadius = 400;
        source->innerLevel = 255;
        source->altitude = 3;
        source->SetPoint(VCGeoPoint2D(x, 0));
        return source;
    }
};

TEST_F(SoundSources, ALoopingSourcePlaysWhileAudible)
{
    auto sound = MakeRunning();
    MWSoundSource* hum = Placed(MWSoundSource::kPlayWhileAudible, 50);
    ASSERT_TRUE(sound->AddSoundSource(hum));
    hum->RequestPlay();
    sound->Update();
    Mix();
    ASSERT_GE(hum->voiceIndex, 0);
    EXPECT_EQ(sound->channels[hum->voiceIndex].kind, MWSoundChannel::kSource);
    EXPECT_EQ(sound->channels[hum->voiceIndex].owner, hum);
    ASSERT_NE(hum->cacheEntry, nullptr);
    EXPECT_EQ(hum->cacheEntry->useCount, 1);

    // Out of reach the voice goes but the source stays on, and comes back with the listener.
    sound->SetListener(VCGeoPoint2D(2000, 0), 1.0f);
    sound->Update();
    EXPECT_EQ(hum->voiceIndex, -1);
    EXPECT_EQ(hum->on, 1);
    EXPECT_EQ(hum->cacheEntry->useCount, 0);
    sound->SetListener(VCGeoPoint2D(0, 0), 1.0f);
    sound->Update();
    EXPECT_GE(hum->voiceIndex, 0);

    sound->StopSoundSource(hum);
    EXPECT_EQ(hum->voiceIndex, -1);
    EXPECT_EQ(hum->on + hum->active, 0);
    sound->Update();
    EXPECT_EQ(hum->voiceIndex, -1) << "stays stopped";

    const uint32_t handle = hum->GetHandle();
    sound->RemoveSoundSource(hum);
    EXPECT_EQ(MWSoundSource::FromHandle(handle), nullptr);
    EXPECT_EQ(sound->sourceManager->GetSource(1), nullptr);
}

TEST_F(SoundSources, ASinglePlayIsRemovedOnceItHasPlayed)
{
    auto sound = MakeRunning();
    MWSoundSource* keep = Placed(MWSoundSource::kPlayOnceKept, 50);
    MWSoundSource* once = Placed(MWSoundSource::kPlayOnce, 3000);
    ASSERT_TRUE(sound->AddSoundSource(keep));
    ASSERT_TRUE(sound->AddSoundSource(once));
    keep->RequestPlay();
    once->RequestPlay();
    sound->Update();
    ASSERT_GE(once->voiceIndex, 0) << "plays even where inaudible";
    for (int frame = 0; frame < 20 && sound->sourceManager->GetSource(2) != nullptr; ++frame) {
        Mix(4);
        sound->Update();
    }
    EXPECT_EQ(sound->sourceManager->GetSource(2), nullptr);
    EXPECT_EQ(sound->sourceManager->GetSlotCount(), 3u) << "its slot stays, empty";
    EXPECT_EQ(keep->on + keep->active, 0) << "played once, kept";
    EXPECT_EQ(keep->voiceIndex, -1);
}

TEST_F(SoundSources, SoundOffStillKeepsAndFreesSources)
{
    GameSettings::Current().saveOption = 0;
    auto sound = std::make_unique<MWSound>(0);
    sound->ReloadProfileSettings();
    sound->StartLevelSounds();
    auto* source = new MWSoundSource(50, 1);
    ASSERT_TRUE(sound->AddSoundSource(source));
    EXPECT_EQ(source->cacheEntry, nullptr) << "no sample loaded";
    source->RequestPlay();
    sound->Update();
    EXPECT_EQ(source->voiceIndex, -1);
    const uint32_t handle = source->GetHandle();
    sound->RemoveSoundSource(source);
    EXPECT_EQ(MWSoundSource::FromHandle(handle), nullptr);
    // And what is left goes with the sound object.
    sound->AddSoundSource(new MWSoundSource(50, 1));
}

} // namespace
