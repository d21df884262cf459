#include "AI/MWParkingAttendant.h"

#include "AI/MWHorseParking.h"

namespace {

MWParkingAttendant* g_attendant = nullptr;

} // namespace

MWParkingAttendant::MWParkingAttendant() { g_attendant = this; }

MWParkingAttendant::~MWParkingAttendant()
{
    places.clear();
    if (g_attendant == this) g_attendant = nullptr;
}

MWParkingAttendant* MWParkingAttendant::Instance() { return g_attendant; }
