// The world in which the actor save target reads its records, and in which the seed maker writes
// them: a world object whose sequence manager holds one sequence of one step with two orders.
// Made first in both programs, so that the serials a seed names are the serials that the target's
// step and orders carry.
#pragma once

#include "AI/MWOrder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "World/MWEngine.h"

#include <cstdint>
#include <memory>

struct ActorSaveFuzzWorld {
    // The versions an input's first byte chooses from: without the order serial, and with it.
    static constexpr uint32_t kVersions[4] = {0x100, 0x101, 258, 295};

    ActorSaveFuzzWorld()
    {
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        auto* sequence = new MWSequence;
        step = new MWSequenceElement;
        step->stepIndex = 1;
        step->AppendTo(*sequence);
        for (int32_t kind : {3, 5}) {
            auto* order = new MWOrder;
            order->kind = kind;
            step->AddOrder(order);
        }
        engine->sequenceManager.sequences.emplace_back(sequence);
    }

    std::unique_ptr<MWEngine> engine;
    MWSequenceElement* step = nullptr;
};
