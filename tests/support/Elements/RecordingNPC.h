// An NPC kind for tests: it answers the kind's slots simply and records every event that its
// HandleEvent is given. By default it runs the base's filter as a kind does (PreHandleEvent,
// then FinishEvent) and records only the events that pass; with unfiltered set it records
// every event handed to it and leaves the base out. It also records where it was told to look.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPC.h"
#include "VCLIBNG/File/VCFile.h"

template <class Base = MWElementActorNPC, bool kFiltered = true>
class RecordingNPC : public Base {
public:
    RecordingNPC() { this->owner = this; }

    bool SerializeDerived(VCFile& file) override
    {
        (void)file;
        ++derivedSaves;
        return derivedAnswer;
    }
    uint32_t LoadBehaviourFromLevel(VCFile& file) override
    {
        (void)file;
        return 0;
    }
    void SetState(int32_t newState, int32_t newBehaviourCode) override
    {
        this->state = newState;
        this->behaviourCode = newBehaviourCode;
        states.push_back({newState, newBehaviourCode});
    }
    void ResumeRoutine() override { ++routineResumes; }
    bool HandleEvent(const MWAIEvent& event) override
    {
        handed.push_back(event);
        if (unfiltered) {
            receivedEvents.push_back(event);
            if (reaction) reaction(event);
            return true;
        }
        const bool passed = this->PreHandleEvent(event);
        if (passed) {
            receivedEvents.push_back(event);
            if (reaction) reaction(event);
        }
        this->FinishEvent();
        return passed;
    }
    void LookAt(const VCGeoPoint2D& point) override { lookPoints.push_back(point); }

    struct StateChange {
        int32_t state;
        int32_t behaviourCode;
    };
    // Records every event handed over, without the filter.
    bool unfiltered = !kFiltered;
    bool derivedAnswer = true;
    uint32_t derivedSaves = 0;
    uint32_t routineResumes = 0;
    // What the kind does with an event that passed, after recording it.
    std::function<void(const MWAIEvent&)> reaction;
    std::vector<MWAIEvent> handed;
    std::vector<MWAIEvent> receivedEvents;
    std::vector<StateChange> states;
    std::vector<VCGeoPoint2D> lookPoints;
};

// The same kind recording every event handed to it, for tests of the code that hands them.
template <class Base = MWElementActorNPC>
using UnfilteredNPC = RecordingNPC<Base, false>;
