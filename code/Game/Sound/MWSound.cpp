/*
 * Plays the game's sounds through the platform mixer and remembers which voice belongs to whom. A
 * request gets its volume and pan from the geometry, its sample from the cache and a voice from
 * the mixer; the channel slot with that voice's number then holds the owner. Update is the frame
 * step: it moves the music on, frees ended voices and ages the cache. Level sounds need
 * ResetChannels first and StartLevelSounds after it, and until then effects and expressions do
 * nothing. Music and dialogue keep their own voice and sample pointers, and Serialize carries the
 * state into and out of a save.
 */
#include "Sound/MWSound.h"

#include "Common/GameSettings.h"
#include "Common/MWProfileView.h"
#include "Common/MWSoundConfig.h"
#include "Platform/Mixer.h"
#include "Platform/Shell.h"
#include "Sound/MWSoundShared.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"
#include "Sound/MWSpeechEnded.h"
#include "VCLIBNG/File/VCArchive.h"
#include "VCLIBNG/File/VCFile.h"

#include <algorithm>
#include <cstring>

using MWSoundShared::ReadU32;

namespace {

constexpr const char* kSource = "MWSound";
// Channel slots and mixer voices share one numbering: slot 5 describes voice 5, which is why loops
// here use one index for both.
constexpr uint32_t kChannelCount = 64;
constexpr uint32_t kHunkVersion = 3;

MWSound* gSound = nullptr;

const MWSoundConfig& ActiveConfig()
{
    // Stands in while no profile is active, so callers get a configuration in either case.
    static const MWSoundConfig defaults;
    const MWProfileView* profile = GetActiveProfileView();
    return profile != nullptr ? profile->GetSoundConfig() : defaults;
}

// left = (255 - pan) * volume >> 8, right = pan * volume >> 8; the mixer's unity is 256.
void SetVolumePan(MixerVoice* voice, const MWSoundRequest& request)
{
    // With pan and volume both 255 the left side gets 0 and the right 255 * 255 >> 8 = 254, just
    // under unity. A pan of 128 at volume 255 gives 126 and 127.
    MixerSetVoiceVolume(voice, ((255 - request.panByte) * request.volumeByte) >> 8,
                        (request.panByte * request.volumeByte) >> 8);
}

} // namespace

MWSound::MWSound(uint32_t)
{
    static const char* const kArchives[] = {
        "Data\\Interface\\Dialogs\\dialogs.pak", "Data\\Sounds\\fxs.pak",
        "Data\\Sounds\\expressions.pak", "Data\\Music\\music.pak"};
    // An archive that does not mount is passed over; one that does is enough for the destructor to
    // close them all.
    for (const char* archive : kArchives)
        if (MountArchive(archive) == 0) m_mountedArchives = true;
    // Must be set before the menu bank loads: registering an entry test-loads its file when verify
    // is not zero.
    cache.verify = GameSettings::Current().debugOptions[0];
    gSound = this;
    if (!cache.LoadMenuFxBank())
        ReportMessage(1, kSource, __LINE__, "Failed to load Menu sounds from file");
}

MWSound::~MWSound()
{
    // StopAll nulls the speech and music pointers, so the four calls below it act only when sound
    // was already off with something still held.
    if (soundEnabled != 0) {
        StopAll(true);
        cache.Clear(true);
        soundEnabled = 0;
    }
    if (speechVoice != nullptr) MixerStopVoice(speechVoice);
    if (speechSample != nullptr) MixerReleaseSample(speechSample);
    if (musicVoice != nullptr) MixerStopVoice(musicVoice);
    if (musicSample != nullptr) MixerReleaseSample(musicSample);
    if (m_mountedArchives) CloseAllArchives();
    sourceManager.reset();
    // A later object may have published itself in the meantime; its pointer is left alone.
    if (gSound == this) gSound = nullptr;
}

MWSound* MWSound::Get() { return gSound; }

// ---------------------------------------------------------------------------------------------
// Profile and channels.

bool MWSound::ReloadProfileSettings(const char* path) { return ApplyProfileSettings(true, path); }

// Stops the level's sounds, rebuilds the channels and starts the sounds again, in that order. The
// restart goes through StartLevelSounds, so the music counters return to zero too. When the mode
// is unchanged and nothing is forced, only the volume factors are computed anew.
bool MWSound::ApplyProfileSettings(bool force, const char*)
{
    const MWSoundConfig& config = ActiveConfig();
    bool restart = false;
    if (force || config.soundMode != appliedSoundMode) {
        appliedSoundMode = config.soundMode;
        if (soundEnabled != 0) {
            if (levelSoundsRunning != 0) {
                // Has to come before ResetChannels, which overwrites source slots without
                // unbinding their sources; StopAll empties them through SetChannel, which does
                // unbind.
                StopAll(false);
                restart = true;
            }
            soundEnabled = 0;
        }
        if (!ResetChannels()) return false;
    }
    ApplyVolumes(ducked != 0);
    if (restart) StartLevelSounds();
    return true;
}

bool MWSound::ResetChannels(uint32_t)
{
    // A saveOption of 0 turns sound off: the channel table stays as it is and the answer is still
    // true, so callers do not take silence for a failure.
    if (GameSettings::Current().saveOption == 0) {
        soundEnabled = 0;
        cache.verify = 0;
        return true;
    }
    soundEnabled = 1;
    // Actors with a running expression are told that it ended before the slots are wiped;
    // otherwise they would get no word of it.
    for (uint32_t i = 0; i < channels.size(); ++i)
        if (channels[i].kind == MWSoundChannel::kExpression)
            SetChannel(static_cast<int32_t>(i), MWSoundChannel::kPlain, nullptr, 0);
    channelCount = kChannelCount;
    if (channels.size() < kChannelCount) channels.resize(kChannelCount);
    for (MWSoundChannel& channel : channels) channel = MWSoundChannel();
    levelSoundsRunning = 0;
    return true;
}

void MWSound::ApplyVolumes(bool duck)
{
    const MWSoundConfig& config = ActiveConfig();
    // Speech is left out of the scale, so the dialogue voice stands out while the rest is lowered.
    // An effect level of 6 gives 6 / 9 = 0.67, and 0.2 when ducked.
    const float scale = duck ? 0.3f : 1.0f;
    geometry.fxFactor = config.fxLevel / 9.0f * scale;
    geometry.expressionFactor = config.expressionLevel / 9.0f * scale;
    geometry.musicFactor = config.musicLevel / 9.0f * scale;
    geometry.speechFactor = config.speechLevel / 9.0f;
}

void MWSound::DuckForDialogue()
{
    // Kept as state because ApplyProfileSettings passes it on to ApplyVolumes: a profile applied
    // during a dialogue keeps the lowered volumes.
    ducked = 1;
    musicVolumeDirty = 1;
    listenerMoved = 1;
    ApplyVolumes(true);
}

void MWSound::ApplyVolumeSettings()
{
    // Ends the ducking and computes the factors at full scale, raising the same two flags as
    // DuckForDialogue because the factors have changed again.
    ducked = 0;
    musicVolumeDirty = 1;
    listenerMoved = 1;
    ApplyVolumes(false);
}

// ---------------------------------------------------------------------------------------------
// Level lifetime.

uint32_t MWSound::LoadSoundHunk(VCFile& file)
{
    // The answer is measured from here, so it is right for a hunk that was read only in part as
    // well.
    const uint32_t start = file.Tell();
    uint32_t version = 0;
    if (!ReadU32(file, version)) return file.Tell() - start;
    // Another version is only reported; reading goes on as if the layout were the same.
    if (version != kHunkVersion)
        ReportMessage(1, kSource, __LINE__,
                      "Version Check Failed on %s (file version %u, expected version %u).",
                      "Sound filtering chunk", version, kHunkVersion);
    // The three readers share the file position, so their order is the order of the data. The
    // first failure ends the chain, since the next reader would start at the wrong place.
    if (!cache.CheckLevelFxIds(file))
        ReportMessage(1, kSource, __LINE__, "Failed to load FXs from file");
    else if (!cache.LoadSoundBank(file))
        ReportMessage(1, kSource, __LINE__, "Failed to load Sounds from file");
    else if (!cache.LoadExpressionTables(file))
        ReportMessage(1, kSource, __LINE__, "Failed to load Exclamations from file");
    return file.Tell() - start;
}

void MWSound::StartLevelSounds()
{
    // A mission's music starts quiet even when no sound plays: the alert levels an earlier
    // mission pushed (they are counted all the same, and saved) are not this one's.
    musicCounters[0] = musicCounters[1] = musicCounters[2] = 0;
    if (soundEnabled == 0) return;
    StartSources();
    musicChangePending = 1;
    listenerMoved = 1;
    // Opens the gate that Update, PlayFx and the expression calls check, after the sources have
    // been started.
    levelSoundsRunning = 1;
}

void MWSound::StopAll(bool clearSources)
{
    // In each pair the voice stops before its sample is released, so that no voice plays from
    // freed data.
    if (musicVoice != nullptr) MixerStopVoice(musicVoice);
    if (musicSample != nullptr) MixerReleaseSample(musicSample);
    musicVoice = nullptr;
    musicSample = nullptr;
    if (speechVoice != nullptr) MixerStopVoice(speechVoice);
    if (speechSample != nullptr) MixerReleaseSample(speechSample);
    speechVoice = nullptr;
    speechSample = nullptr;
    // Reaches every mixer voice, menu clicks included, before the cache below drops or unloads the
    // samples they play.
    for (int i = 0; i < kMixerVoiceCount; ++i) MixerStopVoice(MixerGetVoice(i));
    if (clearSources) {
        ClearSources();
        // The menu entries survive this Clear, so menus still have their sounds between levels.
        cache.Clear(false);
    } else {
        SuspendSources();
        cache.UnloadAll();
    }
    // Emptying by SetChannel instead of overwriting lets the owners of expressions know that their
    // speech is over.
    for (uint32_t i = 0; i < channels.size(); ++i)
        SetChannel(static_cast<int32_t>(i), MWSoundChannel::kPlain, nullptr, 0);
    levelSoundsRunning = 0;
}

// ---------------------------------------------------------------------------------------------
// Per frame and around menus.

void MWSound::Update()
{
    if (levelSoundsRunning == 0) return;
    // Lowered before UpdateMusic, which expects its caller to have done it, and held at zero
    // because the counters are unsigned.
    for (uint32_t& counter : musicCounters)
        if (counter != 0) --counter;
    UpdateMusic();
    UpdateSourcesBeforeRelease();
    ReleaseFinishedChannels();
    UpdateSourcesAfterRelease();
    // Cleared only after both source passes, so a move set since the last frame is seen by each of
    // them.
    listenerMoved = 0;
    cache.AgeEntries();
}

void MWSound::SetListener(const VCGeoPoint2D& point, float zoom)
{
    // Compared exactly: the smallest change of point or zoom counts as a move, and an unchanged
    // listener raises no flag.
    if (!(point == geometry.listener)) {
        geometry.listener = point;
        listenerMoved = 1;
    }
    if (zoom != geometry.zoom) {
        geometry.SetZoom(zoom);
        musicVolumeDirty = 1;
        listenerMoved = 1;
    }
}

void MWSound::ResumeSources(const VCGeoPoint2D& point, float zoom)
{
    SetListener(point, zoom);
    ResumeSourceFlags();
    // Raised even if SetListener found nothing changed, as sources coming back from suspension
    // need a pass of their own.
    listenerMoved = 1;
}

void MWSound::PauseAll()
{
    if (levelSoundsRunning == 0) return;
    // Works on voices and not on channels, so music and dialogue are held along with the effects.
    for (int i = 0; i < kMixerVoiceCount; ++i) MixerPauseVoice(MixerGetVoice(i), true);
}

void MWSound::ResumeAll()
{
    if (soundEnabled == 0) return;
    for (int i = 0; i < kMixerVoiceCount; ++i) MixerPauseVoice(MixerGetVoice(i), false);
    // Applies whatever the profile's sound settings became during the pause. The Update that
    // follows is a full frame step, so it also lowers the music counters by one.
    ApplyProfileSettings(false);
    listenerMoved = 1;
    Update();
}

// ---------------------------------------------------------------------------------------------
// Voices and channels.

void MWSound::SetChannel(int32_t index, uint32_t kind, void* owner, uint32_t id)
{
    // An index of -1 is ignored. Otherwise the low 12 bits are the slot, so 0x1005 means slot 5.
    if (index == -1) return;
    const uint32_t slot = static_cast<uint32_t>(index) & 0xFFF;
    if (slot >= channels.size()) return;
    MWSoundChannel& channel = channels[slot];
    // The old owner is told before the slot is overwritten, which is how a reused voice number
    // ends the earlier sound for its owner. For an expression the low 16 bits of the key are its
    // number: 0x01020007 reports 7.
    if (channel.kind == MWSoundChannel::kSource && channel.owner != nullptr)
        UnbindSource(static_cast<MWSoundSource*>(channel.owner));
    else if (channel.kind == MWSoundChannel::kExpression && channel.owner != nullptr)
        TellSpeechEnded(static_cast<MWElementActor*>(channel.owner), channel.id & 0xFFFF);
    channel = MWSoundChannel();
    // A source without an owner leaves the slot cleared, while an expression may be recorded
    // without an actor.
    if (kind == MWSoundChannel::kSource && owner != nullptr) {
        BindSource(static_cast<MWSoundSource*>(owner), static_cast<int32_t>(slot));
        channel.kind = MWSoundChannel::kSource;
        channel.owner = owner;
    } else if (kind == MWSoundChannel::kExpression) {
        channel.kind = MWSoundChannel::kExpression;
        channel.owner = owner;
        channel.id = id;
    }
}

// The caller must have run the geometry on the request already. Every failure returns before a
// channel is touched, so false means that no owner was recorded.
bool MWSound::StartVoice(MWSoundRequest& request)
{
    bool loop = false;
    if (request.kind == MWSoundRequest::kSource) {
        if (request.owner == nullptr) return false;
        // Only now is a source's id known, and with it whether it loops; both are needed to find
        // its sample.
        request.id = SourceSoundId(static_cast<MWSoundSource*>(request.owner), loop);
    }
    MWSoundCacheEntry* entry = cache.Resolve(request, loop);
    if (entry == nullptr || !entry->IsLoaded()) return false;
    MWSoundGeometry::ToVolumePan(request);
    MixerVoice* voice = MixerPlaySample(entry->sample);
    if (voice == nullptr) return false;
    SetVolumePan(voice, request);
    const int32_t index = MixerVoiceIndex(voice);
    if (request.kind == MWSoundRequest::kSource)
        SetChannel(index, MWSoundChannel::kSource, request.owner, 0);
    else if (request.kind == MWSoundRequest::kExpression)
        SetChannel(index, MWSoundChannel::kExpression, request.owner, request.id);
    else
        SetChannel(index, MWSoundChannel::kPlain, nullptr, 0);
    return true;
}

void MWSound::ReleaseFinishedChannels()
{
    for (uint32_t i = 0; i < channelCount; ++i) {
        MixerVoice* voice = MixerGetVoice(static_cast<int>(i));
        // These two have end callbacks of their own; stopping them here would leave their pointers
        // naming a freed voice.
        if (voice == nullptr || voice == musicVoice || voice == speechVoice) continue;
        // An ended voice stays allocated until stopped.
        if (MixerIsVoicePlaying(voice)) continue;
        MixerStopVoice(voice);
        SetChannel(static_cast<int32_t>(i), MWSoundChannel::kPlain, nullptr, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Playing.

bool MWSound::PlayFx(uint32_t id, const VCGeoPoint2D& point, int32_t variant)
{
    // True also means that nothing was to be played. False comes only from the geometry turning
    // the point down; a voice that fails to start still gives true.
    if (levelSoundsRunning == 0) return true;
    MWSoundRequest request;
    request.kind = MWSoundRequest::kFx;
    request.id = id;
    // Only the low byte counts, so -1 becomes 255, which a fixed group with fewer variants answers
    // with silence.
    request.variantByte = static_cast<uint8_t>(variant);
    if (!geometry.EvaluatePoint(point, request)) return false;
    StartVoice(request);
    return true;
}

void MWSound::PlayExpression(uint8_t speakerKind, uint8_t table, uint16_t expression,
                             const VCGeoPoint2D& point, MWElementActor* actor)
{
    if (levelSoundsRunning == 0) return;
    MWSoundRequest request;
    request.kind = MWSoundRequest::kExpression;
    request.owner = actor;
    request.id = MWSoundRequest::ExpressionKey(speakerKind, table, expression);
    // Asks the cache for a random variant of the expression.
    request.variant = -1;
    // A posse member is heard from the listener's own position, so distance takes nothing away.
    const VCGeoPoint2D& heardAt = speakerKind == 0 ? geometry.listener : point;
    if (!geometry.EvaluatePoint(heardAt, request)) return;
    // Without a voice no channel will ever report the end, so the actor is told at once.
    if (!StartVoice(request) && actor != nullptr) TellSpeechEnded(actor, expression);
}

void MWSound::PlayExpressionVariant(uint8_t speakerKind, uint8_t table, uint16_t expression,
                                    uint16_t variant, const VCGeoPoint2D& point,
                                    MWElementActor* actor)
{
    // Unlike PlayExpression, this refuses speaker kind 3 and evaluates the given point for a posse
    // member too.
    if (levelSoundsRunning == 0 || speakerKind == 3) return;
    MWSoundRequest request;
    request.kind = MWSoundRequest::kExpression;
    request.owner = actor;
    request.id = MWSoundRequest::ExpressionKey(speakerKind, table, expression);
    request.variant = variant;
    if (!geometry.EvaluatePoint(point, request)) return;
    if (!StartVoice(request) && actor != nullptr) TellSpeechEnded(actor, expression);
}

bool MWSound::StopExpressionOf(MWElementActor* actor)
{
    if (levelSoundsRunning == 0) return true;
    for (uint32_t i = 0; i < channels.size(); ++i) {
        if (channels[i].kind != MWSoundChannel::kExpression || channels[i].owner != actor) continue;
        MixerStopVoice(MixerGetVoice(static_cast<int>(i)));
        // Clearing the slot also tells the actor that its speech has ended.
        SetChannel(static_cast<int32_t>(i), MWSoundChannel::kPlain, nullptr, 0);
        return true;
    }
    return false;
}

bool MWSound::PlayMenuSound(uint32_t key)
{
    // Checks no level state and uses no geometry, so menus can click without a running level, at
    // mixer unity on both sides.
    MWSoundCacheEntry* entry = cache.GetMenuEntry(key);
    if (entry == nullptr || !entry->IsLoaded()) return false;
    MixerVoice* voice = MixerPlaySample(entry->sample);
    if (voice == nullptr) return false;
    MixerSetVoiceVolume(voice, static_cast<int32_t>(kMixerUnity),
                        static_cast<int32_t>(kMixerUnity));
    // Update does nothing without level sounds, so the callback frees the voice itself.
    MixerSetVoiceCallback(voice, MixerCallbackAtEnd, &MWSound::MenuSoundEndCallback, 0, this);
    SetChannel(MixerVoiceIndex(voice), MWSoundChannel::kPlain, nullptr, 0);
    return true;
}

bool MWSound::PlayDialogueVoice(const std::string& path)
{
    if (soundEnabled == 0) return true;
    speechFinished = 0;
    // The sample is loaded for this line alone and belongs to this object, so the previous one is
    // released here, after its voice.
    if (speechVoice != nullptr) MixerStopVoice(speechVoice);
    if (speechSample != nullptr) MixerReleaseSample(speechSample);
    speechVoice = nullptr;
    speechSample = LoadWavSample(path);
    if (speechSample == nullptr) return false;
    speechVoice = MixerPlaySample(speechSample);
    if (speechVoice == nullptr) return false;
    const int32_t volume = geometry.GetSpeechVolume();
    MixerSetVoiceVolume(speechVoice, volume, volume);
    MixerSetVoiceCallback(speechVoice, MixerCallbackAtEnd, &MWSound::SpeechEndCallback, 0, this);
    SetChannel(MixerVoiceIndex(speechVoice), MWSoundChannel::kPlain, nullptr, 0);
    return true;
}

void MWSound::StopSpeech()
{
    if (soundEnabled == 0) return;
    if (speechVoice != nullptr) MixerStopVoice(speechVoice);
    if (speechSample != nullptr) MixerReleaseSample(speechSample);
    speechVoice = nullptr;
    speechSample = nullptr;
    speechFinished = 1;
}

// With sound off a line counts as finished, so a dialogue waiting for it can go on.
bool MWSound::IsSpeechFinished() const { return soundEnabled == 0 || speechFinished != 0; }

void MWSound::MenuSoundEndCallback(MixerVoice* voice, void*) { MixerStopVoice(voice); }

void MWSound::SpeechEndCallback(MixerVoice* voice, void* user)
{
    MixerStopVoice(voice);
    auto* sound = static_cast<MWSound*>(user);
    if (sound == nullptr) return;
    sound->speechFinished = 1;
    // Forgotten here, so a later StopSpeech releases nothing a second time.
    if (sound->speechVoice == voice) {
        if (sound->speechSample != nullptr) MixerReleaseSample(sound->speechSample);
        sound->speechSample = nullptr;
        sound->speechVoice = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Save block.

namespace {

// Moves a little-endian field in the file's direction.
template <typename T>
bool Move(VCFile& file, T& value)
{
    // Fields go through as single bytes, low byte first: a 16-bit 0x1234 is stored as 34 12. The
    // memcpy to and from the low bytes of bits needs a little-endian host, and a failed read
    // leaves value unchanged.
    uint8_t bytes[sizeof(T)];
    if (!file.IsReading()) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
        return file.Serialize(bytes, sizeof(T)) == 0;
    }
    if (file.Serialize(bytes, sizeof(T)) != 0) return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    std::memcpy(&value, &bits, sizeof(T));
    return true;
}

} // namespace

bool MWSound::Serialize(VCFile& file)
{
    // Both directions run through the same list of fields, so the layout is written down once and
    // a new field must keep its place in both. The locals hold the state, which is taken over only
    // after all of them have been read.
    const bool reading = file.IsReading();
    uint8_t enabled = soundEnabled;
    uint8_t reserved8 = 0;
    uint8_t running = levelSoundsRunning;
    float x = geometry.listener.x;
    float y = geometry.listener.y;
    float zoom = geometry.zoom;
    uint8_t pool = static_cast<uint8_t>(musicPool);
    uint16_t reserved16 = 0;
    uint32_t counters[3] = {musicCounters[0], musicCounters[1], musicCounters[2]};
    uint16_t track = musicTrack;
    uint32_t position = 0;
    // The low 8 bits of the voice position are dropped to get whole frames, which are then saved
    // as milliseconds. Without music the position is 0.
    if (!reading && musicVoice != nullptr && musicSample != nullptr)
        position = MixerFramesToMs(musicSample, MixerGetVoicePosition(musicVoice) >> 8);
    auto fail = [&file]() {
        ReportMessage(1, kSource, __LINE__, "Serialize failed reason is %s",
                      file.GetErrorText().c_str());
        return false;
    };
    if (!Move(file, enabled) || !Move(file, reserved8) || !Move(file, running)) return fail();
    // The running sounds end before their state is replaced; sources are only suspended, since
    // SerializeSources comes later.
    if (reading) StopAll(false);
    if (!Move(file, x) || !Move(file, y) || !Move(file, zoom) || !Move(file, pool) ||
        !Move(file, reserved16) || !Move(file, counters[0]) || !Move(file, counters[1]) ||
        !Move(file, counters[2]) || !Move(file, track) || !Move(file, position))
        return fail();
    if (reading) {
        geometry.listener = VCGeoPoint2D(x, y);
        geometry.SetZoom(zoom);
        // A pool past the three is outside the format.
        if (pool > 2) {
            ReportMessage(1, kSource, __LINE__, "Serialize failed reason is %s",
                          "music pool out of range");
            return false;
        }
        musicPool = pool;
        std::copy(counters, counters + 3, musicCounters);
        musicTrack = track;
        if (soundEnabled != 0) PlayMusicTrack(position);
    }
    if (!SerializeSources(file)) return fail();
    if (reading) {
        StartLevelSounds();
        if (GameSettings::Current().saveOption != 0) {
            listenerMoved = 1;
            // StartLevelSounds has just raised this flag; it is lowered again because the saved
            // track was already started above.
            musicChangePending = 0;
            musicChannelToRegister = 1;
            Update();
        }
    }
    return true;
}
