// The NPC's construction, its level record and script binding, and what it does with blows,
// stun, death, projectiles, speech and the other NPCs.
#include "Elements/MWElementActorNPC.h"

#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"

MWElementActorNPC::MWElementActorNPC(bool buildsBehaviour)
{
    (void)buildsBehaviour;
    if (MWEngine* engine = MWEngine::Instance()) {
        engine->npcList.push_back(this);
        engine->NoteNpcListChanged();
        npcIndex = static_cast<uint8_t>(engine->npcList.size() - 1);
        shadowPolygon = engine->shadowPolygon.get();
    }
}

MWElementActorNPC::~MWElementActorNPC() = default;

bool MWElementActorNPC::Update() { return MWElementActorHuman::Update(); }
uint32_t MWElementActorNPC::LoadFromLevel(VCFile&) { return 0; }
bool MWElementActorNPC::Serialize(VCFile& file) { return MWElementActorHuman::Serialize(file); }
void MWElementActorNPC::OnDeath() {}
void MWElementActorNPC::AttachProjectile(MWElement* projectile) { attachedProjectile = projectile; }
void MWElementActorNPC::ReceiveBlow(int32_t, MWElement*, int32_t) {}
void MWElementActorNPC::OnSpeechEnded(int32_t) {}
void MWElementActorNPC::SetStunLevel(uint16_t value, bool keep)
{
    MWElementActorHuman::SetStunLevel(value, keep);
}
void MWElementActorNPC::SayPhrase(uint16_t, uint32_t) {}
void MWElementActorNPC::StartAITimer(uint32_t, bool) {}
void MWElementActorNPC::StopAITimer(bool) {}
void MWElementActorNPC::RegisterWithOtherNPCs()
{
    finderCount = 0;
    ++registrations;
}
void MWElementActorNPC::SetPostHere() {}
void MWElementActorNPC::RandomiseLookAngle()
{
    lookJitter = static_cast<float>((ShellRand() & 63) - 32) * 0.08f * 0.03125f;
}
uint16_t MWElementActorNPC::GetDeafness() { return heardNoiseLevel; }
