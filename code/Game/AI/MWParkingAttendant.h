// Placeholder for the keeper of a level's horse parking places: the world owns one, the tactical
// hunk of the level fills its list, and the horse code will ask it where horses may park. Only
// the list and its global pointer exist yet; the behaviour subsystem completes the class.
#pragma once

#include <memory>
#include <vector>

class MWHorseParking;

class MWParkingAttendant {
public:
    // Publishes this attendant through Instance.
    MWParkingAttendant();
    virtual ~MWParkingAttendant();
    MWParkingAttendant(const MWParkingAttendant&) = delete;
    MWParkingAttendant& operator=(const MWParkingAttendant&) = delete;

    // The attendant alive last; null when none lives.
    static MWParkingAttendant* Instance();

    // The places in hunk order, owned.
    std::vector<std::unique_ptr<MWHorseParking>> places;
};
