// Music by alert level, the placed sources' hunk and their evaluation against the listener.
#include "Sound/MWSoundMusic.h"

#include "Common/GameSettings.h"
#include "Common/MWAlertLevels.h"
#include "Common/MWRecordReader.h"
#include "Platform/Mixer.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundGeometry.h"
#include "Sound/MWSoundRequest.h"
#include "Sound/MWSoundShared.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceClock.h"
#include "Sound/MWSoundSourceManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCFileName.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

#include <algorithm>
#include <cmath>

namespace {

// Passed to ReportMessage together with the line number, so a message can be traced to its call.
constexpr const char* kMusicPath = "code/Game/Sound/MWSoundMusic.cpp";
constexpr uint32_t kPoolCount = 3;
// A mode request's pressure, and the most a counter holds.
constexpr uint32_t kModePush = 128;
// Two pushes fill a counter: 0 goes to 128, 128 to 256, and a further push leaves it at 256.
constexpr uint32_t kCounterCap = 256;
constexpr uint32_t kMusicHunkVersion = 1;
// Back from the isometric stretch: a foot in offset space to a level point.
constexpr float kUnstretch = 0.57357645f;
// Turns a stored level of 0 to 255 into a factor of 0 to 1, so 51 becomes 0.2.
constexpr float kLevelUnit = 1.0f / 255.0f;
// Start value for the nearest-point search. It lies beyond any 16-bit radius, so a source without
// points gets its far level.
constexpr float kNoDistance = 1000000.0f;

uint32_t Pushed(uint32_t counter)
{
    const uint32_t pushed = counter + kModePush;
    return pushed > kCounterCap ? kCounterCap : pushed;
}

// The result indexes the counters directly, hence the clamp at both ends: an alert of -1 gives 0
// and one of 5 gives 2.
uint32_t GameMusicMode()
{
    const int32_t mode = GetVillainsAlertMaximum();
    return mode < 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(mode), kPoolCount - 1);
}

} // namespace

// With {128, 128, 256} the tie first picks 0, then 256 beats 128 and pool 2 wins. With {128, 256,
// 256} pool 1 is picked and stays, because 256 is not above 256.
int32_t ChooseMusicPool(const uint32_t counters[3])
{
    int32_t pool = counters[0] >= counters[1] ? 0 : 1;
    if (counters[2] > counters[pool]) pool = 2;
    return pool;
}

// ------------------------------------------------------------------------------------------
// Music

void MWSound::RequestMusicMode(uint8_t mode)
{
    if (mode >= kPoolCount) return;
    musicCounters[mode] = Pushed(musicCounters[mode]);
    // Only a request above the current pool asks for a change. Any other just adds pressure, which
    // counts when the next change makes its choice.
    if (mode > 0 && musicPool < mode) musicChangePending = 1;
}

// Replaces the gathered pressure by a single push. The pool is still chosen in UpdateMusic, which
// first adds a push for the current alert level.
void MWSound::ForceMusicMode(uint8_t mode)
{
    if (mode >= kPoolCount) return;
    for (uint32_t pool = 0; pool < kPoolCount; ++pool)
        musicCounters[pool] = pool == mode ? kModePush : 0;
    musicChangePending = 1;
    musicChannelToRegister = 1;
}

// Leaves either both the sample and the voice set or both null, whichever way it returns. An empty
// pool therefore means silence, with the previous track already gone.
void MWSound::PlayMusicTrack(uint32_t startMs)
{
    if (musicPool < 0 || musicPool >= static_cast<int32_t>(kPoolCount)) musicPool = 0;
    const std::vector<std::string>& tracks = cache.musicPools[musicPool].tracks;
    // The previous track goes whatever comes next.
    if (musicVoice != nullptr) MixerStopVoice(musicVoice);
    musicVoice = nullptr;
    // The voice plays from this sample, so it has to be stopped before the sample is released.
    if (musicSample != nullptr) MixerReleaseSample(musicSample);
    musicSample = nullptr;
    if (tracks.empty()) return;
    // The index may equal the track count when the random draw is at its top; the first track is
    // then played.
    const std::string& name = musicTrack < tracks.size() ? tracks[musicTrack] : tracks[0];
    musicSample =
        LoadWavSample(MWSoundShared::JoinPath(GameSettings::Current().musicsFolder, name));
    // Without a voice no end callback will come, so the music stays silent until something else
    // raises a change.
    if (musicSample == nullptr) return;
    musicVoice = MixerPlaySample(musicSample);
    if (musicVoice == nullptr) {
        MixerReleaseSample(musicSample);
        musicSample = nullptr;
        return;
    }
    // The position is passed in 256ths of a frame: frame 1000 becomes 256000.
    MixerSetVoicePosition(musicVoice, MixerMsToFrames(musicSample, startMs) << 8);
    MixerSetVoiceCallback(musicVoice, MixerCallbackAtEnd, &MWSound::MusicEndCallback, 0, this);
}

// Only raises the flag. The next UpdateMusic replaces the track, so the ended voice is not stopped
// or released from inside its own callback.
void MWSound::MusicEndCallback(MixerVoice*, void* user)
{
    if (user != nullptr) static_cast<MWSound*>(user)->musicChangePending = 1;
}

// Runs three steps in a fixed order, each raising the flag of the next: choose and start a track,
// register its channel, set its volume. Outside code can raise a later flag alone and skip the
// earlier steps.
void MWSound::UpdateMusic()
{
    MWSound& sound = *this;
    if (sound.musicChangePending != 0) {
        const uint32_t mode = GameMusicMode();
        // The current alert level gains pressure at each change, so a lasting level can win the
        // choice without any request.
        sound.musicCounters[mode] = Pushed(sound.musicCounters[mode]);
        sound.musicPool = ChooseMusicPool(sound.musicCounters);
        const auto count =
            static_cast<float>(sound.cache.musicPools[sound.musicPool].tracks.size());
        // With 4 tracks a draw of 16383 gives 1.99 and so track 1. A draw of 32767 gives 4, one
        // past the end, which PlayMusicTrack turns into the first track.
        const float pick = count * static_cast<float>(ShellRand()) / 32767.0f;
        sound.musicTrack = pick < 65535.0f ? static_cast<uint16_t>(pick) : 0;
        sound.PlayMusicTrack(0);
        // Cleared after the track has started, so a flag raised by an end callback during
        // PlayMusicTrack does not cause a second change.
        sound.musicChangePending = 0;
        sound.musicChannelToRegister = 1;
    }
    if (sound.musicChannelToRegister != 0) {
        if (sound.musicVoice != nullptr)
            sound.SetChannel(MixerVoiceIndex(sound.musicVoice), MWSoundChannel::kPlain, nullptr, 0);
        sound.musicChannelToRegister = 0;
        // A new voice has not been given the music volume yet. The flag stays up while there is no
        // voice, so the volume is applied once one exists.
        sound.musicVolumeDirty = 1;
    }
    if (sound.musicVolumeDirty != 0 && sound.musicVoice != nullptr) {
        const int32_t volume = sound.geometry.GetMusicVolume();
        MixerSetVoiceVolume(sound.musicVoice, volume, volume);
        sound.musicVolumeDirty = 0;
    }
}

// Answers the bytes actually read, also after a failure, when that may be less than the whole
// hunk.
uint32_t MWSound::LoadMusicHunk(VCFile& file)
{
    const uint32_t start = file.Tell();
    if (!cache.LoadMusicPools(file))
        ReportMessage(0, kMusicPath, __LINE__, "Failed to load music from file");
    return file.Tell() - start;
}

// The hunk holds a 32-bit version, then for each pool a 16-bit count and its names, each a 16-bit
// length followed by that many bytes. On failure the names read so far stay, and the pool being
// read keeps filled at 0.
bool MWSoundCache::LoadMusicPools(VCFile& file)
{
    static const char* const kEmptyPool[kPoolCount] = {"Not enough loops for quiet music pool !",
                                                       "Not enough loops for alert music pool !",
                                                       "Not enough loops for fight music pool !"};
    MWRecordReader reader(file);
    uint32_t version = 0;
    if (!reader.Read(version)) return false;
    // A different version is only reported; reading goes on with the same layout.
    if (version != kMusicHunkVersion)
        ReportMessage(1, kMusicPath, __LINE__,
                      "Version Check Failed on %s (file version %u, expected version %u).",
                      "Hunk music", version, kMusicHunkVersion);
    // All pools are emptied before the first is read, so a load that fails midway leaves no tracks
    // of the previous level in the later pools.
    for (MusicPool& pool : musicPools) {
        pool.tracks.clear();
        pool.filled = 0;
    }
    for (uint32_t p = 0; p < kPoolCount; ++p) {
        MusicPool& pool = musicPools[p];
        uint16_t count = 0;
        if (!reader.Read(count)) return false;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t length = 0;
            if (!reader.Read(length)) return false;
            // Room only for what the hunk can hold.
            if (length > MWRecordReader::BytesLeft(file)) return false;
            std::string name(length, '\0');
            if (!reader.ReadBytes(name.data(), length)) return false;
            // The name is joined to the music folder: one that leads out of it is refused.
            if (!IsPlainFileName(name)) {
                ReportMessage(0, kMusicPath, __LINE__, "Music file %s is not a plain name !",
                              name.c_str());
                return false;
            }
            // The answer is not used: a missing file is reported but keeps its place in the pool.
            CheckMusicFile(name);
            pool.tracks.push_back(std::move(name));
        }
        pool.filled = 1;
    }
    for (uint32_t p = 0; p < kPoolCount; ++p)
        if (musicPools[p].tracks.empty())
            ReportMessage(1, kMusicPath, __LINE__, "%s", kEmptyPool[p]);
    return true;
}

bool MWSoundCache::CheckMusicFile(const std::string& name)
{
    std::string path = MWSoundShared::JoinPath(GameSettings::Current().musicsFolder, name);
    if (ResolveFilePath(path) != 0) {
        ReportMessage(1, kMusicPath, __LINE__, "Music file %s doesn't exists !", name.c_str());
        return false;
    }
    return true;
}

// ------------------------------------------------------------------------------------------
// Placed sources

uint32_t MWSound::LoadSourcesHunk(VCFile& file)
{
    if (sourceManager == nullptr) sourceManager = std::make_unique<MWSoundSourceManager>(this);
    auto* newClock = new MWSoundSourceClock();
    // Once Add succeeds the manager owns the clock; after a refusal it is deleted here, which also
    // empties the level's clock slot. Adding it before LoadHunk puts it ahead of the hunk's
    // sources.
    if (!sourceManager->Add(newClock)) {
        delete newClock;
        ReportMessage(0, kMusicPath, __LINE__, "Unable to create Brannock's clock sound source !");
        clock = nullptr;
    } else {
        clock = newClock;
    }
    return sourceManager->LoadHunk(file);
}

// For x = 1, altitude 0 grows with zoom, giving 0.5 at zoom 1 and 1 at zoom 2. Altitude 1 peaks at
// zoom 1 and is back to 0.5 at zoom 2. Altitude 2 falls from 1 at zoom 0.5 to 0.5 at 1 and 0.25 at
// 2, and needs a zoom above 0. Altitude 3 ignores zoom.
float MWSoundGeometry::AltitudeGain(float x, uint8_t altitude) const
{
    const float z = zoom;
    switch (altitude) {
    case 0: return x * z * 0.5f;
    case 1: return z <= 1.0f ? x * z : x * (1.0f - (z - 1.0f) * 0.5f);
    case 2: return z <= 1.0f ? x * 0.5f / z : x * (0.5f - (z - 1.0f) * 0.25f);
    case 3: return x;
    default:
        ReportMessage(1, kMusicPath, __LINE__, "Unknown altitude for sound source !");
        return 0.0f;
    }
}

namespace {

// The level curve between a source's near and far levels.
float LevelAt(const MWSoundGeometry& g, float d)
{
    // Together the two tests leave only near < d <= far, so the division below cannot be by zero
    // even when the radii are equal. With radii 100 and 300 and levels 1 and 0.2, a distance of
    // 200 gives 0.6.
    if (d > g.evalFar) return g.levelAtFar;
    if (d <= g.evalNear) return g.levelAtNear;
    return (d - g.evalNear) / (g.evalFar - g.evalNear) * (g.levelAtFar - g.levelAtNear) +
           g.levelAtNear;
}

VCGeoPoint2D OffsetOf(const VCGeoPoint2D& point, const VCGeoPoint2D& listener)
{
    return VCGeoPoint2D(point.x - listener.x, (point.y - listener.y) * MWSoundGeometry::kIsometric);
}

// The foot of the listener (the origin of offset space) on the segment between two offsets.
bool SegmentFoot(const VCGeoPoint2D& a, const VCGeoPoint2D& b, VCGeoPoint2D& foot)
{
    // The offsets already have the y scale applied, so the plain direction from a to b is enough
    // here.
    return MWSoundSource::FootOnSegment(a, b, VCGeoPoint2D(0, 0), b.VectorFrom(a), foot);
}

// The nearest of the source's points and of the feet on its segments: its offset becomes the
// geometry's offset and the source's nearest point; answers its distance.
float FindNearestOffset(MWSoundGeometry& g, MWSoundSource& source)
{
    const VCGeoPoint2D listener = g.listener;
    const std::vector<VCGeoPoint2D>& points = source.points;
    float nearest = kNoDistance;
    for (const VCGeoPoint2D& point : points) {
        const VCGeoPoint2D d = OffsetOf(point, listener);
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length < nearest) {
            nearest = length;
            g.offset = d;
            source.nearestPoint = point;
        }
    }
    // The nearest place may lie between two points: offsets (-3, 4) and (3, 4) are both 5 away,
    // but the foot (0, 4) is only 4 away.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        VCGeoPoint2D c;
        if (!SegmentFoot(OffsetOf(points[i], listener), OffsetOf(points[i + 1], listener), c))
            continue;
        const float length = std::sqrt(c.x * c.x + c.y * c.y);
        if (length < nearest) {
            nearest = length;
            g.offset = c;
            // The foot is in offset space, so its y is shrunk back before the listener's position
            // is added.
            source.nearestPoint = VCGeoPoint2D(listener.x + c.x, listener.y + c.y * kUnstretch);
        }
    }
    return nearest;
}

// One offset's share of a spread source's pan and depth, weighted by its level; false once the
// listener is inside the near radius (the sound then sits in the middle).
bool AddSpreadShare(const MWSoundGeometry& g, const VCGeoPoint2D& d, float& panSum, float& depthSum,
                    uint32_t& k)
{
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // An offset out of reach adds nothing but answers true, so the caller goes on to the next one.
    if (!(length < g.evalFar)) return true;
    if (length < g.evalNear) return false;
    const float level = LevelAt(g, length);
    panSum += level * MWSoundGeometry::Ramp(d.x, g.evalNear, g.evalFar);
    depthSum += level * MWSoundGeometry::Ramp(d.y, g.evalNear, g.evalFar);
    ++k;
    return true;
}

// A source of several points: the level-weighted mean of the points and segment feet in reach.
void SpreadPanAndDepth(const MWSoundGeometry& g, const MWSoundSource& source, float& pan,
                       float& depth)
{
    const std::vector<VCGeoPoint2D>& points = source.points;
    float panSum = 0.0f;
    float depthSum = 0.0f;
    uint32_t k = 0;
    // Leaving early keeps the caller's zeros, whatever the earlier points have added, because pan
    // and depth are written only at the end.
    for (const VCGeoPoint2D& point : points)
        if (!AddSpreadShare(g, OffsetOf(point, g.listener), panSum, depthSum, k)) return;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        VCGeoPoint2D c;
        if (!SegmentFoot(OffsetOf(points[i], g.listener), OffsetOf(points[i + 1], g.listener), c))
            continue;
        if (!AddSpreadShare(g, c, panSum, depthSum, k)) return;
    }
    // The sums are divided by the number of shares, not by their levels: one share at level 0.5
    // and ramp 1 gives a pan of 0.5.
    if (k != 0) {
        pan = panSum / static_cast<float>(k);
        depth = depthSum / static_cast<float>(k);
    }
}

} // namespace

bool MWSoundGeometry::EvaluateSource(MWSoundSource& source, MWSoundRequest& request)
{
    if (source.global != 0) {
        // A global source has no place: it plays centred at full level, scaled by zoom and effect
        // volume, and counts as audible even at volume 0.
        const float volume = AltitudeGain(1.0f, source.altitude) * fxFactor;
        source.lastVolume = request.volume = volume;
        source.lastPan = source.lastDepth = request.pan = request.depth = 0.0f;
        return true;
    }
    // These four fields are scratch values for one source. LevelAt and the pan helpers read them,
    // so they must be set before any of those run.
    evalFar = source.outerRadius;
    evalNear = source.innerRadius;
    levelAtFar = source.outerLevel * kLevelUnit;
    levelAtNear = source.innerLevel * kLevelUnit;
    source.listenerCopy = listener;
    distance = FindNearestOffset(*this, source);

    const float volume = AltitudeGain(LevelAt(*this, distance), source.altitude) * fxFactor;
    source.lastVolume = request.volume = volume;
    // Below one percent the source counts as inaudible. Its volume is already stored, while pan
    // and depth keep their earlier values.
    if (volume < 0.01f) return false;
    float pan = 0.0f;
    float depth = 0.0f;
    // A single point uses the offset that FindNearestOffset left behind. A source without points
    // takes the other branch and stays centred.
    if (source.points.size() == 1) {
        pan = Ramp(offset.x, evalNear, evalFar);
        depth = Ramp(offset.y, evalNear, evalFar);
    } else {
        SpreadPanAndDepth(*this, source, pan, depth);
    }
    source.lastPan = request.pan = pan;
    source.lastDepth = request.depth = depth;
    return true;
}
