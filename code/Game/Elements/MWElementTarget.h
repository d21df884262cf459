// A script target: an effect that the level script watches (a bell to ring, a lamp to shoot
// down, a rope to cut, a poster to click, a barrel that explosions reach). It carries its own
// script machine, bound by class name to a class of the level's script, and turns what the
// posse does to it into script events; level flags say which actions it takes, and a script may
// forbid single posse members to click it. Scripts make it play animations through steps.
// Created by the level loader (type code 0x0800) and owned by the world's element list.
//
// Level record (read by LoadFromLevel), little-endian, after the effect's record (n bytes):
//   i16    x, i16 y: the ground point
//   u16    layer
//   u16    motion area: sector id, 0xFFFF none
//   u16    view area: sight obstacle index, 0 none
//   u32    target flags (kFlag...)
//   u16    script class name length L (at most 32)
//   L      script class name
// LoadFromLevel answers n + 16 + L (0 when the record cannot be used).
#pragma once

#include "Common/MWCursorIds.h"
#include "Elements/MWElementFX.h"
#include "ScriptAPI/IElementTargetScript.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "VCLIBNG/Geometry/MWVector3D.h"

#include <cstdint>
#include <memory>
#include <vector>

class MWElementActorPC;
struct GameInput;

class MWElementTarget : public MWElementFX, public IElementTargetScript, public VMCoreCustom {
public:
    // Target flags: the actions the target reacts to.
    static constexpr uint32_t kFlagStab = 0x01;
    static constexpr uint32_t kFlagDagger = 0x02;
    static constexpr uint32_t kFlagShoot = 0x04;
    static constexpr uint32_t kFlagHit = 0x08;
    static constexpr uint32_t kFlagClick = 0x40;
    // Bytes of the record after the effect's, besides the class name.
    static constexpr uint32_t kOwnRecordBytes = 16;
    static constexpr uint16_t kMaxClassName = 32;
    // Cursors of the shared cursor record.
    static constexpr uint16_t kCursorClick = MWCursorIds::kBody;
    static constexpr uint16_t kCursorPickKnifeUp = MWCursorIds::kKnife;
    static constexpr const char* kMissingClass =
        "Structural error in MWD, a Target has got a script reference that does not exist !";

    MWElementTarget();
    ~MWElementTarget() override;

    MWElementEvent* GetCursorEvent(MWElementActor* actor) override;
    // Without a command record the action is done now.
    void PerformAction(uint16_t orderCode, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor) override;
    // The selected player character acts on the target; the record's planning byte makes it a
    // planned action instead (and is cleared then). Flag 0x8 asks for running.
    void PerformAction(GameInput& input, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor);
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor,
                          int actionType) override;
    bool Update() override;
    uint32_t LoadFromLevel(VCFile& file) override;
    bool Serialize(VCFile& file) override;
    bool AcceptSequence(MWSequenceElement* step) override;

    // The target's bit of a posse member (its own order, not the engine's selection bits); 0
    // for any other element.
    static uint16_t GetUnwantedBit(const MWElement* element);
    // Forbids the character to click the target.
    void SetUnwantedPC(const MWElementActorPC* character);
    // A knife stuck in the target (hidden until picked up), or null to forget it.
    void AttachProjectile(MWElement* projectile);
    // Every target whose world point lies strictly within range of the point gets "Blasted"
    // from a projectile, "ReallyBlasted" from anything else.
    static void BlastTargets(const MWVector3D& point, uint16_t range, MWElement* cause);
    // Every target within range gets "Gazed".
    static void GazeTargets(const MWVector3D& point, uint16_t range, MWElement* cause);

    // Every target, in creation order, and whether the list changed.
    static std::vector<MWElementTarget*> gTargets;
    static uint8_t gTargetsChanged;

    // Fields, in the order the design gives them.
    int32_t animation = 0;
    // The mode AdvanceAnimation steps the animation in (0 or 8).
    int32_t animationMode = 0;
    uint32_t targetFlags = 0;
    uint16_t unwantedMask = 0;
    MWElement* stuckProjectile = nullptr;
    // Raised when a script turns the target; not saved.
    uint8_t directionChanged = 0;

private:
    // Raises an event with the target as the current script element, while scripts run.
    template <typename Raise>
    void RaiseScriptEvent(Raise raise);
    // The step's event when its flag is set; the step is released then.
    void AcceptAction(MWSequenceElement* step, uint32_t flag,
                      int32_t (IElementTargetScript::*raise)(int32_t));
    void PlayStepAnimation(MWSequenceElement* step);
    bool ReadPlacement(VCFile& file);
    void PlaceOnViewArea(uint16_t index);
    // Within range of the point (squared 3D distance below range squared).
    bool IsWithin(const MWVector3D& point, uint16_t range) const;

    // The cursor record that all targets hand out; made on first use, freed with the last
    // target.
    static std::unique_ptr<MWElementEvent> gSharedCursor;
};
