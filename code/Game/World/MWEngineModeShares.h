// What several characters' modes share beyond the engine's handler rules: the sector under the
// pointer of the placing modes, the double click that makes the actor run, the person or NPC under the pointer highlighted, and the aimed
// throw at a point (the hover's verdict on the pointer and the click that queues the throw or
// plans it).
#pragma once

#include <cstdint>

class MWElement;
class MWElementActor;
class MWElementActorPC;
class MWEngine;
class MWSector;
class VCGeoPoint2D;
struct GameInput;

namespace MWEngineShared {

// The actor stands still: no move of his is under way (a rider asks his horse). The landing
// point of a timed jump is no walk's destination, so it is not what is compared: a walk leaves
// it as it was, and a member who only ever walked would never stand still.
bool StandsStill(MWElementActor& actor);

// A double click while not planning only makes the actor run; true when it did.
bool RunOnDoubleClick(const GameInput& record, MWElementActorPC& actor);

// The sector under the pointer becomes `pickedSector` and `pickedLayer` (-1 for none); null when
// there is none.
MWSector* PickPointerSector(MWEngine& engine, const VCGeoPoint2D& point);
// PickPointerSector, answering whether something may be put down or land there: a sector, not a
// door, not a lift of type 2 or 4 (on the move).
bool PickUsableSector(MWEngine& engine, const VCGeoPoint2D& point);

// A person (a human NPC) is highlighted; anything else is left as it is.
void HighlightPerson(MWElement* element);
// Highlights the NPC (a person or not) that MWEngine::PickNpc finds for the type; answers
// whether there was one.
bool HighlightPickedNpc(MWEngine& engine, const VCGeoPoint2D& point, int pickType);

struct PointThrowMode {
    MWElementActorPC* thrower = nullptr;
    // The squared range (the vertical part counted 1.33 times; strictly less is in range).
    float rangeSquared = 0.0f;
    int32_t command = 0;
    uint16_t marker = 0;
    // In range, standing still and the preview good (and always while planning), or not.
    uint16_t cursorReady = 0;
    uint16_t cursorRefused = 0;
    // Refuse points where nothing may land (PickUsableSector), planning or not.
    bool needsUsableSector = false;
    // A planned throw locks the planner's abilities in the lock rule's cases.
    bool locksPlanner = true;
};

// Sets the cursor; a refusal clears `previewShown`.
void HoverPointThrow(MWEngine& engine, const GameInput& record, const VCGeoPoint2D& point,
                     const PointThrowMode& mode);
// Not planning: with the preview shown and the point in range, the throw step is queued with
// the thrower's voice line and the preview waits for the pointer to rest again. Planning: the
// step becomes the thrower's plan with its marker at the point and the mode ends.
void ExecutePointThrow(MWEngine& engine, GameInput& record, const VCGeoPoint2D& point,
                       const PointThrowMode& mode);

} // namespace MWEngineShared
