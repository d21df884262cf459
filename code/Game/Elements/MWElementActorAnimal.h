// Placeholder for the animal element, holding only its subtype, which connections and lifts
// read (subtypes 1 and 7), and the fleeing byte villains watch; an actor, so that the world
// lists it and noises reach it. The element subsystem replaces it with the full class.
// Replaced by: the animal element with its own behaviour, drawing and level record.
// Stands since 2026-12-14, when the world model classes landed.
#pragma once

#include <cstdint>

#include "Elements/MWElementActor.h"

class MWElementActorAnimal : public MWElementActor {
public:
    // Joins the world's animal list and marks it changed; leaves it again.
    MWElementActorAnimal();
    ~MWElementActorAnimal() override;

    // 1 to 7.
    uint32_t subtype = 1;
    // Set while a flight sequence is queued; a villain watches such an animal.
    uint8_t fleeing = 0;

    // The subtype of an animal element; 0 for an element of any other class.
    static uint32_t SubtypeOf(const MWElement* element)
    {
        const auto* animal = dynamic_cast<const MWElementActorAnimal*>(element);
        return animal != nullptr ? animal->subtype : 0;
    }

    // What every element family answers; drawing, actions and the record come later.
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
    {
        return nullptr;
    }
    uint32_t LoadFromLevel(VCFile&) override { return 0; }
};
