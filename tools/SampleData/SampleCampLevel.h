// The camp mission ("sample_02"): a guarded camp by day on the ridge's ground and round its
// building, whose door is locked (its lock can be picked). Two soldiers walk their rounds, a
// third stands at his post before the door; the prisoner lies senseless by the building's west
// wall, round the corner from the guard, inside the camp's zone, and must be carried out; the posse (the knife thrower, the carrier and the shooter) and a horse start outside it
// at the bottom left. A ladder against the building's right wall leads from the ground to its
// flat roof, a floor of its own. Its background hunk names the camp's own painted picture; the
// camp's zone is the script hunk's only entry.
#pragma once

#include "LevelWriter/GeometryRecordWriter.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class SampleCampLevel {
public:
    static constexpr const char* kLevelName = "sample_02";
    // The horse's element type code.
    static constexpr uint16_t kHorseTypeCode = 0x0201;

    // The camp: the zone whose inside the prisoner must leave.
    static constexpr SampleBox kCamp{950, 680, 1950, 1220};
    static constexpr uint16_t kCampLocation = 0;
    // The fence round the camp's zone: open where the lane comes up into the camp, as the
    // road's fences are, and at two gates in its west side: the upper one level with the
    // prisoner, by which he is carried out, the lower one from the guard's level down to the
    // pond, by which the posse comes in from the road's gates.
    static constexpr int16_t kPrisonerGateY0 = 846, kPrisonerGateY1 = 910;
    static constexpr int16_t kWestGateY0 = 962;
    static constexpr std::array<SampleFenceRun, 7> kFences = {{
        {kCamp.x0, kCamp.y0, kCamp.x1, kCamp.y0},
        {kCamp.x1, kCamp.y0, kCamp.x1, kCamp.y1},
        {kCamp.x0, kCamp.y1, SampleLayout::kLane.x0 - 8, kCamp.y1},
        {SampleLayout::kLane.x1 + 8, kCamp.y1, kCamp.x1, kCamp.y1},
        {kCamp.x0, kCamp.y0, kCamp.x0, kPrisonerGateY0},
        {kCamp.x0, kPrisonerGateY1, kCamp.x0, kWestGateY0},
        // Below the pond, whose water closes the west side from the lower gate down.
        {kCamp.x0, SampleLayout::kPond.y1 + 8, kCamp.x0, kCamp.y1},
    }};
    // Ground points of the people and the horse. The horse stands far enough below the road's
    // lower fence that its figure, head and all, stays in front of the fence's posts and rails.
    static constexpr LevelPoint kKnifeThrower{300, 1400};
    static constexpr LevelPoint kCarrier{350, 1410};
    static constexpr LevelPoint kShooter{400, 1400};
    static constexpr LevelPoint kHorse{620, 1420};
    static constexpr LevelPoint kPrisoner{1070, 870};
    static constexpr LevelPoint kGuardPost{1300, 965};
    // The roof's floor (motion layer 1) and the ladder (the lift layer's one area), whose foot
    // and top are the same ground box; the sector ids the motion hunk gives them.
    static constexpr SampleBox kRoof{1140, 790, 1450, 900};
    static constexpr SampleBox kLadder{1420, 850, 1450, 900};
    // (The ground's blocks, the ridge's and then the camp's fences, take the ids from 1.)
    static constexpr uint16_t kRoofArea =
        static_cast<uint16_t>(SampleLevel::kBlockCount + kFences.size() + 1);
    static constexpr uint16_t kLadderArea = static_cast<uint16_t>(kRoofArea + 1);
    static constexpr uint16_t kRoofLayer = 1;
    // The lift record's type byte of a ladder.
    static constexpr uint8_t kLadderType = 3;

    // Elements in file order: the ridge's effects, then these.
    enum Element : uint16_t {
        kKnifeThrowerElement = 6,
        kCarrierElement,
        kShooterElement,
        kFirstRoundsSoldier,
        kSecondRoundsSoldier,
        kGuardElement,
        kPrisonerElement,
        kHorseElement,
        // Brannock's knife, in his hand.
        kKnifeElement,
        // Parson's flasks and Olmedo's stones, carried; the horse's saddle.
        kFlaskElement,
        kStoneElement,
        kSaddleElement,
        kElementCount,
    };

    // The object subtypes of Brannock's knife, of the stocks the members throw and of the saddle.
    static constexpr uint32_t kKnifeSubtype = 8;
    static constexpr uint32_t kDynamiteSubtype = 6;
    static constexpr uint32_t kCardsSubtype = 4;
    static constexpr uint32_t kFlaskSubtype = 9;
    static constexpr uint32_t kSaddleSubtype = 11;
    static constexpr uint32_t kPeanutsSubtype = 13;
    static constexpr uint32_t kLuminaSubtype = 14;
    static constexpr uint32_t kStoneSubtype = 15;
    // How many of each the camp's members carry.
    static constexpr uint16_t kCampFlasks = 2;
    static constexpr uint16_t kCampStones = 3;
    // A stock a member carries (held, so not drawn until thrown), drawn with its own picture
    // lying and in flight.
    static LevelBytes CarriedStock(uint32_t subtype, uint16_t count);
    // Brannock's throwing knife, held (so not drawn until thrown) where he stands at `thrower`:
    // it is in the level only to be thrown.
    static LevelBytes HeldKnife(LevelPoint thrower);

    // The hunk tags in file order.
    static const std::vector<const char*>& HunkOrder();
    // The soldiers' rounds in walking order (ways 0 and 1); the last point leads back to the
    // first.
    static const std::vector<std::vector<std::pair<int16_t, int16_t>>>& Rounds();

    // `minimapRecord`: the ridge's minimap record (the picture is the same).
    static HunkFile Build(const std::vector<uint8_t>& minimapRecord);
    // The ridge's ground with the building's footprint, the pond and the fences closed to
    // walking, the roof's floor and the ladder.
    static LevelBytes Motion();
    static LevelBytes Masks();
    static LevelBytes Ladder();
    static LevelBytes Buildings();
    static LevelBytes Scripts();
    static LevelBytes Ways();
    static LevelBytes Elements();

    // The level file, its script, its script strings and the sprites of its people and horse;
    // `background` gives the painted background for the minimap.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
    Files(std::function<const SampleCanvas&()> background);
};
