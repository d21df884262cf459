#include "Elements/MWElementActorAnimal.h"

#include <algorithm>

#include "World/MWEngine.h"
#include "World/MWRepulsivePoint.h"

uint16_t MWElementActorAnimal::gAnimalCounter = 0;

const MWAnimalBehaviourTable MWAnimalBehaviourTable::kRows[10] = {
    {20, 50, 2, 5, 65432, 0, 0},    {80, 20, 4, 40, 65432, 20, 200}, {60, 50, 1, 5, 200, 0, 0},
    {5, 10, 8, 0, 80, 30, 200},     {20, 20, 3, 30, 50, 0, 50},      {10, 10, 7, 20, 65432, 50, 50},
    {60, 80, 1, 10, 50, 0, 0},      {10, 10, 6, 50, 65432, 0, 0},    {80, 50, 2, 30, 65432, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},
};

MWElementActorAnimal::MWElementActorAnimal() : MWElementActorAnimal(0) {}

MWElementActorAnimal::MWElementActorAnimal(uint32_t subtypeValue)
    : subtype(subtypeValue), bodyRepulsion(std::make_unique<MWRepulsivePoint>()),
      secondRepulsion(std::make_unique<MWRepulsivePoint>())
{
    if (MWEngine* engine = MWEngine::Instance()) {
        engine->animalList.push_back(this);
        engine->NoteAnimalListChanged();
    }
}

MWElementActorAnimal::~MWElementActorAnimal()
{
    gAnimalCounter = 0;
    if (MWEngine* engine = MWEngine::Instance()) {
        auto& list = engine->animalList;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

int MWElementActorAnimal::GetSizeClass() { return 3; }
MWElementEvent* MWElementActorAnimal::Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t,
                                           uint32_t)
{
    return nullptr;
}
bool MWElementActorAnimal::Update() { return MWElementActor::Update(); }
uint32_t MWElementActorAnimal::LoadFromLevel(VCFile&) { return 0; }
bool MWElementActorAnimal::Serialize(VCFile& file) { return MWElementActor::Serialize(file); }
void MWElementActorAnimal::OnSequenceEnded(MWSequenceElement* step)
{
    MWElementActor::OnSequenceEnded(step);
}
void MWElementActorAnimal::HandleSequenceCommand(MWSequenceElement* step)
{
    MWElementActor::HandleSequenceCommand(step);
}
void MWElementActorAnimal::AddRepulsivePoints(CursorList<MWRepulsivePoint*>&,
                                              CursorList<MWRepulsiveLine*>&,
                                              const MWPositionInterface*)
{
}
int32_t MWElementActorAnimal::GetMaskSector() { return MWElementActor::GetMaskSector(); }
int32_t MWElementActorAnimal::RefreshMaskSector() { return MWElementActor::RefreshMaskSector(); }
int32_t MWElementActorAnimal::OrderPriority(const MWSequenceElement* step)
{
    return MWElementActor::OrderPriority(step);
}
void MWElementActorAnimal::StartAction(MWSequenceElement* step, int32_t code)
{
    MWElementActor::StartAction(step, code);
}
void MWElementActorAnimal::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                                uint32_t& postureCode, uint32_t& stanceCode)
{
    MWElementActor::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
}
int32_t MWElementActorAnimal::ExecuteOrder(MWOrder* order) { return MWElementActor::ExecuteOrder(order); }
int32_t MWElementActorAnimal::AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    return MWElementActor::AnimateMove(order, nextOrder, moveCode);
}
int32_t MWElementActorAnimal::AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    return MWElementActor::AnimateStand(order, nextOrder, moveCode);
}

void MWElementActorAnimal::InitBehaviour() {}
void MWElementActorAnimal::PeriodicBehaviour() {}
void MWElementActorAnimal::React(uint32_t) {}
void MWElementActorAnimal::SetRoamBox() {}
void MWElementActorAnimal::Flee(bool) {}
void MWElementActorAnimal::Wander() {}
bool MWElementActorAnimal::WalkTo(const VCGeoPoint2D&, uint16_t) { return false; }
void MWElementActorAnimal::StepAside() {}
void MWElementActorAnimal::CallAlarm() {}
void MWElementActorAnimal::RaiseAlarm() {}
void MWElementActorAnimal::RaiseStrongAlarm() {}
void MWElementActorAnimal::EndAlarm() {}
MWSeekPoint* MWElementActorAnimal::FindSeekPointNear(int32_t) { return nullptr; }
bool MWElementActorAnimal::GoToNearestBait() { return false; }
