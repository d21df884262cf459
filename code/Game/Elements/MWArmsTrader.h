// MWArmsTrader: the weapon catalogue, refilled from the weapons file at each level load. It
// owns every profile; the special ids of the machine gun, the big mounted gun and the precise
// shot are kept in slots of their own.
#pragma once

#include <array>
#include <cstdint>

#include "VCLIBNG/Containers/CursorList.h"

class MWFirearm;

class MWArmsTrader {
public:
    static constexpr const char* kFileName = "Weapons.dat";
    static constexpr uint16_t kVersion = 4;
    // The special ids, -2 to -5, and the range the precise weapon always gets.
    static constexpr int32_t kPreciseId = -2;
    static constexpr int32_t kMachineGunId = -3;
    static constexpr int32_t kMountedGunId = -4;
    static constexpr int32_t kSpareId = -5;
    static constexpr int32_t kPreciseRange = 1500;

    MWArmsTrader();
    virtual ~MWArmsTrader();
    MWArmsTrader(const MWArmsTrader&) = delete;
    MWArmsTrader& operator=(const MWArmsTrader&) = delete;

    // The catalogue the running mission's world owns; null when none lives.
    static MWArmsTrader* Instance();

    // Refills the catalogue from the weapons file of the configuration folder. A false answer
    // leaves the catalogue empty.
    bool LoadWeaponProfiles();
    // The first profile with the id; else a warning and the first profile (null when empty).
    MWFirearm* FindFirearm(int32_t id);
    // The profile of special slot -2 to -5; null for another id or an empty slot.
    MWFirearm* GetSpecialFirearm(int32_t id) const;

    const CursorList<MWFirearm*>& GetProfiles() const { return m_profiles; }

private:
    void Clear();

    CursorList<MWFirearm*> m_profiles;
    // Slots of the ids -2, -3, -4 and -5, in that order.
    std::array<MWFirearm*, 4> m_special{};
};
