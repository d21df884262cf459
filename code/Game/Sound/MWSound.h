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
};
