// Placeholder for horses; constructing one lists it in the world's horse list. The element
// subsystem replaces it.
#pragma once

#include "Elements/MWElementActor.h"

class MWElementActorHorse : public MWElementActor {
public:
    MWElementActorHorse();

    // The human riding it; null when none.
    MWElement* rider = nullptr;
};
