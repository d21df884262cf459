// An object drawn on the shared GL window: nothing while inactive, its picture plainly or with its
// tint-coloured pixels blended, and as a silhouette in the level's tint while an obstacle hides
// it.
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "support/DrawTestSupport.h"
#include "support/Elements/MemoryViewportSupport.h"
#include "support/Elements/SpriteDrawSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using frametest::kKey;
// Four different values, so finding one of them on the screen tells which part of the drawing put
// it there.
constexpr uint16_t kFigure = 0x3333, kGround = 0x07E0, kLevelTint = 0x001F, kRed = 0xF800;

// An object whose hiding obstacle the test sets.
class HiddenObject : public MWElementObject {
public:
    // Answers whatever the test put in mask, so no level or obstacle has to be built. The default,
    // kNoMaskSector, leaves the object unhidden.
    int32_t GetMaskSector() override { return mask; }
    int32_t mask = kNoMaskSector;
};

// Builds an object by hand instead of loading it from a level record, so SetUp supplies what
// drawing needs: the draw manager, frame holder, sprite picture and work surface. Each test then
// changes one or a few fields, calls Draw and searches the screen surface for colours.
class ObjectDrawTest : public DrawManagerTest {
protected:
    void SetUp() override
    {
        DrawManagerTest::SetUp();
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        engine->tint = kLevelTint;
        object = std::make_unique<HiddenObject>();
        object->active = 1;
        object->drawManager = manager.get();
        object->frameHolder = &holder;
        object->grid = nullptr;
        object->tintOption = 0;
        const uint16_t X = kFigure;
        // Two rows of four pixels: four in the figure's colour, two red and two kKey. The red ones
        // are those the tint test singles out.
        const uint32_t figure =
            frametest::AddPicture(holder, 4, 2, {kKey, X, kRed, kKey, X, X, kRed, X});
        frametest::ShowPictures(*object->sprite, holder, {figure}, {0, 0}, {20, 20});
        object->sprite->drawManager = manager.get();
        // The work surface has the picture's size, 4 by 2.
        object->pictureSurface = static_cast<int32_t>(manager->CreateSurface(4, 2, 0));
        // Untouched compares every pixel with this colour, so the whole screen starts out in it.
        manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    }
    void TearDown() override
    {
        // The object goes first, while the engine and the draw manager it points to still exist.
        object.reset();
        engine.reset();
        DrawManagerTest::TearDown();
    }
    MWElementEvent* Draw()
    {
        return object->Draw(kVCScreenSurfaceId, 1.0f, VCGeoBoundingBox2D(0, 0, 64, 48), 0, 0);
    }
    // Looks for an exact match anywhere on the screen; where the pixel lies is not checked.
    bool Shows(uint16_t colour)
    {
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        return std::find(screen.begin(), screen.end(), colour) != screen.end();
    }
    bool Untouched()
    {
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        return std::all_of(screen.begin(), screen.end(), [](uint16_t p) { return p == kGround; });
    }

    MWFrameHolder holder;
    std::unique_ptr<MWEngine> engine;
    std::unique_ptr<HiddenObject> object;
};

TEST_F(ObjectDrawTest, AnInactiveObjectDrawsNothing)
{
    object->active = 0;
    EXPECT_EQ(Draw(), nullptr);
    EXPECT_TRUE(Untouched());
}

TEST_F(ObjectDrawTest, ThePictureIsDrawnPlainlyOrBlendedWithTheTint)
{
    EXPECT_EQ(Draw(), nullptr);
    EXPECT_TRUE(Shows(kFigure));
    EXPECT_TRUE(Shows(kRed));
    // Blended at the frame holder's 0 %, the pixels of the object's tint colour vanish.
    manager->Fill(kVCScreenSurfaceId, nullptr, kGround, 0);
    // Without the refill above, red pixels left by the first draw would still be found and the
    // last check would fail.
    object->tintOption = 1;
    object->tintColour = kRed;
    holder.cacheSetting = 0;
    Draw();
    EXPECT_TRUE(Shows(kFigure));
    EXPECT_FALSE(Shows(kRed));
}

TEST_F(ObjectDrawTest, AHiddenObjectShowsAsASilhouetteInTheLevelsTint)
{
    // From here GetMaskSector answers 3 instead of kNoMaskSector, which makes Draw take the
    // silhouette path.
    object->mask = 3;
    Draw();
    // The figure's own colour must be gone as well, so the tint replaces the picture and is not
    // merely added beside it.
    EXPECT_FALSE(Shows(kFigure));
    EXPECT_TRUE(Shows(kLevelTint));
}

} // namespace
