// The sprite file reader and the sprite part of level records: profiles, rows, first-row tables,
// the frame cache's sharing, the three placement modes, and hostile files that must fail the
// load through the reader's own path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "SpriteBuilder/SpriteDescription.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSightObstacle.h"
#include "support/Elements/SpriteTestSupport.h"
#include "support/ReportCollector.h"

using namespace spritetest;

namespace {

// Three profiles; "hero" is the last one, after two whose rows the reader must skip.
SpriteFile HeroFile()
{
    // The tests below depend on these numbers. The steps 6, 0 and 4 add up to 10, the numerator of
    // the step length expected later, and the last argument becomes the loop frame. The middle
    // frame has neither duration nor step, so a frame that takes no time is covered too.
    SpriteFileRow first = Row(3, {Frame(0, 3, 6), Frame(1, 0, 0), Frame(2, 2, 4)}, 1);
    first.pointX = 5;
    first.pointY = 7;
    first.frames[1].offsetX = -3;
    first.frames[1].offsetY = 9;
    first.frames[2].eventId = 44;
    // Six pictures, numbered 0 to 5, are the base of the cache counts further down. "her" is a
    // prefix of "hero", so a reader that compared only part of the name would stop one profile too
    // early. The hot point 11, 22 must not show in an actor's placement, which gets its hot point
    // from the lying box.
    return MakeFile(
        6, {Profile("other", {Row(1, {Frame(0), Frame(1), Frame(2)}),
                              Row(1, {Frame(3), Frame(4), Frame(5)})}),
            Profile("her", {Row(2, {Frame(5)})}),
            Profile("hero", {first, Row(3, {Frame(3, 1, 1)}), Row(10, {Frame(4), Frame(5)})}, 11,
                    22)});
}

// A placement that loads with the hero file; each test then changes only the fields it is about.
SpritePart ActorPart(const std::string& file = "hero", const std::string& profile = "hero")
{
    SpritePart part;
    part.mode = MWSprite::kModeActor;
    part.fileName = file;
    part.profileName = profile;
    // The corners are left, top, right, bottom, so the centre is (20, 30) and the box about it
    // runs from -10 to 10 both ways.
    part.standingBox = {10, 20, 30, 40};
    // The odd sizes put the centre at (4.5, 2.5), which makes the rounding visible: the tests
    // expect it cut down to (4, 2).
    part.lyingBox = {0, 0, 9, 5};
    part.left = 100;
    part.top = 200;
    part.layer = 0;
    // The low four bits give direction 1, while the whole byte, 17, becomes the current row. A
    // value below 16 could not tell the two apart.
    part.direction = 0x11;
    return part;
}

class SpriteFileTest : public SpriteFolder {
protected:
    // The hero and a wider, lower rider; the part names the rider's profile as the alternate.
    SpritePart WriteHeroAndRider()
    {
        WriteCharacter("hero", HeroFile());
        // Animation 5 comes before 3, so the first-row table cannot be right by mere ascending
        // order. The hot point 90, 90 is far from any the hero's placement gives and would show at
        // once if it were taken over.
        SpriteFile rider =
            MakeFile(3, {Profile("mounted", {Row(5, {Frame(2)}), Row(3, {Frame(1)})}, 90, 90)});
        // Wider than the hero's 32 but lower than its 48: the size of the pair must take its width
        // from one file and its height from the other.
        rider.frameWidth = 64;
        rider.frameHeight = 20;
        WriteCharacter("rider", rider);
        SpritePart part = ActorPart();
        part.hasAlternate = 1;
        part.alternateFileName = "rider";
        part.alternateProfileName = "mounted";
        return part;
    }
};

TEST_F(SpriteFileTest, ProfileFoundAfterOthersFillsRowsTablesAndPlacement)
{
    WriteCharacter("hero", HeroFile());
    MWSprite sprite;
    const SpritePart part = ActorPart();
    // Names and the alternate byte, then the 30-byte actor placement.
    EXPECT_EQ(Load(sprite, part), SpritePartNameBytes(part) + 30);
    // Two length bytes and four letters for each of the two names, then the alternate byte: 2 + 4
    // + 2 + 4 + 1 = 13.
    EXPECT_EQ(SpritePartNameBytes(part), 13u);

    EXPECT_EQ(sprite.fileName, "hero.mwf");
    EXPECT_EQ(sprite.frameWidth, 32);
    EXPECT_EQ(sprite.frameHeight, 48);
    ASSERT_EQ(sprite.rows.Size(), 3u);
    // Rows 0 and 1 both belong to animation 3, so its slot must keep the first index and not be
    // overwritten by the second. Animation 10 starts at row 2, and a slot without rows must hold
    // kNoRow, since 0 is a valid index.
    for (uint32_t a = 0; a < MWSprite::kAnimationCount; ++a) {
        const uint16_t expected = a == 3 ? 0 : a == 10 ? 2 : MWSprite::kNoRow;
        EXPECT_EQ(sprite.firstRows[a], expected) << a;
    }
    const MWSpriteRow& row = *sprite.rows[0];
    EXPECT_EQ(row.loopFrame, 1);
    // The durations 3, 0 and 2 add up to 5, yet the divisor is 6, so it is not their plain sum.
    // The quotient has no exact float, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(row.stepLength, 10.0f / 6.0f);
    EXPECT_EQ(row.rowPoint.x, 5.0f);
    EXPECT_EQ(row.rowPoint.y, 7.0f);
    ASSERT_EQ(row.frames.Size(), 3u);
    EXPECT_EQ(row.frames[1].offset.x, -3.0f);
    EXPECT_EQ(row.frames[1].offset.y, 9.0f);
    EXPECT_EQ(row.frames[2].eventId, 44);
    EXPECT_EQ(row.frames[2].duration, 2);
    EXPECT_EQ(row.frames[2].step, 4);
    // The cache was empty before this load, so the picture numbers of the file and the indexes in
    // the cache are the same here.
    EXPECT_EQ(sprite.rows[2]->frames[1].frameIndex, 5u);

    // Boxes about their own centres; the lying box's centre is the hot point.
    EXPECT_EQ(sprite.standingBox.min.x, -10.0f);
    EXPECT_EQ(sprite.standingBox.max.y, 10.0f);
    EXPECT_EQ(sprite.lyingBox.min.x, -4.0f);
    EXPECT_EQ(sprite.lyingBox.min.y, -2.0f);
    EXPECT_EQ(sprite.lyingBox.max.x, 5.0f);
    EXPECT_EQ(sprite.lyingBox.max.y, 3.0f);
    EXPECT_EQ(sprite.hotPoint.x, 4.0f);
    EXPECT_EQ(sprite.hotPoint.y, 2.0f);
    // The ground point is the part's left and top plus the hot point: 100 + 4 and 200 + 2. The
    // depth of an actor is the ground point's y.
    EXPECT_EQ(sprite.groundPoint.x, 104.0f);
    EXPECT_EQ(sprite.groundPoint.y, 202.0f);
    EXPECT_EQ(sprite.depth, 202.0f);
    EXPECT_EQ(sprite.direction, 1);
    EXPECT_EQ(sprite.targetDirection, 1);
    // Row 17 does not exist in a table of three rows. The byte is kept as read, so code that uses
    // the current row has to cope with an index past the end.
    EXPECT_EQ(sprite.currentRow, 0x11);
    EXPECT_EQ(sprite.currentFrame, 0);
}

TEST_F(SpriteFileTest, PlacementChecksReportAndKeepWhatWasRead)
{
    WriteCharacter("hero", HeroFile());
    ReportCollector reports;
    // Without a path graph every box index lies past its count: reported, kept.
    SpritePart part = ActorPart();
    part.standingBoxIndex = 3;
    part.lyingBoxIndex = 4;
    // A direction byte of 200: direction 8, and row 200 of a profile of three rows.
    part.direction = 200;
    MWSprite sprite;
    ASSERT_GT(Load(sprite, part), 0u);
    // The reports print the box corners as the level gives them, not the ones moved about the
    // centre, so the text must be built from the values before that shift.
    EXPECT_EQ(reports.Count("VERBOTEN : Pathfinder graph does not contain the index 3 "
                            "corresponding to box ((10,20),(30,40)) !"),
              1);
    EXPECT_EQ(reports.Count("VERBOTEN : Pathfinder graph does not contain the (alternate) index 4 "
                            "corresponding to box ((0,0),(9,5)) !"),
              1);
    EXPECT_EQ(
        reports.Count("VERBOTEN : Character not lying on motion area (104.000000,202.000000) !"),
        1);
    EXPECT_EQ(sprite.standingBoxIndex, 3);
    EXPECT_EQ(sprite.lyingBoxIndex, 4);
    // 200 is 0xC8, whose low four bits are 8.
    EXPECT_EQ(sprite.direction, 8);
    EXPECT_EQ(sprite.currentRow, 200);
    // Queries and steps on the row past the table are harmless; plays find no row for
    // direction 8 and answer 4.
    EXPECT_EQ(sprite.GetFrameWidth(), 0);
    EXPECT_EQ(sprite.PollFrameSound(), 0);
    EXPECT_FALSE(sprite.StepAnimation(0));
    EXPECT_EQ(sprite.AdvanceAnimation(1), 2);
    EXPECT_EQ(sprite.PlayAnimation(nullptr, 3, 0, false), 4);
    // Animation 3 has two rows, starting at row 0, so direction 1 still finds a row where
    // direction 8 did not. The earlier answer of 4 leaves the sprite able to play.
    sprite.direction = 1;
    EXPECT_EQ(sprite.PlayAnimation(nullptr, 3, 0, false), 1);
}

TEST_F(SpriteFileTest, TwoSpritesOfOneFileSharePictures)
{
    WriteCharacter("hero", HeroFile());
    WriteCharacter("mule", MakeFile(2, {Profile("mule", {Row(0, {Frame(1)})})}));
    MWSprite a, b, c;
    ASSERT_GT(Load(a, ActorPart()), 0u);
    ASSERT_GT(Load(b, ActorPart()), 0u);
    ASSERT_GT(Load(c, ActorPart("mule", "mule")), 0u);
    // Six pictures of the hero and two of the mule. Had the second hero sprite added its own
    // copies, the count would be 14.
    EXPECT_EQ(holder.GetFrameCount(), 8u);
    EXPECT_EQ(a.rows[0]->frames[0].frameIndex, b.rows[0]->frames[0].frameIndex);
    // The mule's pictures follow the hero's six, so its picture 1 lies at 6 + 1.
    EXPECT_EQ(c.rows[0]->frames[0].frameIndex, 7u);
}

TEST_F(SpriteFileTest, UnusableFilesAreReported)
{
    WriteCharacter("hero", HeroFile());
    SpriteFile old = HeroFile();
    // Only the version differs from a file that loads, so the refusal can have no other cause.
    old.version = 0x1FF;
    WriteCharacter("old", old);
    WriteCharacter("none", MakeFile(1, {}));
    struct Case {
        const char* file;
        const char* profile;
        const char* report;
    } cases[] = {
        {"ghost", "hero",
         "Unable to read MWF file ghost.mwf in directory Data\\Characters, file error"},
        {"old", "hero", "Incompatible mwf version please check, error on old.mwf"},
        {"hero", "nobody", "Unable to read profile named nobody from the mwf file"},
        // No profile at all counts as a missing profile.
        {"none", "hero", "Unable to read profile named hero from the mwf file"},
    };
    for (const Case& c : cases) {
        // A collector for each case keeps the counts apart; the text of the missing "hero" profile
        // must come once from its own case.
        ReportCollector reports;
        MWSprite sprite;
        EXPECT_EQ(Load(sprite, ActorPart(c.file, c.profile)), 0u) << c.file;
        EXPECT_EQ(reports.Count(c.report), 1) << c.report;
    }
}

// The sprite files lie in their folder: a name that leads out of it, even back in, is refused
// (main or alternate) before any file is opened.
TEST_F(SpriteFileTest, FileNamesOutsideTheFolderAreRefused)
{
    WriteCharacter("hero", HeroFile());
    for (const std::string name : {"../Characters/hero", "..\\Characters\\hero", "C:hero"}) {
        for (bool alternate : {false, true}) {
            SCOPED_TRACE(name + (alternate ? " as the alternate" : ""));
            // For the alternate the main file is the valid hero, so a load that fails there can
            // only have stumbled over the alternate name.
            SpritePart part = alternate ? ActorPart() : ActorPart(name);
            if (alternate) {
                part.hasAlternate = 1;
                part.alternateFileName = name;
                part.alternateProfileName = "hero";
            }
            ReportCollector reports;
            MWSprite sprite;
            EXPECT_EQ(Load(sprite, part), 0u);
            EXPECT_EQ(reports.Count("is not a plain name"), 1);
        }
    }
}

TEST_F(SpriteFileTest, EffectPlacementIsAWorldPoint)
{
    // Effects are read from the animations folder, not from the characters folder that
    // WriteCharacter fills, so the file is written by its path.
    ASSERT_TRUE(WriteSpriteFile(MakeFile(1, {Profile("smoke", {Row(0, {Frame(0)})}, 3, 4)}))
                    .WriteFile("data/animations/smoke.mwf"));
    SpritePart part;
    part.mode = MWSprite::kModeEffect;
    part.fileName = "smoke";
    part.profileName = "smoke";
    part.left = 50;
    part.top = 60;
    part.height = 5;
    MWSprite sprite;
    // No alternate byte in mode 1.
    EXPECT_EQ(Load(sprite, part), 2u + 5u + 2u + 5u + 6u);
    // The hot point 3, 4 is added to left and top: 50 + 3 = 53 and 60 + 4 = 64, the ground point.
    // The height of 5 is then added to y as well as stored in z, so the world y and the depth are
    // 69.
    EXPECT_EQ(sprite.worldPoint.x, 53.0f);
    EXPECT_EQ(sprite.worldPoint.y, 69.0f);
    EXPECT_EQ(sprite.worldPoint.z, 5.0f);
    EXPECT_EQ(sprite.groundPoint.y, 64.0f);
    EXPECT_EQ(sprite.depth, 69.0f);
}

TEST_F(SpriteFileTest, ObjectPlacementByHeldByteAndAnimationFallback)
{
    WriteCharacter("hero", HeroFile());
    WriteCharacter("bag", MakeFile(2, {Profile("bag", {Row(3, {Frame(0)}), Row(7, {Frame(1)})})}));
    // The held byte decides how much follows: a held object takes 3 bytes of placement and a
    // placed one 17. kAnimationCount stands for no current animation. In the bag, animation 7
    // begins at row 1, yet the expected row is 0: the fallback sets the animation and leaves the
    // row alone.
    struct Case {
        const char* file;
        uint8_t held;
        uint16_t animation;
        uint32_t placement;
        int32_t currentAnimation;
        uint16_t row;
    } cases[] = {
        {"hero", 1, 10, 3, MWSprite::kAnimationCount, 0},
        {"hero", 0, 10, 17, 10, 2},
        {"bag", 0, 99, 17, 7, 0},   // falls back to 7
        {"hero", 0, 200, 17, 3, 0}, // no 7: the lowest animation with rows
    };
    for (const Case& c : cases) {
        SpritePart part;
        part.mode = MWSprite::kModeObject;
        part.fileName = c.file;
        part.profileName = c.file;
        part.held = c.held;
        part.owner = 4;
        part.left = 30;
        part.top = 40;
        // The low four bits give direction 3 for a placed object. A held one has no position or
        // direction in its 3 bytes, so the values set here must not reach the sprite and both stay
        // 0.
        part.objectDirection = 0x23;
        part.animation = c.animation;
        MWSprite sprite;
        EXPECT_EQ(Load(sprite, part), SpritePartNameBytes(part) + c.placement) << c.file;
        EXPECT_EQ(sprite.placed, c.held == 0 ? 1 : 0);
        EXPECT_EQ(sprite.ownerIndex, 4);
        EXPECT_EQ(sprite.currentAnimation, c.currentAnimation) << c.animation;
        EXPECT_EQ(sprite.currentRow, c.row) << c.animation;
        // The part sets no box for an object; the reader gives it one that reaches 2 to each side.
        EXPECT_EQ(sprite.standingBox.min.x, -2.0f);
        EXPECT_EQ(sprite.standingBox.max.y, 2.0f);
        EXPECT_EQ(sprite.topLeft.x, c.held == 0 ? 30.0f : 0.0f);
        EXPECT_EQ(sprite.direction, c.held == 0 ? 3 : 0);
    }
}

TEST_F(SpriteFileTest, AlternateProfileLoadsBesideTheMainOne)
{
    const SpritePart part = WriteHeroAndRider();
    MWSprite sprite;
    // The two alternate names add their length bytes and letters, 2 + 5 for "rider" and 2 + 7 for
    // "mounted", between the alternate byte and the 30 bytes of placement.
    EXPECT_EQ(Load(sprite, part), 13u + 7u + 9u + 30u);
    EXPECT_EQ(sprite.alternateFileName, "rider.mwf");
    // Each dimension takes the larger of the two files: 64 over 32, and 48 over 20.
    EXPECT_EQ(sprite.frameWidth, 64);
    EXPECT_EQ(sprite.frameHeight, 48);
    ASSERT_EQ(sprite.alternateRows.Size(), 2u);
    EXPECT_EQ(sprite.alternateFirstRows[5], 0);
    EXPECT_EQ(sprite.alternateFirstRows[3], 1);
    // The rider's pictures follow the hero's six in the cache, so its picture 2 has index 8.
    EXPECT_EQ(sprite.alternateRows[0]->frames[0].frameIndex, 6u + 2u);
    // The alternate hot point is not used.
    EXPECT_EQ(sprite.hotPoint.x, 4.0f);

    // Copies, not references: the switch exchanges the two tables inside the sprite, and the
    // second switch must bring back exactly what was there.
    const std::vector<uint16_t> main = sprite.firstRows;
    const std::vector<uint16_t> alternate = sprite.alternateFirstRows;
    sprite.SwitchProfile();
    EXPECT_EQ(sprite.alternateProfile, 1);
    EXPECT_EQ(sprite.firstRows, alternate);
    EXPECT_EQ(sprite.ActiveRows().Size(), 2u);
    sprite.SwitchProfile();
    EXPECT_EQ(sprite.alternateProfile, 0);
    EXPECT_EQ(sprite.firstRows, main);
    EXPECT_EQ(sprite.alternateFirstRows, alternate);
}

namespace {

// Every field of two row tables, frame by frame.
void ExpectSameRows(const MWSpriteRowTable& got, const MWSpriteRowTable& want, const char* which)
{
    // The equal size is what makes indexing both tables by r valid. A failed ASSERT leaves only
    // this helper, so the calling test runs on after it.
    ASSERT_EQ(got.Size(), want.Size()) << which;
    for (size_t r = 0; r < got.Size(); ++r) {
        const MWSpriteRow& a = *got[r];
        const MWSpriteRow& b = *want[r];
        EXPECT_EQ(a.loopFrame, b.loopFrame) << which << r;
        EXPECT_EQ(a.stepLength, b.stepLength) << which << r;
        EXPECT_EQ(a.rowPoint.x, b.rowPoint.x) << which << r;
        EXPECT_EQ(a.rowPoint.y, b.rowPoint.y) << which << r;
        ASSERT_EQ(a.frames.Size(), b.frames.Size()) << which << r;
        for (size_t f = 0; f < a.frames.Size(); ++f) {
            EXPECT_EQ(a.frames[f].frameIndex, b.frames[f].frameIndex) << which << r << f;
            EXPECT_EQ(a.frames[f].duration, b.frames[f].duration) << which << r << f;
            EXPECT_EQ(a.frames[f].step, b.frames[f].step) << which << r << f;
            EXPECT_EQ(a.frames[f].offset.x, b.frames[f].offset.x) << which << r << f;
            EXPECT_EQ(a.frames[f].offset.y, b.frames[f].offset.y) << which << r << f;
            EXPECT_EQ(a.frames[f].eventId, b.frames[f].eventId) << which << r << f;
        }
    }
}

} // namespace

// A profile named again (by a later sprite, main or alternate) reads as the first time, in tables
// of the sprite's own that later changes to one sprite leave alone.
TEST_F(SpriteFileTest, ProfilesNamedAgainReadAsTheFirstTimeInTablesOfTheirOwn)
{
    const SpritePart mounted = WriteHeroAndRider();
    // The three parts cover a main with an alternate, the same main alone, and another profile of
    // the same file, which must not be answered with the hero's rows.
    for (const SpritePart& part : {mounted, ActorPart(), ActorPart("hero", "other")}) {
        MWSprite first, again;
        ASSERT_GT(Load(first, part), 0u) << part.profileName;
        ASSERT_GT(Load(again, part), 0u) << part.profileName;
        ExpectSameRows(again.rows, first.rows, "main");
        ExpectSameRows(again.alternateRows, first.alternateRows, "alternate");
        EXPECT_EQ(again.firstRows, first.firstRows);
        EXPECT_EQ(again.alternateFirstRows, first.alternateFirstRows);
        EXPECT_EQ(again.frameWidth, first.frameWidth);
        EXPECT_EQ(again.frameHeight, first.frameHeight);
        EXPECT_EQ(again.hotPoint.x, first.hotPoint.x);
        EXPECT_EQ(again.hotPoint.y, first.hotPoint.y);

        // The values are saved before the change, for the sprite loaded later. They are read
        // through the const table, since non-const access is the path by which a sprite comes to
        // write rows of its own.
        const float x = std::as_const(first.rows)[0]->rowPoint.x;
        const uint16_t duration = std::as_const(first.rows)[0]->frames[0].duration;
        first.rows[0]->rowPoint = VCGeoPoint2D(-1.0f, -1.0f);
        first.rows[0]->frames[0].duration = 99;
        EXPECT_NE(again.rows[0]->rowPoint.x, -1.0f);
        EXPECT_NE(again.rows[0]->frames[0].duration, 99);
        // Nor does it reach a sprite that names the profile after the change.
        MWSprite later;
        ASSERT_GT(Load(later, part), 0u) << part.profileName;
        EXPECT_EQ(std::as_const(later.rows)[0]->rowPoint.x, x);
        EXPECT_EQ(std::as_const(later.rows)[0]->frames[0].duration, duration);
        ExpectSameRows(later.rows, again.rows, "later");
    }
    // The rider's frame size as a main profile, after it widened the hero's as an alternate.
    MWSprite alone;
    ASSERT_GT(Load(alone, ActorPart("rider", "mounted")), 0u);
    EXPECT_EQ(alone.frameWidth, 64);
    EXPECT_EQ(alone.frameHeight, 20);
    // Six hero pictures and three of the rider, however many sprites have been loaded by now.
    EXPECT_EQ(holder.GetFrameCount(), 9u);
}

// A profile's frames are read into one block, row after row, that every sprite naming the
// profile reads in place; a sprite that writes its rows writes frames of its own.
TEST_F(SpriteFileTest, TheRowsOfAProfileReadTheirFramesFromOneBlock)
{
    WriteCharacter("hero", HeroFile());
    MWSprite sprite, again;
    ASSERT_GT(Load(sprite, ActorPart()), 0u);
    ASSERT_GT(Load(again, ActorPart()), 0u);
    const MWSpriteRowTable& rows = std::as_const(sprite.rows);
    ASSERT_EQ(rows.Size(), 3u);
    // Each row must begin exactly where the one before it ended, so the six frames, split 3, 1 and
    // 2, lie without a gap. The table is const here because the test must look at the shared
    // frames without taking any over.
    const MWSpriteFrame* next = rows[0]->frames.begin();
    for (size_t r = 0; r < rows.Size(); ++r) {
        EXPECT_TRUE(rows[r]->frames.IsInBlock()) << r;
        EXPECT_EQ(rows[r]->frames.begin(), next) << r;
        next = rows[r]->frames.end();
    }
    // The same address, not just equal values, shows that the second sprite reads the block in
    // place.
    EXPECT_EQ(std::as_const(again.rows)[2]->frames.begin(), rows[2]->frames.begin());

    // Only row 1 of this sprite leaves the block with this write; the other sprite still reads the
    // old duration of 1 there.
    sprite.rows[1]->frames[0].duration = 7;
    EXPECT_FALSE(std::as_const(sprite.rows)[1]->frames.IsInBlock());
    EXPECT_EQ(std::as_const(sprite.rows)[1]->frames[0].duration, 7);
    EXPECT_TRUE(std::as_const(again.rows)[1]->frames.IsInBlock());
    EXPECT_EQ(std::as_const(again.rows)[1]->frames[0].duration, 1);
}

TEST_F(SpriteFileTest, ViewAreaIndexesAreCheckedAgainstTheGrid)
{
    WriteCharacter("hero", HeroFile());
    MWFastFindGrid grid;
    auto walkable = std::make_unique<MWSightObstacle>(4u);
    walkable->drawnTopBox = VCGeoBoundingBox2D(0.0f, 0.0f, 50.0f, 50.0f);
    walkable->groundBox = walkable->drawnTopBox;
    auto wall = std::make_unique<MWSightObstacle>(0u);
    // Slot 0 is empty, so the real indexes start at 1. Index 3 is the first past the end and
    // 0xFFFF the largest the field can hold. The table gets plain pointers; the unique_ptrs above
    // keep ownership.
    grid.GetSightObstacleTable() = {nullptr, walkable.get(), wall.get()};
    struct Case {
        uint16_t index;
        const char* report;
        MWSightObstacle* viewArea;
    } cases[] = {
        {1, "VERBOTEN : Character lying on wrong view area (104.000000,202.000000) !",
         walkable.get()},
        {2, "VERBOTEN : Character not lying on view area", wall.get()},
        {3, "VERBOTEN : Character not lying on view area", nullptr},
        {0xFFFF, "VERBOTEN : Character not lying on view area", nullptr},
    };
    for (const Case& c : cases) {
        ReportCollector reports;
        SpritePart part = ActorPart();
        part.viewArea = c.index;
        MWSprite sprite;
        EXPECT_GT(Load(sprite, part), 0u);
        EXPECT_EQ(reports.Count(c.report), 1) << c.index;
        EXPECT_EQ(sprite.viewArea, c.viewArea) << c.index;
    }
    // The grid was declared first and so is destroyed after both obstacles. Without this its table
    // would hold dangling pointers by then.
    grid.GetSightObstacleTable().clear();
}

TEST_F(SpriteFileTest, TextDescriptionBuildsALoadableSprite)
{
    // A frame reads picture:duration:step, and optionally offset x, offset y and event, so the
    // third one has offset (-1, 2) and event 9. Pictures are numbered in the order they are
    // listed, from 0. The first row has the hero's durations and steps and must give the same step
    // length.
    const char* description = R"(# a walking marker
size 24 24
picture disc 12 12 0xF800
picture box 6 10 0x001F   # tinted
picture frame 8 8 2016
profile marker hot 12 20
row 3 loop 1 point 4 5 frames 0:3:6 1:0:0 2:2:4:-1:2:9
row 3 frames 1:1:1
)";
    SpriteFile file;
    std::string error;
    ASSERT_TRUE(ParseSpriteDescription(description, file, error)) << error;
    WriteCharacter("marker", file);
    MWSprite sprite;
    ASSERT_GT(Load(sprite, ActorPart("marker", "marker")), 0u);
    ASSERT_EQ(sprite.rows.Size(), 2u);
    EXPECT_FLOAT_EQ(sprite.rows[0]->stepLength, 10.0f / 6.0f);
    EXPECT_EQ(sprite.rows[0]->frames[2].eventId, 9);
    EXPECT_EQ(sprite.rows[0]->frames[2].offset.x, -1.0f);
    EXPECT_EQ(sprite.frameWidth, 24);
    // The box is the second picture listed, 6 wide, and the disc is the first, 12 high. Each keeps
    // its own size instead of the 24 by 24 of the frame.
    EXPECT_EQ(holder.GetFrameWidth(1), 6);
    EXPECT_EQ(holder.GetFrameHeight(0), 12);

    // Our sample walker loads with both of its profiles.
    const char* source = std::getenv("MW_SOURCE_DIR");
    // The test needs this variable to find the sample, and it must stop here when it is unset:
    // building a std::string from a null pointer is undefined.
    ASSERT_NE(source, nullptr);
    std::ifstream sample(std::string(source) + "/tools/SpriteBuilder/samples/walker.txt");
    const std::string text((std::istreambuf_iterator<char>(sample)),
                           std::istreambuf_iterator<char>());
    ASSERT_TRUE(ParseSpriteDescription(text, file, error)) << error;
    WriteCharacter("walker", file);
    SpritePart walker = ActorPart("walker", "walker");
    walker.hasAlternate = 1;
    walker.alternateFileName = "walker";
    walker.alternateProfileName = "walker_lying";
    MWSprite sampled;
    ASSERT_GT(Load(sampled, walker), 0u);
    EXPECT_EQ(sampled.firstRows[3], 4);
    EXPECT_EQ(sampled.alternateFirstRows[9], 0);

    // In turn: an unknown shape, a row before any profile, a size with one number missing, a frame
    // that names picture 1 when only picture 0 exists, and an unknown word.
    for (const char* broken : {"picture star 4 4 1", "row 3 frames 0:1:1", "size 4",
                               "picture box 2 2 1\nprofile p\nrow 1 frames 1:1:1", "jump"}) {
        EXPECT_FALSE(ParseSpriteDescription(broken, file, error)) << broken;
        // A result of 0 from rfind with start 0 means that the message begins with "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

// ---------------------------------------------------------------------------------------------
// Hostile files.

TEST_F(SpriteFileTest, EveryTruncationFailsTheLoad)
{
    const SpriteFile file = HeroFile();
    const SpriteBytes whole = WriteSpriteFile(file);
    // Cuts inside the profile that is read fail; cuts after it leave a whole profile.
    const uint32_t usedEnd = LayoutOf(file).end;
    // The hero is the last profile, so the part that is read ends with the file and every shorter
    // length must fail. A profile added after it would break this equality.
    ASSERT_EQ(whole.Size(), usedEnd);
    for (uint32_t cut = 0; cut < usedEnd; ++cut) {
        WriteBytes("data/characters/hero.mwf",
                   std::vector<uint8_t>(whole.bytes.begin(), whole.bytes.begin() + cut));
        // A new cache for every cut, so that pictures kept from an earlier one cannot stand in for
        // those that are now missing.
        MWFrameHolder fresh;
        MWSprite sprite;
        EXPECT_EQ(Load(sprite, ActorPart()), 0u) << "cut at " << cut;
    }
    // The holders made in the loop are gone, so the global instance must point to the fixture's
    // holder again before anything else is loaded.
    MWFrameHolder::gInstance = &holder;
    // The level part cut short: every prefix fails as well.
    WriteCharacter("hero", HeroFile());
    SpriteBytes part = WriteSpritePart(ActorPart());
    for (size_t cut = 0; cut < part.Size(); ++cut) {
        LevelBytesFile in(std::vector<uint8_t>(part.bytes.begin(), part.bytes.begin() + cut));
        MWSprite sprite;
        const uint32_t consumed = sprite.LoadFromLevel(in.file, MWSprite::kModeActor);
        // A cut part may answer 0 or a count short of the whole part; what it must not do is claim
        // all the bytes of a complete one.
        EXPECT_TRUE(consumed == 0 || consumed < part.Size()) << "cut at " << cut;
    }
}

TEST_F(SpriteFileTest, HostileFilesFailTheLoad)
{
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. Each one spoils a
        // single thing in a fresh hero file, in the profile that is read (index 2), in one that is
        // skipped (index 0) or in the pictures.
        void (*spoil)(SpriteFile&);
    } cases[] = {
        {"picture number past the count",
         [](SpriteFile& f) { f.profiles[2].rows[0].frames[0].picture = 6; }},
        {"last column past the width",
         [](SpriteFile& f) {
             // The line runs from column 0 to column 4 and brings five pixels for them, but a
             // picture 4 wide ends at column 3. The data is complete, so only the check against
             // the width can refuse it.
             SpriteBytes b;
             b.U16(0).U16(4).U16(1).U16(2).U16(3).U16(4).U16(5);
             f.pictures[0] = {4, 1, b.bytes, 0};
         }},
        {"line pixels past the data",
         [](SpriteFile& f) {
             // Columns 0 to 3 fit the width but need four pixels, and only two follow.
             SpriteBytes b;
             b.U16(0).U16(3).U16(1).U16(2);
             f.pictures[0] = {4, 1, b.bytes, 0};
         }},
        {"fewer lines than the height", [](SpriteFile& f) { f.pictures[1].height = 9; }},
        {"a picture over the scratch block",
         [](SpriteFile& f) { f.pictures[0] = BlankSpritePicture(1, 0x8001); }},
        {"no profile", [](SpriteFile& f) { f.profiles.clear(); }},
        {"animation 185", [](SpriteFile& f) { f.profiles[2].rows[1].animation = 185; }},
        {"picture count 0xFFFFFFFF", [](SpriteFile& f) { f.pictureCountOverride = 0xFFFFFFFF; }},
        {"row count past the file",
         [](SpriteFile& f) {
             // The factors give 1000 * 65 = 65000 rows where the file holds three. The product
             // still fits in 16 bits, so the count does not wrap to something small.
             f.profiles[2].firstFactor = 1000;
             f.profiles[2].secondFactor = 65;
         }},
        {"frame count past the file",
         [](SpriteFile& f) { f.profiles[2].rows[2].frameCountOverride = 0xFFFF; }},
        {"a skipped profile's frames past the file",
         [](SpriteFile& f) { f.profiles[0].rows[1].frameCountOverride = 0x7000; }},
    };
    for (const Case& c : cases) {
        SpriteFile file = HeroFile();
        c.spoil(file);
        WriteCharacter("hero", file);
        MWFrameHolder fresh;
        MWSprite sprite;
        EXPECT_EQ(Load(sprite, ActorPart()), 0u) << c.what;
        // A refused picture block leaves the cache as it was.
        EXPECT_LE(fresh.GetFrameCount(), 6u) << c.what;
    }
    MWFrameHolder::gInstance = &holder;
}

TEST_F(SpriteFileTest, NamesOverSixtyThreeBytesAreRefused)
{
    // One letter more than the limit. The first 63 letters name a file that exists and must load,
    // which pins the limit for file names between 63 and 64.
    const std::string longName(64, 'h');
    WriteCharacter(longName.substr(0, 63), HeroFile());
    SpritePart part = ActorPart(longName);
    MWSprite sprite;
    EXPECT_EQ(Load(sprite, part), 0u);
    part = ActorPart(longName.substr(0, 63), "hero");
    EXPECT_GT(Load(sprite, part), 0u);
    part = ActorPart("hero", longName);
    MWSprite other;
    EXPECT_EQ(Load(other, part), 0u);
}

} // namespace
