// Placeholder for horses; constructing one lists it in the world's horse list. The element
// subsystem replaces it.
// Replaced by: the horse element that characters ride and park.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Elements/MWElementActorAnimal.h"

class MWElementActorHuman;

class MWElementActorHorse : public MWElementActorAnimal {
public:
    MWElementActorHorse();

    // The human riding it; null when none.
    MWElement* rider = nullptr;
    // The saddle it wears; null when none.
    MWElement* saddleElement = nullptr;
    // The actor it waits for, and the human ordered to mount it; null when none.
    MWElementActor* reservedUser = nullptr;
    MWElementActorHuman* reservedRider = nullptr;

    // The actor becomes the one the horse waits for.
    void ReserveFor(MWElementActor* actor) { reservedUser = actor; }
    // True when another human is the reserved rider.
    bool IsBookedByOther(const MWElementActorHuman* human) const
    {
        return reservedRider != nullptr && reservedRider != human;
    }
    // Held for a user: a horse that a character runs to, or one that follows, does not wander.
    uint8_t parked = 0;
    // Set when a rider mounts or leaves the horse.
    uint8_t markByte = 0;
    // Parked := whether the parking attendant finds a place at the horse's location.
    void CheckParking();


    // What an NPC looking for a free horse on its way reads: a horse it may take at all, the
    // NPC that claims it, and the two bytes set while the horse is busy otherwise.
    uint8_t usable = 1;
    MWElement* owner = nullptr;
    uint8_t busy[2] = {};
};
