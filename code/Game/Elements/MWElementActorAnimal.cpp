// The animal's life: construction with its subtype, the behaviour table, the size class, the
// tick with its behaviour phase and the set-up when the mission starts.
#include "Elements/MWElementActorAnimal.h"

#include <algorithm>

#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "World/MWRepulsivePoint.h"

namespace {

// The vertical squeeze of the view, which flattens the detection boxes.
constexpr float kBoxFlattening = 0.57357645f;
// The grey of the third display colour.
constexpr uint16_t kGrey = 140;
// Behaviour passes come every 16 ticks, at the phase 7 of the animal's number.
constexpr uint32_t kPhaseMask = 15;
constexpr uint32_t kPhase = 7;
// The avoidance radius of the body by size class.
constexpr float kBodyRadius[3] = {2.0f, 6.0f, 15.0f};

uint16_t GreyColour()
{
    // 5-6-5 bits, as the display colours are kept.
    return static_cast<uint16_t>((kGrey >> 3) << 11 | (kGrey >> 2) << 5 | (kGrey >> 3));
}

// The detection box of a width: empty for 0 and 1.
VCGeoBoundingBox2D DetectionBox(uint16_t size)
{
    const int32_t h = size / 2;
    if (h == 0) return VCGeoBoundingBox2D();
    const float half = static_cast<float>(h);
    return VCGeoBoundingBox2D(-half, -kBoxFlattening * half, half, kBoxFlattening * half);
}

} // namespace

uint16_t MWElementActorAnimal::gAnimalCounter = 0;
int32_t MWElementActorAnimal::gIdleTurn = 0;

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
    kind = subtype == 7 ? MWElementKind::kAnimalSubtype7 : MWElementKind::kAnimal;
    active = 1;
    colour1 = 0;
    colour2 = 0;
    colour3 = GreyColour();
    roamBox.Clear();
    nearBox.Clear();
    wideBox.Clear();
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

const MWAnimalBehaviourTable& MWElementActorAnimal::Row() const
{
    const uint32_t row = BehaviourRow();
    return MWAnimalBehaviourTable::kRows[row < 10 ? row : 9];
}

int MWElementActorAnimal::GetSizeClass()
{
    switch (subtype) {
    case 3:
    case 5:
    case 7: return 0;
    case 1:
    case 4: return 1;
    case 0:
    case 2:
    case 6: return 2;
    default: return kNoSizeClass;
    }
}

MWElement* MWElementActorAnimal::Rider() const
{
    if (!MWElementKind::IsHorse(kind)) return nullptr;
    const auto* horse = dynamic_cast<const MWElementActorHorse*>(this);
    return horse != nullptr ? horse->rider : nullptr;
}

bool MWElementActorAnimal::Update()
{
    if (!MWElementActor::Update()) return false;
    const MWEngine* engine = MWEngine::Instance();
    if (active != 0 && engine != nullptr) {
        const uint32_t tick = engine->tickCounter & 0xFF;
        const uint32_t number = animalNumber & 0xFF;
        if (((tick - 3 * number) & kPhaseMask) == kPhase) PeriodicBehaviour();
    }
    return true;
}

void MWElementActorAnimal::InitBehaviour()
{
    animalNumber = gAnimalCounter++;
    wanderDelay = animalNumber;
    alarmCount = 0;
    state = AnimalCalm;
    countdownState = AnimalCalm;
    const MWAnimalBehaviourTable& row = Row();
    nearBox = DetectionBox(row.nearBoxSize);
    wideBox = DetectionBox(row.wideBoxSize);
    InitHorseBehaviour();
    const int size = GetSizeClass();
    if (size >= 0 && size < 3) {
        sprite->defaultRadius = kBodyRadius[size];
        sprite->radius = kBodyRadius[size];
    }
}
