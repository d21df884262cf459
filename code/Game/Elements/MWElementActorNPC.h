// Placeholder for the non-player humans: a human with its behaviour base; constructing one lists
// it in the world's NPC list. The element subsystem replaces it.
// Replaced by: the NPC human, whose update drives its behaviour object and which binds to the
//   script class that the level file names.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWVisionSettings.h"

#include <cstdint>
#include <vector>

class MWElementActorNPC : public MWElementActorHuman, public virtual MWArtificialIntelligence {
public:
    MWElementActorNPC();

    // The frame pass shows the inspected NPC's view cone; not drawn yet, the calls are counted.
    void DrawViewCone(const VCGeoBoundingBox2D& visibleBox, float zoom, uint32_t target)
    {
        (void)visibleBox;
        (void)zoom;
        (void)target;
        ++viewConeDraws;
    }
    uint32_t viewConeDraws = 0;

    // ---------------------------------------------------------------------------------------
    // The behaviour the NPC runs and the element it runs it on; smallest form until the
    // behaviour base exists.
public:
    int32_t behaviourCode = 0;
    MWElement* behaviourObject = nullptr;
    // Set while a script holds the behaviour.
    uint8_t behaviourLocked = 0;
    // A behaviour event: its code, source element and source kind; recorded until the behaviour
    // exists.
    struct ReceivedEvent {
        uint16_t code;
        MWElement* source;
        uint8_t sourceKind;
    };
    virtual void HandleEvent(uint16_t code, MWElement* source, uint8_t sourceKind)
    {
        receivedEvents.push_back({code, source, sourceKind});
    }
    std::vector<ReceivedEvent> receivedEvents;

    // How the NPC stands towards the posse; 4 once it has seen or suffered an attack.
    uint8_t attitude = 0;
    // Whether the NPC sees the element: smallest form until the NPC's perception exists, a clear
    // line within the level's sight range.
    virtual bool CanSeeElement(MWElement* element)
    {
        return HasLineOfSightToElement(element, static_cast<float>(gAlertTimeBase));
    }

    // What a building reads when Brannock or Olmedo comes in: whether a script lets the NPC be
    // taken into a building even dead, and a projectile stuck in it.
    uint8_t mayEnterBuildingDead = 0;
    MWElement* stuckProjectile = nullptr;

    // What shots and buildings read of the behaviour until it exists: its state (11 lets the
    // NPC's shots hit anyone), the farthest it sees in the end, and its running index among the
    // NPCs inside a building.
    int32_t behaviourState = 0;
    float finalVisionRange = 65535.0f;
    uint16_t sectorIndex = 0;

    // What the order code of people calls: the registration with the other NPCs (counted until
    // they keep attention lists), a posted behaviour event (recorded as a received one) and the
    // look jitter.
    void RegisterWithOtherNPCs() { ++registrations; }
    uint32_t registrations = 0;
    void PostEvent(uint16_t code) { HandleEvent(code, nullptr, 0); }
    void RandomiseLookAngle();
    float lookJitter = 0.0f;

    // ---------------------------------------------------------------------------------------
    // What the view cone reads of the NPC; smallest form until the NPC actor exists.
public:
    MWVisionSettings vision;
    MWVisionSettings savedVision;
    uint16_t lastBodyDirection = 0;
    uint8_t coneFlash = 0;
    virtual uint8_t GetVigilance() { return 50; }
    virtual float GetSweepDamping() { return 0.0f; }
    virtual float GetSweepHaste() { return 0.0f; }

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
    bool HasLethalShots() override;
    // During a glance the state goes to the saved vision; while the attention is diverted
    // (unless forced) it becomes the behaviour's saved look state.
    void SetLookState(uint8_t state, bool force);
    void ClearLookState();
    // Turning states become their following states (5 to 4, 7 to 6) and answer 0; any other
    // state stays and answers state - 7.
    int32_t SettleLookState();

private:
    // The gaze's turn by the look state, one tick of it; body is the body's unit vector.
    void FollowLookState(const VCGeoVector2D& body);
    // The offset one turn step nearer 0; true once the gaze is back on the body.
    bool ReturnGazeToBody(const VCGeoVector2D& body);
    // Turns the gaze towards the look point within the state's limit.
    void LookTowardsPoint(const VCGeoVector2D& body);
    // Turns the body one step towards the look point and looks straight at it.
    void TurnBodyTowardsLookPoint(const VCGeoVector2D& body);
};
