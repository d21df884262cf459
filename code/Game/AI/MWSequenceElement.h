// Placeholder for one step of a sequence: its codes, actor, target, parameters, marked byte,
// state and its movement orders (owned). The behaviour subsystem replaces it.
#pragma once

#include "AI/MWOrder.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class MWElement;
class MWElementActor;
class MWSequence;

class MWSequenceElement {
public:
    // States of a step.
    static constexpr uint8_t kReleased = 0;
    static constexpr uint8_t kRunning = 2;
    static constexpr uint8_t kFinished = 5;

    void SetCodes(int32_t scriptStep, uint32_t commandCode, MWElementActor* stepActor,
                  int32_t parameterValue, uint16_t actionCodeValue);
    // Target element and three values (a hit's two damage values and its direction).
    void SetTargetParams3(MWElement* targetElement, int32_t a, int32_t b, int32_t c);
    // Appends the step to a sequence, which owns it from then on.
    void AppendTo(MWSequence& sequence);
    // With notification the sequence goes on from this step.
    void SetState(uint8_t newState, bool notify);

    // The last order of the step's list; null when it has none.
    MWOrder* GetLastOrder();
    // The step owns the order from then on.
    void AppendOrder(std::unique_ptr<MWOrder> order);
    const std::vector<std::unique_ptr<MWOrder>>& Orders() const { return orders; }

    uint8_t kind = 0;
    uint32_t command = 0;
    int32_t scriptStep = 0;
    MWElementActor* actor = nullptr;
    MWElement* target = nullptr;
    VCGeoPoint2D point;
    uint8_t value8 = 0;
    uint16_t value16 = 0;
    // Also the countdown of a wait step.
    int32_t parameter = 0;
    float floatParameter = 0.0f;
    uint16_t actionCode = 0;
    std::array<int32_t, 3> targetParams{};
    uint8_t marked = 0;
    uint8_t state = kReleased;
    bool notified = false;

private:
    std::vector<std::unique_ptr<MWOrder>> orders;

public:
    // The step's serial number, by which saves refer to it; from a program-wide counter.
    static uint32_t serialCounter;
    uint32_t serial = ++serialCounter;

    // ---------------------------------------------------------------------------------------
    // A step with a point, a target and four 16-bit values: the step-aside request that a
    // moving element sends to a human in its way.
    void SetPointTargetParams4(uint16_t index, int32_t commandCode, MWElement* stepActor,
                               const VCGeoPoint2D& stepPoint, MWElement* targetElement, uint16_t a,
                               uint16_t b, uint16_t c, uint16_t d);
    uint16_t stepIndex = 0;
    uint16_t valueA = 0;
    uint16_t valueB = 0;
    uint16_t valueC = 0;
    uint16_t valueD = 0;
};
