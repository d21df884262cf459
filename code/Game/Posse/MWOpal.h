// The player character Opal, the posse's distraction: she kicks people, throws her cards and
// picks them up again, holds a distracting pose, walks softly near NPCs and raises a hand mirror
// whose light dazzles the NPCs round the lit point and heats gunpowder dots.
#pragma once

#include "Posse/MWElementActorPC.h"

#include <array>

class MWElementObject;

class MWOpal : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -5;
    // The card throw's squared reach and the mirror's, the depth counted 1.33 times.
    static constexpr float kThrowLimit = 13294.09f;
    static constexpr float kMirrorLimit = 1393986.4f;
    // Actor states of the pose held and of the mirror raised.
    static constexpr int32_t kPoseState = 7;
    static constexpr int32_t kMirrorState = 8;
    // The gauge's middle value, and its size.
    static constexpr uint16_t kGaugeFull = 64;
    static constexpr size_t kGaugeSize = 5;

    MWOpal();

    int GetCharacterIndex() override { return 3; }
    uint16_t GetVoiceCooldown(uint16_t type) override;
    bool MovesSilently() override { return walkingSoftly != 0; }
    bool Serialize(VCFile& file) override;
    // Her ground material was worked out again: the soft walk may judge it from now on.
    void MarkAreaChanged() { groundKnown = 1; }
    // The mirror gauge for the pointer point's distance from her ground point; also kept in
    // `lightGauge`.
    const std::array<uint16_t, kGaugeSize>& ComputeLightGauge(const VCGeoPoint2D& pointer,
                                                              const VCGeoPoint2D& ground);
    // Whether her mirror's light reaches the 3-D point seen at the screen point: within range,
    // she out of every shadow of her grid cell and a clear line. The point goes to `seen`.
    bool CanShineAt(const VCGeoPoint2D& screenPoint, MWVector3D& seen) const;

    // Steps and orders (MWOpalOrders.cpp, MWOpalExecute.cpp).
    int32_t OrderPriority(const MWSequenceElement* step) override;
    bool AcceptSequence(MWSequenceElement* step) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    bool CheckStateRequirement(uint32_t code, MWSequenceElement* step) override;
    bool CanActOnTarget(MWSequenceElement* step, bool checkReach) override;
    void StartAction(MWSequenceElement* step, int32_t code) override;
    int32_t ExecuteOrder(MWOrder* order) override;
    int32_t AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;

    // A card thrown at the point from her eye; a throw that would land nowhere or on a lift not
    // at rest is called off and she keeps the card.
    void ThrowItem(const MWVector3D& target);

    // Cards are left and their template is there.
    bool CanUseActionMode20() const { return throwItem != nullptr && throwItemCount > 0; }

private:
    bool CanActOnCommand(MWSequenceElement* step, MWElement* target, bool checkReach);
    bool CanShineOn(MWSequenceElement* step, MWElement* target, bool checkReach);
    bool IsInMirrorRange(const MWVector3D& aim) const;
    // A human NPC lies within her footstep noise; with `awakeOutside` it must be active and
    // outside a building, else the actor's own distance rule judges it.
    bool HearsHerSteps(bool awakeOutside);
    // The soft walk's tick.
    int32_t PlaySoftWalk(MWOrder* order);
    int32_t ExecuteWalkOrder(MWOrder* order);
    int32_t ExecuteKickOrder(MWOrder* order);
    int32_t ExecuteThrowOrder(MWOrder* order);
    int32_t ExecutePickUpOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecutePoseOrMirror(MWOrder* order, int32_t orderKind);
    int32_t ExecuteShineOrder(MWOrder* order);
    void Shine(MWOrder& order);

public:
    // ---------------------------------------------------------------------------------------
    // Fields, in the order the design gives them.
    int16_t throwItemCount = 0;
    // The card every thrown one looks like; not owned (the engine's item list keeps it).
    MWElementObject* throwItem = nullptr;
    uint8_t groundKnown = 0;
    // Set while she walks softly: her steps make no noise.
    uint8_t walkingSoftly = 0;
    std::array<uint16_t, kGaugeSize> lightGauge{};
};
