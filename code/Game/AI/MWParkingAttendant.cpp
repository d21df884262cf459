#include "AI/MWParkingAttendant.h"

#include "AI/MWHorseParking.h"

namespace {

MWParkingAttendant* gAttendant = nullptr;

} // namespace

MWParkingAttendant::MWParkingAttendant() { gAttendant = this; }

MWParkingAttendant::~MWParkingAttendant()
{
    places.clear();
    if (gAttendant == this) gAttendant = nullptr;
}

MWParkingAttendant* MWParkingAttendant::Instance() { return gAttendant; }
