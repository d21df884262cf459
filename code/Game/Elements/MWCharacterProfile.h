// MWCharacterProfile: the record that gives a player character or a hostile NPC its weapon id,
// its attributes (health, accuracy and other percentages) and its behaviour traits.
#pragma once

#include <array>
#include <cstdint>

class VCFile;

class MWCharacterProfile {
public:
    static constexpr uint32_t kAttributeCount = 7;
    static constexpr uint32_t kTraitCount = 8;
    // One record of the characters file.
    static constexpr uint32_t kRecordBytes = 41;
    // Attribute 0 is a hostile NPC's starting health, attribute 6 the shooting accuracy.
    static constexpr uint32_t kHealthAttribute = 0;
    static constexpr uint32_t kAccuracyAttribute = 6;

    // Reads one record from the open file; false on a transfer error.
    bool Load(VCFile& file);
    // Attribute 0 to 6 and trait 0 to 7; an index beyond the table answers 0.
    uint8_t GetAttribute(uint32_t index) const;
    uint8_t GetBehaviourTrait(uint32_t index) const;

    int32_t id = 0;
    int32_t weaponId = -1;
    uint16_t reserved = 0;
    std::array<uint8_t, kAttributeCount> attributes{};
    std::array<uint8_t, kTraitCount> traits{};
};
