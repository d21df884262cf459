// The game's one sound object: effects at level points, actors' expressions, placed sources that
// play and follow the listener by themselves, the music track, the dialogue voice and menu
// clicks. It never mixes: it asks the mixer for voices, sets their volumes and callbacks, and
// keeps a table of who owns each voice so that owners learn when their voice ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Sound/MWSoundCache.h"
#include "Sound/MWSoundChannel.h"
#include "Sound/MWSoundGeometry.h"
#include "Sound/MWSoundRequest.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWElementActor;
class MWSoundSource;
class MWSoundSourceClock;
class MWSoundSourceManager;
class VCFile;
struct MixerSample;
struct MixerVoice;

class MWSound {
public:
    // The argument is not used. Mounts the sound archives, publishes the object and loads the
    // menu bank.
    explicit MWSound(uint32_t unused = 0);
    MWSound(const MWSound&) = delete;
    MWSound& operator=(const MWSound&) = delete;
    ~MWSound();

    // The one sound object while it lives; null otherwise.
    static MWSound* Get();

    // ---------------------------------------------------------------------------------------
    // Profile and channels.
    // The launcher's call right after construction, so the channels exist before any menu sound.
    bool ReloadProfileSettings(const char* path = nullptr);
    // Rebuilds the channels when forced or when the profile's sound mode changed; volumes always.
    bool ApplyProfileSettings(bool force = false, const char* path = nullptr);
    bool ResetChannels(uint32_t mode = 0);
    void ApplyVolumes(bool ducked);
    void DuckForDialogue();
    void ApplyVolumeSettings();

    // ---------------------------------------------------------------------------------------
    // Level lifetime. The hunk readers answer the bytes they consumed.
    uint32_t LoadSoundHunk(VCFile& file);
    uint32_t LoadMusicHunk(VCFile& file);
    uint32_t LoadSourcesHunk(VCFile& file);
    void StartLevelSounds();
    // With the flag the sources and the level's banks go; without, sources are suspended and
    // samples unloaded.
    void StopAll(bool clearSources);
    bool Serialize(VCFile& file);

    // ---------------------------------------------------------------------------------------
    // Per frame and around menus.
    void Update();
    void SetListener(const VCGeoPoint2D& point, float zoom);
    void ResumeSources(const VCGeoPoint2D& point, float zoom);
    void SuspendSources();
    void PauseAll();
    void ResumeAll();

    // ---------------------------------------------------------------------------------------
    // Voices and channels.
    void SetChannel(int32_t index, uint32_t kind, void* owner, uint32_t id);
    bool StartVoice(MWSoundRequest& request);
    void ReleaseFinishedChannels();

    // ---------------------------------------------------------------------------------------
    // Playing. Requests that cannot be honoured fail quietly.
    bool PlayFx(uint32_t id, const VCGeoPoint2D& point, int32_t variant);
    // Speaker kind 0 is a posse member, heard at full distance gain; 1 an enemy, 2 a civilian.
    void PlayExpression(uint8_t speakerKind, uint8_t table, uint16_t expression,
                        const VCGeoPoint2D& point, MWElementActor* actor);
    void PlayExpressionVariant(uint8_t speakerKind, uint8_t table, uint16_t expression,
                               uint16_t variant, const VCGeoPoint2D& point, MWElementActor* actor);
    // The actor's lowest-numbered expression voice stops; true when there was one.
    bool StopExpressionOf(MWElementActor* actor);
    bool PlayMenuSound(uint32_t key);
    bool PlayDialogueVoice(const std::string& path);
    void StopSpeech();
    bool IsSpeechFinished() const;
    float GetSpeechGain() const { return 1.0f; }

    // ---------------------------------------------------------------------------------------
    // Placed sources.
    bool AddSoundSource(MWSoundSource* source);
    void RemoveSoundSource(MWSoundSource* source);
    void StopSoundSource(MWSoundSource* source);

    // ---------------------------------------------------------------------------------------
    // Music by alert level: 0 quiet, 1 alert, 2 fight.
    void RequestMusicMode(uint8_t mode);
    void ForceMusicMode(uint8_t mode);
    void PlayMusicTrack(uint32_t startMs);
    // The music steps of the frame update: counters are lowered by the caller.
    void UpdateMusic();

    // ---------------------------------------------------------------------------------------
    // The source passes of the frame update and the source side of a channel binding.
    void UpdateSourcesBeforeRelease();
    void UpdateSourcesAfterRelease();
    void StartSources();
    void ClearSources();
    void ResumeSourceFlags();
    void BindSource(MWSoundSource* source, int32_t voiceIndex);
    void UnbindSource(MWSoundSource* source);
    // The source's sound id; loop is set for a source that loops while audible.
    uint32_t SourceSoundId(MWSoundSource* source, bool& loop);
    bool SerializeSources(VCFile& file);

    // ---------------------------------------------------------------------------------------
    // Mixer end callbacks; the user word is the sound object.
    static void MenuSoundEndCallback(MixerVoice* voice, void* user);
    static void SpeechEndCallback(MixerVoice* voice, void* user);
    static void MusicEndCallback(MixerVoice* voice, void* user);

    // ---------------------------------------------------------------------------------------
    MWSoundCache cache;
    MWSoundGeometry geometry;
    std::unique_ptr<MWSoundSourceManager> sourceManager;
    // 64 once the channels are set up.
    uint32_t channelCount = 0;
    std::vector<MWSoundChannel> channels;

    // Music.
    MixerSample* musicSample = nullptr;
    MixerVoice* musicVoice = nullptr;
    int32_t musicPool = 0;
    uint16_t musicTrack = 0;
    uint32_t musicCounters[3] = {};
    uint8_t musicChangePending = 0;
    uint8_t musicChannelToRegister = 0;
    uint8_t musicVolumeDirty = 0;

    // Dialogue voice.
    MixerSample* speechSample = nullptr;
    MixerVoice* speechVoice = nullptr;
    uint8_t speechFinished = 1;

    uint8_t soundEnabled = 0;
    uint8_t levelSoundsRunning = 0;
    uint8_t ducked = 0;
    uint8_t listenerMoved = 0;
    // The profile's sound mode last applied; 0xFF before the first.
    uint8_t appliedSoundMode = 0xFF;

    // The clock the source registry owns at slot 0.
    MWSoundSourceClock* clock = nullptr;

private:
    bool m_mountedArchives = false;
};
