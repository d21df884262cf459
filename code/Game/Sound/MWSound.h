// Placeholder for the sound system: the three level hunk readers (reading nothing yet) and the
// registration of placed sources. The sound subsystem replaces it.
#pragma once

#include <cstdint>
#include <vector>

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

    void AddSoundSource(MWSoundSource* source);
    bool Serialize(VCFile& file);

    std::vector<MWSoundSource*> sources;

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
};
