// Test support for the actor base: a world (whose sequence manager is the global one), actors
// whose refusal, requirement answer and step starts a test controls, and steps kept in
// sequences of the manager so that their ends are carried out as in play.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "AI/MWOrder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "support/AI/SequenceTestSupport.h"
#include "support/Elements/TestActor.h"

namespace actortest {

using S = MWSequenceElement;

// An actor whose refusal and posture requirement the test sets; it records the codes its
// checks and starts were given and can replace a start.
class ProbeActor : public TestActor {
public:
    bool RefusesSequences() override { return refuses; }
    bool CheckPostureRequirement(uint32_t code, S* step) override
    {
        postureCodes.push_back(code);
        return requirementsHold && MWElementActor::CheckPostureRequirement(code, step);
    }
    void StartAction(S* step, int32_t code) override
    {
        starts.push_back(code);
        if (startHook)
            startHook(step, code);
        else
            MWElementActor::StartAction(step, code);
    }
    bool refuses = false;
    bool requirementsHold = true;
    std::vector<uint32_t> postureCodes;
    std::vector<int32_t> starts;
    std::function<void(S*, int32_t)> startHook;
};

// Boxes of every actor made here: 16 x 16 standing, 24 x 8 lying.
inline void GiveBoxes(MWElementActor& actor)
{
    actor.sprite->standingBox = VCGeoBoundingBox2D(-8, -8, 8, 8);
    actor.sprite->lyingBox = VCGeoBoundingBox2D(-12, -4, 12, 4);
    actor.sprite->standingBoxIndex = 0;
    actor.sprite->lyingBoxIndex = 0;
}

class ActorFixture : public seqtest::SequenceFixture {
public:
    // An actor of the world (which deletes it) at (100, 100).
    template <class T = ProbeActor>
    T* NewActor()
    {
        auto* actor = new T;
        GiveBoxes(*actor);
        actor->sprite->SetPosition(VCGeoPoint2D(100, 100));
        actor->sprite->Update();
        engine->elementList.push_back(actor);
        return actor;
    }
    // A step in a sequence of its own that the manager holds.
    S* OwnedStep(int32_t command, MWElement* actor, int32_t priority = S::kPriorityByActor)
    {
        auto* sequence = new MWSequence;
        S* step = Step(command, actor, 1, priority);
        step->AppendTo(*sequence);
        // As if started: its first group is out.
        sequence->started = 1;
        sequence->nextIndex = 1;
        sequence->outstanding = 1;
        Manager().sequences.emplace_back(sequence);
        return step;
    }
    // Makes a running step of the class with one order of the kind the actor's current one.
    S* RunningStep(MWElementActor& actor, int32_t priority, int32_t orderKind)
    {
        S* step = OwnedStep(99, &actor, priority);
        step->AddOrder(Order(orderKind));
        step->SetState(S::kRunning, 0);
        actor.currentStep = step;
        actor.currentOrder = step->GetFirstOrder();
        return step;
    }
    bool IsQueued(const S* step) const
    {
        const auto& queue = engine->sequenceManager.queue;
        return std::find(queue.begin(), queue.end(), step) != queue.end();
    }
};

} // namespace actortest
