// One concrete instruction that an actor carries out while it runs a step: go to a point, hit,
// turn. Created by the actors' action starts and the engine's path delivery; always owned by
// exactly one step (MWSequenceElement), which deletes it.
#pragma once

#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

#include <cstdint>

class MWElement;
class MWSequenceElement;
class VCFile;

class MWOrder {
public:
    // The action code of an order that does nothing; such orders are never attached.
    static constexpr int32_t kNoOrder = 186;

    // Takes the next serial of the global order counter.
    MWOrder();
    // Copies every carried value but takes a serial of its own; finishIfQueued starts clear.
    MWOrder(const MWOrder& other);
    MWOrder& operator=(const MWOrder&) = delete;
    virtual ~MWOrder() = default;

    // Gives the order the next serial of the counter and answers it.
    int32_t Renumber();

    // Saves or loads the order's record; owner becomes the order's owner in both directions.
    // False when a field or the closing marker fails.
    bool Serialize(VCFile& file, MWSequenceElement* owner);
    // The global order counter as four bytes.
    static bool SerializeCounter(VCFile& file);

    // The next serial to be handed out; starts at 0 with the program.
    static int32_t gCounter;

    float value = 0.0f;
    MWVector3D position;
    VCGeoPoint2D point;
    VCGeoVector2D direction;
    // The action code the actor performs for this order.
    int32_t kind = kNoOrder;
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    uint8_t flagC = 1;
    uint8_t flagD = 0;
    uint8_t flagE = 0;
    uint8_t flagF = 0;
    // Set on the last order of a step: a step that would have to wait is completed instead.
    uint8_t finishIfQueued = 0;
    MWElement* target = nullptr;
    int32_t serial = 0;
    MWSequenceElement* owner = nullptr;

    // ---------------------------------------------------------------------------------------
    // What the sprite's moving play reads of an order besides its point and serial: the
    // arrival distance (the step's distance), the followed element (the step's target), the
    // set-direction flag (1 in a new order). No order start sets a backwards or no-avoidance
    // byte, so those two keep their plain defaults.
    float ArrivalDistance() const { return value; }
    MWElement* FollowedElement() const { return target; }
    bool SetsTargetDirection() const { return flagC != 0; }
    bool MovesBackwards() const { return flagD != 0; }
    bool AllowsAvoidance() const { return flagE == 0; }
};
