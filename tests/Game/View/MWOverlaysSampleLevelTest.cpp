// The overlay pictures on our sample level: the selection mark under the posse member (and his
// own highlight when selected), a ground mark, a tooltip icon and the beacon, drawn by the frame pass from the sample's own resource file
// at three zooms and read back from the screen. Each shows around its own point and nowhere else:
// the rest of the frame is the frame drawn without them.
#include "Posse/MWElementActorPC.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleLayout.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "View/MWTitBit.h"
#include "support/SampleSuiteFolder.h"
#include "support/World/FramePassSupport.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using L = SampleLayout;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Open ground of the yard in front of the building, right of the member: a ground mark, a shot
// mark and the beacon.
const VCGeoPoint2D kGroundMark(L::kMemberX + 70.0f, L::kMemberY + 40.0f);
const VCGeoPoint2D kShotMark(L::kMemberX + 150.0f, L::kMemberY + 40.0f);
const VCGeoPoint2D kBeacon(L::kMemberX + 110.0f, L::kMemberY + 110.0f);

struct View {
    float zoom;
    VCGeoPoint2D camera;
};
// Each view shows the member and the three points.
const View kViews[] = {{1.0f, {L::kMemberX - 250.0f, L::kMemberY - 200.0f}},
                       {0.5f, {L::kMemberX - 600.0f, L::kMemberY - 450.0f}},
                       {2.0f, {L::kMemberX - 60.0f, L::kMemberY - 100.0f}}};

// A level box round a point: left, up, right, down.
struct Reach {
    float left, up, right, down;
};

class OverlaysOnSampleLevel : public frametest::FrameFixture {
protected:
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        SampleSuiteFolder::Enter("overlays_sample_level");
    }
    static void TearDownTestSuite() { SampleSuiteFolder::Leave(); }
    void TearDown() override
    {
        FrameFixture::TearDown();
        resources.reset();
        VCSimpleVirtualMachine::Shutdown();
    }

    // The sample level on a 640 x 480 screen with the overlay pictures of its resource file.
    void Load()
    {
        MakeWorld(kWidth, kHeight);
        ASSERT_TRUE(engine->LoadLevel(L::kLevelName));
        resources = std::make_unique<VCResourceManager>();
        ASSERT_TRUE(resources->LoadResourceFile("Data\\Interface\\default.res"));
        ASSERT_TRUE(engine->LoadOverlayResources(resources.get()));
        for (MWElement* element : engine->elementList)
            if (auto* pc = dynamic_cast<MWElementActorPC*>(element)) member = pc;
        ASSERT_NE(member, nullptr);
    }
    std::vector<uint16_t> Draw(const View& view)
    {
        engine->cameraPosition = view.camera;
        engine->zoom = view.zoom;
        engine->backgroundValid = 0;
        engine->DrawFrame(input);
        return ReadMapArea();
    }
    void ShowOverlays()
    {
        engine->selection.AddTail(member);
        engine->groundMarks.AddMark(kGroundMark, 0);
        engine->titBits.Add(MWVector3D(kShotMark.x, kShotMark.y, 0), 0, MWTitBit::kShotMark,
                            nullptr, 0, nullptr, false, 0);
        engine->beacon.Place(MWVector3D(kBeacon.x, kBeacon.y, 0), 0, nullptr);
        engine->beacon.SetActive(true);
    }
    void HideOverlays()
    {
        engine->selection.RemoveAll();
        engine->groundMarks.marks.clear();
        engine->titBits.icons.clear();
        engine->beacon.SetActive(false);
    }
    // The screen box of a level box round a point, clipped to the map area.
    static void ScreenBox(const View& view, const VCGeoPoint2D& p, const Reach& r, int box[4])
    {
        const int mapHeight = kHeight - static_cast<int>(MWEngine::kHudHeight);
        box[0] = std::max(0, static_cast<int>((p.x - r.left - view.camera.x) * view.zoom));
        box[1] = std::max(0, static_cast<int>((p.y - r.up - view.camera.y) * view.zoom));
        box[2] = std::min(kWidth, static_cast<int>((p.x + r.right - view.camera.x) * view.zoom));
        box[3] = std::min(mapHeight, static_cast<int>((p.y + r.down - view.camera.y) * view.zoom));
    }

    std::unique_ptr<VCResourceManager> resources;
    MWElementActorPC* member = nullptr;
};

TEST_F(OverlaysOnSampleLevel, EachShowsAroundItsPointAndNowhereElseAtEachZoom)
{
    Load();
    const VCGeoPoint2D memberPoint = member->sprite->GetPosition();
    const struct {
        const char* name;
        VCGeoPoint2D point;
        Reach reach;
    } overlays[] = {
        {"selection mark", memberPoint, {40, 12, 40, 30}},
        // A selected member's own picture changes too (his highlight).
        {"selected member", VCGeoPoint2D(memberPoint.x, memberPoint.y - 40.0f), {30, 40, 30, 28}},
        {"ground mark", kGroundMark, {30, 25, 30, 25}},
        {"shot mark", kShotMark, {25, 40, 25, 25}},
        {"beacon", kBeacon, {30, 70, 30, 30}},
    };
    for (const View& view : kViews) {
        SCOPED_TRACE(view.zoom);
        HideOverlays();
        const std::vector<uint16_t> plain = Draw(view);
        ASSERT_EQ(Draw(view), plain) << "a frame without overlays is drawn the same again";
        ShowOverlays();
        const std::vector<uint16_t> shown = Draw(view);
        std::vector<bool> inBox(plain.size(), false);
        for (const auto& overlay : overlays) {
            int box[4];
            ScreenBox(view, overlay.point, overlay.reach, box);
            int changed = 0;
            for (int y = box[1]; y < box[3]; ++y)
                for (int x = box[0]; x < box[2]; ++x) {
                    const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
                    changed += shown[i] != plain[i] ? 1 : 0;
                    inBox[i] = true;
                }
            EXPECT_GT(changed, 0) << overlay.name;
        }
        int elsewhere = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            elsewhere += !inBox[i] && shown[i] != plain[i] ? 1 : 0;
        EXPECT_EQ(elsewhere, 0);
    }
}

} // namespace
