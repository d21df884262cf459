// Fuzz target: a waypoint's command stream run by a patrolling NPC. A fresh world (see
// WaypointsFuzzWorld.h) takes each input, so that no run inherits another's steps or timers:
// its first byte chooses the NPC, its way and the walker's place, the rest is the stream, or the
// command bytes of a waypoint from which a list is chosen and run. Every stream must end, stop
// or wait, and every choice answer, without reading past its bytes or the way.
#include "WaypointsFuzzWorld.h"

#include "FuzzScratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WaypointsFuzzWorld world;
    world.Run(data, size);
    MWArtificialIntelligence::gNestingDepth = 0;
    return 0;
}
