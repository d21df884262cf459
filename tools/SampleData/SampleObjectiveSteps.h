// The script steps that mark a mission's step done once it has happened: a man the posse must
// take down is down. Level scripts call them in their hour-glass; an objective once done stays
// done, so marking it again each period changes nothing.
#pragma once

#include "SampleData/SampleScriptEmitter.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"

#include <cstdint>

namespace SampleObjectiveSteps {

// The natives' slots in compiled scripts.
constexpr uint16_t kGetPosture = 27;
constexpr uint16_t kGetProperty = 47;
constexpr uint16_t kCompleteObjective = 181;
// GetProperty's health.
constexpr int32_t kHealthProperty = 10;
// The postures of a man down: lying (2, or 17 while senseless), lying tied (7) and dead (15).
constexpr int32_t kDownPostures[] = {2, 7, 15, 17};

// Cell 4 holds the man: `objective` is done when he lies senseless or tied, or his health is
// gone. Uses cells 0, 8 and 12; goes on past the steps either way.
inline void CompleteWhenDown(SampleScriptEmitter& e, int32_t objective)
{
    using E = SampleScriptEmitter;
    e.Call(kGetPosture, {E::Cell(4)}, E::Cell(12));
    e.Load(E::Cell(0), 0);
    for (const int32_t posture : kDownPostures) {
        e.Load(E::Cell(8), posture);
        e.Op(Q_EQI, E::Cell(8), E::Cell(12), E::Cell(8));
        e.Op(Q_ADDI, E::Cell(0), E::Cell(0), E::Cell(8));
    }
    e.Load(E::Cell(8), kHealthProperty);
    e.Call(kGetProperty, {E::Cell(4), E::Cell(8)}, E::Cell(12));
    e.Load(E::Cell(8), 0);
    e.Op(Q_LEI, E::Cell(12), E::Cell(12), E::Cell(8));
    e.Op(Q_ADDI, E::Cell(0), E::Cell(0), E::Cell(12));
    const uint32_t standing = e.JumpForward(Q_IFZERO, E::Cell(0));
    e.Load(E::Cell(0), objective);
    e.Call(kCompleteObjective, {E::Cell(0)});
    e.Land(standing);
}

} // namespace SampleObjectiveSteps
