// Music by alert level on a device-less mixer driven by the test: the pool choice, rising and
// falling alarms, forced quiet, empty pools, the start position, and the music hunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "Common/GameSettings.h"
#include "LevelWriter/SoundSourcesHunkWriter.h"
#include "Platform/Mixer.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundMusic.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ReportCollector.h"
#include "support/ScratchFolder.h"

namespace {

// A mono 16-bit WAV of the given frames, so tracks are told apart by their length.
std::vector<uint8_t> Wav(uint32_t frames)
{
    LevelBytes wav;
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) wav.U8(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus 2 bytes
    // a frame.
    wav.U32(36 + frames * 2);
    tag("WAVE");
    tag("fmt ");
    // PCM, one channel, 44100 frames a second at 2 bytes each, hence 88200 bytes a second.
    wav.U32(16).U16(1).U16(1).U32(44100).U32(88200).U16(2).U16(16);
    tag("data");
    wav.U32(frames * 2);
    // A ramp of 50 frames that peaks at 49 * 300 = 14700, inside the signed 16-bit range.
    for (uint32_t i = 0; i < frames; ++i) wav.U16(static_cast<uint16_t>((i % 50) * 300));
    return wav.Data();
}

// Owns an MWSound whose three pools (0 quiet, 1 alert, 2 fight) are filled by hand. Every track
// has its own length, so Playing() can tell which one was chosen without listening to the output.
class Music : public ScratchFolder {
protected:
    static void Put(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(LevelBytes::WriteFile(path, bytes)) << path;
    }
    void SetUp() override
    {
        ClearSearchPaths();
        ScratchFolder::SetUp();
        ASSERT_EQ(MixerOpenWithoutDevice(nullptr, nullptr), 0);
        AddSearchPath("");
        // The settings and the alert level are global and outlive a test, so TearDown has to put
        // them back.
        savedFolder = GameSettings::Current().musicsFolder;
        GameSettings::Current().musicsFolder = "musics\\";
        Put("musics/quiet1.wav", Wav(1000));
        Put("musics/quiet2.wav", Wav(1100));
        Put("musics/alert.wav", Wav(2000));
        Put("musics/fight.wav", Wav(3000));
        sound = std::make_unique<MWSound>();
        sound->cache.musicPools[0].tracks = {"quiet1.wav", "quiet2.wav"};
        sound->cache.musicPools[1].tracks = {"alert.wav"};
        sound->cache.musicPools[2].tracks = {"fight.wav"};
        MWArtificialIntelligence::gAlertMaximumVillains = 0;
    }
    void TearDown() override
    {
        // The voice is stopped before the sample it plays is released, and both pointers are
        // cleared so that the destruction of sound finds neither. The flush has to come while the
        // mixer is still open.
        if (sound->musicVoice != nullptr) MixerStopVoice(sound->musicVoice);
        if (sound->musicSample != nullptr) MixerReleaseSample(sound->musicSample);
        sound->musicVoice = nullptr;
        sound->musicSample = nullptr;
        sound.reset();
        MixerFlushCommands();
        MixerClose();
        MWArtificialIntelligence::gAlertMaximumVillains = 0;
        GameSettings::Current().musicsFolder = savedFolder;
        ClearSearchPaths();
        ScratchFolder::TearDown();
    }

    // The frames of the track playing now; 0 for none.
    uint32_t Playing() const
    {
        if (sound->musicSample == nullptr) return 0;
        // Lengths carry 8 fractional bits: 1000 frames are stored as 256000, and the shift gives
        // 1000 back.
        return sound->musicSample->length >> 8;
    }
    // Because the counters drop before the update, a request of 128 made just before a step counts
    // as 127 in it. The mixer is flushed once after the last frame, not after each.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            // The frame update lowers the counters, then runs the music step.
            for (uint32_t& counter : sound->musicCounters)
                if (counter != 0) --counter;
            sound->UpdateMusic();
        }
        MixerFlushCommands();
    }
    // Calls the end callback directly, so no audio has to be mixed to reach the end of a track.
    // The effect shows at the next Step.
    void EndTrack() { MWSound::MusicEndCallback(sound->musicVoice, sound.get()); }

    std::unique_ptr<MWSound> sound;
    std::string savedFolder;
};

// A louder pool needs a strictly higher counter to win. With 128, 0, 128 the quiet pool stays, and
// with 128, 0, 129 the fight pool takes over; all zeros give quiet.
TEST(MusicPool, TiesKeepTheQuieterPool)
{
    struct Case {
        uint32_t quiet, alert, fight;
        int32_t pool;
    };
    for (const Case& c :
         {Case{128, 128, 0, 0}, Case{127, 128, 0, 1}, Case{128, 0, 128, 0}, Case{128, 0, 129, 2},
          Case{0, 200, 200, 1}, Case{0, 200, 201, 2}, Case{0, 0, 0, 0}}) {
        const uint32_t counters[3] = {c.quiet, c.alert, c.fight};
        EXPECT_EQ(ChooseMusicPool(counters), c.pool) << c.quiet << " " << c.alert << " " << c.fight;
    }
}

TEST_F(Music, RequestsPushTheirModeAndMarkOnlyRisingChanges)
{
    sound->RequestMusicMode(0);
    EXPECT_EQ(sound->musicCounters[0], 128u);
    EXPECT_EQ(sound->musicChangePending, 0);
    sound->RequestMusicMode(0);
    sound->RequestMusicMode(0);
    // Each request adds 128, so three would make 384 without the cap of 256.
    EXPECT_EQ(sound->musicCounters[0], 256u) << "capped";
    sound->RequestMusicMode(1);
    EXPECT_EQ(sound->musicChangePending, 1);
    sound->musicChangePending = 0;
    // Stands in for the update that would have moved to the alert pool; a request is compared with
    // the pool in force.
    sound->musicPool = 1;
    sound->RequestMusicMode(1);
    EXPECT_EQ(sound->musicChangePending, 0) << "already alert";
    sound->RequestMusicMode(2);
    EXPECT_EQ(sound->musicChangePending, 1);
    sound->RequestMusicMode(7);
    // Mode 7 is outside the three pools and leaves the fight counter at the 128 of the request
    // before it.
    EXPECT_EQ(sound->musicCounters[2], 128u);

    sound->musicChangePending = 0;
    sound->ForceMusicMode(0);
    // Forcing sets the counter to 128 instead of adding to it: it stood at 256. It also marks a
    // change towards a quieter pool, here from 1 to 0, which an ordinary request does not.
    EXPECT_EQ(sound->musicCounters[0], 128u);
    EXPECT_EQ(sound->musicCounters[1], 0u);
    EXPECT_EQ(sound->musicCounters[2], 0u);
    EXPECT_EQ(sound->musicChangePending, 1);
    EXPECT_EQ(sound->musicChannelToRegister, 1);
}

// A new mission's music starts quiet, with sound or without it: what an earlier mission's alarms
// pushed (counted even when nothing plays) is forgotten.
TEST_F(Music, ANewMissionStartsQuietWhetherOrNotSoundPlays)
{
    // The requests come before StartLevelSounds in both passes, so the zeros below show that the
    // start clears them with sound off as well as on.
    for (const uint8_t enabled : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int(enabled));
        sound->soundEnabled = enabled;
        sound->RequestMusicMode(2);
        sound->RequestMusicMode(1);
        sound->StartLevelSounds();
        EXPECT_EQ(sound->musicCounters[0], 0u);
        EXPECT_EQ(sound->musicCounters[1], 0u);
        EXPECT_EQ(sound->musicCounters[2], 0u);
    }
    sound->soundEnabled = 0;
}

TEST_F(Music, AnAlertCutsQuietAndAFallingAlarmWaitsForTheTracksEnd)
{
    // The level's start: a change is pending with all counters 0.
    sound->musicChangePending = 1;
    Step();
    EXPECT_EQ(sound->musicPool, 0);
    // Nothing was requested, so the 128 comes from the update itself, which pushes the mode of the
    // current alert level when it handles a change.
    EXPECT_EQ(sound->musicCounters[0], 128u);
    const uint32_t quiet = Playing();
    // Either quiet track may be picked, so both lengths are accepted.
    EXPECT_TRUE(quiet == 1000 || quiet == 1100) << quiet;
    ASSERT_NE(sound->musicVoice, nullptr);
    EXPECT_EQ(sound->musicChangePending, 0);

    // The alarm rises: the next update cuts the quiet track.
    Step(10);
    MWArtificialIntelligence::gAlertMaximumVillains = 1;
    sound->RequestMusicMode(1);
    Step();
    EXPECT_EQ(sound->musicPool, 1);
    EXPECT_EQ(Playing(), 2000u);
    EXPECT_EQ(sound->musicCounters[1], 255u) << "128 + 128, faded once";

    // The alarm falls: the alert track plays on, frame after frame.
    MWArtificialIntelligence::gAlertMaximumVillains = 0;
    sound->RequestMusicMode(0);
    Step(50);
    EXPECT_EQ(sound->musicPool, 1);
    EXPECT_EQ(Playing(), 2000u);
    EXPECT_EQ(sound->musicChangePending, 0);
    EXPECT_EQ(sound->musicCounters[1], 205u);
    // Quiet had 128, lost 11 over the eleven steps so far, gained 128 from the request and lost 50
    // more: 195.
    EXPECT_EQ(sound->musicCounters[0], 195u);
    // At its end the quiet mode gains 128 and now outweighs the alert.
    EndTrack();
    Step();
    EXPECT_EQ(sound->musicPool, 0) << "194 + 128, capped at 256, beats 204";
    EXPECT_NE(Playing(), 2000u);

    // Once the quiet pressure is gone, an ended alert track plays alert again.
    sound->musicCounters[0] = 0;
    // The step lowers alert to 249, and the update lifts quiet from 0 to 128 because the alert
    // level is 0. The counters alone decide, although quiet is the pool in force here.
    sound->musicCounters[1] = 250;
    EndTrack();
    Step();
    EXPECT_EQ(sound->musicPool, 1) << "quiet 128 stays below alert 249";
    EXPECT_EQ(Playing(), 2000u);
}

TEST_F(Music, ForcedQuietChangesAtTheNextUpdateAndEmptyPoolsStaySilent)
{
    MWArtificialIntelligence::gAlertMaximumVillains = 2;
    sound->RequestMusicMode(2);
    Step();
    EXPECT_EQ(Playing(), 3000u);
    MWArtificialIntelligence::gAlertMaximumVillains = 0;
    sound->ForceMusicMode(0);
    Step();
    EXPECT_EQ(sound->musicPool, 0);
    // Forced to 128, lowered to 127 by the step, then raised by 128 in the update.
    EXPECT_EQ(sound->musicCounters[0], 255u);
    EXPECT_NE(Playing(), 3000u);

    sound->cache.musicPools[2].tracks.clear();
    MWArtificialIntelligence::gAlertMaximumVillains = 2;
    sound->RequestMusicMode(2);
    // Two requests reach the cap of 256. The step leaves quiet at 254 and fight at 255, which the
    // update lifts back to 256, so the empty pool wins.
    sound->RequestMusicMode(2);
    Step();
    EXPECT_EQ(sound->musicPool, 2);
    // The empty pool still becomes the current one, and the quiet track that was playing is
    // stopped instead of carrying on.
    EXPECT_EQ(sound->musicVoice, nullptr);
    EXPECT_EQ(sound->musicSample, nullptr);

    // A track that does not load plays nothing and sets no end callback.
    sound->cache.musicPools[2].tracks = {"missing.wav"};
    // Set by hand, since the fight pool is already in force and a request for it would not mark a
    // change.
    sound->musicChangePending = 1;
    Step();
    EXPECT_EQ(sound->musicVoice, nullptr);
}

TEST_F(Music, ATrackStartsAtTheGivenPositionAndAnIndexPastThePoolPlaysTheFirst)
{
    sound->musicPool = 0;
    sound->musicTrack = 1;
    sound->PlayMusicTrack(10);
    MixerFlushCommands();
    ASSERT_NE(sound->musicVoice, nullptr);
    EXPECT_EQ(Playing(), 1100u);
    // The start is given in milliseconds: 44100 * 10 / 1000 = 441 frames, shifted by 8 for the
    // fractional bits.
    EXPECT_EQ(MixerGetVoicePosition(sound->musicVoice), 441u << 8);
    // The pool has tracks 0 and 1, so index 2 is the first one past its end.
    sound->musicTrack = 2;
    sound->PlayMusicTrack(0);
    EXPECT_EQ(Playing(), 1000u);
}

// A track name is joined to the music folder: one that leads out of it fails the hunk.
TEST_F(Music, ATrackNameOutsideTheMusicFolderIsRefused)
{
    for (const char* name : {"../../x.wav", "..\\x.wav", "sub/x.wav", "C:x.wav"}) {
        SCOPED_TRACE(name);
        // Created anew for each name, so the counts of 1 below belong to that name alone.
        ReportCollector reports;
        const LevelBytes hunk = MusicHunkWriter::Pools({"quiet1.wav"}, {name}, {"fight.wav"});
        ASSERT_TRUE(hunk.WriteFile("music.hunk"));
        VCFile in;
        ASSERT_EQ(in.Open("music.hunk", VCFile::ModeRead), VCFileNoError);
        sound->LoadMusicHunk(in);
        EXPECT_EQ(reports.Count("Failed to load music from file"), 1);
        EXPECT_EQ(reports.Count("is not a plain name"), 1);
        // The bad name sits in the middle pool of the hunk, but all three are searched.
        for (const auto& pool : sound->cache.musicPools)
            EXPECT_EQ(std::count(pool.tracks.begin(), pool.tracks.end(), name), 0);
    }
}

TEST_F(Music, TheHunkFillsThePoolsAndReportsWhatIsMissing)
{
    ReportCollector reports;
    const LevelBytes hunk =
        MusicHunkWriter::Pools({"quiet1.wav", "nowhere.wav"}, {}, {"fight.wav"});
    ASSERT_TRUE(hunk.WriteFile("music.hunk"));
    VCFile in;
    ASSERT_EQ(in.Open("music.hunk", VCFile::ModeRead), VCFileNoError);
    // The return value is the number of bytes read, and a missing file does not cut it short.
    EXPECT_EQ(sound->LoadMusicHunk(in), hunk.Size());
    // A track that is not on disk is reported but keeps its place in the pool.
    EXPECT_EQ(sound->cache.musicPools[0].tracks,
              (std::vector<std::string>{"quiet1.wav", "nowhere.wav"}));
    EXPECT_TRUE(sound->cache.musicPools[1].tracks.empty());
    EXPECT_EQ(reports.Count("Music file nowhere.wav doesn't exists !"), 1);
    EXPECT_EQ(reports.Count("Not enough loops for alert music pool !"), 1);
    // Matches the start of the message for any file, so it shows that the tracks that do exist are
    // not reported.
    EXPECT_EQ(reports.Count("Music file"), 1);
    in.Close();

    const LevelBytes other = MusicHunkWriter::Pools({}, {}, {}, 2);
    ASSERT_TRUE(other.WriteFile("music.hunk"));
    ASSERT_EQ(in.Open("music.hunk", VCFile::ModeRead), VCFileNoError);
    // A hunk of another version is still consumed whole, which keeps a reader of the level in step
    // with the hunk behind it.
    EXPECT_EQ(sound->LoadMusicHunk(in), other.Size());
    EXPECT_EQ(reports.Count("Version Check Failed on Hunk music (file version 2, expected "
                            "version 1)."),
              1);
    in.Close();

    // Cuts the hunk at every length short of the whole, the empty file included. The bytes claimed
    // as read must not exceed the bytes present.
    for (size_t cut = 0; cut < hunk.Size(); ++cut) {
        ASSERT_TRUE(LevelBytes::WriteFile("music.hunk", hunk.Prefix(cut)));
        ASSERT_EQ(in.Open("music.hunk", VCFile::ModeRead), VCFileNoError);
        EXPECT_LE(sound->LoadMusicHunk(in), cut);
        in.Close();
    }
}

} // namespace
