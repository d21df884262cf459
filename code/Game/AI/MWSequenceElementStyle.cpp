// The movement style switch: re-codes the walk, run or low movement a step was given, for the
// step and for the later and waiting steps of the same actor (or of the rider of its horse).
#include "AI/MWSequenceElement.h"

#include "AI/MWStepCommands.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "World/MWFastFindGrid.h"

#include <initializer_list>
#include <unordered_set>
#include <vector>

namespace {

using namespace MWActionCode;

// What a pending step's re-coding does besides changing the code.
enum class Placing : uint8_t {
    None,
    // Change the code, then re-place the step for the go-to commands only.
    AfterForGoTo,
    // Re-place the step for any command; only a success changes the code.
    First,
};

struct PendingRule {
    int32_t style;
    std::initializer_list<int32_t> before;
    int32_t after;
    Placing placing;
    int32_t posture;
};

constexpr int32_t kStanding = 0;
constexpr int32_t kLying = 2;

const PendingRule kPendingRules[] = {
    {MWMoveStyle::kRun, {kWalk, kRun2, kCarryBody, kMove79, kMove89}, kRun, Placing::None, 0},
    {MWMoveStyle::kRun, {kMoveLow}, kRun, Placing::AfterForGoTo, kStanding},
    {MWMoveStyle::kRun, {kWalk2}, kRun2, Placing::None, 0},
    {MWMoveStyle::kRun, {kWalk3}, kRun3, Placing::None, 0},
    {MWMoveStyle::kRun, {kLow3}, kRun3, Placing::First, kStanding},
    {MWMoveStyle::kWalk, {kRun, kWalk2}, kWalk, Placing::None, 0},
    {MWMoveStyle::kWalk, {kMoveLow}, kWalk, Placing::AfterForGoTo, kStanding},
    {MWMoveStyle::kWalk, {kRun2}, kWalk2, Placing::None, 0},
    {MWMoveStyle::kWalk, {kRun3}, kWalk3, Placing::None, 0},
    {MWMoveStyle::kWalk, {kLow3}, kWalk3, Placing::First, kStanding},
    {MWMoveStyle::kLow, {kWalk, kRun, kMove79}, kMoveLow, Placing::AfterForGoTo, kLying},
    {MWMoveStyle::kLow, {kWalk2, kRun2}, kWalk, Placing::None, 0},
    {MWMoveStyle::kLow, {kWalk3, kRun3}, kLow3, Placing::First, kLying},
};

// A code re-coding of a running (or otherwise not pending) step or of its orders.
struct Recode {
    int32_t before;
    int32_t after;
};

const Recode kRunSteps[] = {{kWalk, kRun},  {kMoveLow, kRun}, {kWalk3, kRun3},
                            {kLow3, kRun3}, {kWalk4, kRun4},  {kLow4, kRun4}};
const Recode kRunOrders[] = {{kWalk, kRun},   {kMoveLow, kRun}, {kMove79, kRun},
                             {kWalk2, kRun2}, {kWalk3, kRun3},  {kLow3, kRun3}};
const Recode kWalkSteps[] = {{kRun, kWalk},   {kMoveLow, kWalk}, {kRun3, kWalk3},
                             {kLow3, kWalk3}, {kRun4, kWalk4},   {kLow4, kWalk4}};
const Recode kWalkOrders[] = {{kRun, kWalk}, {kRun2, kWalk2}, {kRun3, kWalk3}};
const Recode kLowSteps[] = {{kWalk, kMoveLow}, {kRun, kMoveLow}, {kWalk3, kLow3},
                            {kRun3, kLow3},    {kWalk4, kLow4},  {kRun4, kLow4}};

template <size_t N>
void Apply(const Recode (&table)[N], int32_t& code)
{
    for (const Recode& r : table)
        if (code == r.before) {
            code = r.after;
            return;
        }
}

bool IsGoToCommand(int32_t command)
{
    return command == MWStepCommand::kGoTo || command == MWStepCommand::kFollowPath ||
           command == MWStepCommand::kAwaitPath;
}

// The switch reaches a later step of the same actor, or of the rider of the horse that acts.
bool SharesActor(const MWSequenceElement& from, const MWSequenceElement* to)
{
    if (to == nullptr) return false;
    if (to->actor == from.actor) return true;
    return to->actor != nullptr && from.actor != nullptr &&
           MWElementKind::IsHuman(to->actor->kind) &&
           static_cast<const MWElementActorHuman*>(to->actor)->horse == from.actor;
}

} // namespace

bool MWSequenceElement::RePlace(int32_t posture)
{
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (actor == nullptr || grid == nullptr) return false;
    VCGeoBoundingBox2D box = actor->sprite->GetPostureRect(posture);
    if (!box.IsValid()) return false;
    box = box.Plus(point);
    if (!grid->PushBoxOutOfLinesFacing(box, point, actor->sprite->GetLayer())) return false;
    point = box.GetCenter();
    return true;
}

bool MWSequenceElement::ApplyMoveStyle(uint16_t style)
{
    if (state == kPending) {
        for (const PendingRule& rule : kPendingRules) {
            if (rule.style != style) continue;
            bool matches = false;
            for (int32_t code : rule.before) matches = matches || code == actionCode;
            if (!matches) continue;
            bool placed = true;
            switch (rule.placing) {
            case Placing::None: actionCode = rule.after; break;
            case Placing::AfterForGoTo:
                actionCode = rule.after;
                if (IsGoToCommand(command)) placed = RePlace(rule.posture);
                break;
            case Placing::First:
                placed = RePlace(rule.posture);
                if (placed) actionCode = rule.after;
                break;
            }
            // Ended through the state change, so that its sequence goes on without it.
            if (!placed) SetState(kEnded, kCarryToNextGroup);
            break;
        }
        return true;
    }
    switch (style) {
    case MWMoveStyle::kRun:
        Apply(kRunSteps, actionCode);
        for (auto& order : orders) Apply(kRunOrders, order->kind);
        break;
    case MWMoveStyle::kWalk:
        Apply(kWalkSteps, actionCode);
        for (auto& order : orders) Apply(kWalkOrders, order->kind);
        break;
    case MWMoveStyle::kLow:
        if (!IsGoToCommand(command)) break;
        // A body that cannot lie at the point keeps the step as it is, and stops the switch.
        if (!RePlace(kLying)) return false;
        Apply(kLowSteps, actionCode);
        break;
    default: break;
    }
    return true;
}

void MWSequenceElement::ChangeMoveStyle(uint16_t style)
{
    // Depth first: the step, its successor's whole chain, then its waiter's. Each step is
    // switched once, so a looped chain ends.
    std::unordered_set<const MWSequenceElement*> visited;
    std::vector<MWSequenceElement*> pending{this};
    while (!pending.empty()) {
        MWSequenceElement* step = pending.back();
        pending.pop_back();
        if (!visited.insert(step).second) continue;
        // A failed switch goes no further from this step; the others go on.
        if (!step->ApplyMoveStyle(style)) continue;
        if (SharesActor(*step, step->waiting)) pending.push_back(step->waiting);
        if (SharesActor(*step, step->next)) pending.push_back(step->next);
    }
}
