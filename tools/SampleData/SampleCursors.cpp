/*
 * Holds one table row for each cursor the pointer may take over the world: its id, a shape, a
 * colour and a flag for the barred or refused form. Draw looks the id up and paints the row's
 * shape onto the caller's canvas, mostly through helpers that lay a black copy down first and the
 * coloured one over it. The two hot spot questions read the shape from the same row, so a cursor's
 * picture and the way it is anchored change together. The table is built and sorted on first use
 * and stays unchanged afterwards.
 */
#include "SampleData/SampleCursors.h"

#include "Common/MWCursorIds.h"
#include "SpriteBuilder/SpritePictureEncoder.h"

#include <algorithm>
#include <utility>

namespace {

namespace Id = MWCursorIds;

// Painting with this colour cuts a hole back to the canvas's own fill, as the padlock's shackle
// and the gun sight's centre need.
constexpr uint16_t kCursorKey = SpritePictureEncoder::kColourKey;
constexpr uint16_t kBlack = Rgb565(0, 0, 0);
constexpr uint16_t kWhite = Rgb565(255, 255, 255);
constexpr uint16_t kRed = Rgb565(210, 40, 30);
constexpr uint16_t kAmber = Rgb565(240, 190, 60);
constexpr uint16_t kGreen = Rgb565(70, 190, 80);
constexpr uint16_t kBlue = Rgb565(90, 150, 230);
constexpr uint16_t kBrown = Rgb565(150, 95, 45);
constexpr uint16_t kGrey = Rgb565(150, 150, 150);
constexpr uint16_t kTan = Rgb565(215, 170, 110);
constexpr uint16_t kSky = Rgb565(170, 220, 245);

// The shape decides more than the picture. Arrow moves the hot spot to the top left and Door to
// the top edge, while the first four shapes never get the red stroke of a refusal.
enum class Look {
    Arrow,      // the arrow with a mark by its tail in the look's colour
    Forbidden,  // a ring crossed by a bar
    Door,       // a door frame, barred when locked
    Ring,       // a ring with a dot
    Lock,       // a padlock, for Parson's picks
    Crosshair,  // a gun's sight
    Lift,       // arrows up and down
    PowderDot,  // a dot with sparks round it
    Act,        // an exclamation mark in a ring
    Fist,       // a closed fist
    Blade,      // a knife held for a stab
    Dagger,     // a knife in flight
    Watch,      // a pocket watch
    WatchLevel, // the pocket watch over one bar for each level of delay, the first at level 0
    Heal,       // a cross
    Put,        // a box with an arrow down onto it
    Flask,      // a bottle
    Dynamite,   // a stick with a burning fuse
    Keg,        // a powder keg
    Rope,       // a coil of rope
    Stone,      // a stone
    Mirror,     // a hand mirror
    Card,       // a playing card
    Boot,       // a boot
    Paw,        // a paw print
    Star,       // a bright star
    Peanut      // a peanut in its shell
};

// The flag's meaning depends on the shape: Door gets a bar, Ring a white dot, and the shapes from
// Lock onwards a red stroke. Arrow and Forbidden ignore it.
struct WorldCursor {
    uint32_t id;
    Look look;
    uint16_t colour;
    // A locked door, a ring with a white dot; for the action looks, the action refused.
    bool barred;
};

// Every cursor of the mission's pointer but the walk arrow, watching and examining, which the
// resource draws itself. The action modes' cursors come in pairs: the action, and the same
// picture struck through where it is refused.
const std::vector<WorldCursor>& Table()
{
    // Built once, on the first call. The vector is const and static, so references and pointers to
    // its rows stay good for the rest of the run.
    static const std::vector<WorldCursor> table = [] {
        std::vector<WorldCursor> all = {
            {Id::kMember, Look::Arrow, kAmber, false},
            {Id::kNoWalk, Look::Forbidden, kRed, false},
            {Id::kBody, Look::Arrow, kGreen, false},
            {Id::kParsonPicks, Look::Lock, kGreen, false},
            {Id::kParsonCannot, Look::Lock, kGreen, true},
            {Id::kDrive, Look::Ring, kAmber, false},
            {Id::kDoor, Look::Door, kWhite, false},
            {Id::kDoorCivilians, Look::Door, kGreen, false},
            {Id::kDoorVillains, Look::Door, kRed, false},
            {Id::kDoorEmpty, Look::Door, kAmber, false},
            {Id::kLocked, Look::Door, kWhite, true},
            {Id::kLockedCivilians, Look::Door, kGreen, true},
            {Id::kLockedVillains, Look::Door, kRed, true},
            {Id::kLockedEmpty, Look::Door, kAmber, true},
            {Id::kKnife, Look::Ring, kRed, false},
            {Id::kWalkBelow, Look::Arrow, kWhite, false},
            {Id::kNoWalkBelow, Look::Forbidden, kWhite, false},
            {Id::kLead, Look::Arrow, kRed, false},
            {Id::kRestricted, Look::Forbidden, kAmber, false},
            {Id::kRestrictedMayPass, Look::Forbidden, kGreen, false},
            {Id::kRevive, Look::Ring, kWhite, false},
            {Id::kSaddle, Look::Ring, kAmber, true},
            {Id::kBarrel, Look::Ring, kRed, true},
            {Id::kUse, Look::Arrow, kBlack, false},
            {Id::kLift, Look::Lift, kWhite, false},
            {Id::kPowderDot, Look::PowderDot, kAmber, false},
            {Id::kAct, Look::Act, kWhite, false},
            {Id::kFire, Look::Crosshair, kRed, false},
            {Id::kCannotFire, Look::Crosshair, kRed, true},
            {Id::kFiringSpot, Look::Crosshair, kAmber, false},
            {Id::kPlanShot, Look::Crosshair, kWhite, false},
            {Id::kParsonShot, Look::Crosshair, kGreen, false},
            {Id::kNoParsonShot, Look::Crosshair, kGreen, true},
            {Id::kBlow, Look::Fist, kTan, false},
            {Id::kNoBlow, Look::Fist, kTan, true},
            {Id::kStab, Look::Blade, kWhite, false},
            {Id::kNoStab, Look::Blade, kWhite, true},
            {Id::kDagger, Look::Dagger, kWhite, false},
            {Id::kNoDagger, Look::Dagger, kWhite, true},
            {Id::kWatch, Look::Watch, kAmber, false},
            {Id::kNoWatch, Look::Watch, kAmber, true},
            {Id::kHeal, Look::Heal, kGreen, false},
            {Id::kNoHeal, Look::Heal, kGreen, true},
            {Id::kParsonPlace, Look::Put, kWhite, false},
            {Id::kNoParsonPlace, Look::Put, kWhite, true},
            {Id::kFlask, Look::Flask, kBlue, false},
            {Id::kNoFlask, Look::Flask, kBlue, true},
            {Id::kDynamite, Look::Dynamite, kRed, false},
            {Id::kNoDynamite, Look::Dynamite, kRed, true},
            {Id::kHollisSet, Look::Put, kAmber, false},
            {Id::kNoHollisSet, Look::Put, kAmber, true},
            {Id::kCharge, Look::Keg, kBrown, false},
            {Id::kNoCharge, Look::Keg, kBrown, true},
            {Id::kTieUp, Look::Rope, kTan, false},
            {Id::kNoTieUp, Look::Rope, kTan, true},
            {Id::kBottle, Look::Flask, kAmber, false},
            {Id::kNoBottle, Look::Flask, kAmber, true},
            {Id::kStone, Look::Stone, kGrey, false},
            {Id::kNoStone, Look::Stone, kGrey, true},
            {Id::kMirror, Look::Mirror, kSky, false},
            {Id::kNoMirror, Look::Mirror, kSky, true},
            {Id::kCard, Look::Card, kWhite, false},
            {Id::kNoCard, Look::Card, kWhite, true},
            {Id::kKick, Look::Boot, kBrown, false},
            {Id::kNoKick, Look::Boot, kBrown, true},
            {Id::kCompanionGoes, Look::Paw, kTan, false},
            {Id::kCompanionCannot, Look::Paw, kTan, true},
            {Id::kLumina, Look::Star, kAmber, false},
            {Id::kNoLumina, Look::Star, kAmber, true},
            {Id::kPeanut, Look::Peanut, kTan, false},
            {Id::kNoPeanut, Look::Peanut, kTan, true},
        };
        // The top level is included, so a top of 3 would add four rows, for levels 0 to 3. The sum
        // is an int, and the cast is needed because a braced row refuses a narrowing conversion.
        for (uint16_t level = 0; level <= Id::kWatchLevelTop; ++level)
            all.push_back({uint32_t(Id::kWatchLevel + level), Look::WatchLevel, kAmber, false});
        // The rows above are grouped by subject, not by number, and WorldIds promises increasing
        // ids. Ids must be unique: the sort does not keep equal ones in their written order, and
        // Find would return whichever came first.
        std::sort(all.begin(), all.end(),
                  [](const WorldCursor& a, const WorldCursor& b) { return a.id < b.id; });
        return all;
    }();
    return table;
}

// Returns a pointer into the static table, which the caller must not free, or null when the id has
// no row.
const WorldCursor* Find(uint32_t id)
{
    for (const WorldCursor& cursor : Table())
        if (cursor.id == id) return &cursor;
    return nullptr;
}

// Shapes with a black rim, so that they read over any ground.
void RimmedEllipse(SampleCanvas& c, int x, int y, int w, int h, uint16_t colour)
{
    // The black goes down first and reaches 2 pixels further on each side: a 20 by 20 shape at (5,
    // 5) blackens 24 by 24 from (3, 3). A rim also covers whatever was drawn beside it earlier, so
    // the order of calls shapes the picture.
    c.FillEllipse(x - 2, y - 2, w + 4, h + 4, kBlack);
    c.FillEllipse(x, y, w, h, colour);
}

// The same 2 pixel rim as the ellipse's, so a shape placed next to an earlier one cuts a dark line
// into it unless there is room for the rim.
void RimmedRect(SampleCanvas& c, int x, int y, int w, int h, uint16_t colour)
{
    c.FillRect(x - 2, y - 2, w + 4, h + 4, kBlack);
    c.FillRect(x, y, w, h, colour);
}

// The black band's half measure is 1.5 larger than the coloured one's, so a band of 2.0 sits on
// one of 3.5.
void RimmedBand(SampleCanvas& c, float x0, float y0, float x1, float y1, float half,
                uint16_t colour)
{
    c.Band(x0, y0, x1, y1, half + 1.5f, kBlack);
    c.Band(x0, y0, x1, y1, half, colour);
}

// Row r is 2r + 1 pixels wide and centred on tipX, so a height of 7 ends 13 pixels wide. Direction
// 1 builds downwards from the tip, giving an arrowhead that points up; -1 builds upwards and
// points down.
void Triangle(SampleCanvas& c, int tipX, int tipY, int height, int direction, uint16_t colour)
{
    for (int row = 0; row < height; ++row)
        c.FillRect(tipX - row, tipY + direction * row, 2 * row + 1, 1, colour);
}

// The winder is drawn first so that the case's rim covers its foot. The hands show three o'clock:
// for size 20 the upright one is 10 - 5 = 5 long and the level one 10 - 6 = 4. The size must stay
// above 12, or the level hand would shrink to nothing or turn round.
void WatchFace(SampleCanvas& c, int x, int y, int size, uint16_t colour)
{
    RimmedRect(c, x + size / 2 - 2, y - 3, 4, 3, colour);
    RimmedEllipse(c, x, y, size, size, colour);
    c.FillEllipse(x + 3, y + 3, size - 6, size - 6, kWhite);
    const float cx = x + size / 2.0f, cy = y + size / 2.0f;
    c.Band(cx, cy, cx, cy - size / 2.0f + 5.0f, 0.8f, kBlack);
    c.Band(cx, cy, cx + size / 2.0f - 6.0f, cy, 0.8f, kBlack);
}

// Shapes that return have dealt with the barred flag themselves or have no use for it; shapes that
// break go on to the refusal stroke at the end. A new action shape must break, or its refused
// cursor would look the same as the allowed one.
void DrawLook(const WorldCursor& cursor, SampleCanvas& c)
{
    const uint16_t colour = cursor.colour;
    switch (cursor.look) {
    case Look::Arrow:
        SampleCursors::Arrow(c);
        // The mark's black disc is 2 pixels larger all round than the coloured one, so a row whose
        // colour is black shows a plain black spot.
        c.FillEllipse(16, 18, 10, 10, kBlack);
        c.FillEllipse(18, 20, 6, 6, colour);
        return;
    case Look::Forbidden:
        // Three nested discs leave a coloured ring 3 pixels wide, from 7 to 10 on the left. Its
        // bar falls from left to right, the opposite slant to the refusal stroke.
        c.FillEllipse(4, 4, 24, 24, kBlack);
        c.FillEllipse(7, 7, 18, 18, colour);
        c.FillEllipse(10, 10, 12, 12, kBlack);
        c.Band(9, 9, 23, 23, 2.0f, colour);
        return;
    case Look::Door:
        c.FillRect(8, 3, 16, 26, kBlack);
        c.FillRect(10, 5, 12, 22, colour);
        // The bar spans x 6 to 25 and the frame 8 to 23, so it sticks out 2 pixels on both sides
        // and shows beyond the door's black edge.
        if (cursor.barred) c.FillRect(6, 14, 20, 4, kBlack);
        return;
    case Look::Ring:
        c.FillEllipse(5, 5, 22, 22, kBlack);
        c.FillEllipse(8, 8, 16, 16, colour);
        // The dot separates cursors that share a ring colour: kDrive and kSaddle are both amber,
        // the first with a black dot and the second with a white one.
        c.FillEllipse(13, 13, 6, 6, cursor.barred ? kWhite : kBlack);
        return;
    case Look::Lock:
        RimmedEllipse(c, 9, 3, 14, 16, kGrey);
        // Hollows out the shackle. The body follows and covers the lower part of both ellipses,
        // leaving just the arch above it.
        c.FillEllipse(12, 6, 8, 10, kCursorKey);
        RimmedRect(c, 7, 13, 18, 15, colour);
        c.FillEllipse(14, 16, 4, 5, kBlack);
        c.FillRect(15, 20, 2, 5, kBlack);
        break;
    case Look::Crosshair:
        c.FillEllipse(4, 4, 24, 24, kBlack);
        c.FillEllipse(6, 6, 20, 20, colour);
        c.FillEllipse(9, 9, 14, 14, kBlack);
        // The middle is cut back to the colour key so that the target shows through the sight. The
        // four arms come afterwards because they reach into the ring, and the 2 by 2 dot marks the
        // centre.
        c.FillEllipse(11, 11, 10, 10, kCursorKey);
        RimmedRect(c, 15, 1, 2, 9, colour);
        RimmedRect(c, 15, 22, 2, 9, colour);
        RimmedRect(c, 1, 15, 9, 2, colour);
        RimmedRect(c, 22, 15, 9, 2, colour);
        c.FillRect(15, 15, 2, 2, colour);
        break;
    case Look::Lift:
        // Each head is a black triangle with a smaller coloured one starting 2 pixels further in,
        // which leaves a rim along the slopes. The shaft comes last and joins the two heads.
        Triangle(c, 16, 2, 10, 1, kBlack);
        Triangle(c, 16, 4, 7, 1, colour);
        Triangle(c, 16, 29, 10, -1, kBlack);
        Triangle(c, 16, 27, 7, -1, colour);
        RimmedRect(c, 14, 11, 4, 10, colour);
        break;
    case Look::PowderDot:
        // Dark grey rather than black, so that the dot still stands out from its own rim.
        RimmedEllipse(c, 11, 11, 10, 10, Rgb565(40, 40, 40));
        for (const auto& [x, y] : {std::pair{4, 4}, {24, 4}, {4, 24}, {24, 24}, {14, 1}, {14, 27}})
            RimmedRect(c, x, y, 3, 3, colour);
        break;
    case Look::Act:
        RimmedEllipse(c, 5, 3, 22, 26, colour);
        c.FillRect(14, 7, 4, 12, kBlack);
        c.FillRect(14, 22, 4, 3, kBlack);
        break;
    case Look::Fist:
        RimmedRect(c, 7, 11, 18, 14, colour);
        // The knuckles are 4 wide and 5 apart, at x 7, 12, 17 and 22. Each rim runs over the right
        // edge of the knuckle before it, which draws the dark gap between fingers.
        for (int knuckle = 0; knuckle < 4; ++knuckle)
            RimmedEllipse(c, 7 + knuckle * 5, 6, 4, 6, colour);
        RimmedRect(c, 5, 15, 5, 7, colour);
        break;
    case Look::Blade:
        // Across the stroke of the refusal, so that the struck-through knife still reads.
        RimmedBand(c, 6, 6, 22, 22, 2.0f, colour);
        RimmedBand(c, 22, 22, 28, 28, 2.5f, kBrown);
        // The guard passes through (22, 22), where blade and handle meet, at right angles to both.
        // It is drawn last to cover the joint.
        RimmedBand(c, 19, 25, 25, 19, 1.0f, kGrey);
        break;
    case Look::Dagger:
        RimmedBand(c, 14, 16, 28, 16, 2.0f, colour);
        RimmedBand(c, 8, 16, 13, 16, 2.5f, kBrown);
        // Three short strokes at y 9, 16 and 23 trail behind the handle to suggest flight.
        for (int line = 0; line < 3; ++line)
            c.Band(1, 9.0f + line * 7.0f, 6, 9.0f + line * 7.0f, 1.0f, kBlack);
        break;
    case Look::Watch: WatchFace(c, 6, 6, 20, colour); break;
    case Look::WatchLevel: {
        WatchFace(c, 8, 3, 16, colour);
        // Only the rows added by the table's loop have this shape, so the difference runs from 0
        // to kWatchLevelTop. Level 2 draws three bars, at x 3, 7 and 11.
        const int level = static_cast<int>(cursor.id) - MWCursorIds::kWatchLevel;
        for (int bar = 0; bar <= level; ++bar) RimmedRect(c, 3 + bar * 4, 25, 2, 4, kWhite);
        break;
    }
    case Look::Heal:
        RimmedRect(c, 12, 4, 8, 24, colour);
        RimmedRect(c, 4, 12, 24, 8, colour);
        c.FillRect(12, 12, 8, 8, colour);
        break;
    case Look::Put:
        RimmedRect(c, 7, 18, 18, 10, colour);
        // The head grows upwards from its tip at row 16, the first row of the box's rim, so the
        // arrow points down and touches the box.
        Triangle(c, 16, 16, 8, -1, kBlack);
        Triangle(c, 16, 14, 6, -1, colour);
        RimmedRect(c, 14, 2, 4, 8, colour);
        break;
    case Look::Flask:
        RimmedEllipse(c, 8, 13, 16, 16, colour);
        RimmedRect(c, 13, 4, 6, 10, colour);
        c.FillRect(12, 2, 8, 3, kBrown);
        break;
    case Look::Dynamite:
        RimmedBand(c, 26, 24, 12, 10, 4.0f, colour);
        // The fuse starts at the stick's upper end, and the flame is painted after it to cover its
        // tip.
        c.Band(12, 10, 7, 5, 0.8f, kBlack);
        c.FillEllipse(2, 1, 7, 7, kAmber);
        break;
    case Look::Keg:
        RimmedEllipse(c, 7, 5, 18, 22, colour);
        c.FillRect(7, 10, 18, 2, kBlack);
        c.FillRect(7, 20, 18, 2, kBlack);
        c.FillEllipse(14, 14, 4, 4, kAmber);
        break;
    case Look::Rope:
        RimmedEllipse(c, 5, 5, 20, 20, colour);
        c.FillEllipse(10, 10, 10, 10, kBlack);
        c.FillEllipse(12, 12, 6, 6, kBrown);
        RimmedBand(c, 22, 20, 28, 28, 1.5f, colour);
        break;
    case Look::Stone:
        RimmedEllipse(c, 6, 9, 20, 15, colour);
        c.FillEllipse(10, 12, 6, 4, kWhite);
        break;
    case Look::Mirror:
        // The handle goes first, so that the frame drawn next overlaps its top end.
        RimmedBand(c, 16, 18, 16, 29, 2.0f, kBrown);
        RimmedEllipse(c, 8, 2, 16, 18, kAmber);
        c.FillEllipse(10, 4, 12, 14, colour);
        c.Band(13, 8, 17, 6, 1.0f, kWhite);
        break;
    case Look::Card:
        RimmedRect(c, 9, 4, 14, 22, colour);
        // Two halves grow towards each other: row r is 2r wide, the upper half going down from y 9
        // and the lower up from y 20. At r = 5 they meet on rows 14 and 15, both 10 wide, which
        // closes the diamond.
        for (int row = 0; row < 6; ++row) {
            c.FillRect(16 - row, 9 + row, 2 * row, 1, kRed);
            c.FillRect(16 - row, 20 - row, 2 * row, 1, kRed);
        }
        break;
    case Look::Boot:
        RimmedRect(c, 10, 3, 9, 20, colour);
        RimmedRect(c, 10, 19, 18, 8, colour);
        c.FillRect(10, 25, 18, 2, kBlack);
        break;
    case Look::Paw:
        RimmedEllipse(c, 9, 15, 14, 12, colour);
        RimmedEllipse(c, 5, 7, 6, 7, colour);
        RimmedEllipse(c, 13, 3, 6, 7, colour);
        RimmedEllipse(c, 21, 7, 6, 7, colour);
        break;
    case Look::Star:
        RimmedBand(c, 16, 2, 16, 30, 2.0f, colour);
        RimmedBand(c, 2, 16, 30, 16, 2.0f, colour);
        RimmedEllipse(c, 11, 11, 10, 10, colour);
        // The disc's rim has just cut across all four rays. Drawing them again without a rim joins
        // them to the disc in one colour.
        c.Band(16, 2, 16, 30, 2.0f, colour);
        c.Band(2, 16, 30, 16, 2.0f, colour);
        c.FillEllipse(14, 14, 4, 4, kWhite);
        break;
    case Look::Peanut:
        RimmedBand(c, 10, 10, 22, 22, 6.0f, colour);
        c.FillEllipse(6, 6, 12, 12, colour);
        c.FillEllipse(14, 14, 12, 12, colour);
        c.Band(13, 19, 19, 13, 0.8f, kBrown);
        break;
    }
    // The action refused: the picture struck through.
    if (cursor.barred) {
        // This must come after the picture, since it crosses the finished shape from bottom left
        // to top right.
        c.Band(4, 28, 28, 4, 3.5f, kBlack);
        c.Band(4, 28, 28, 4, 2.0f, kRed);
    }
}

} // namespace

// The ids are copied once from the sorted table, which is where their order comes from.
const std::vector<uint32_t>& SampleCursors::WorldIds()
{
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> all;
        for (const WorldCursor& cursor : Table()) all.push_back(cursor.id);
        return all;
    }();
    return ids;
}

// Only adds to the canvas and does not clear it, so the caller fills it with the colour key
// beforehand. An unknown id leaves the canvas untouched.
bool SampleCursors::Draw(uint32_t id, SampleCanvas& c)
{
    const WorldCursor* cursor = Find(id);
    if (cursor == nullptr) return false;
    DrawLook(*cursor, c);
    return true;
}

// An unknown id also gives false, so a caller cannot tell it from a centred cursor here; Draw's
// result can.
bool SampleCursors::PointsTopLeft(uint32_t id)
{
    const WorldCursor* cursor = Find(id);
    return cursor != nullptr && cursor->look == Look::Arrow;
}

// A row has a single shape, so this and PointsTopLeft are never both true. When both are false the
// hot spot is the centre.
bool SampleCursors::HangsFromPoint(uint32_t id)
{
    const WorldCursor* cursor = Find(id);
    return cursor != nullptr && cursor->look == Look::Door;
}

void SampleCursors::Arrow(SampleCanvas& c)
{
    // Row y runs from x 0 to y / 2 + 1 with black ends: row 10 covers 0 to 6, white from 1 to 5.
    // The tip is at (0, 0), which PointsTopLeft relies on for the arrow cursors.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x <= y / 2 + 1 && x < 14; ++x)
            c.Plot(x, y, x == 0 || x == y / 2 + 1 ? kBlack : kWhite);
    c.Band(6, 16, 11, 26, 1.5f, kWhite);
    // Closes the head along its last row, y 21, which is 12 pixels wide and white between its ends
    // until now.
    c.FillRect(0, 21, 12, 1, kBlack);
}
