// MWFirearm: one weapon profile of the weapon catalogue. It gives a weapon's range, its load,
// how its shots spread and the damage of a hit by distance; humans and characters keep plain
// pointers to profiles that the catalogue owns.
#pragma once

#include <array>
#include <cstdint>

class VCFile;

class MWFirearm {
public:
    // Damage values that are not amounts: the target dies whatever its health, or the hit is a
    // blow that costs one point (-666 as an unsigned 16-bit value).
    static constexpr uint16_t kLethalDamage = 12345;
    static constexpr uint16_t kBlowDamage = 64870;
    // Entries of each damage table: 0, 25, 50, 75 and 100 percent of the range.
    static constexpr uint32_t kDamagePoints = 5;
    // One record of the weapons file.
    static constexpr uint32_t kRecordBytes = 51;
    // A trail weapon marks its first highest and its last lowest damage with this value.
    static constexpr uint16_t kTrailMark = 42;

    MWFirearm() = default;
    virtual ~MWFirearm() = default;
    MWFirearm(const MWFirearm&) = delete;
    MWFirearm& operator=(const MWFirearm&) = delete;

    // Reads one record from the open file; false on a transfer error.
    virtual bool LoadProfile(VCFile& file);
    // The damage of one hit at a distance; draws two random numbers unless the weapon deals
    // blows or the hit is out of range or lethal.
    virtual uint16_t RollDamage(int32_t rangeArgument, int32_t distance);

    uint16_t GetShotLoad() const { return shotLoad; }
    // The amount to add to the shot load each tick.
    int16_t GetLoadRecovery() const { return static_cast<int16_t>(-int32_t(loadRecovery)); }
    uint16_t GetLoadThreshold() const { return loadThreshold; }
    bool IsCode42Pair() const
    {
        return maxDamage[0] == kTrailMark && minDamage[kDamagePoints - 1] == kTrailMark;
    }

    std::array<uint16_t, kDamagePoints> maxDamage{};
    std::array<uint16_t, kDamagePoints> meanDamage{};
    std::array<uint16_t, kDamagePoints> minDamage{};
    int32_t range = 100;
    int16_t lethalPercent = 10;
    uint16_t roundsPerLoad = 6;
    uint16_t pelletsPerShot = 1;
    int16_t spreadFactor = 0;
    uint16_t shotLoad = 0;
    int16_t loadRecovery = 0;
    uint16_t loadThreshold = 0;
    int32_t id = 0;
    uint8_t dealsBlows = 0;
};
