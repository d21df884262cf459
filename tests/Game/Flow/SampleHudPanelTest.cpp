// Our sample's portrait panel in the first mission, drawn on its own over a flat colour while one
// member, then another, then both together, then one again and then nobody are selected: nothing
// of it shows outside its box but the reload window; with one member, each action button lies where the
// panel's picture shows it, in the same look; with the group, the buttons under the group's
// picture show nothing of themselves. In the town, with all six selected, none of the buttons
// lies over one of the group picture's faces while that picture comes in.
#include "Flow/MWGame.h"
#include "Flow/MWGameHudTables.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleHudPictures.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleTownLevel.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/SampleMissionFixture.h"
#include "support/SdlEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace missionrun;

// A colour none of the head-up display's pictures uses, laid under the panel.
constexpr uint16_t kGround = 0xF81F;
// The screen's corner read back: the panel and well beyond its edges.
const VCGeoBoundingBox2D kCorner(0.0f, 0.0f, 260.0f, 180.0f);
// Frames a selection's panel stays unchanged before it counts as shown.
constexpr int kSettle = 20;
constexpr uint32_t kLastFrame = 1500;

bool Inside(const VCGeoBoundingBox2D& box, float x, float y)
{
    return x >= box.min.x && x < box.max.x && y >= box.min.y && y < box.max.y;
}

bool Overlap(const VCGeoBoundingBox2D& a, const VCGeoBoundingBox2D& b)
{
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// One step of the walk: what the player does, then what the panel shows once it is done.
struct Step {
    const char* what;
    std::function<void(MWGame&, VCThreadedInput&)> act;
    std::function<bool(const MWGame&)> done;
};

void Press(VCThreadedInput& input, SDL_Scancode key)
{
    input.PushSdlEvent(Key(SDL_KEYDOWN, key));
    input.PushSdlEvent(Key(SDL_KEYUP, key));
}

const std::vector<Step>& Walk()
{
    static const std::vector<Step> steps = {
        {"Brannock by his key", [](MWGame&, VCThreadedInput& in) { Press(in, SDL_SCANCODE_1); },
         [](const MWGame& g) { return g.panelMember == 1 && g.actionType == 0; }},
        {"Brannock's first mode, with its reload window",
         [](MWGame&, VCThreadedInput& in) { Press(in, SDL_SCANCODE_A); },
         [](const MWGame& g) { return g.actionType == 1 && g.reloadPicture != 0; }},
        {"Parson by his key", [](MWGame&, VCThreadedInput& in) { Press(in, SDL_SCANCODE_3); },
         [](const MWGame& g) { return g.panelMember == 2; }},
        // What a box drag round both leaves.
        {"Brannock and Parson together",
         [](MWGame& g, VCThreadedInput&) {
             g.engine->SelectByMask(MWEngine::kBitBrannock | MWEngine::kBitParson);
         },
         [](const MWGame& g) { return g.panelMember == 39; }},
        {"Brannock alone again", [](MWGame&, VCThreadedInput& in) { Press(in, SDL_SCANCODE_1); },
         [](const MWGame& g) { return g.panelMember == 1; }},
        // The buttons fade out on their own once the panel's picture is gone.
        {"nobody",
         [](MWGame& g, VCThreadedInput&) { g.engine->SelectByMask(MWEngine::kSelectNone); },
         [](const MWGame& g) {
             return g.panelMember == 0 && g.panel.GetCurrentContent() == 0 &&
                    std::all_of(g.actionButtons.begin(), g.actionButtons.end(),
                                [](const auto& b) { return b.renderer.fadeDone != 0; });
         }},
    };
    return steps;
}

class SampleHudPanelTest : public SampleMissionFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartSampleHudServices("samplehudpanel_")); }

    // The panel and the reload window drawn again over a flat ground, as the frame's draw has
    // them; the screen's corner read back.
    std::vector<uint16_t> DrawnAlone(MWGame& game)
    {
        drawManager->Fill(kVCScreenSurfaceId, &kCorner, kGround, 0);
        game.panel.Draw();
        game.reloadWindow.Draw();
        return ScreenPixels(*drawManager, kCorner);
    }

    // Plays the walk in the first mission; `each` sees every frame from the first step on, with
    // the step under way and whether its panel is shown and settled.
    void PlayWalk(const std::function<void(MWGame&, size_t, bool)>& each)
    {
        MWGame& g = MissionRunFixture::Make(SampleLayout::kLevelName);
        ASSERT_TRUE(g.levelLoaded);
        size_t step = 0;
        bool acted = false;
        int settled = 0;
        gEachFrame = [&](MWGame& game) {
            if (step == Walk().size() || game.framesRun > kLastFrame) {
                QuitRequested = true;
                return;
            }
            if (game.framesRun < 2) return;
            if (!acted) {
                Walk()[step].act(game, *input);
                acted = true;
                settled = 0;
            }
            const bool shown = Walk()[step].done(game) && !game.panel.IsInTransition();
            settled = shown ? settled + 1 : 0;
            each(game, step, settled >= kSettle);
            if (settled >= kSettle) {
                ++step;
                acted = false;
            }
        };
        EXPECT_EQ(g.Run(), MWGame::kQuit);
        gEachFrame = nullptr;
        ASSERT_EQ(step, Walk().size()) << "the panel never showed: " << Walk()[step].what;
    }
};

// Every frame of the walk, transitions included: around the panel's box only the reload window,
// while it is shown, is drawn.
TEST_F(SampleHudPanelTest, NothingOfThePanelShowsOutsideItsBox)
{
    size_t frames = 0;
    size_t strayFrames = 0;
    std::string first;
    PlayWalk([&](MWGame& game, size_t step, bool) {
        const VCGeoBoundingBox2D panel = game.panel.GetBox();
        const std::optional<VCGeoBoundingBox2D> reload =
            game.reloadWindow.IsShown() ? std::optional(game.reloadWindow.GetBox()) : std::nullopt;
        const std::vector<uint16_t> shown = DrawnAlone(game);
        const auto width = static_cast<size_t>(kCorner.max.x - kCorner.min.x);
        size_t stray = 0;
        std::ostringstream where;
        for (size_t i = 0; i < shown.size(); ++i) {
            const float x = static_cast<float>(i % width);
            const float y = static_cast<float>(i / width);
            if (shown[i] == kGround || Inside(panel, x, y) || (reload && Inside(*reload, x, y)))
                continue;
            if (stray++ == 0) where << "(" << x << ", " << y << ")";
        }
        ++frames;
        if (stray == 0) return;
        if (strayFrames++ == 0)
            first = std::string(Walk()[step].what) + ", frame " + std::to_string(game.framesRun) +
                    ": " + std::to_string(stray) + " pixels, the first at " + where.str();
    });
    EXPECT_GT(frames, Walk().size() * kSettle);
    EXPECT_EQ(strayFrames, 0u) << "drawn outside the panel in " << strayFrames << " of " << frames
                               << " frames; " << first;
}

// The pixels of a widget's picture in one look that are not transparent, against the screen's
// corner: how many differ, of how many.
std::pair<size_t, size_t> Differing(VCDrawManager& draw, VCResourceManager& resources,
                                    const MWGame::ActionButton& button, uint32_t look,
                                    const std::vector<uint16_t>& shown)
{
    VCSurfaceId surface = 0;
    if (!resources.GetSurface(button.renderer.resourceId, static_cast<int32_t>(look), surface))
        return {1, 0};
    VCViewport picture;
    if (!draw.LockViewport(surface, picture, kVCLockRead)) return {1, 0};
    const VCGeoBoundingBox2D& box = button.GetBox();
    const auto width = static_cast<size_t>(kCorner.max.x - kCorner.min.x);
    size_t differing = 0;
    size_t opaque = 0;
    for (uint16_t y = 0; y < picture.height; ++y)
        for (uint16_t x = 0; x < picture.width; ++x) {
            const uint16_t pixel = picture.GetPixel(x, y);
            if (pixel == picture.colorKey) continue;
            ++opaque;
            const auto sx = static_cast<size_t>(box.min.x) + x;
            const auto sy = static_cast<size_t>(box.min.y) + y;
            differing +=
                sx >= width || sy * width + sx >= shown.size() || shown[sy * width + sx] != pixel;
        }
    draw.ReleaseViewport(picture);
    return {differing, opaque};
}

// Once a selection's panel is shown: with one member, each of the five buttons lies inside the
// panel and the panel's picture shows it where it is, in its look (a refused mode's button in
// the usable look, as the member's picture has it); with the group, drawing the buttons under
// the group's picture changes no pixel of the panel; with nobody, nothing is drawn.
TEST_F(SampleHudPanelTest, ButtonsLieWhereThePanelShowsThemAndTheGroupHidesThem)
{
    size_t singles = 0;
    size_t groups = 0;
    size_t nobody = 0;
    PlayWalk([&](MWGame& game, size_t step, bool settled) {
        if (!settled) return;
        SCOPED_TRACE(Walk()[step].what);
        const VCGeoBoundingBox2D panel = game.panel.GetBox();
        if (game.panelMember == 39) {
            ++groups;
            ASSERT_TRUE(game.panel.AreItemsShown());
            const std::vector<uint16_t> withButtons = DrawnAlone(game);
            game.panel.itemsShown = 0;
            const std::vector<uint16_t> without = DrawnAlone(game);
            game.panel.itemsShown = 1;
            const auto width = static_cast<size_t>(kCorner.max.x - kCorner.min.x);
            size_t showing = 0;
            for (size_t i = 0; i < withButtons.size(); ++i)
                showing +=
                    Inside(panel, static_cast<float>(i % width), static_cast<float>(i / width)) &&
                    withButtons[i] != without[i];
            EXPECT_EQ(showing, 0u) << "pixels of the buttons show through the group's picture";
            return;
        }
        if (game.panelMember == 0) {
            // The buttons have faded out with the picture: nothing is left.
            ++nobody;
            const std::vector<uint16_t> shown = DrawnAlone(game);
            EXPECT_EQ(static_cast<size_t>(std::count(shown.begin(), shown.end(), kGround)),
                      shown.size());
            return;
        }
        ++singles;
        const std::vector<uint16_t> shown = DrawnAlone(game);
        for (size_t i = 0; i < game.actionButtons.size(); ++i) {
            MWGame::ActionButton& button = game.actionButtons[i];
            SCOPED_TRACE(i + 1);
            const VCGeoBoundingBox2D& box = button.GetBox();
            EXPECT_TRUE(box.min.x >= panel.min.x && box.min.y >= panel.min.y &&
                        box.max.x <= panel.max.x && box.max.y <= panel.max.y)
                << "(" << box.min.x << ", " << box.min.y << ")-(" << box.max.x << ", " << box.max.y
                << ")";
            const uint32_t look = button.IsEnabled() ? button.GetVisualState() : 1u;
            const auto [differing, opaque] =
                Differing(*drawManager, *resources, button, look, shown);
            EXPECT_GT(opaque, 0u);
            EXPECT_EQ(differing, 0u) << "of " << opaque << " pixels of look " << look;
        }
    });
    EXPECT_EQ(singles, 4u);
    EXPECT_EQ(groups, 1u);
    EXPECT_EQ(nobody, 1u);
}

// The town's six selected together by the select-all key: on every frame from the group's
// picture coming in until it has settled, while the action buttons may still show through it,
// none of them lies over one of the six faces the picture shows.
TEST_F(SampleHudPanelTest, TheSixFacesLieClearOfTheActionButtons)
{
    MWGame& g = MissionRunFixture::Make(SampleTownLevel::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    const std::array<SampleBox, 6> faces = SampleHudPictures::GroupFaces();
    bool pressed = false;
    size_t frames = 0;
    int settled = 0;
    size_t overlaps = 0;
    std::string first;
    gEachFrame = [&](MWGame& game) {
        if (game.framesRun > kLastFrame || settled >= kSettle) {
            QuitRequested = true;
            return;
        }
        if (game.framesRun < 2) return;
        if (!pressed) {
            Press(*input, SDL_SCANCODE_Z);
            pressed = true;
            return;
        }
        if (game.panelMember != 39) return;
        ++frames;
        settled = game.panel.IsInTransition() ? 0 : settled + 1;
        const VCGeoPoint2D corner = game.panel.GetBox().min;
        for (size_t i = 0; i < game.actionButtons.size(); ++i) {
            const VCGeoBoundingBox2D& button = game.actionButtons[i].GetBox();
            for (size_t f = 0; f < faces.size(); ++f) {
                const VCGeoBoundingBox2D face(corner.x + faces[f].x0, corner.y + faces[f].y0,
                                              corner.x + faces[f].x1, corner.y + faces[f].y1);
                if (Overlap(button, face) && overlaps++ == 0)
                    first = "button " + std::to_string(i + 1) + " over face " +
                            std::to_string(f + 1) + " at frame " + std::to_string(game.framesRun);
            }
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    gEachFrame = nullptr;
    EXPECT_EQ(g.selectionMask, hud::kAllMembers);
    EXPECT_GE(settled, kSettle) << "the group's picture never settled";
    EXPECT_GT(frames, 0u);
    EXPECT_EQ(overlaps, 0u) << "the first: " << first;
}

} // namespace
