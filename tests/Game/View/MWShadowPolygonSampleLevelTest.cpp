// The view cone on our sample level and on its night variant, drawn by the frame pass for the
// townsman and read back from the screen at three zooms: the cone tints the ground, the posse
// member's picture stands over it, and at sampled ground pixels what is tinted is what the
// townsman's own sight test says is in his cone. The sample level's settings byte reads as night
// without lights, so the cone has half the range; on the night variant the lantern's light
// gives it the full range.
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWSprite.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleNightLevel.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "View/MWShadowPolygon.h"
#include "support/SampleSuiteFolder.h"
#include "support/World/FramePassSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using L = SampleLayout;
using H = SampleHumanSprites;

// The townsman stands left of the member and looks right along the building's front, past the
// member, at the lantern: by night the light he sees lies at half his sight range.
const VCGeoPoint2D kWatcher(1080.0f, 960.0f);
const VCGeoPoint2D kLantern(1302.0f, 948.0f);
constexpr uint16_t kRange = 446;
constexpr float kHalfAngle = 0.5f;
// Sampling step in screen pixels, and how far round a sample the answer must hold.
constexpr int kStep = 3;

struct View {
    float zoom;
    VCGeoPoint2D camera;
};
const View kViews[] = {
    {1.0f, {900.0f, 700.0f}}, {0.5f, {700.0f, 500.0f}}, {2.0f, {1060.0f, 880.0f}}};

class ConeOnSampleLevel : public frametest::FrameFixture {
protected:
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        SampleSuiteFolder::Enter("cone_sample_level");
    }
    static void TearDownTestSuite() { SampleSuiteFolder::Leave(); }
    void TearDown() override
    {
        FrameFixture::TearDown();
        VCSimpleVirtualMachine::Shutdown();
    }

    // The level loaded on a 640 x 480 screen, the townsman placed and looking.
    void Load(const char* level)
    {
        MakeWorld(640, 480);
        ASSERT_TRUE(engine->LoadLevel(level));
        for (MWElement* element : engine->elementList) {
            if (auto* npc = dynamic_cast<MWElementActorNPCCivilian*>(element)) townsman = npc;
            // The first member: he stands in the townsman's cone.
            if (member == nullptr &&
                element->sprite->fileName == H::Member().name + std::string(".mwf"))
                member = element;
            if (dynamic_cast<MWElementActor*>(element) != nullptr) people.push_back(element);
        }
        ASSERT_NE(townsman, nullptr);
        ASSERT_NE(member, nullptr);
        townsman->sprite->SetPosition(kWatcher);
        townsman->sprite->Update();
        MWVisionSettings& v = townsman->vision;
        v.lookState = 1;
        v.gaze = VCGeoVector2D(kLantern.x - kWatcher.x, kLantern.y - kWatcher.y);
        v.gaze.Normalize();
        v.finalHalfAngle = kHalfAngle;
        v.finalRange = kRange;
        v.firstSide = v.gaze.Rotated(-kHalfAngle);
        v.firstSide.y *= MWShadowPolygon::kSquash;
        v.secondSide = v.gaze.Rotated(kHalfAngle);
        v.secondSide.y *= MWShadowPolygon::kSquash;
        townsman->GetEyePoint(eye);
        background = Read(engine->backgroundSurface);
    }

    std::vector<uint16_t> Draw(const View& view, bool cone)
    {
        engine->viewConeElement = cone ? townsman : nullptr;
        engine->cameraPosition = view.camera;
        engine->zoom = view.zoom;
        engine->backgroundValid = 0;
        engine->DrawFrame(input);
        return ReadMapArea();
    }

    // The level point under a screen pixel.
    VCGeoPoint2D LevelPoint(const View& view, int x, int y) const
    {
        return VCGeoPoint2D(view.camera.x + static_cast<float>(x) / view.zoom,
                            view.camera.y + static_cast<float>(y) / view.zoom);
    }
    // Whether a screen pixel shows none of the ground pixels it stands for (one at zoom 1 and
    // above, any of four at zoom 0.5).
    bool ShowsNoGround(uint16_t pixel, const View& view, const VCGeoPoint2D& p) const
    {
        const int side = view.zoom < 1.0f ? 2 : 1;
        for (int dy = 0; dy < side; ++dy)
            for (int dx = 0; dx < side; ++dx)
                if (background[static_cast<size_t>(p.y + dy) * L::kWidth +
                               static_cast<size_t>(p.x + dx)] == pixel)
                    return false;
        return true;
    }
    // Whether the picture there shows something other than the open ground: the building, an
    // effect or a person.
    bool Covered(const VCGeoPoint2D& p) const
    {
        const auto in = [&p](float x0, float y0, float x1, float y1) {
            return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
        };
        const SampleBox& b = L::kMaskBox;
        if (in(b.x0, b.y0, b.x1, b.y1)) return true;
        for (const SampleEffect& effect : L::Effects()) {
            const SampleBox e = effect.Box();
            if (in(e.x0, e.y0, e.x1, e.y1 + effect.height)) return true;
        }
        for (const MWElement* person : people) {
            const VCGeoPoint2D& g = person->sprite->groundPoint;
            if (in(g.x - H::kHotX, g.y - H::kHotY, g.x - H::kHotX + H::kFrameWidth,
                   g.y - H::kHotY + H::kFrameHeight))
                return true;
        }
        return false;
    }
    // What the townsman's sight says of the ground point: in his cone, on the ground or a
    // standing person's height above it.
    bool Sees(const VCGeoPoint2D& p)
    {
        return townsman->IsPointInViewCone(MWVector3D(p.x, p.y, 0.0f), nullptr) ||
               townsman->IsPointInViewCone(MWVector3D(p.x, p.y, MWShadowPolygon::kRaise), nullptr);
    }

    void CheckView(const View& view);

    MWElementActorNPCCivilian* townsman = nullptr;
    MWElement* member = nullptr;
    // The townsman and the posse members, whose pictures cover the ground.
    std::vector<const MWElement*> people;
    MWVector3D eye;
    std::vector<uint16_t> background;
    float radius = 0.0f;
};

void ConeOnSampleLevel::CheckView(const View& view)
{
    const std::vector<uint16_t> plain = Draw(view, false);
    const std::vector<uint16_t> tinted = Draw(view, true);
    const MWShadowPolygon& cone = *engine->shadowPolygon;
    ASSERT_EQ(cone.viewer, townsman);
    radius = 0.0f;
    for (const auto& surface : cone.surfaces)
        if (surface->obstacle == nullptr) radius = surface->radius;
    // The ground's drawn radius is the sight's range on the ground.
    EXPECT_NEAR(radius, townsman->GetEffectiveSightRange(eye, nullptr), 0.5f);

    // Past 80 % of the side points' distance ahead the tint fades too far to show.
    const VCGeoVector2D gaze = townsman->vision.gaze;
    const float ahead = radius * std::min(cone.leftSide.Dot(gaze), cone.rightSide.Dot(gaze));

    const int width = static_cast<int>(engine->viewSize.x);
    const int height = static_cast<int>(engine->viewSize.y) - MWEngine::kHudHeight;
    const int columns = (width - 1) / kStep + 1;
    const int rows = (height - 1) / kStep + 1;
    // The sight's answer at every sample, then the samples away from any border.
    std::vector<int> seen(static_cast<size_t>(columns * rows));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            seen[static_cast<size_t>(j * columns + i)] =
                Sees(LevelPoint(view, i * kStep, j * kStep)) ? 1 : 0;
    int inside = 0, outside = 0, personPixels = 0, tintedUnderMember = 0;
    for (int j = 1; j + 1 < rows; ++j)
        for (int i = 1; i + 1 < columns; ++i) {
            const int x = i * kStep, y = j * kStep;
            const VCGeoPoint2D p = LevelPoint(view, x, y);
            const size_t at = static_cast<size_t>(y * width + x);
            const int expected = seen[static_cast<size_t>(j * columns + i)];
            bool steady = true;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di)
                    steady = steady &&
                             seen[static_cast<size_t>((j + dj) * columns + i + di)] == expected;
            const VCGeoVector2D offset(p.x - eye.x, p.y - eye.y);
            if (!steady || Covered(p) || offset.Dot(gaze) > 0.8f * ahead) continue;
            EXPECT_EQ(tinted[at] != plain[at], expected == 1) << x << "," << y;
            (expected == 1 ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 30);
    EXPECT_GT(outside, 200);
    std::printf("zoom %.1f: %d samples inside, %d outside\n", view.zoom, inside, outside);

    // The member stands in the cone: his picture's pixels are drawn over the tint, and the
    // ground round his feet is tinted.
    const VCGeoPoint2D& feet = member->sprite->groundPoint;
    ASSERT_TRUE(Sees(feet));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const VCGeoPoint2D p = LevelPoint(view, x, y);
            if (std::fabs(p.x - feet.x) > H::kHotX || p.y < feet.y - H::kHotY ||
                p.y >= feet.y - H::kHotY + H::kFrameHeight)
                continue;
            const size_t at = static_cast<size_t>(y * width + x);
            if (ShowsNoGround(plain[at], view, p)) {
                ++personPixels;
                ASSERT_EQ(tinted[at], plain[at]) << x << "," << y;
            } else if (std::fabs(p.y - feet.y) < 4.0f && tinted[at] != plain[at]) {
                ++tintedUnderMember;
            }
        }
    EXPECT_GT(personPixels, 100);
    EXPECT_GT(tintedUnderMember, 4);
}

TEST_F(ConeOnSampleLevel, TintAgreesWithTheTownsmansSightAtHalfRangeWithoutLights)
{
    Load(L::kLevelName);
    for (const View& view : kViews) {
        SCOPED_TRACE(view.zoom);
        CheckView(view);
    }
    // Night without a light in view: half the range.
    EXPECT_NEAR(radius, 0.5f * std::sqrt(float(kRange * kRange) - eye.z * eye.z), 1.0f);
}

TEST_F(ConeOnSampleLevel, TintAgreesWithTheTownsmansSightAtFullRangeByTheLantern)
{
    Load(SampleNightLevel::kLevelName);
    for (const View& view : kViews) {
        SCOPED_TRACE(view.zoom);
        CheckView(view);
    }
    // The lantern lies at the gaze's sample point: the full range.
    EXPECT_GT(radius, 0.9f * std::sqrt(float(kRange * kRange) - eye.z * eye.z));
}

} // namespace
