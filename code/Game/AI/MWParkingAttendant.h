// Placeholder for the horse parking places of a level, owned by the world. The behaviour
// subsystem replaces it.
#pragma once

class MWParkingAttendant {};
