// The civilian: construction and colours, and the orders it carries out its own way.
#include "Elements/MWElementActorNPCCivilian.h"

#include "AI/MWOrder.h"
#include "Elements/MWSprite.h"

namespace {

// Light blue, in the 5-6-5 bits the display colours are kept in.
constexpr uint16_t kCivilianColour = 0x05FF;
// Orders: stand up, turn round, the idle animation of order 266.
constexpr int32_t kOrderStandUp = 34;
constexpr int32_t kOrderTurnRound = 105;
constexpr int32_t kOrderIdle266 = 266;
constexpr uint32_t kIdle266Animation = 33;
// Knocked down into this animation, a sprite without a stand-up animation stands up at once.
constexpr int32_t kKnockedDownAnimation = 32;
constexpr int32_t kModeOnce = 11;
constexpr int32_t kModeIdle = 12;
constexpr uint16_t kOpposite = 8;

} // namespace

MWElementActorNPCCivilian::MWElementActorNPCCivilian() : MWElementActorNPC(false)
{
    kind = MWElementKind::kCivilian;
    active = 1;
    colour1 = kCivilianColour;
    colour2 = kCivilianColour;
    colour3 = kCivilianColour;
}

MWElementActorNPCCivilian::~MWElementActorNPCCivilian() = default;

int32_t MWElementActorNPCCivilian::ExecuteOrder(MWOrder* order)
{
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    switch (kind) {
    case kOrderStandUp:
        if (sprite->GetAnimationRow(kOrderStandUp, sprite->direction) != nullptr ||
            sprite->currentAnimation != kKnockedDownAnimation)
            break;
        sprite->PlayAnimation(order, 0, kModeOnce, false);
        SetPostureAndState(0, 0);
        return kStatusDone;
    case kOrderTurnRound: {
        if (sprite->posture != 0) return kStatusRunning;
        const int32_t status = sprite->PlayAnimation(order, 0, kModeOnce, false);
        if (status == kStatusStarted) {
            SetPostureAndState(0, 0);
            savedDirection = static_cast<uint8_t>(sprite->targetDirection);
            sprite->targetDirection = static_cast<uint16_t>(sprite->direction ^ kOpposite);
        }
        return status;
    }
    case kOrderIdle266:
        sprite->PlayAnimation(order, kIdle266Animation, kModeIdle, false);
        return kStatusDone;
    default: break;
    }
    return MWElementActorNPC::ExecuteOrder(order);
}
