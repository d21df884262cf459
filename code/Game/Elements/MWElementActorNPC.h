// The non-player human of a level: a soldier, bandit, guard or townsperson. A human actor that
// also carries its behaviour object (the one virtual behaviour base that the civilian and
// villain kinds share), its own script machine bound to a class of the level script, and its
// senses: the view cone, the noise it heard and the elements it watches. Its tick drives the
// behaviour: the deferred events (first NPC only), gaze, perception, the behaviour's own tick,
// timers, the periodic update once in 16 ticks and the behaviour's queued events.
//
// Level record (read by LoadFromLevel), little-endian, after the sprite part (s bytes):
//   u16    script class name length n (at most 31)
//   n      script class name, no terminator
//   b      the behaviour kind's part (6 bytes for civilians, 8 for villains)
//   u16    patrol way index (0xFFFF none)
//   u16    initial action
// LoadFromLevel answers s + 2 + n + b + 2 + 2 (0 when the record cannot be used).
#pragma once

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWBroadcastEvent.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWLocation.h"
#include "Elements/MWVisionSettings.h"
#include "ScriptAPI/IActorNPCScript.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

#include <cstdint>
#include <memory>
#include <vector>

class MWShadowPolygon;
struct GameInput;

class MWElementActorNPC : public MWElementActorHuman,
                          public virtual MWArtificialIntelligence,
                          public VMCoreCustom,
                          public IActorNPCScript {
public:
    // The longest script class name a record may give.
    static constexpr uint16_t kMaxClassName = 31;
    // The most NPCs a level may hold: the NPC index is a byte.
    static constexpr size_t kMaxNPCs = 256;
    // What the reported action code starts as.
    static constexpr int32_t kNoReportedAction = 189;
    static constexpr const char* kMissingClass =
        "Structural error in MWD, an NPC has got a script reference that does not exist !";

    // An element the NPC watches and the tick it was last seen or lost.
    struct WatchedElement {
        MWElement* element = nullptr;
        uint32_t tick = 0;
    };

    // The language builds a virtual base once, from the most derived class: the kinds pass
    // false, as they build the behaviour base themselves, and either way the NPC sets the
    // behaviour's owner and the values below.
    explicit MWElementActorNPC(bool buildsBehaviour = true);
    ~MWElementActorNPC() override;

    // Overridden slots of the element, the actor and the human.
    uint8_t GetIndex() override { return npcIndex; }
    bool Update() override;
    uint32_t LoadFromLevel(VCFile& file) override;
    bool Serialize(VCFile& file) override;
    void OnDeath() override;
    void AttachProjectile(MWElement* projectile) override;
    void ReceiveBlow(int32_t strength, MWElement* attacker, int32_t flag) override;
    void OnSpeechEnded(int32_t phrase) override;
    void SetStunLevel(uint16_t value, bool keep) override;
    void SayPhrase(uint16_t code, uint32_t flags) override;

    // Orders and the player's actions on the NPC: where they depart from the human's.
    int32_t OrderPriority(const MWSequenceElement* step) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    bool CheckPostureRequirement(uint32_t code, MWSequenceElement* step) override;
    void StartAction(MWSequenceElement* step, int32_t code) override;
    int32_t ExecuteOrder(MWOrder* order) override;
    void HandleSequenceCommand(MWSequenceElement* step) override;
    void OnSequenceEnded(MWSequenceElement* step) override;
    MWElementEvent* GetCursorEvent(MWElementActor* actor) override;
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor, int type) override;
    void PerformAction(uint16_t order, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor) override;
    MWElementEvent* Draw(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox,
                         int32_t pass, uint32_t drawFlags) override;
    // Whether every step after this one in its chain is a wait step (codes 2 or 27).
    bool HasOnlyWaitSteps(MWSequenceElement* step);
    // The player character acts on the lying NPC, planned when the command record asks for it.
    void PerformAction(GameInput& input, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor);
    // The cursor record every NPC shares; freed when the NPCs go with their level.
    static std::unique_ptr<MWElementEvent> gSharedCursor;

protected:
    // Whether the NPC's picture covers the point on the screen.
    virtual bool IsHitAt(const VCGeoPoint2D& point);
    // A walk along the sprite's path once the caller turned: the look state settles, the move
    // plays at the speed, and an arrival at a passage step goes through its connection.
    int32_t ExecuteWalkOrder(MWOrder* order, MWOrder* nextOrder, uint32_t animation, int32_t speed);

private:
    // The picture into the view, cut by the level's masks in a mask region.
    void DrawPicture(VCSurfaceId destination, float zoom, const VCGeoBoundingBox2D& visibleBox);
    int32_t ExecuteThrowOrder(MWOrder* order);
    int32_t ExecuteKnockDownOrder(MWOrder* order);
    // The NPC's own order kinds, found by the dispatcher in a table of kinds.
    using OrderHandler = int32_t (*)(MWElementActorNPC& self, const OrderCall& call);
    static OrderHandler FindOrderHandler(int32_t kind);
    // The status, with posture and state 0 taken when the order starts.
    int32_t PostureWhenStarted(int32_t status, int32_t posture);
    int32_t OrderStand(const OrderCall& call);
    int32_t OrderPostureSeven(const OrderCall& call);
    int32_t OrderGesture(const OrderCall& call);
    int32_t OrderWalk(const OrderCall& call);
    int32_t OrderKneel(const OrderCall& call);
    int32_t OrderRise(const OrderCall& call);
    int32_t OrderTurn(const OrderCall& call);
    int32_t OrderStayKneeling(const OrderCall& call);
    int32_t OrderKneelAWhile(const OrderCall& call);
    int32_t OrderCountedGesture(const OrderCall& call);
    int32_t OrderAnimation105(const OrderCall& call);
    int32_t OrderResumeAttention(const OrderCall& call);
    int32_t OrderPickUp(const OrderCall& call);
    int32_t OrderStoopAWhile(const OrderCall& call);
    int32_t OrderFreeCaptive(const OrderCall& call);
    int32_t OrderHeldByCarrier(const OrderCall& call);
    int32_t OrderLieHeld(const OrderCall& call);
    int32_t OrderDieKeepingProjectile(const OrderCall& call);
    int32_t OrderKillLyingKeepingProjectile(const OrderCall& call);
    // Whether the running knock-down carries the NPC out of a doorway.
    uint8_t m_knockDownFalls = 0;

public:
    // Slots 54 to 70; the villain answers most of them from its profile.
    virtual CursorList<MWElementActor*>* GetSquadList() { return nullptr; }
    virtual uint8_t GetVigilance() { return 50; }
    virtual uint8_t GetAttribute1() { return 50; }
    virtual uint8_t GetFixedAttribute57() { return 50; }
    virtual uint8_t GetAttribute3() { return 50; }
    virtual uint8_t GetAttribute4() { return 50; }
    virtual uint8_t GetAttribute5() { return 50; }
    virtual uint8_t GetMaxHealth() { return 50; }
    virtual uint8_t GetFixedAttribute62() { return 30; }
    virtual uint8_t GetFixedAttribute63() { return 50; }
    virtual float GetSweepDamping() { return 0.0f; }
    virtual float GetSweepHaste() { return 0.0f; }
    virtual void TakePlaceAt(MWElement* element) { (void)element; }
    virtual void ReleaseHeldElement(bool setNearMarker) { (void)setNearMarker; }
    virtual void SetTiredness(uint8_t value) { (void)value; }
    virtual void SetBloodAlcohol(uint8_t value) { (void)value; }
    // The next draw paints the NPC once in the highlight colour.
    virtual void RequestFlash() { flashRequest = 1; }

    // Hearing, looks, distraction and the alarm's rank.
    // How loud the happening is at the NPC, less its deafness; 0 when not heard.
    uint16_t GetHeardLevel(const MWBroadcastEvent& event);
    // The loudest covering noise heard at the NPC's place, decayed to now, plus its own noise.
    uint16_t GetDeafness();
    // Each ends a glance and looks at the place, the point or the actor; turn also turns the
    // body (not on horseback), interrupting what the NPC does.
    void FaceEventPoint(const MWLocation& location, bool turn);
    void FacePoint(const VCGeoPoint2D& point, bool turn);
    void FaceActor(MWElement* actor, bool turn);
    // An actor no longer tracked leaves its last position as the look point.
    void StopTrackingActor(MWElement* actor);
    // The look state the diversion put aside comes back.
    void RestoreLookState();
    // A watching NPC turns round.
    void LookBehind();
    // A glance of that many ticks at the place of a happening.
    void AlertToEvent(const MWLocation& location, uint32_t ticks);
    // Stops what the NPC and its horse do, short of the most urgent steps.
    void InterruptActions();
    // Charmed by Opal (true) or startled by a projectile (false).
    void Distract(bool byOpal);
    void RegainComposure();
    void ResetComposure();
    bool IsAwareOfPC(MWElement* pc);
    // Whether this NPC's alarm ranks above the other's, for the cone shown to the player.
    bool OutranksNPC(MWElementActorNPC* other);

    // The behaviour's timers: the reaction timer (false) or the waypoint-wait timer (true).
    void StartAITimer(uint32_t delay, bool waypointWait);
    void StopAITimer(bool waypointWait);
    // Puts this NPC on the attention list of every other NPC's behaviour.
    void RegisterWithOtherNPCs();
    // The post becomes the NPC's place and body direction.
    void SetPostHere();
    // A new look jitter.
    void RandomiseLookAngle();

    // Fields, in the order the design gives them.
    int16_t lastBodyDirection = 0;
    VCGeoVector2D postFacing;
    MWLocation postLocation;
    uint8_t npcIndex = 0;
    uint8_t flashRequest = 0;
    uint8_t coneFlash = 0;
    uint8_t coneFlashUsed = 0;
    uint8_t reRegisterRequest = 0;
    uint16_t finderCount = 0;
    int32_t reportedActionCode = kNoReportedAction;
    uint16_t idleCounter = 0;
    uint16_t heardNoiseLevel = 0;
    uint32_t heardNoiseTick = 0;
    int16_t army = 0;
    // The soldiers the NPC watches, out of its sight (each with the tick it lost them) and in
    // its sight (the script's visible soldiers); the perception moves them between the two.
    std::vector<WatchedElement> watchedUnseen;
    std::vector<WatchedElement> watchedSeen;
    uint8_t spareByte = 0;
    MWVisionSettings vision;
    MWVisionSettings savedVision;
    MWShadowPolygon* shadowPolygon = nullptr;
    MWElement* attachedProjectile = nullptr;
    uint8_t savedDirection = 0;
    uint8_t composure = 0;
    float lookJitter = 0.0f;
    uint8_t spareFlag = 0;
    uint8_t turnedOver = 0;

    // What a building reads when Brannock or Olmedo comes in: whether a script lets the NPC be
    // taken into a building even dead.
    uint8_t mayEnterBuildingDead = 0;

    // Set by the level script: the SOD byte (0 or 100), the two vision factors and the flag that
    // they are in use, and the freeze flag that holds the NPC in place.
    uint8_t sod = 0;
    float visionFactors[2] = {1.0f, 1.0f};
    uint8_t visionFactorFlag = 0;
    uint8_t frozen = 0;

    // A behaviour state the level script asks for, handed to the behaviour; and the reset to
    // the routine (state 2, behaviour code 149).
    void ApplyScriptAIState(int32_t requested);
    void ResetScriptAIState();
    static constexpr int32_t kScriptResetBehaviour = 149;

    // ---------------------------------------------------------------------------------------
    // The view cone: the vision modes the behaviour switches between, the gaze of every tick,
    // the cone's colour and drawing, and the look states that steer the gaze.
public:
    // Nothing while stunned; modes above 17 only store the mode.
    void SetVisionMode(uint32_t mode);
    void UpdateGaze();
    // The cone's colour now: flash, fading, or the alert row of the NPC's kind, dimmed by daze.
    void GetViewConeColour(uint8_t& r, uint8_t& g, uint8_t& b);
    // The aiming mode's flag: such an NPC's shots always kill.
    bool HasLethalShots(bool secondary) override;
    // During a glance the state goes to the saved vision; while the attention is diverted
    // (unless forced) it becomes the behaviour's saved look state.
    void SetLookState(uint8_t state, bool force);
    void ClearLookState();
    // Turning states become their following states (5 to 4, 7 to 6) and answer 0; any other
    // state stays and answers state - 7.
    int32_t SettleLookState();
    // The shown NPC's cone over the visible box, in its colour, through the engine's drawer.
    void DrawViewCone(const VCGeoBoundingBox2D& visibleBox, float zoom, uint32_t target);

private:
    // The gaze's turn by the look state, one tick of it; body is the body's unit vector.
    void FollowLookState(const VCGeoVector2D& body);
    // The offset one turn step nearer 0; true once the gaze is back on the body.
    bool ReturnGazeToBody(const VCGeoVector2D& body);
    // Turns the gaze towards the look point within the state's limit.
    void LookTowardsPoint(const VCGeoVector2D& body);
    // Turns the body one step towards the look point and looks straight at it.
    void TurnBodyTowardsLookPoint(const VCGeoVector2D& body);

    // ---------------------------------------------------------------------------------------
    // Sight and perception: the sight tests against the view cone, the visibility ratings of
    // what the NPC may notice, and the perception tick that feeds the behaviour.
public:
    // Plain sight within range from the eye, no cone; false inside a building.
    bool CanSeePoint(const MWVector3D& point);
    // CanSeePoint of the element's sprite position raised by 15.
    bool CanSeeElementPosition(MWElement* element);
    // In range, in front of the gaze, within the effective range, any sight point in clear line.
    virtual bool CanSeeElement(MWElement* element);
    // Both outside buildings, in range, any sight point in clear line; no cone test.
    bool CanSeeActor(MWElementActor* actor);
    // The whole cone test the world view asks for.
    bool IsPointInViewCone(const MWVector3D& point, MWSector* floor);
    // Between the cone sides and in clear line; with full also the range and front tests.
    bool IsPointVisible(const MWVector3D& point, bool full);
    // The sight range over a floor (null: the ground) as darkness and height leave it; kept
    // for the tick in the grid's sight-range cache.
    float GetEffectiveSightRange(const MWVector3D& eye, MWSector* floor);

    // Ratings. Categories: 0 not seen, 1 seen far, 2 seen near.
    // The distance score of a squared distance divided by the squared range.
    int32_t RateByDistance(float ratio);
    // Flags bit 0: a lying body is rated (its hidden position lowers the score). The spare
    // pointer is not written.
    int32_t RateActorVisibility(MWElementActor* actor, uint16_t* score, uint16_t* spare,
                                uint32_t flags);
    int32_t RateElementVisibility(MWElement* element, uint16_t* score);
    bool RateAnimalVisibility(MWElement* animal, uint16_t* score);
    bool RatePointVisibility(const MWVector3D& point);

    // Once a tick: rate everything the NPC may notice, tell the behaviour, step the alert words.
    void UpdatePerception();
    // The alert words made consistent with the alert state.
    void NormaliseAlertCountdowns();
    // The fleeing animals a villain saw at its last look, so that each is reported once.
    std::vector<MWElement*> seenAnimals;

private:
    // One run of the perception tick with its running best sighting.
    class PerceptionTick;

private:
    // The "ActionChange" report of the tick.
    void ReportActionChange();
    // The delayed stun of a loud noise.
    void UpdateNoiseStun();
    // The pause bit of the distraction flags follows the actor's pause state.
    void UpdatePauseBit();
    void UpdateIdleCounter();
    // Steps 12 to 20 of the tick, run while the behaviour is neither distracted nor locked.
    bool RunBehaviourTimers();
    void DecayNoiseLevel();
    // One step of a noise level's decay: 10 up to 300, else 50 for each whole 300.
    static int32_t DecayedNoise(uint16_t level);
    void CheckPrisoner();
    // A watch list of a save: a count, then tick and element per entry.
    bool SerializeWatchList(VCFile& file, std::vector<WatchedElement>& list);

    // The actor's pause state as the last tick saw it.
    uint8_t m_wasInPause = 0;

public:
    // The actor's turn to a point and the behaviour's turns share a name: both stay callable.
    using MWArtificialIntelligence::TurnTowards;
    using MWElementActor::TurnTowards;
};
