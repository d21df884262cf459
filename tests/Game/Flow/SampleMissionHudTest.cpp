// Our sample mission's head-up display in the run loop, clicked with the mouse through the input
// queue: a click on the portrait selects the member, a click on an action button sets the mode
// that the order dispatcher then works in, the zoom buttons zoom out and back in, and a click on
// the portrait panel or the bottom strip between their buttons orders no walk to the ground
// hidden under them; and what it draws, pictures that tell the members and their modes apart.
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Posse/MWElementActorPC.h"
#include "Profile/MWPlayerProfileManager.h"
#include "ResourceBuilder/UiPictureGroups.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleLayout.h"
#include "UI/MWMinimap.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/UI/VCFrameWnd.h"
#include "VCLIBNG/UI/VCWidget.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/SampleMissionFixture.h"
#include "support/SdlEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace missionrun;

// Frames between two clicks: far enough apart that the second is no double click.
constexpr uint32_t kClickGap = 25;

class SampleMissionHudTest : public SampleMissionFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartSampleHudServices("samplehud_"));
    }

    // Moves the pointer to the screen point with relative motion and clicks there.
    void ClickAt(const VCGeoPoint2D& at)
    {
        const VCGeoPoint2D now = input->GetCursorPoint();
        input->PushSdlEvent(Motion(static_cast<int32_t>(std::lround(at.x - now.x)),
                                   static_cast<int32_t>(std::lround(at.y - now.y))));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    }
    // The middle of a widget's box.
    static VCGeoPoint2D Middle(const VCWidget& widget)
    {
        const VCGeoBoundingBox2D& box = widget.GetBox();
        return VCGeoPoint2D((box.min.x + box.max.x) / 2.0f, (box.min.y + box.max.y) / 2.0f);
    }
};

TEST_F(SampleMissionHudTest, PortraitActionButtonAndZoomButtons)
{
    MWGame& g = MissionRunFixture::Make(SampleLayout::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    bool selected = false;
    uint16_t hudMode = 0;
    uint16_t dispatcherMode = 0;
    float zoomedOut = 0.0f;
    float zoomedIn = 0.0f;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        const uint32_t f = game.framesRun;
        if (f == 2) ClickAt(Middle(game.selectionButtons[0]));
        if (f == 2 + kClickGap) {
            selected = world.selection.GetCount() == 1 &&
                       *world.selection.GetAt(0) == world.GetMember(MWEngine::kBitBrannock) &&
                       game.panelMember == 1;
            ClickAt(Middle(game.actionButtons[0]));
        }
        if (f == 4 + kClickGap) {
            hudMode = game.actionType;
            dispatcherMode = world.currentActionMode;
        }
        if (f == 2 + 2 * kClickGap) ClickAt(Middle(game.zoomOutButton));
        if (f == 2 + 4 * kClickGap) {
            zoomedOut = world.zoom;
            ClickAt(Middle(game.zoomInButton));
        }
        if (f == 2 + 6 * kClickGap) {
            zoomedIn = world.zoom;
            QuitRequested = true;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_TRUE(selected);
    EXPECT_EQ(hudMode, 1);
    EXPECT_EQ(dispatcherMode, 1);
    EXPECT_LT(zoomedOut, 1.0f);
    EXPECT_EQ(zoomedIn, 1.0f);
}

bool Overlap(const VCGeoBoundingBox2D& a, const VCGeoBoundingBox2D& b)
{
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The map window is drawn first, under the head-up display's other windows: the closed map and
// the open one lie clear of every widget of the bottom strip, the portrait panel and the reload
// window, and the open map's frame shows whole, with nothing drawn over it.
TEST_F(SampleMissionHudTest, TheMapAndItsButtonLieClearOfTheHudsButtons)
{
    MWGame& g = MissionRunFixture::Make(SampleLayout::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    std::vector<uint16_t> shown;
    gEachFrame = [&](MWGame& game) {
        if (game.framesRun == 2) game.minimap.SetExpanded(true, true);
        if (game.framesRun == 4) {
            shown = ScreenPixels(*drawManager, game.minimap.GetLargeBox());
            QuitRequested = true;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    ASSERT_NE(g.minimap.expanded, 0);
    for (const VCFrameWnd* window :
         std::initializer_list<const VCFrameWnd*>{&g.selectionWindow, &g.panel, &g.reloadWindow})
        for (const VCWidget* widget : window->GetWidgets()) {
            const std::u16string& name = widget->GetWidgetText();
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            EXPECT_FALSE(Overlap(widget->GetBox(), g.minimap.GetSmallBox()));
            EXPECT_FALSE(Overlap(widget->GetBox(), g.minimap.GetLargeBox()));
        }
    // The frame laid over the open map, as the screen shows it where it is not transparent.
    VCSurfaceId frame = 0;
    ASSERT_TRUE(resources->GetSurface(MWMinimap::kFrameResource, 2, frame));
    VCViewport picture;
    ASSERT_TRUE(drawManager->LockViewport(frame, picture, kVCLockRead));
    const auto width =
        static_cast<uint16_t>(g.minimap.GetLargeBox().max.x - g.minimap.GetLargeBox().min.x);
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(shown.size(), size_t{picture.width} * picture.height);
    int covered = 0, framePixels = 0;
    for (uint16_t y = 0; y < picture.height; ++y)
        for (uint16_t x = 0; x < picture.width; ++x) {
            const uint16_t pixel = picture.GetPixel(x, y);
            if (pixel == picture.colorKey) continue;
            ++framePixels;
            covered += shown[size_t{y} * width + x] != pixel;
        }
    drawManager->ReleaseViewport(picture);
    EXPECT_GT(framePixels, 0);
    EXPECT_EQ(covered, 0) << "of " << framePixels << " pixels of the map's frame";
}

// A mission of two: the two members' buttons show their portraits, and the four absent members'
// (disabled) buttons all show the same empty slot, which is neither member's portrait.
TEST_F(SampleMissionHudTest, AbsentMembersShowAnEmptySlot)
{
    MWGame& g = MissionRunFixture::Make(SampleLayout::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    std::array<std::vector<uint16_t>, 6> shown;
    gEachFrame = [&](MWGame& game) {
        if (game.framesRun == 3) {
            // Inside the pictures' transparent corners, where the level shows through, and below
            // the quick-action buttons that reach a few rows into the portraits' tops.
            for (size_t i = 0; i < shown.size(); ++i) {
                const VCGeoBoundingBox2D& box = game.selectionButtons[i].GetBox();
                shown[i] = ScreenPixels(
                    *drawManager, VCGeoBoundingBox2D(box.min.Plus(VCGeoPoint2D(2.0f, 8.0f)),
                                                     box.max.Minus(VCGeoPoint2D(2.0f, 2.0f))));
            }
            QuitRequested = true;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    std::vector<size_t> present, absent;
    for (size_t i = 0; i < shown.size(); ++i)
        (g.engine->IsMemberPresent(MWEngine::kPosseBits[i]) ? present : absent).push_back(i);
    ASSERT_EQ(present.size(), 2u);
    ASSERT_EQ(absent.size(), 4u);
    for (size_t i : absent) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(g.selectionButtons[i].IsEnabled());
        ASSERT_FALSE(shown[i].empty());
        EXPECT_TRUE(shown[i] == shown[absent.front()]) << "a portrait where none belongs";
    }
    for (size_t i : present) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(g.selectionButtons[i].IsEnabled());
        EXPECT_FALSE(shown[i] == shown[absent.front()]) << "no portrait";
    }
    EXPECT_FALSE(shown[present[0]] == shown[present[1]]);
}

// The point of a window's box nearest its middle that is drawn (as `drawn` says, from the box's
// corner) and clear of every widget of the window; none when there is no such point.
std::optional<VCGeoPoint2D> BetweenWidgets(VCFrameWnd& window,
                                           const std::function<bool(uint16_t, uint16_t)>& drawn)
{
    constexpr float kClear = 3.0f;
    const VCGeoBoundingBox2D box = window.GetBox();
    const VCGeoPoint2D middle((box.min.x + box.max.x) / 2.0f, (box.min.y + box.max.y) / 2.0f);
    std::optional<VCGeoPoint2D> found;
    for (float y = box.min.y + kClear; y <= box.max.y - kClear; ++y)
        for (float x = box.min.x + kClear; x <= box.max.x - kClear; ++x) {
            const VCGeoPoint2D at(x, y);
            if (found && at.VectorFrom(middle).Length() >= found->VectorFrom(middle).Length())
                continue;
            bool onWidget = false;
            for (const VCWidget* widget : window.GetWidgets()) {
                const VCGeoBoundingBox2D& w = widget->GetBox();
                onWidget = onWidget || (at.x > w.min.x - kClear && at.x < w.max.x + kClear &&
                                        at.y > w.min.y - kClear && at.y < w.max.y + kClear);
            }
            if (!onWidget &&
                drawn(static_cast<uint16_t>(x - box.min.x), static_cast<uint16_t>(y - box.min.y)))
                found = at;
        }
    return found;
}

// A window of the head-up display drawn over the world, and a point on it between its widgets.
struct HudWindowCase {
    const char* what;
    std::optional<VCGeoPoint2D> (*between)(MWGame&, VCDrawManager&, VCResourceManager&);
};

const HudWindowCase kHudWindows[] = {
    // Where the portrait shown is drawn (not the key colour).
    {"the portrait panel",
     [](MWGame& game, VCDrawManager& draw,
        VCResourceManager& resources) -> std::optional<VCGeoPoint2D> {
         VCSurfaceId content = 0;
         const uint32_t shown = game.panel.GetCurrentContent();
         if (shown == 0 || !resources.GetSurface(UiPictureGroups::kPanelContents,
                                                 static_cast<int32_t>(shown - 1), content))
             return std::nullopt;
         VCViewport picture;
         if (!draw.LockViewport(content, picture, kVCLockRead)) return std::nullopt;
         const auto found = BetweenWidgets(game.panel, [&](uint16_t x, uint16_t y) {
             return x < picture.width && y < picture.height &&
                    picture.GetPixel(x, y) != UiPictureGroups::kKey;
         });
         draw.ReleaseViewport(picture);
         return found;
     }},
    {"the bottom strip",
     [](MWGame& game, VCDrawManager&, VCResourceManager&) {
         return BetweenWidgets(game.selectionWindow, [](uint16_t, uint16_t) { return true; });
     }},
};

// With Brannock selected, a click on a window of the head-up display between its buttons takes
// no order to the world (the ground it hides would be walked to): he stays where he is, with no
// destination, frame after frame; a click on the open ground then walks him.
TEST_F(SampleMissionHudTest, AClickOnAWindowBetweenItsButtonsOrdersNoWalk)
{
    for (const HudWindowCase& c : kHudWindows) {
        SCOPED_TRACE(c.what);
        // A fresh mission each time, the last one gone first as the launcher has it.
        game.reset();
        QuitRequested = false;
        MWGame& g = MissionRunFixture::Make(SampleLayout::kLevelName);
        ASSERT_TRUE(g.levelLoaded);
        constexpr uint32_t kHudClick = 2 + kClickGap;
        constexpr uint32_t kGroundClick = kHudClick + 2 * kClickGap;
        bool selected = false;
        std::optional<VCGeoPoint2D> onHud;
        VCGeoPoint2D before;
        bool orderedFromHud = false;
        float movedFromHud = 0.0f;
        bool walkedFromGround = false;
        gEachFrame = [&](MWGame& game) {
            MWEngine& world = *game.engine;
            MWElementActorPC* brannock = world.GetMember(MWEngine::kBitBrannock);
            const uint32_t f = game.framesRun;
            if (brannock == nullptr) {
                QuitRequested = true;
                return;
            }
            if (f == 2) ClickAt(Middle(game.selectionButtons[0]));
            if (f == kHudClick) {
                selected = world.selection.GetCount() == 1 &&
                           *world.selection.GetAt(0) == brannock && game.panelMember == 1 &&
                           !game.panel.IsInTransition();
                onHud = c.between(game, *drawManager, *resources);
                before = brannock->GetPosition();
                if (onHud) ClickAt(*onHud);
            }
            if (f > kHudClick && f < kGroundClick) {
                orderedFromHud = orderedFromHud || brannock->HasDestination();
                movedFromHud =
                    std::max(movedFromHud, brannock->GetPosition().VectorFrom(before).Length());
            }
            if (f == kGroundClick) {
                // Open ground a little to his right, well clear of the head-up display.
                const VCGeoPoint2D at = brannock->GetPosition();
                ClickAt(VCGeoPoint2D(at.x + 60.0f - world.cameraPosition.x,
                                     at.y - world.cameraPosition.y));
            }
            if (f > kGroundClick) walkedFromGround = walkedFromGround || brannock->HasDestination();
            if (f == kGroundClick + kClickGap) QuitRequested = true;
        };
        EXPECT_EQ(g.Run(), MWGame::kQuit);
        gEachFrame = nullptr;
        ASSERT_TRUE(selected);
        ASSERT_TRUE(onHud.has_value()) << "no drawn point between the window's buttons";
        EXPECT_FALSE(orderedFromHud)
            << "a walk ordered from (" << onHud->x << ", " << onHud->y << ")";
        EXPECT_EQ(movedFromHud, 0.0f);
        EXPECT_TRUE(walkedFromGround);
    }
}

size_t Colours(const std::vector<uint16_t>& pixels)
{
    return std::set<uint16_t>(pixels.begin(), pixels.end()).size();
}

// With one member selected, by his key, the strip's portraits and the top-left panel are
// pictures, not flat colours: the panel shows the member and, at each of the five action
// buttons' places, a picture of its own; Brannock's panel and Parson's differ in a picture, not
// in one colour swapped for another.
TEST_F(SampleMissionHudTest, PortraitsPanelAndActionPlacesArePictures)
{
    MWGame& g = MissionRunFixture::Make(SampleLayout::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    // Brannock then Parson: their keys and panel contents.
    const std::array<SDL_Scancode, 2> keys = {SDL_SCANCODE_1, SDL_SCANCODE_3};
    const std::array<uint16_t, 2> contents = {1, 2};
    struct Shown {
        std::vector<uint16_t> panel;
        std::array<std::vector<uint16_t>, 5> places;
        std::array<std::vector<uint16_t>, 2> portraits;
    };
    std::array<Shown, 2> shown;
    size_t member = 0;
    bool pressed = false;
    int steady = 0;
    gEachFrame = [&](MWGame& game) {
        if (member == keys.size() || game.framesRun > 600) {
            QuitRequested = true;
            return;
        }
        if (!pressed) {
            input->PushSdlEvent(Key(SDL_KEYDOWN, keys[member]));
            input->PushSdlEvent(Key(SDL_KEYUP, keys[member]));
            pressed = true;
            steady = 0;
            return;
        }
        // Read once the panel shows the member's content and its change of picture is over.
        if (game.panelMember != contents[member] || game.panel.transition != 0) return;
        if (++steady < 2) return;
        const VCGeoBoundingBox2D panel(0.0f, 0.0f, 180.0f, 118.0f);
        Shown& now = shown[member];
        now.panel = ScreenPixels(*drawManager, panel);
        for (size_t i = 0; i < now.places.size(); ++i) {
            // The button's box, which lies inside the panel.
            const VCGeoBoundingBox2D& box = game.actionButtons[i].GetBox();
            now.places[i] = ScreenPixels(*drawManager, box);
        }
        for (size_t i = 0; i < now.portraits.size(); ++i) {
            // Below the quick-action buttons that reach into the portraits' tops.
            const VCGeoBoundingBox2D& box = game.selectionButtons[i].GetBox();
            now.portraits[i] = ScreenPixels(
                *drawManager, VCGeoBoundingBox2D(box.min.Plus(VCGeoPoint2D(2.0f, 8.0f)),
                                                 box.max.Minus(VCGeoPoint2D(2.0f, 2.0f))));
        }
        ++member;
        pressed = false;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    ASSERT_EQ(member, keys.size()) << "the panel never showed the selected member";
    for (size_t m = 0; m < shown.size(); ++m) {
        SCOPED_TRACE(m);
        EXPECT_GE(Colours(shown[m].panel), 24u);
        for (size_t i = 0; i < shown[m].places.size(); ++i)
            EXPECT_GE(Colours(shown[m].places[i]), 6u) << "action " << i + 1;
        for (size_t i = 0; i < shown[m].portraits.size(); ++i)
            EXPECT_GE(Colours(shown[m].portraits[i]), 12u) << "portrait " << i;
    }
    // Where the two panels differ, each shows many colours: a different picture.
    std::array<std::vector<uint16_t>, 2> differing;
    ASSERT_EQ(shown[0].panel.size(), shown[1].panel.size());
    for (size_t p = 0; p < shown[0].panel.size(); ++p)
        if (shown[0].panel[p] != shown[1].panel[p])
            for (size_t m = 0; m < 2; ++m) differing[m].push_back(shown[m].panel[p]);
    EXPECT_GE(Colours(differing[0]), 12u);
    EXPECT_GE(Colours(differing[1]), 12u);
}

} // namespace
