// Test support for the orders of people: actors with every animation a person's orders play,
// an order run tick by tick with its statuses as digits, orders held by running steps, and the
// broadcasts the world logged.
#pragma once

#include <cstdint>
#include <string>

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementActor.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/SpriteTestSupport.h"

namespace actortest {

class OrderFixture : public ActorFixture {
protected:
    // An actor of the world at (100, 100) facing 4, with the rows of GiveActionRows.
    template <class T>
    T* NewOrderedActor()
    {
        T* actor = NewActor<T>();
        spritetest::GiveActionRows(*actor->sprite);
        actor->sprite->direction = actor->sprite->targetDirection = 4;
        return actor;
    }
    // Runs the order from its first tick until it ends (3 or 4) or for `ticks` ticks; the
    // statuses as digits. The posture and state after the first tick are kept.
    std::string Run(MWElementActor& actor, MWOrder* order, int ticks = 12)
    {
        std::string statuses;
        actor.newOrder = 1;
        for (int i = 0; i < ticks; ++i) {
            const int32_t status = actor.ExecuteOrder(order);
            actor.newOrder = 0;
            if (i == 0) {
                firstPosture = actor.sprite->posture;
                firstState = actor.actorState;
            }
            statuses += static_cast<char>('0' + status);
            if (status == 3 || status == 4) break;
        }
        return statuses;
    }
    int32_t firstPosture = -1;
    int32_t firstState = -1;
    // An order of the kind held by a running step of the actor, with the step's command and
    // integer parameter.
    MWOrder* StepOrder(MWElementActor& actor, int32_t kind, int32_t command = 99,
                       int32_t count = -1)
    {
        MWSequenceElement* step = RunningStep(actor, 5, kind);
        step->command = command;
        step->count = count;
        return step->GetFirstOrder();
    }
    // How many broadcasts of the type the world's event log holds.
    size_t Broadcasts(uint32_t type) const
    {
        size_t count = 0;
        for (uint32_t i = 0; i < engine->eventLog.GetCount(); ++i)
            if (engine->eventLog.GetAt(static_cast<int32_t>(i))->type == type) ++count;
        return count;
    }
};

} // namespace actortest
