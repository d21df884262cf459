// A highlighted person on our sample level, drawn by the frame pass at three zooms and read back
// from the screen: the townsman under a mode's pointer (his flash), his fading silhouette, and
// the townsman and the posse member inside a building. The outline lies on the figure's edge and
// nothing of the work surfaces' colour key reaches the screen, at any opacity.
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "SampleData/SampleLayout.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "VCLIBNG/Draw/VCSurfaceRecord.h"
#include "World/MWSectorMotionArea.h"
#include "support/DrawTestSupport.h"
#include "support/SampleSuiteFolder.h"
#include "support/World/FramePassSupport.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using L = SampleLayout;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint16_t kKey = kVCDefaultColorKey;
// The colours a flash and a fade paint an NPC's outline in.
constexpr uint16_t kFlash = 70;
constexpr uint16_t kFade = 69;
constexpr float kZooms[] = {1.0f, 2.0f, 0.5f};

int Green(uint16_t p) { return (p >> 5) & 63; }

class HighlightOnSampleLevel : public frametest::FrameFixture {
protected:
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        SampleSuiteFolder::Enter("highlight_sample_level");
    }
    static void TearDownTestSuite() { SampleSuiteFolder::Leave(); }
    void SetUp() override
    {
        FrameFixture::SetUp();
        MakeWorld(kWidth, kHeight);
        ASSERT_TRUE(engine->LoadLevel(L::kLevelName));
        for (MWElement* element : engine->elementList) {
            if (auto* npc = dynamic_cast<MWElementActorNPC*>(element); npc && npc->IsHuman())
                townsman = npc;
            if (auto* pc = dynamic_cast<MWElementActorPC*>(element); pc && member == nullptr)
                member = pc;
        }
        ASSERT_NE(townsman, nullptr);
        ASSERT_NE(member, nullptr);
    }
    void TearDown() override
    {
        FrameFixture::TearDown();
        VCSimpleVirtualMachine::Shutdown();
    }

    // The map area with a person in its middle.
    std::vector<uint16_t> Draw(float zoom, const MWElement& centre)
    {
        const VCGeoPoint2D at = centre.sprite->GetPosition();
        const float mapHeight = kHeight - static_cast<float>(MWEngine::kHudHeight);
        engine->cameraPosition =
            VCGeoPoint2D(at.x - kWidth / 2.0f / zoom, at.y - 40.0f - mapHeight / 2.0f / zoom);
        engine->zoom = zoom;
        engine->backgroundValid = 0;
        engine->DrawFrame(input);
        return ReadMapArea();
    }
    // The pixels where two frames differ.
    static std::vector<bool> Changed(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
    {
        std::vector<bool> out(a.size());
        for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] != b[i];
        return out;
    }
    static size_t Count(const std::vector<bool>& set)
    {
        return static_cast<size_t>(std::count(set.begin(), set.end(), true));
    }
    static size_t KeyPixels(const std::vector<uint16_t>& frame)
    {
        return static_cast<size_t>(std::count(frame.begin(), frame.end(), kKey));
    }
    // Whether some pixel of `set` lies within `reach` pixels of pixel i.
    static bool Near(const std::vector<bool>& set, size_t i, int reach)
    {
        const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
        const int rows = static_cast<int>(set.size() / kWidth);
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && nx < kWidth && ny >= 0 && ny < rows &&
                    set[static_cast<size_t>(ny) * kWidth + static_cast<size_t>(nx)])
                    return true;
            }
        return false;
    }
    // The pixels of `outline` that lie on the edge of `figure`: next to it, within the outline's
    // thickness at that zoom.
    static size_t OnEdge(const std::vector<bool>& outline, const std::vector<bool>& figure,
                         float zoom)
    {
        const int reach = static_cast<int>(2.0f * std::max(zoom, 1.0f)) + 1;
        size_t count = 0;
        for (size_t i = 0; i < outline.size(); ++i)
            count += outline[i] && Near(figure, i, reach) ? 1 : 0;
        return count;
    }
    // A person drawn as only his outline, against the frame without him: every pixel drawn is
    // the outline's colour and lies on the figure's edge.
    void ExpectOnlyOutline(MWElement& person, float zoom, uint16_t colour)
    {
        const auto active = person.active;
        person.active = 0;
        const std::vector<uint16_t> without = Draw(zoom, person);
        person.active = active;
        const std::vector<bool> figure = Changed(Draw(zoom, person), without);
        ASSERT_GT(Count(figure), 0u);
        MWSector* const outside = person.sprite->motionArea;
        person.sprite->motionArea = &building;
        const std::vector<uint16_t> inside = Draw(zoom, person);
        person.sprite->motionArea = outside;
        const std::vector<bool> drawn = Changed(inside, without);
        EXPECT_EQ(KeyPixels(inside), 0u);
        size_t other = 0;
        for (size_t i = 0; i < inside.size(); ++i) other += drawn[i] && inside[i] != colour;
        EXPECT_EQ(other, 0u) << "of " << Count(drawn) << " pixels drawn";
        EXPECT_GT(OnEdge(drawn, figure, zoom), 0u);
    }

    MWElementActorNPC* townsman = nullptr;
    MWElementActorPC* member = nullptr;
    MWSectorMotionArea building{MWSector::kKindWalkable | MWSector::kKindBuilding};
};

TEST_F(HighlightOnSampleLevel, TheFlashOutlinesTheFigureAndShowsNoKey)
{
    // Where he starts his rounds, and behind the building, where its mask cuts the silhouette.
    const struct {
        const char* name;
        VCGeoPoint2D point;
        uint8_t masked;
    } places[] = {
        {"on his rounds", townsman->sprite->GetPosition(), 0},
        {"behind the building", VCGeoPoint2D(L::kRoof.x1 - 50.0f, L::kFootprint.y0 - 4.0f), 1},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        townsman->sprite->SetPosition(place.point);
        townsman->sprite->Update();
        for (const float zoom : kZooms) {
            SCOPED_TRACE(zoom);
            townsman->active = 0;
            const std::vector<uint16_t> without = Draw(zoom, *townsman);
            townsman->active = 1;
            const std::vector<uint16_t> plain = Draw(zoom, *townsman);
            ASSERT_EQ(KeyPixels(plain), 0u) << "the level alone shows no key";
            const std::vector<bool> figure = Changed(plain, without);
            ASSERT_GT(Count(figure), 0u);

            townsman->RequestFlash();
            const std::vector<uint16_t> flashed = Draw(zoom, *townsman);
            ASSERT_EQ(townsman->sprite->masked, place.masked);
            EXPECT_EQ(KeyPixels(flashed), 0u);
            const std::vector<bool> drawn = Changed(flashed, plain);
            size_t other = 0;
            for (size_t i = 0; i < flashed.size(); ++i) other += drawn[i] && flashed[i] != kFlash;
            EXPECT_EQ(other, 0u) << "of " << Count(drawn) << " pixels drawn, only the outline";
            EXPECT_GT(OnEdge(drawn, figure, zoom), 0u);
            EXPECT_LT(Count(drawn), Count(figure) * 2) << "a band round the figure, not its box";
        }
    }
}

TEST_F(HighlightOnSampleLevel, TheFadingSilhouetteMixesNoKeyIn)
{
    for (const float zoom : kZooms) {
        SCOPED_TRACE(zoom);
        const std::vector<uint16_t> plain = Draw(zoom, *townsman);
        const std::vector<bool> figure = Changed(plain, [&] {
            townsman->active = 0;
            std::vector<uint16_t> without = Draw(zoom, *townsman);
            townsman->active = 1;
            return without;
        }());
        // Half way through a fade: the outline is copied at about 70 percent.
        townsman->StartFade(1.0f, false);
        for (int i = 0; i < 10; ++i) townsman->UpdateFade();
        const std::vector<uint16_t> faded = Draw(zoom, *townsman);
        ASSERT_GT(townsman->fadeTicksLeft, 0);
        EXPECT_EQ(KeyPixels(faded), 0u);
        // The key is pure green, the fade's colour has next to none: a pixel that grows greener
        // took some of the key.
        const std::vector<bool> drawn = Changed(faded, plain);
        size_t greener = 0;
        for (size_t i = 0; i < faded.size(); ++i)
            greener += drawn[i] && Green(faded[i]) > Green(plain[i]) + 1 ? 1 : 0;
        EXPECT_EQ(greener, 0u) << "of " << Count(drawn) << " pixels drawn";
        const float share = static_cast<float>(townsman->fadePercent) / 100.0f;
        size_t mixed = 0;
        for (size_t i = 0; i < faded.size(); ++i)
            mixed += drawn[i] && Near565(faded[i], Mix565(kFade, plain[i], share), 2) ? 1 : 0;
        EXPECT_GT(mixed, 0u);
        EXPECT_GT(OnEdge(drawn, figure, zoom), 0u);
        townsman->StartFade(0.0f, false);
    }
}

TEST_F(HighlightOnSampleLevel, InsideABuildingOnlyTheOutlineShows)
{
    for (const float zoom : kZooms) {
        SCOPED_TRACE(zoom);
        {
            SCOPED_TRACE("townsman");
            ExpectOnlyOutline(*townsman, zoom, townsman->colour1);
        }
        {
            SCOPED_TRACE("posse member");
            ExpectOnlyOutline(*member, zoom, member->colour1);
        }
    }
}

} // namespace
