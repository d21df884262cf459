// Placeholder for the sound system: the three level hunk readers (reading nothing yet), the
// registration of placed sources and a record of the effects, removals and alert music levels
// that elements and behaviours ask for. The sound subsystem replaces it.
// Replaced by: the sound system with its sound bank, effect banks, expression tables, cache and
//   music by alert level, which reads the level's sound hunks and queues commands for the mixer.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <cstdint>
#include <vector>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWElementActor;
class VCFile;
class MWSoundSource;

class MWSound {
public:
    MWSound() = default;
    MWSound(const MWSound&) = delete;
    MWSound& operator=(const MWSound&) = delete;
    // The registered sources are the sound system's.
    ~MWSound();

    // "FXBK", "MSIC" and "SND " hunks; each answers the bytes consumed (none yet).
    uint32_t LoadSoundHunk(VCFile& file);
    uint32_t LoadMusicHunk(VCFile& file);
    uint32_t LoadSourcesHunk(VCFile& file);

    // Takes the source over; always true.
    bool AddSoundSource(MWSoundSource* source);
    // Gives the source back to its owner; recorded.
    void RemoveSoundSource(MWSoundSource* source);
    // An effect at a point of the level; recorded, and always audible.
    bool PlayFx(uint16_t soundId, const VCGeoPoint2D& point, int32_t parameter);
    bool Serialize(VCFile& file);

    std::vector<MWSoundSource*> sources;

    // What was asked of the placeholder, in order.
    struct PlayedFx {
        uint16_t soundId = 0;
        VCGeoPoint2D point;
        int32_t parameter = 0;
    };
    std::vector<PlayedFx> playedFx;
    std::vector<MWSoundSource*> removedSources;
    // What the mission and the launcher ask of the sound system; recorded until the sound
    // system exists.
    bool ApplyProfileSettings();
    void PauseAll();
    void ResumeAll();
    void StopAll(uint32_t flag);
    void Update();
    void StartLevelSounds();
    uint32_t pauseAllCalls = 0;
    uint32_t resumeAllCalls = 0;
    uint32_t stopAllCalls = 0;
    uint32_t updateCalls = 0;
    uint32_t levelSoundStarts = 0;
    bool paused = false;

    // ---------------------------------------------------------------------------------------
    // The frame pass: where the listener stands (the map area's centre) and the zoom; stored.
    void SetListener(const VCGeoPoint2D& point, float zoom)
    {
        listener = point;
        listenerZoom = zoom;
        ++listenerSets;
    }
    VCGeoPoint2D listener;
    float listenerZoom = 1.0f;
    uint32_t listenerSets = 0;

    // ---------------------------------------------------------------------------------------
    // Voiced phrases: recorded, and every phrase plays. Speaker kind 0 is a posse member (its
    // voice set is its character index), 1 a villain, 2 any other speaker.
    bool PlayExpression(uint8_t speakerKind, uint16_t voiceSet, int32_t phrase,
                        const VCGeoPoint2D& point, MWElementActor* speaker);
    // The same phrase in one of its recorded variants.
    bool PlayExpressionVariant(uint8_t speakerKind, uint16_t voiceSet, int32_t phrase,
                               uint8_t variant, const VCGeoPoint2D& point,
                               MWElementActor* speaker);
    // Stops the phrase the actor speaks; recorded.
    void StopExpressionOf(MWElementActor* actor);
    // The variant of a phrase played without one.
    static constexpr uint8_t kNoVariant = 255;
    struct PlayedExpression {
        uint8_t speakerKind = 0;
        uint16_t voiceSet = 0;
        int32_t phrase = 0;
        VCGeoPoint2D point;
        MWElementActor* speaker = nullptr;
        uint8_t variant = kNoVariant;
    };
    std::vector<PlayedExpression> playedExpressions;
    std::vector<MWElementActor*> stoppedExpressions;

    // ---------------------------------------------------------------------------------------
    // The alert music, levels 0 to 2: switched at once, or moved towards gradually. Recorded;
    // the sound system's music by alert level replaces the record.
    void ForceMusicMode(uint8_t mode) { musicRequests.push_back({mode, true}); }
    void RequestMusicMode(uint8_t mode) { musicRequests.push_back({mode, false}); }
    struct MusicRequest {
        uint8_t mode = 0;
        bool atOnce = false;
    };
    std::vector<MusicRequest> musicRequests;

    // ---------------------------------------------------------------------------------------
    // Stops a playing source, which stays registered; recorded.
    void StopSoundSource(MWSoundSource* source);
    std::vector<MWSoundSource*> stoppedSources;
};
