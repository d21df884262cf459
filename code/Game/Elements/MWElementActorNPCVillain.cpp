// The villain: construction and colours, the answers taken from its profile, its drunken walk,
// the place it takes at an element and lets go of again, and its death.
#include "Elements/MWElementActorNPCVillain.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Red, in the 5-6-5 bits the display colours are kept in.
constexpr uint16_t kVillainColour = 0xF800;
// The step that a drunk villain's path is never changed for, and the orders that walk or run.
constexpr int32_t kUnchangedStep = 22;
constexpr int32_t kWalkOrder = 3;
constexpr int32_t kRunOrder = 5;
// Each pass of the drunken detours needs this much more alcohol; each order gets this many
// tries at a detour, each aside by up to 15 of these shares of the segment per 100 alcohol.
constexpr int32_t kAlcoholPerPass = 30;
constexpr int32_t kDetourTries = 3;
constexpr float kDetourShare = 0.03f;
// Directions are measured on the ground, whose x the view squashes.
constexpr float kAngleSquash = 0.57357645f;
// The step queued once the villain stands at its place.
constexpr uint16_t kPlaceStepIndex = 1;
constexpr int32_t kPlaceCommand = 161;
constexpr int32_t kFromCommand = 185;

} // namespace

MWElementActorNPCVillain::MWElementActorNPCVillain()
    : MWElementActorNPC(false), MWArtificialMalignity(false)
{
    kind = MWElementKind::kVillain;
    active = 1;
    weapon = nullptr;
    colour1 = kVillainColour;
    colour2 = kVillainColour;
    colour3 = kVillainColour;
}

MWElementActorNPCVillain::~MWElementActorNPCVillain() = default;

bool MWElementActorNPCVillain::IsSpecialVillain()
{
    return attributes[3] == kSpecialVillainAttribute;
}

int32_t MWElementActorNPCVillain::GetAccuracy()
{
    const int32_t accuracy = attributes[MWCharacterProfile::kAccuracyAttribute];
    if (bloodAlcohol == 0) return accuracy;
    return static_cast<int32_t>((1.0f - static_cast<float>(bloodAlcohol) * 0.01f) *
                                static_cast<float>(accuracy));
}

void MWElementActorNPCVillain::SetBloodAlcohol(uint8_t value)
{
    // Above 100 the accuracy would turn negative and the gaze's wobble give negative ranges.
    bloodAlcohol = std::min(value, kMaxBloodAlcohol);
}

float MWElementActorNPCVillain::GetSweepDamping()
{
    float damping = 0.0f;
    if (alertState == 0 && smoothedStress > attributes[3])
        damping = static_cast<float>(smoothedStress - attributes[3]) * 0.01f;
    const float drink = static_cast<float>(bloodAlcohol) * 0.01f;
    return bloodAlcohol != 0 && drink > damping ? drink : damping;
}

// ---------------------------------------------------------------------------------------------
// Death

void MWElementActorNPCVillain::OnDeath()
{
    // The death itself ends the guarding state, which decides who is told.
    const int32_t stateBefore = state;
    MWElementActorNPC::OnDeath();
    if (operatedObject != nullptr) ReleaseHeldElement(true);
    if (stateBefore != kStateGuarding) return;

    std::vector<MWElementActorNPC*> told;
    if (buildingSearchFlag == 0) {
        // Helping no one, nobody is told.
        MWElement* helped = callerForHelp;
        if (helped != nullptr && helped != this && MWElementKind::IsNPC(helped->kind))
            told.push_back(static_cast<MWElementActorNPC*>(helped));
    } else {
        CursorList<MWElementActor*>& squad = groupLists[0];
        for (uint32_t i = 0; i < squad.GetCount(); ++i) {
            MWElementActor* member = *squad.GetAt(static_cast<int32_t>(i));
            if (member != nullptr && member != this && MWElementKind::IsNPC(member->kind))
                told.push_back(static_cast<MWElementActorNPC*>(member));
        }
    }
    // Copied first: a member's reaction may change the squad.
    for (MWElementActorNPC* npc : told) npc->HandleEvent(MWAIEvent::Bare(MWAIEvent::kGuardingCall));
}

// ---------------------------------------------------------------------------------------------
// Drunken paths

void MWElementActorNPCVillain::AdjustMoveSequence(MWSequenceElement* step)
{
    if (step == nullptr || bloodAlcohol == 0 || step->command == kUnchangedStep) return;
    for (int32_t pass = 0; kAlcoholPerPass * pass < bloodAlcohol; ++pass) WanderAside(step);
}

void MWElementActorNPCVillain::WanderAside(MWSequenceElement* step)
{
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    const VCGeoBoundingBox2D body = sprite->GetCurrentPosturePosition();
    const VCGeoPoint2D extent((body.max.x - body.min.x) / 2.0f, (body.max.y - body.min.y) / 2.0f);
    const float drink = static_cast<float>(bloodAlcohol) / 100.0f;
    VCGeoPoint2D previous = sprite->groundPoint;
    for (uint32_t i = 0; i < step->GetOrderCount(); ++i) {
        MWOrder* order = step->orders[i].get();
        if (order->kind != kWalkOrder && order->kind != kRunOrder) continue;
        const VCGeoPoint2D target = order->point;
        const VCGeoVector2D segment = target.VectorFrom(previous);
        const float length = std::sqrt(segment.SquaredLength());
        const VCGeoPoint2D middle((previous.x + target.x) / 2.0f, (previous.y + target.y) / 2.0f);
        for (int32_t attempt = 0; attempt < kDetourTries; ++attempt) {
            VCGeoVector2D aside;
            aside.SetDirection16(ShellRand() & 15, 1.0f);
            const float distance =
                length * static_cast<float>(ShellRand() & 15) * kDetourShare * drink;
            const VCGeoPoint2D detour(middle.x + aside.x * distance, middle.y + aside.y * distance);
            if (!engine->grid.CanMoveStraight(previous, detour, sprite->layer, extent) ||
                !engine->grid.CanMoveStraight(detour, target, sprite->layer, extent))
                continue;
            auto copy = std::make_unique<MWOrder>(*order);
            copy->point = detour;
            copy->position = MWVector3D(detour.x, detour.y, order->position.z);
            // Only the order's last point follows an element or stops short of it.
            copy->target = nullptr;
            copy->value = 0.0f;
            step->InsertOrderAt(copy.release(), static_cast<uint16_t>(i));
            ++i;
            break;
        }
        previous = target;
    }
}

// ---------------------------------------------------------------------------------------------
// Taking a place and letting go

void MWElementActorNPCVillain::TakePlaceAt(MWElement* element)
{
    if (element == nullptr) return;
    const VCGeoVector2D towards = element->sprite->groundPoint.VectorFrom(sprite->groundPoint);
    const auto direction = static_cast<uint16_t>(towards.GetDirection16(kAngleSquash) & 15);
    sprite->direction = sprite->targetDirection = direction;
    MWSprite& at = *element->sprite;
    at.direction = at.targetDirection = direction;
    const auto animation = static_cast<uint32_t>(std::max(at.currentAnimation, 0));
    const VCGeoPoint2D place = at.topLeft.Plus(at.GetRowHotPoint(animation, direction));
    // Placed by its world point, so that the element's height is kept.
    const float height = at.worldPoint.z;
    sprite->worldPoint = MWVector3D(place.x, place.y + height, height);
    sprite->validFlags = MWPositionInterface::kWorldValid;
    sprite->Update();
    if (MWSequenceManager* manager = MWSequenceManager::gInstance) {
        auto* step = new MWSequenceElement;
        step->SetCodes(kPlaceStepIndex, kPlaceCommand, this, 0, 0, kFromCommand, 0);
        manager->AddSingleStep(step);
    }
}

void MWElementActorNPCVillain::ReleaseHeldElement(bool setNearMarker)
{
    if (gun != nullptr) gun->active = 1;
    MWElement* held = operatedObject;
    if (held == nullptr) return;
    if (auto* object = dynamic_cast<MWElementObject*>(held)) {
        if (object->quantity != 0) BroadcastElementToNPCs(object);
        if (object->user != nullptr) {
            object->previousUser = object->user;
            object->user = nullptr;
        }
    }
    if (setNearMarker) nearMarker = 1;
    operatedObject = nullptr;
}
