// The common base of the six player characters: their ability bytes and lock, the planned
// action, the aiming stance, the jump onto a horse, the noise the NPCs hear of them, the firing
// gauge, the voice-line cooldowns, the two ghost images and the level's start action.
#pragma once

#include "AI/MWBroadcastEvent.h"
#include "AI/MWSequence.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementEvent.h"
#include "Elements/MWFirearm.h"
#include "Posse/GameInput.h"
#include "VCLIBNG/Containers/CursorList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class MWCharacterProfile;
class MWConnection;
class VCFile;

class MWElementActorPC : public MWElementActorHuman {
public:
    // One voice type that may not be repeated yet, and the ticks it still waits.
    struct VoiceCooldown {
        uint16_t type = 0;
        uint16_t ticks = 0;
    };
    // One leg of the jump onto a horse: where it ends and the ticks it takes.
    struct JumpLeg {
        MWVector3D point;
        uint16_t ticks = 0;
    };

    static constexpr size_t kAbilityCount = 6;
    // The gauge shown at most, and above which the character stops shooting.
    static constexpr float kGaugeLimit = 1200.0f;
    static constexpr uint16_t kNoVoice = 0xFFFF;
    // The move ghost's length: a placement starts it so, and a loaded game restarts with it
    // (the total is not saved).
    static constexpr uint16_t kPreviewLength = 20;
    // The cooldowns of the characters' own voice lines: the short one of each character's
    // quick remark, and the usual one.
    static constexpr uint16_t kShortLineCooldown = 12;
    static constexpr uint16_t kOwnLineCooldown = 75;
    // The cursor request the character answers by default.
    static constexpr uint16_t kDefaultCursor = MWCursorIds::kMember;
    // The jump path never holds more legs than this.
    static constexpr uint32_t kMaxJumpLegs = 50;

    explicit MWElementActorPC(uint32_t characterKind);
    ~MWElementActorPC() override;

    // Overrides of the element's, the actor's and the human's slots.
    bool GetSettingFlag() override { return healthRegeneration != 0; }
    bool IsCarrying() override;
    uint8_t GetIndex() override { return posseNumber; }
    uint32_t LoadFromLevel(VCFile& file) override;
    bool Serialize(VCFile& file) override;
    int32_t AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;
    int32_t AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;
    int32_t GetAccuracy() override;
    int32_t GetSecondaryAccuracy() override;

    // Slots 54 to 62.
    // 0 Brannock, 1 Hollis, 2 Parson, 3 Opal, 4 Olmedo, 5 Fenwu.
    virtual int GetCharacterIndex() = 0;
    virtual MWElementEvent* GetDefaultCursorEvent();
    // How far (0 to 100) a target lies against the level's view distance, for the shooting
    // preview; the target is the element when given, else the point.
    virtual uint16_t GetRangePenalty(MWElement* target, const VCGeoPoint2D& point,
                                     uint32_t actionMode, bool night);
    virtual int RandomIdleDelay();
    virtual bool CoinFlip();
    virtual bool MovesSilently() { return false; }
    virtual void DropHeldItem() {}
    // Applies the level's start action once at mission start.
    virtual void RunSpecialAction();
    // Numbers the members in the order of the posse list, before their start actions run.
    static void NumberPosse(CursorList<MWElementActorPC*>& posse);
    // A supply or a pick-up added to one of the characters' 16-bit stocks, which stops at its
    // largest count instead of wrapping negative.
    static void AddToStock(int16_t& stock, int32_t amount);
    // The cooldown in ticks after one of the character's own voice lines (type 10 and above).
    virtual uint16_t GetVoiceCooldown(uint16_t type) = 0;

    // Whether the weapon of the current stance can fire now.
    bool CanShoot();
    // The gauge as the head-up display shows it.
    int GetGaugeValue() const;
    bool IsGaugeFull() const { return gaugeFull != 0; }

protected:
    // The character's profile of that id and the firearm it names, with a full magazine; none
    // of them when the catalogues lack the records.
    void TakeProfile(int32_t profileId);

    // ---------------------------------------------------------------------------------------
    // Steps and orders (MWElementActorPCOrders.cpp, MWElementActorPCExecute.cpp,
    // MWElementActorPCJump.cpp).
public:
    void OnSequenceEnded(MWSequenceElement* step) override;
    bool AcceptSequence(MWSequenceElement* step) override;
    void HandleSequenceCommand(MWSequenceElement* step) override;
    bool IsInAlertingAction() override;
    int32_t OrderPriority(const MWSequenceElement* step) override;
    void StartAction(MWSequenceElement* step, int32_t code) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    bool CheckPostureRequirement(uint32_t code, MWSequenceElement* step) override;
    int32_t ExecuteOrder(MWOrder* order) override;
    bool CanActOnTarget(MWSequenceElement* step, bool checkDistance) override;
    // The launch velocity of a jump over the offset that rises by `rise`.
    static MWVector3D ComputeJumpVelocity(const MWVector3D& offset, float rise, float step);
    // The legs of the arc from start to end at that velocity.
    static void BuildJumpArc(CursorList<JumpLeg>& legs, const MWVector3D& start,
                             const MWVector3D& end, const MWVector3D& velocity);

protected:
    // A new order of the kind attached to the step; flagC cleared when asked.
    static MWOrder* NewOrder(MWSequenceElement* step, int32_t kind, bool flagCleared);
    // The larger coordinate difference to the target's ground point is below the reach (40).
    bool IsWithinReach(const MWElement& target) const;
    // The end of a walk, a fall or a hit on a passage step: through the pending connection, or
    // arrived when the step has no next order.
    void ApplyConnectionRule(MWOrder* next);
    // Inside a building the character shows fading in, and the body with it (when given).
    void FadeInInsideBuilding(MWElementActorHuman* body);
    // The body the character carries goes through the passage into its building, fading in there.
    void PutBodyIntoBuilding(MWElementActorHuman& body, MWConnection& passage,
                             const VCGeoPoint2D& dropPoint, int32_t directionOffset);

private:
    // The 16-way direction from one point to another, unscaled.
    static uint16_t DirectionTo(const VCGeoPoint2D& from, const VCGeoPoint2D& to);
    bool CanShootAt(MWSequenceElement* step);
    void StartStanceChange(MWSequenceElement* step, bool direct);
    void StartLyingDown(MWSequenceElement* step);
    using OrderHandler = int32_t (*)(MWElementActorPC& self, const OrderCall& call);
    static OrderHandler FindOrderHandler(int32_t kind);
    int32_t OrderStandingPose(const OrderCall& call);
    int32_t OrderCrawl(const OrderCall& call);
    int32_t OrderStandUp(const OrderCall& call);
    int32_t OrderLieStill(const OrderCall& call);
    int32_t OrderTurnLying(const OrderCall& call);
    int32_t ExecuteLieDownOrder(MWOrder* order, MWOrder* next);
    int32_t ExecuteReloadOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteAimOrder(MWOrder* order, MWOrder* next, int32_t orderKind);
    int32_t ExecuteShotOrder(MWOrder* order, int32_t orderKind);
    void FireShot(MWOrder& order);
    int32_t ExecutePutDownOrder(MWOrder* order);
    void PutCarriedObjectDown();
    int32_t ExecuteFadeOrder(MWOrder* order);
    int32_t ExecuteTowOrder(MWOrder* order);
    // The jump onto a horse: the order, one tick of its flight, and its parts.
    int32_t ExecuteJumpOrder(MWOrder* order);
    int32_t DriveJump(MWOrder* order, MWElementActorHorse& mount);
    void TakeNextJumpLeg(MWElementActorHorse& mount);
    int32_t JumpApproach(MWOrder* order, MWElementActorHorse& mount);
    void CountJumpFrames();
    int32_t JumpRising(MWElementActorHorse& mount);
    int32_t JumpFalling(MWElementActorHorse& mount);
    void StartHorseTakingRider(MWElementActorHorse& mount);
    void AdvanceJumpFrame();
    void FlyJumpTick();
    void LandOnHorse(MWElementActorHorse& mount);

    // ---------------------------------------------------------------------------------------
    // Update, noise, voice and drawing (MWElementActorPCUpdate.cpp, MWElementActorPCVoice.cpp,
    // MWElementActorPCDraw.cpp).
public:
    bool Update() override;
    MWElementEvent* Draw(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox,
                         int32_t pass, uint32_t drawFlags) override;
    void OnSpeechEnded(int32_t phrase) override;
    void SayVoiceLine(uint16_t type, uint32_t flags, uint8_t variant) override;
    // SayVoiceLine with its result: spoken, refused (cooling down or silenced by the chatter
    // level) or busy (the character speaks and the line may not cut it).
    static constexpr uint8_t kVoiceRefused = 0;
    static constexpr uint8_t kVoiceSpoken = 1;
    static constexpr uint8_t kVoiceBusy = 255;
    uint8_t SpeakVoiceLine(uint16_t type, uint32_t flags, uint8_t variant);
    // Every shot adds the firearm's load to the gauge.
    void AddShotLoad();
    // The parts of the tick after the human's: a hold-up going on or ending, the delayed blow.
    void UpdateHoldUp();
    void UpdateDelayedBlow();
    void UpdateFootstepNoise();
    int GetWalkNoiseRadius();
    bool IsVoiceTypeFree(uint16_t type);
    void TickVoiceCooldowns();
    // The outline of what the inspected NPC sees of the character.
    void DrawVisibilityHighlight(const VCGeoBoundingBox2D& visibleBox, float zoom);
    // The last voice line the character spoke and how many it spoke.
    uint16_t lastVoiceLine = 0;
    uint32_t voiceLineCount = 0;
    // The frames the world drew the character's visibility outline in.
    uint32_t visibilityHighlights = 0;

    // ---------------------------------------------------------------------------------------
    // Fields, in the order the design gives them.
public:
    uint8_t abilitiesSaved = 0;
    std::array<uint8_t, kAbilityCount> savedAbilities{};
    // Index 1 gates shooting, the others are the character's skills.
    std::array<uint8_t, kAbilityCount> abilityAvailable{};
    uint16_t rememberedActionMode = 0;
    // Body, chest and foot point, each set while the rated NPC sees it.
    std::array<uint8_t, 3> visiblePart{};
    uint8_t plannedTargetPending = 0;
    uint16_t voiceId = kNoVoice;
    CursorList<VoiceCooldown> voiceCooldowns;
    uint16_t previewTicks = 0;
    uint16_t previewTotal = kPreviewLength;
    VCGeoPoint2D previewPoint;
    uint16_t plannedStepCount = 0;
    std::unique_ptr<MWSequence> plannedAction;
    std::unique_ptr<MWSequence> plannedJointAction;
    // 0 none, 1 sneak, 2 hurry.
    uint32_t plannedSpecial = 0;
    uint8_t plannedTargetFlag = 0;
    VCGeoPoint2D plannedTargetPoint;
    uint16_t plannedTargetValue = 0;
    // 0 to 2 its own firearm (1 aiming), 3 a second firearm raised, 4 a mounted gun.
    uint32_t stanceKind = 0;
    uint8_t aimVariant = 0;
    VCGeoPoint2D aimAnchor;
    // 0 approach, 1 rising, 2 falling, 3 landed.
    uint8_t mountPhase = 0;
    uint16_t mountTick = 0;
    // Rising ticks, falling ticks, their thirds, ticks to the next frame.
    std::array<uint16_t, 5> mountFrames{};
    CursorList<JumpLeg> mountPath;
    uint8_t frozen = 0;
    MWBroadcastEvent footstepNoise;
    float gauge = 0.0f;
    uint8_t gaugeFull = 0;
    // The character's own cursor request (the element's event record is the draw result).
    MWElementEvent cursorEvent;
    uint8_t healthRegeneration = 0;
    const MWCharacterProfile* profile = nullptr;
    uint16_t magazineSize = 0;
    uint8_t fading = 0;
    uint8_t posseNumber = kNoIndex;
    uint32_t startAction = 0;

    // ---------------------------------------------------------------------------------------
    // What the other members do with the character and what a carrier does with a body
    // (MWElementActorPCInteractions.cpp).
public:
    MWElementEvent* GetCursorEvent(MWElementActor* actor) override;
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor, int type) override;
    void PerformAction(uint16_t orderCode, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor) override;
    // The acting member revives or lifts the character, at once or planned when the command
    // record asks for it; a double click without planning only makes the actor run.
    void PerformAction(GameInput& record, const VCGeoPoint2D& point, uint32_t mouseEvents,
                       MWElementActor* actor);
    // The NPCs that know the character know it for good.
    void OnDeath() override;
    void ReceiveBlow(int32_t strength, MWElement* source, int32_t flag) override;
    // A knocked-out character leaves the selection; one that comes to lies (action code 7).
    void SetStunLevel(uint16_t value, bool keep) override;
    // Where this character, carrying the body, can lay it near the point: the point becomes
    // the place; false when only the carrier's feet are left.
    bool FindDropPlace(MWElementActorHuman& body, VCGeoPoint2D& point);
    // Lays the carried body down at the carrier's feet, facing the carrier's direction plus
    // the offset, moving on to the drop point.
    void PutDownHeldActor(MWElementActorHuman& body, const VCGeoPoint2D& dropPoint,
                          int32_t directionOffset);
    // One sixteenth of a turn towards the point (a rider has its horse turn); always true.
    bool TurnTowards(const VCGeoPoint2D& point);
    using MWElementActor::TurnTowards;

protected:
    // Whether the character's picture covers the point on the screen.
    virtual bool IsHitAt(const VCGeoPoint2D& point);

private:
    // Carried along by another member (action codes 108 to 110).
    bool IsHeldByCarrier() const;

    // ---------------------------------------------------------------------------------------
    // Planned actions and the ability lock (MWElementActorPCPlans.cpp).
public:
    // Once: keeps the six ability bytes and clears them.
    void DisableAbilities()
    {
        if (abilitiesSaved != 0) return;
        savedAbilities = abilityAvailable;
        abilityAvailable.fill(0);
        abilitiesSaved = 1;
    }
    // Gives back the six ability bytes that DisableAbilities kept, when it kept them.
    void RestoreAbilities();
    // Keeps a planned sequence (owned from then on), deleting the one kept before; true when
    // the plan is complete, false while Brannock may still chain further shots.
    bool SetPlannedAction(MWSequence* sequence);
    // The same for a plan whose steps other elements carry out with the character.
    void SetPlannedJointAction(MWSequence* sequence);
    // The next planned shot starts a new chain.
    void EndShotChain() { plannedStepCount = 3; }
    // Where and how the ghost of the planned shot stands.
    void SetPlannedTarget(const VCGeoPoint2D& point, uint16_t value, uint8_t flag);
    // A joint plan is only ever stored beside an own one, and a run without an own plan is
    // abandoned, so a joint plan alone is no plan.
    bool HasPlan() const { return plannedAction != nullptr || plannedSpecial != 0; }
    // Hands a fresh copy of the plans to the sequence manager (or switches the movement style
    // planned); a step the character can no longer carry out keeps the stored plans.
    void ExecutePlannedAction(GameInput& record);
    // Drops every plan and the character's icons.
    void ClearPlannedAction();
    // Adds the steps that bring the character from its current stance back to standing.
    void AppendStanceResetSteps(MWSequence& sequence);
    // Locks the abilities while the character is knocked about or inside a building; whether
    // it locked them.
    bool CheckActionLock();

private:
    bool IsActionLocked() const;
    // A copy of the step appended to the sequence, linked only into it.
    static MWSequenceElement* AppendCopy(const MWSequenceElement& step, MWSequence& sequence);
    // Builds the copies of the plans to run; false when the run is abandoned.
    bool CopyPlans(std::unique_ptr<MWSequence>& own, std::unique_ptr<MWSequence>& joint);
    void RemoveTitBits();

public:
    // The camera restarts the selection highlight; counted until it is drawn.
    void RestartHighlight() { ++highlightRestarts; }
    uint32_t highlightRestarts = 0;

    // ---------------------------------------------------------------------------------------
    // What the actor base and the characters' orders read and write.
public:
    uint8_t selected = 0;
    // Set while a horse waits for the character.
    uint8_t goingToHorse = 0;
    // The element the character carries; null when none. The mounted gun the character works
    // is the human's `gun`.
    MWElement* carriedElement = nullptr;
};
