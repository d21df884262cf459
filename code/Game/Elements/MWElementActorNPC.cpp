// The NPC's construction, its level record and script binding, and what it does with blows,
// stun, death, projectiles, speech and the other NPCs.
#include "Elements/MWElementActorNPC.h"

#include "Common/GameSettings.h"
#include "Common/MWRecordReader.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"

#include <string>

namespace {

constexpr const char* kNPCSource = "code/Game/Elements/MWElementActorNPC.cpp";
constexpr const char* kLongClassName =
    "VERBOTEN : NPC script class name of %u bytes, at most 31 can be held.";

// Look states: none, scanning, spinning, fading out.
constexpr uint8_t kLookNone = 0;
constexpr uint8_t kLookScanning = 2;
constexpr uint8_t kLookSpinning = 3;
constexpr uint8_t kLookFading = 8;
// Behaviour events the NPC posts.
constexpr uint16_t kEventRecovered = 15;
constexpr uint16_t kEventBlow = 16;
constexpr uint16_t kEventStunned = 17;
// The behaviour that ignores flagged blows, the one that lets only recovery through, and the
// state and behaviour of the dead.
constexpr int32_t kIgnoresFlaggedBlows = 144;
constexpr int32_t kPassiveBehaviour = 2;
constexpr int32_t kDeadState = 0;
constexpr int32_t kDeadBehaviour = 5;
// An NPC in this action hits nobody of its own accord.
constexpr int32_t kHelplessAction = 32;
// The two animations whose presence tells that the sprite can use its weapon.
constexpr uint32_t kWeaponAnimations[2] = {3, 5};

bool ScriptsOn() { return GameSettings::Current().scriptOptions == 1; }

} // namespace

MWElementActorNPC::MWElementActorNPC(bool buildsBehaviour)
{
    (void)buildsBehaviour;
    kind = MWElementKind::kNPC;
    enteredSector = nullptr;
    active = 1;
    owner = this;
    alertWords[0] = 0;
    alertWords[1] = 0;
    sightingByte = 0;
    if (MWEngine* engine = MWEngine::Instance()) {
        engine->npcList.push_back(this);
        engine->NoteNpcListChanged();
        npcIndex = static_cast<uint8_t>(engine->npcList.size() - 1);
        shadowPolygon = engine->shadowPolygon.get();
    }
    vision.lookState = GameSettings::Current().behaviourOption != 0 ? kLookSpinning : kLookScanning;
}

MWElementActorNPC::~MWElementActorNPC()
{
    // NPCs go only with their level: the first one to go empties the whole list.
    if (MWEngine* engine = MWEngine::Instance(); engine != nullptr && !engine->npcList.empty()) {
        engine->npcList.clear();
        engine->NoteNpcListChanged();
    }
    gSharedCursor.reset();
}

// ---------------------------------------------------------------------------------------------
// Level record

uint32_t MWElementActorNPC::LoadFromLevel(VCFile& file)
{
    const uint32_t spriteBytes = sprite->LoadFromLevel(file, MWSprite::kModeActor);
    if (spriteBytes == 0) return 0;

    MWRecordReader reader(file);
    uint16_t length = 0;
    if (!reader.Read(length)) return 0;
    if (length > kMaxClassName) {
        // The name cannot be held: the record is malformed.
        ReportMessage(0, kNPCSource, __LINE__, kLongClassName, static_cast<unsigned>(length));
        return 0;
    }
    std::string className(length, '\0');
    if (!reader.ReadBytes(className.data(), length)) return 0;

    const uint32_t behaviourBytes = LoadBehaviourFromLevel(file);
    const uint32_t pathBytes = patrolWalker.ReadFromLevel(file);
    MWRecordReader tail(file);
    uint16_t action = 0;
    if (pathBytes != sizeof(uint16_t) || !tail.Read(action)) return 0;
    initialAction = action;

    scriptBound = 0;
    if (ScriptsOn() && !className.empty()) {
        scriptBound = Bind(className) ? 1 : 0;
        if (scriptBound == 0) ReportMessage(1, kNPCSource, __LINE__, kMissingClass);
    }
    script = this;

    CreateFrameSurfaces(2);

    bool weapons = true;
    for (uint32_t animation : kWeaponAnimations)
        weapons = weapons && animation < sprite->firstRows.size() &&
                  sprite->firstRows[animation] != MWSprite::kNoRow;
    hasWeaponAnimations = weapons ? 1 : 0;

    return spriteBytes + reader.Consumed() + behaviourBytes + pathBytes + tail.Consumed();
}

// ---------------------------------------------------------------------------------------------
// Blows, stun and death

void MWElementActorNPC::ReceiveBlow(int32_t strength, MWElement* source, int32_t flag)
{
    if (flag != 0 && behaviourCode == kIgnoresFlaggedBlows) return;
    const bool wasStunned = stunned != 0;
    // A blow against no health at all would divide by zero or less: it stuns no more.
    const int64_t resistance = int64_t{strength} + health;
    if (resistance > 0) {
        const int64_t added = int64_t{strength} * 1000 / resistance;
        SetStunLevel(static_cast<uint16_t>(added + stunLevel), false);
    }
    if (!wasStunned && stunned != 0) {
        PostEvent(kEventStunned);
        reRegisterRequest = 1;
        ClearLookState();
        return;
    }
    // Who hit the NPC, as the behaviour answers it: a player character, an object or whatever is
    // no actor as it is; another NPC unless it is helpless; no other actor.
    MWElement* hitter = source;
    if (source != nullptr && MWElementKind::IsActor(source->kind) &&
        !MWElementKind::IsPlayerCharacter(source->kind)) {
        hitter = nullptr;
        if (MWElementKind::IsNPC(source->kind) &&
            static_cast<MWElementActor*>(source)->GetActionCode() != kHelplessAction)
            hitter = source;
    }
    attacker = hitter;
    PostEvent(kEventBlow);
}

void MWElementActorNPC::SetStunLevel(uint16_t value, bool keep)
{
    const bool wasStunned = stunned != 0;
    MWElementActorHuman::SetStunLevel(value, keep);
    if (wasStunned && stunned == 0 && behaviourCode == kPassiveBehaviour)
        PostEvent(kEventRecovered);
}

void MWElementActorNPC::OnDeath()
{
    SetAlertState(0, true);
    alertWords[0] = 0;
    alertWords[1] = 0;
    alertWords[3] = 0;
    SetState(kDeadState, kDeadBehaviour);
    if (vision.lookState != kLookNone) vision.lookState = kLookFading;
    // The other NPCs get the body to check.
    reRegisterRequest = 1;
}

// ---------------------------------------------------------------------------------------------
// Projectiles, speech, the other NPCs, post and look

void MWElementActorNPC::AttachProjectile(MWElement* projectile)
{
    attachedProjectile = projectile;
    if (projectile != nullptr && MWElementKind::IsProjectile(projectile->kind))
        static_cast<MWElementProjectile*>(projectile)->ClearFlightPath();
}

void MWElementActorNPC::SayPhrase(uint16_t code, uint32_t flags)
{
    Say(code, static_cast<uint16_t>(flags));
}

void MWElementActorNPC::OnSpeechEnded(int32_t phrase)
{
    if (phrase == currentPhrase) currentPhrase = kNoPhrase;
}

void MWElementActorNPC::RegisterWithOtherNPCs()
{
    finderCount = 0;
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    // A dead or senseless NPC is a body: the others' perception looks for it among the bodies to
    // check (the attention list holds objects only). A knock-out and then a death register once.
    for (MWElementActorNPC* other : engine->npcList)
        if (other != nullptr && other != this) other->bodiesToCheck.AddTailUnique(this);
}

void MWElementActorNPC::SetPostHere()
{
    postLocation.x = sprite->groundPoint.x;
    postLocation.y = sprite->groundPoint.y;
    postLocation.area = sprite->motionArea;
    postLocation.layer = sprite->layer;
    postFacing.SetDirection16(sprite->direction, 1.0f);
}

void MWElementActorNPC::RandomiseLookAngle()
{
    lookJitter = static_cast<float>((ShellRand() & 63) - 32) * 0.08f * 0.03125f;
}

void MWElementActorNPC::ApplyScriptAIState(int32_t requested)
{
    // The script asks with the flag: its state 2 restarts the routine at the way point.
    ApplyScriptState(requested, true);
}

void MWElementActorNPC::ResetScriptAIState() { SetState(kStateRoutine, kScriptResetBehaviour); }
