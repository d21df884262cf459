// The town mission ("sample_03"): the town by night on the ridge's ground, its own night picture
// (SampleTownBackground), the night flag set and the people's pictures darkened. Don Esteban, the villain, waits inside the house (the building, listed among the
// actors inside it); a soldier keeps its door under the lantern, two walk their rounds; two
// townsfolk, frightened folk who run for the soldiers' rally point before the door once they
// see the posse, stand and walk in the street; all six posse members start in the dark corner
// at the bottom left. Three lanterns (the one beside the door and two street lamps) light small
// zones, and two larger zones of the same kind lie in the dark at the house's left wall and
// behind the pond. The script's places: the square before the house (zone, location 0), the
// door (point, 1), the posse's corner (point, 2), the lane by the house's left wall (zone, 3) and
// the villain's post at its foot (point, 4). The building hunk follows the elements,
// since it names the villain by his place among the level's actors.
#pragma once

#include "LevelWriter/GeometryRecordWriter.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleTownScript.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class SampleTownLevel {
public:
    static constexpr const char* kLevelName = "sample_03";

    // Ground points of the six members in the posse's corner, in element order.
    static const std::vector<LevelPoint>& PosseCorner();
    static constexpr LevelPoint kGuardPost{1300, 965};
    static constexpr LevelPoint kTownsman{600, 1300};
    static constexpr LevelPoint kTownswoman{700, 1150};
    // Where the villain's record puts him (inside the house's walls); the door's inner point
    // is where the level leaves him.
    static constexpr LevelPoint kVillain{1260, 850};
    // The soldiers' rally point before the door, where the townsfolk run.
    static constexpr LevelPoint kRally{1300, 1000};
    static constexpr uint16_t kRallyRadius = 30;
    static constexpr SampleBox kSquare{1120, 1000, 1600, 1240};
    static constexpr LevelPoint kDoorPoint{1260, 958};
    static constexpr LevelPoint kStartPoint{320, 1400};
    // The dark lane along the house's left wall (x 1100, its front's foot at y 940), from its top
    // down to just above his post: a member anywhere in it brings the villain out of his door to
    // his post at the lane's foot, facing the square.
    static constexpr SampleBox kLane{960, 760, 1095, 950};
    static constexpr LevelPoint kVillainPost{1060, 960};
    static constexpr uint8_t kVillainFacing = 8;
    static constexpr SampleTownScript::Locations kLocations{0, 1, 2, 3, 4, kVillainFacing};
    // Half the side of a lantern's lit square, and the larger zones in the dark.
    static constexpr int16_t kLanternHalfSide = 24;
    static constexpr SampleBox kDarkZones[2] = {{1450, 760, 1560, 900}, {560, 1000, 760, 1100}};
    // The townsfolk's attitude choice: frightened (they run once aware of a member).
    static constexpr uint8_t kFrightened = 3;

    // Elements in file order: the ridge's effects, the two street lamps, then these.
    enum Element : uint16_t {
        kFirstStreetLamp = 6,
        kBrannockElement = 8,
        kParsonElement,
        kHollisElement,
        kOpalElement,
        kOlmedoElement,
        kFenwuElement,
        kFirstRoundsSoldier,
        kSecondRoundsSoldier,
        kGuardElement,
        kTownsmanElement,
        kTownswomanElement,
        kVillainElement,
        // The members' stocks, carried: Parson's flasks, Hollis's dynamite, Opal's cards,
        // Olmedo's stones, Fenwu's peanuts and lumina doses.
        kFirstStockElement,
        // Brannock's knife, in his hand.
        kKnifeElement = kFirstStockElement + 6,
        kElementCount,
    };
    // How many of each stock, in the order above.
    static constexpr uint16_t kFlasks = 3;
    static constexpr uint16_t kDynamite = 2;
    static constexpr uint16_t kCards = 5;
    static constexpr uint16_t kStones = 4;
    static constexpr uint16_t kPeanuts = 5;
    static constexpr uint16_t kLumina = 2;
    static constexpr uint16_t kFirstActorElement = kBrannockElement;

    static const std::vector<const char*>& HunkOrder();
    // The street lamps (effects drawn with the lantern's sprite).
    static const std::vector<SampleEffect>& StreetLamps();
    // Ground points of the three lights: the door's lantern, then the street lamps.
    static std::vector<LevelPoint> Lights();
    // The soldiers' rounds (ways 0 and 1) and the townsman's walk (way 2), in walking order.
    static const std::vector<std::vector<std::pair<int16_t, int16_t>>>& Ways();

    static HunkFile Build(const std::vector<uint8_t>& minimapRecord);
    static LevelBytes Misc();
    static LevelBytes LightZones();
    static LevelBytes Tactical();
    static LevelBytes Scripts();
    static LevelBytes WaysHunk();
    static LevelBytes Elements();
    static LevelBytes Buildings();

    // The night picture, the level file, its script, its script strings and the sprites of its
    // people; `background` gives the town's painted night picture.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
    Files(std::function<const SampleCanvas&()> background);
};
