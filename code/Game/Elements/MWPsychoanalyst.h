// MWPsychoanalyst: the character profile catalogue, refilled from the characters file at each
// level load right after the weapon catalogue. It owns every profile.
#pragma once

#include <cstdint>

#include "VCLIBNG/Containers/CursorList.h"

class MWCharacterProfile;

class MWPsychoanalyst {
public:
    static constexpr const char* kFileName = "Characters.dat";
    static constexpr uint16_t kVersion = 4;

    MWPsychoanalyst();
    virtual ~MWPsychoanalyst();
    MWPsychoanalyst(const MWPsychoanalyst&) = delete;
    MWPsychoanalyst& operator=(const MWPsychoanalyst&) = delete;

    // The catalogue the running mission's world owns; null when none lives.
    static MWPsychoanalyst* Instance();

    // Refills the catalogue from the characters file of the configuration folder. A false
    // answer leaves the catalogue empty.
    bool LoadProfiles();
    // The first profile with the id; else a warning and null.
    MWCharacterProfile* FindProfile(int32_t id);

    const CursorList<MWCharacterProfile*>& GetProfiles() const { return m_profiles; }

private:
    void Clear();

    CursorList<MWCharacterProfile*> m_profiles;
};
