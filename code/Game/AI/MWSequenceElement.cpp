#include "AI/MWSequenceElement.h"

#include "AI/MWSequence.h"
#include "Elements/MWElementActor.h"

void MWSequenceElement::SetCodes(int32_t step, uint32_t commandCode, MWElementActor* stepActor,
                                 int32_t parameterValue, uint16_t actionCodeValue)
{
    scriptStep = step;
    command = commandCode;
    actor = stepActor;
    parameter = parameterValue;
    actionCode = actionCodeValue;
}

void MWSequenceElement::SetTargetParams3(MWElement* targetElement, int32_t a, int32_t b, int32_t c)
{
    target = targetElement;
    targetParams = {a, b, c};
}

void MWSequenceElement::AppendTo(MWSequence& sequence) { sequence.Append(this); }

void MWSequenceElement::SetState(uint8_t newState, bool notify)
{
    state = newState;
    notified = notify;
}

MWOrder* MWSequenceElement::GetLastOrder()
{
    return orders.empty() ? nullptr : orders.back().get();
}

void MWSequenceElement::AppendOrder(std::unique_ptr<MWOrder> order)
{
    orders.push_back(std::move(order));
}

uint32_t MWSequenceElement::serialCounter = 0;

// ---------------------------------------------------------------------------------------------
// The step-aside request of a moving element.

void MWSequenceElement::SetPointTargetParams4(uint16_t index, int32_t commandCode,
                                              MWElement* stepActor, const VCGeoPoint2D& stepPoint,
                                              MWElement* targetElement, uint16_t a, uint16_t b,
                                              uint16_t c, uint16_t d)
{
    stepIndex = index;
    scriptStep = index;
    command = static_cast<uint32_t>(commandCode);
    // Only actors receive steps.
    actor = static_cast<MWElementActor*>(stepActor);
    point = stepPoint;
    target = targetElement;
    valueA = a;
    valueB = b;
    valueC = c;
    valueD = d;
}
