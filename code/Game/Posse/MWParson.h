// The player character Parson: his stocks (heals, flasks, the second firearm's rounds), his
// personal object, and the step commands and orders of his skills (heal, revive, throw, pick a
// lock, the second firearm, supplies).
#pragma once

#include "Posse/MWElementActorPC.h"

class MWElementObject;
class MWFirearm;

class MWParson : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -4;
    // The profile of his second firearm.
    static constexpr int32_t kSecondFirearmId = -2;
    // The aimed throw's squared reach.
    static constexpr float kThrowLimit = 83088.0625f;

    MWParson();

    int GetCharacterIndex() override { return 2; }
    uint16_t GetVoiceCooldown(uint16_t type) override;
    bool Serialize(VCFile& file) override;
    bool IsIgnoredByPerception() override;
    // The shots of his second firearm always hit and kill; those of his own firearm roll.
    bool HasLethalShots(bool secondary) override { return secondary; }
    // The range of his second firearm; 0 without it.
    uint16_t GetSecondFirearmRange() const;

    // Steps and orders (MWParsonOrders.cpp).
    int32_t OrderPriority(const MWSequenceElement* step) override;
    bool AcceptSequence(MWSequenceElement* step) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    bool CheckStateRequirement(uint32_t code, MWSequenceElement* step) override;
    bool CanActOnTarget(MWSequenceElement* step, bool checkReach) override;
    void StartAction(MWSequenceElement* step, int32_t code) override;
    int32_t ExecuteOrder(MWOrder* order) override;

    // A flask thrown at the point, and one sent along the level's drift.
    void ThrowAt(const MWVector3D& point);
    void ThrowAlongLevelVector();

    // He holds his personal object.
    bool CanUseActionMode11() const
    {
        return personalObject != nullptr && holdsPersonalObject != 0;
    }
    // Flasks are left and their template is there (both throwing modes).
    bool CanUseActionMode15() const { return throwTemplate != nullptr && throwCount > 0; }

private:
    bool CanActOnCommand(MWSequenceElement* step, MWElement* target, bool checkReach);
    bool IsWithinReachOf(const MWElement* target, bool checkReach) const;
    int32_t ExecuteThrowOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecutePutObjectOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteTakeObjectOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteHealOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteReviveOrder(MWOrder* order);
    int32_t ExecuteLockOrder(MWOrder* order);
    int32_t ExecuteSecondFirearmOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteFireOrder(MWOrder* order);
    int32_t ExecuteSupplyOrder(MWOrder* order, int32_t orderKind);
    // A new flask made like the template, in his hand; null without a template.
    class MWElementProjectile* NewFlask(bool flying);

public:
    // ---------------------------------------------------------------------------------------
    // Fields, in the order the design gives them.
    uint8_t holdsPersonalObject = 0;
    int16_t healCount = 3;
    int16_t throwCount = 3;
    // The item every thrown flask looks like; not owned.
    MWElementObject* throwTemplate = nullptr;
    // His personal object; not owned, null when the level has none.
    MWElementObject* personalObject = nullptr;
    int16_t secondFirearmRounds = 3;
    MWFirearm* secondFirearm = nullptr;
    // The weapon kind while the second firearm is up.
    static constexpr uint32_t kSecondFirearmUp = 3;
};
