// An ordered chain of steps that one or more actors, or the engine, carry out: steps sharing a
// step index form a group, and the groups run one after the other. Owns its steps; held by the
// sequence manager while it runs, or by an actor that keeps it for later.
#pragma once

#include "AI/MWSequenceElement.h"

#include <cstdint>
#include <memory>
#include <vector>

class MWElement;
class MWElementActor;
class MWSector;
class MWWaypoint;
class VCFile;

class MWSequence {
public:
    MWSequence();
    MWSequence(const MWSequence&) = delete;
    MWSequence& operator=(const MWSequence&) = delete;
    virtual ~MWSequence();

    // A new sequence holding the one step.
    static MWSequence* WithStep(MWSequenceElement* step);

    // The step at a 0-based index; null past the end.
    MWSequenceElement* GetElementAt(uint16_t index) const;
    uint32_t GetElementCount() const { return static_cast<uint32_t>(elements.size()); }

    // Marks the sequence started and dispatches its first group; false when nothing is left.
    bool Start();
    // Dispatches the next group of steps.
    void AdvanceGroup();
    // One step of the current group is done; the last one brings on the next group.
    void StepDone(MWSequenceElement* step);
    // Nothing runs and the last group holds no running, pending or waiting step.
    bool IsFinished() const;
    // Some running or pending step acts on that element.
    bool HasActiveStepOn(const MWElement* element) const;
    // Lets incoming run right after running and running resume after it: running keeps its
    // place but loses its orders, and a copy of it waits behind incoming.
    void InterruptAndResume(MWSequenceElement* running, MWSequenceElement* incoming);

    // Appends the steps that bring the actor from the start to the destination: a route of
    // doors and passages, each approached, passed and checked, then the final go-to. Each step
    // takes *stepCounter as its index and the counter grows by one. False when no route (or,
    // mounted, no place to dismount) exists; the steps appended until then stay. A human on a
    // horse is handed to BuildGoToMounted.
    bool BuildGoTo(uint16_t* stepCounter, MWElementActor* actor, int32_t style,
                   const VCGeoPoint2D& startPoint, MWSector* startSector, uint16_t startLayer,
                   const VCGeoPoint2D& destination, MWSector* destinationSector,
                   uint16_t destinationLayer, MWElement* target, float amount, uint8_t approachFlag,
                   uint8_t checkStartOnlyElsewhere);
    // The same for a rider, who dismounts once: before the first door a horse cannot ride
    // through, or near the target.
    bool BuildGoToMounted(uint16_t* stepCounter, MWElementActor* actor, int32_t style,
                          const VCGeoPoint2D& startPoint, MWSector* startSector,
                          uint16_t startLayer, const VCGeoPoint2D& destination,
                          MWSector* destinationSector, uint16_t destinationLayer, MWElement* target,
                          float amount, uint8_t checkStartOnlyElsewhere);

    // Saves or loads the sequence and its steps; links between steps only with withLinks.
    bool Serialize(VCFile& file, bool withLinks);
    static bool SerializeCounter(VCFile& file);

    // The next serial to be handed out; starts at 1 with the program.
    static int32_t gCounter;

    int32_t serial = 0;
    // The steps in order; owned.
    std::vector<std::unique_ptr<MWSequenceElement>> elements;
    uint16_t nextIndex = 0;
    uint16_t groupStep = 0;
    uint16_t outstanding = 0;
    uint16_t running = 0;
    uint8_t started = 0;
    // The patrol waypoint a behaviour's walk was built towards; null for any other sequence.
    // Not saved.
    MWWaypoint* waypoint = nullptr;
};
