// Writes the sample level file: the background and its minimap (BGND), the level's settings
// (MISC), the motion areas and path graph from the rectangle-level generator (MOVE), the
// building as a sight obstacle (SGHT), its mask (MASK), the pond's water (MAT ), the building
// with its door (BUIL) and the townsman's rounds (WAYS), the door step as a script zone (SCRP),
// the elements (ELEM): the effects, the two posse members and the townsman, in that order; then
// the sounds it asks for (FXBK), its music pools (MSIC) and its placed sources ("SND ").
#pragma once

#include "LevelWriter/GeometryRecordWriter.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/MaskRecord.h"
#include "LevelWriter/RectangleLevel.h"
#include "LevelWriter/SightObstacleRecord.h"
#include "LevelWriter/WaysHunkWriter.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleLayout.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "SpriteBuilder/SpritePartWriter.h"

#include <cstdint>
#include <utility>
#include <vector>

class SampleLevel {
public:
    // Versions the readers expect.
    static constexpr uint32_t kBackgroundVersion = 4;
    static constexpr uint32_t kMiscVersion = 6;
    static constexpr uint32_t kElementVersion = 28;
    // The level byte of the settings: the percentage of their colours that the characters'
    // pictures keep.
    static constexpr uint8_t kFullBrightness = 100;

    // The hunk tags in file order.
    static const std::vector<const char*>& HunkOrder();

    // `minimapRecord`: the minimap's picture record, which the background hunk embeds.
    static HunkFile Build(const std::vector<uint8_t>& minimapRecord);

    // Names the background picture data/levels/<picture>.mwm.
    static LevelBytes Background(const std::vector<uint8_t>& minimapRecord,
                                 const char* picture = SampleLayout::kLevelName);
    // `levelByte`: the percentage of their colours that the people's pictures keep.
    // `night`: the level's night flag, which also makes the people's mask tests apply (the mask
    // byte): the sight of NPCs reaches half as far outside the lit places.
    static LevelBytes Misc(uint8_t levelByte = kFullBrightness, bool night = true);
    // The ground closed to walking: the building's footprint, the pond's water and the fences.
    // Every sample level keeps people off them; what lands on the pond still falls on its water
    // zone.
    static std::vector<LevelRectangle> Blocks();
    static constexpr uint16_t kBlockCount = static_cast<uint16_t>(2 + SampleLayout::kFences.size());
    // The ground a fence run closes: a thin strip along the line its posts stand on.
    static LevelRectangle FenceBlock(const SampleFenceRun& run);
    // The pond's water: a ground-material zone (layer 0) round the painted water's ellipse, in
    // one group that belongs to no sight obstacle; `more` zones join the group (lit zones).
    static constexpr uint8_t kWaterMaterial = 5;
    static MaterialZoneRecord PondWater();
    static LevelBytes Materials(const std::vector<MaterialZoneRecord>& more = {});
    // The ground with those blocks and the further ones closed to walking.
    static LevelBytes Motion(const std::vector<LevelRectangle>& blocks = {});
    // The path graph's nodes along the blocks' long sides lie no further apart than this: a
    // route is sought only from nodes within 200 of the box round the walk's two ends, so a
    // member sent straight across the middle of a long fence finds them beside it on both
    // sides, and the graph leads him round its end or through its gate.
    static constexpr float kSideNodeGap = 160.0f;
    // The building as a sight obstacle, then the further ones.
    static LevelBytes Sight(const std::vector<SightObstacleRecord>& more = {});
    // A box-shaped sight obstacle over the ground rectangle, `top` high.
    static SightObstacleRecord BoxObstacle(float x0, float y0, float x1, float y1, float top);
    static LevelBytes Masks();
    static LevelBytes Buildings();
    // The building door's polygon: the door's box as drawn on the wall and no more, so that the
    // pointer over the door's picture finds the door and the ground before it stays ground (the
    // door's highlight fills the same polygon).
    static LevelPolygon DoorPolygon();
    static LevelBytes Ways();
    // The script hunk: the door step, a zone of the ground area.
    static LevelBytes Scripts();
    // The command bytes of the rounds' last waypoint: in either direction, always, jump to
    // waypoint 0, so that the rounds start again instead of being walked back.
    static std::vector<uint8_t> RestartCommands();
    // A way on the ground area through the points in walking order, its last point leading back
    // to the first.
    static WayRecord RoundsWay(const std::vector<std::pair<int16_t, int16_t>>& points);
    // The people the level places, in the order their sprite files are written: the two members
    // and the townsman.
    static const std::vector<const SampleHumanLook*>& People();
    // A person's sprite file: the figure's own animations first, in their order, then a row for
    // every other animation the game may play of him, as the camp's people have them (a member
    // also the members' rows and Brannock's or Parson's own).
    static SpriteFile BuildPerson(const SampleHumanLook& look);
    // A posse member's element record with its type code: standing at the point, facing the
    // 16-way direction.
    static LevelBytes MemberElement(uint16_t typeCode, const SampleHumanLook& look, int16_t x,
                                    int16_t y, uint8_t direction);
    // A villain's or civilian's element record with its type code: at the point, facing the
    // direction, with its behaviour part, on the way (0xFFFF: standing at his post).
    static LevelBytes NpcElement(uint16_t typeCode, const SampleHumanLook& look, int16_t x,
                                 int16_t y, uint8_t direction, std::vector<uint8_t> behaviour,
                                 uint16_t way);
    static LevelBytes Elements();
    // One effect's element record (after its type code).
    static LevelBytes EffectPayload(const SampleEffect& effect);
    static MaskRecord BuildingMask();
    // The sprite part of a person standing at a ground point on the ground area, facing the
    // 16-way direction.
    static SpritePart PersonAt(const SampleHumanLook& look, int16_t x, int16_t y,
                               uint8_t direction);
    // The people's element records (after their type codes): the first posse member, the
    // second, and the townsman who walks way 0 from its first waypoint.
    static LevelBytes MemberPayload();
    static LevelBytes SecondMemberPayload();
    static LevelBytes TownsmanPayload();
    // The ground area's key: the first sector of the motion hunk.
    static constexpr uint16_t kGroundArea = 0;
    // The townsman's voice set and the way he walks.
    static constexpr uint16_t kTownsmanVoice = 1;
    static constexpr uint16_t kRoundsWay = 0;
};
