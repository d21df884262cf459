// The portrait panel on real pictures: which contents it refuses, the zoom-and-fade between two
// contents and away to nothing with the items' fades, the mouth openings, the flash, the
// latching button of the special contents, and its save block in both layouts, cut short or
// holding values no panel can have.
#include "VCLIBNG/UI/VCFramePannelFX.h"

#include "ResourceBuilder/ResourceFileWriter.h"
#include "ResourceBuilder/UiPictureGroups.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/UI/VCUIRendererAlphaConstant.h"
#include "VCLIBNG/UI/VCWidgetButton.h"
#include "support/ReportCollector.h"
#include "support/ResourceGLFixture.h"
#include "support/UI/WidgetInput.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Groups = UiPictureGroups;
using Item = VCWidgetButton<VCUIRendererAlphaConstant>;

// The panel's pictures and its box share this size, so a picture pixel and a box offset are the
// same thing.
constexpr uint16_t kWidth = 40;
constexpr uint16_t kHeight = 30;
constexpr float kLeft = 100.0f;
constexpr float kTop = 50.0f;
// Six portraits, then the released, hover, pressed and disabled looks.
constexpr uint32_t kCount = Groups::kPortraits + 4;
// Contents are numbered from 1, and 0 means nothing is shown. With six portraits kCount is 10, so
// the portraits are 1 to 6 and the special looks are 7, 8, 9 and 10.
constexpr uint32_t kReleased = kCount - 3;
constexpr uint32_t kHover = kCount - 2;
constexpr uint32_t kPressed = kCount - 1;
constexpr uint32_t kDisabled = kCount;

// Public, so the case tables' set-up steps can drive it.
class PanelTest : public ResourceGLFixture {
public:
    // The pictures are written to a resource file and loaded back before anything is created from
    // them. The surface of 200 x 150 leaves room for the whole panel, which covers 100 to 140
    // across and 50 to 80 down.
    void SetUp() override
    {
        ResourceGLFixture::SetUp();
        ResourceFileWriter writer;
        ASSERT_TRUE(Groups::AddAll(writer, kWidth, kHeight, 10, 10));
        ASSERT_TRUE(writer.WriteFile("panel.res"));
        ASSERT_TRUE(resources->LoadResourceFile("panel.res"));
        target = draw->CreateSurface(200, 150, 0);
        panel = MakePanel();
        ASSERT_TRUE(panel->IsCreated());
        for (size_t i = 0; i < items.size(); ++i) {
            const float x = 8.0f + 10.0f * static_cast<float>(i);
            // Only the corner is given, as min and max are the same point. The corners are offsets
            // from the panel's own, at 8, 18 and 28 across.
            ASSERT_TRUE(items[i].Setup(u"", VCGeoBoundingBox2D(x, 8.0f, x, 8.0f), 0,
                                       Groups::kButtonLooks, resources.get()));
            panel->AddItem(items[i]);
        }
        panel->SetDrawTarget(target);
    }
    void TearDown() override
    {
        // The panel was created from the fixture's resources, so it goes before the fixture takes
        // them down.
        panel.reset();
        ResourceGLFixture::TearDown();
    }

    // A panel from here has no items and no draw target; SetUp adds both to its own panel only.
    // Tests that replace the panel or make a second one work without them.
    std::unique_ptr<VCFramePannelFX> MakePanel()
    {
        auto made = std::make_unique<VCFramePannelFX>();
        EXPECT_TRUE(made->CreateEx(u"Upper Pannel",
                                   VCGeoBoundingBox2D(kLeft, kTop, kLeft + kWidth, kTop + kHeight),
                                   7, Groups::kPanelContents, resources.get()));
        return made;
    }

    // Draws until the transition has ended; the frames it took.
    int Settle()
    {
        int frames = 0;
        // The cap keeps a transition that never ends from hanging the test; the check after the
        // loop then reports it.
        while (panel->IsInTransition() && frames < 1000) {
            panel->Draw();
            ++frames;
        }
        EXPECT_FALSE(panel->IsInTransition());
        return frames;
    }
    // A fatal failure in here returns only from this helper, so the calling test carries on after
    // it.
    void ShowSettled(uint32_t content)
    {
        ASSERT_TRUE(panel->ShowContent(content));
        Settle();
        ASSERT_EQ(panel->GetCurrentContent(), content);
    }

    // The target's pixel at (x, y) from the panel's corner.
    uint16_t Pixel(int x, int y)
    {
        // The viewport covers the whole target, so the panel's corner is added to the offsets. The
        // lock is for reading and is given back before the pixel is returned.
        VCViewport view;
        EXPECT_TRUE(draw->LockViewport(target, view, kVCLockRead));
        const uint16_t pixel =
            view.GetPixel(static_cast<uint16_t>(kLeft + x), static_cast<uint16_t>(kTop + y));
        draw->ReleaseViewport(view);
        return pixel;
    }
    uint16_t Centre() { return Pixel(kWidth / 2, kHeight / 2); }

    VCSurfaceId target = 0;
    std::array<Item, 3> items;
    std::unique_ptr<VCFramePannelFX> panel;
};

TEST_F(PanelTest, RefusedContents)
{
    // The before step brings a new panel into the wanted state, content is then asked for, and
    // shown is the answer ShowContent must give.
    struct Case {
        const char* what;
        std::function<void(PanelTest&)> before;
        uint32_t content;
        bool shown;
    };
    const Case cases[] = {
        {"the current content while nothing runs", [](PanelTest& t) { t.ShowSettled(2); }, 2,
         false},
        {"a special content over a special one", [](PanelTest& t) { t.ShowSettled(kReleased); },
         kHover, false},
        {"the content already waiting",
         [](PanelTest& t) {
             // Here 2 is current and 5 is next, so asking for 5 again must change nothing.
             t.ShowSettled(2);
             t.panel->ShowContent(5);
         },
         5, false},
        {"the content fading in", [](PanelTest& t) { t.panel->ShowContent(3); }, 3, false},
        {"a content beyond the resource", [](PanelTest&) {}, kCount + 1, false},
        {"a special content over nothing", [](PanelTest&) {}, kReleased, true},
        {"a portrait over a special content", [](PanelTest& t) { t.ShowSettled(kReleased); }, 2,
         true},
        {"the content fading out",
         [](PanelTest& t) {
             // The same state as the waiting case, but asking for 2. A settled 2 is refused, while
             // a 2 that is on its way out may be called back.
             t.ShowSettled(2);
             t.panel->ShowContent(5);
         },
         2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new panel for each case, so no content or running transition carries over from the one
        // before.
        panel = MakePanel();
        c.before(*this);
        // Taken after the set-up step and before the call under test, so a refused call can be
        // shown to leave the content, the waiting content and the fade alone.
        const uint32_t current = panel->GetCurrentContent();
        const uint32_t next = panel->GetNextContent();
        const float fade = panel->fade;
        EXPECT_EQ(panel->ShowContent(c.content), c.shown);
        if (!c.shown) {
            EXPECT_EQ(panel->GetCurrentContent(), current);
            EXPECT_EQ(panel->GetNextContent(), next);
            EXPECT_EQ(panel->fade, fade);
        }
    }
}

TEST_F(PanelTest, SwitchingFadesTheOldContentOutFasterAndFasterWhileTheNewFadesIn)
{
    panel->SetItemsShown(true, false);
    ShowSettled(2);
    EXPECT_EQ(panel->fade, 256.0f);
    ASSERT_TRUE(panel->ShowContent(5));
    // The zoom doubles as the amount the fade loses per frame. It starts at 20 here and grows by 5
    // percent with each draw.
    EXPECT_EQ(panel->zoom, 20.0f);
    float fade = 256.0f;
    float zoom = 20.0f;
    int frames = 0;
    // Repeats the panel's own float arithmetic in the same order, which is why the fades can be
    // compared for exact equality.
    while (fade >= 0.0f) {
        ASSERT_TRUE(panel->IsInTransition());
        EXPECT_EQ(panel->GetCurrentContent(), 2u);
        EXPECT_EQ(panel->GetNextContent(), 5u);
        panel->Draw();
        // The items cross-fade along with the contents.
        EXPECT_EQ(items[0].renderer.crossFadeProgress, static_cast<int>(fade) / 8 * 100 / 32);
        // The fade drops before the zoom grows, so the first frame takes off exactly 20.
        fade -= zoom;
        zoom *= 1.05f;
        ++frames;
        // On the frame that goes below zero the panel has already made 5 current and put its fade
        // back to 256, so there is nothing to compare.
        if (fade >= 0.0f) {
            EXPECT_EQ(panel->fade, fade) << frames;
        }
    }
    // Ten frames take off about 251.6 and leave about 4.4; the eleventh step is larger than that
    // and ends the switch.
    EXPECT_EQ(frames, 11); // 20 + 21 + 22.05 ... passes 256 on the eleventh frame
    EXPECT_FALSE(panel->IsInTransition());
    EXPECT_EQ(panel->GetCurrentContent(), 5u);
    EXPECT_EQ(panel->GetNextContent(), 0u);
    EXPECT_EQ(panel->fade, 256.0f);

    // Then 5 stays, whole, inside the frame.
    panel->Draw();
    panel->Draw();
    EXPECT_EQ(panel->GetCurrentContent(), 5u);
    EXPECT_EQ(Centre(), Groups::ContentColour(5));
    EXPECT_EQ(Pixel(1, 1), Groups::kFrameColour);
    // The first column inside the frame shows the portrait's rim, so the portrait is neither
    // shifted nor still scaled.
    EXPECT_EQ(Pixel(Groups::kFrameWidth, kHeight / 2), Groups::kRim);
}

TEST_F(PanelTest, ShowingNothingFadesTheItemsOutInTurnAndTheContentAwaySlowly)
{
    panel->SetItemsShown(true, false);
    ShowSettled(2);
    // Starts the items whole and with a cross-fade running, so the checks below can tell that
    // ShowContent turned the fade round and stopped the cross-fade.
    for (Item& item : items) {
        item.renderer.SetFade(100, 1, 100, 0);
        item.renderer.crossFadeActive = 1;
    }
    ASSERT_TRUE(panel->ShowContent(0));
    // Half the starting step of a switch between two contents, hence the slower fade.
    EXPECT_EQ(panel->zoom, 10.0f);
    // The first item waits longest.
    const int16_t delays[] = {4, 2, 0};
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].renderer.alphaTarget, 0);
        EXPECT_EQ(items[i].renderer.fadeDirection, 0);
        EXPECT_EQ(items[i].renderer.currentAlpha, 100);
        EXPECT_EQ(items[i].renderer.delay, delays[i]);
        EXPECT_EQ(items[i].renderer.crossFadeActive, 0);
    }
    // Counts the frames with the panel's own steps. Sixteen of them take off about 236.6 and the
    // seventeenth passes 256, so expected ends at 17.
    float fade = 256.0f;
    float zoom = 10.0f;
    int expected = 0;
    for (; fade >= 0.0f; ++expected) {
        fade -= zoom;
        zoom *= 1.05f;
    }
    EXPECT_EQ(Settle(), expected);
    EXPECT_EQ(panel->GetCurrentContent(), 0u);

    // With nothing shown, only the items still fading draw: the last item, which waited
    // least, is gone; the first still fades.
    EXPECT_EQ(items[2].renderer.fadeDone, 1);
    EXPECT_EQ(items[0].renderer.fadeDone, 0);
    // One more draw must still move this item by 7, although the panel itself has no content left
    // to draw.
    const int16_t first = items[0].renderer.currentAlpha;
    panel->Draw();
    EXPECT_EQ(items[0].renderer.currentAlpha, first - 7);
}

// The level picks one of five openings, 0 for shut to 4 for wide open. A mouth that would hold one
// opening too long is given a neighbouring one for a frame.
TEST_F(PanelTest, MouthFramesFollowTheVoiceLevelAndNeverFreeze)
{
    struct Case {
        const char* what;
        uint32_t startFrame;
        float level;
        std::vector<uint32_t> frames;
    };
    // At a steady 0.1 the opening 4 is given six times, then 3 once, then 4 again. Silence is
    // stricter: its second frame already becomes 1. The openings between are only checked for two
    // frames, which may be alike.
    const Case cases[] = {
        {"wide open eight times", 2, 0.1f, {4, 4, 4, 4, 4, 4, 3, 4}},
        {"shut twice", 3, 0.0f, {0, 1}},
        {"the openings between", 0, 0.001f, {1, 1}},
        {"half", 0, 0.01f, {2, 2}},
        {"nearly wide", 0, 0.02f, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new panel for each case starts the repeat count afresh. It is never created, as
        // choosing a mouth needs no pictures.
        VCFramePannelFX face;
        // Where the level gives an opening other than this one, the first call counts as a change
        // and not as a repeat.
        face.lastMouthFrame = c.startFrame;
        std::vector<uint32_t> frames;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            face.SetSpeakerLevel(3, c.level, static_cast<uint32_t>(i));
            frames.push_back(face.mouthFrame);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(face.speaker, 3u);
        // The step is kept as it was passed, so it ends as the last index of the loop.
        EXPECT_EQ(face.blendStep, c.frames.size() - 1);
    }
}

TEST_F(PanelTest, SpeakingFaceDrawsTheSpeakersPicturesBlendedByStep)
{
    ShowSettled(2);
    // With this set, Draw takes the speaker's face pictures for the middle of the panel in place
    // of the content's own.
    panel->speakerMode = 1;
    // The resource is no fixed distance from the speaker id: 13 and 14 are neighbours, yet they
    // give 194 and 230.
    const uint32_t face = VCFramePannelFX::FaceResource(24);
    EXPECT_EQ(face, 255u);
    EXPECT_EQ(VCFramePannelFX::FaceResource(13), 194u);
    EXPECT_EQ(VCFramePannelFX::FaceResource(14), 230u);
    EXPECT_EQ(VCFramePannelFX::FaceResource(6), 223u);
    // Step 3 shows the new mouth whole.
    panel->lastMouthFrame = 0;
    panel->SetSpeakerLevel(24, 0.1f, 3);
    panel->Draw();
    EXPECT_EQ(Centre(), Groups::FaceColour(face, 4));
    EXPECT_EQ(Pixel(1, 1), Groups::kFrameColour);
    // Step 1 blends a third of it over the previous mouth.
    panel->SetSpeakerLevel(24, 0.1f, 1);
    // Set after the call, so the blend runs between the openings 4 and 0 whatever SetSpeakerLevel
    // left here.
    panel->previousMouthFrame = 0;
    panel->Draw();
    // The exact mixture is not checked, only that it is neither of the two pictures on its own.
    const uint16_t blended = Centre();
    EXPECT_NE(blended, Groups::FaceColour(face, 4));
    EXPECT_NE(blended, Groups::FaceColour(face, 0));
}

TEST_F(PanelTest, FlashShowsTheSecondLookForTenFrames)
{
    ShowSettled(3);
    // Only the content now shown can flash; 4 is refused while 3 is current.
    EXPECT_FALSE(panel->FlashContent(4));
    ASSERT_TRUE(panel->FlashContent(3));
    // Each draw uses up one flash frame, so ten draws show the second look and the eleventh is
    // back to the normal one.
    for (int frame = 0; frame < 10; ++frame) {
        panel->Draw();
        ASSERT_EQ(Centre(), Groups::FlashColour(3)) << frame;
    }
    panel->Draw();
    EXPECT_EQ(Centre(), Groups::ContentColour(3));
    // A new content ends a flash.
    ASSERT_TRUE(panel->FlashContent(3));
    // The flash has not been drawn since it was restarted, so a countdown of 0 can only come from
    // ShowContent.
    ASSERT_TRUE(panel->ShowContent(4));
    EXPECT_EQ(panel->flashCountdown, 0u);
}

TEST_F(PanelTest, SpecialContentsLatchLikeAButton)
{
    ShowSettled(kReleased);
    panel->shortcutKey = 30;
    WidgetInput input;
    const float inX = kLeft + kWidth / 2;
    const float inY = kTop + kHeight / 2;
    enum class Key {
        None,
        Down,
        Released
    };
    // One input pass and what must hold after it. No value in event means that ProcessInput
    // returns null.
    struct Step {
        const char* what;
        float x, y;
        uint16_t flags;
        Key key;
        std::optional<uint32_t> event;
        uint32_t content;
        bool pressed;
    };
    // The rows run on one panel, so each starts from the state the row before left and their order
    // matters. A mouse click shows the pressed look in the same pass. A released shortcut latches
    // at once but still shows the hover look, and the pressed look follows on a later pass.
    const Step steps[] = {
        {"pointed at", inX, inY, 0, Key::None, VCUIEvent::kHover, kHover, false},
        {"away", 10, 10, 0, Key::None, std::nullopt, kReleased, false},
        {"on the transparent band", kLeft + 1, inY, kClick, Key::None, std::nullopt, kReleased,
         false},
        {"left click latches", inX, inY, kClick, Key::None, VCUIEvent::kActivated, kPressed, true},
        {"held pressed while pointed at", inX, inY, 0, Key::None, VCUIEvent::kHover, kPressed,
         true},
        {"second left click", inX, inY, kClick, Key::None, VCUIEvent::kActivatedAgain, kPressed,
         true},
        {"right click releases", inX, inY, kRight, Key::None, VCUIEvent::kRightClicked, kHover,
         false},
        {"shortcut down", 10, 10, 0, Key::Down, VCUIEvent::kHover, kHover, false},
        {"shortcut released latches", 10, 10, 0, Key::Released, VCUIEvent::kActivated, kHover,
         true},
        {"shortcut down while latched", 10, 10, 0, Key::Down, VCUIEvent::kHover, kPressed, true},
        {"shortcut released again", 10, 10, 0, Key::Released, VCUIEvent::kActivatedAgain, kHover,
         true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        input.ClearKeys();
        // The key state is 1 while the shortcut goes down and 2 when it is let go; the latch
        // reacts to the second.
        if (s.key != Key::None) input.Key(30, s.key == Key::Down ? 1 : 2);
        VCUIEvent* event = panel->ProcessInput(input.At(s.x, s.y, s.flags));
        // Has to be fatal, as the row's event is read below whenever the panel returned one.
        ASSERT_EQ(event != nullptr, s.event.has_value());
        if (event) {
            EXPECT_EQ(event->kind, *s.event);
            EXPECT_EQ(event->source, panel.get());
            EXPECT_EQ(event->next, nullptr);
        }
        EXPECT_EQ(panel->GetCurrentContent(), s.content);
        EXPECT_EQ(panel->IsPressed(), s.pressed);
    }

    // Disabled: the disabled look, and a click only hovers; it cannot latch.
    panel->SetPressed(false);
    panel->enabled = 0;
    panel->SetPressed(true);
    EXPECT_FALSE(panel->IsPressed());
    VCUIEvent* event = panel->ProcessInput(input.At(inX, inY, kClick));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->kind, VCUIEvent::kHover);
    EXPECT_EQ(panel->GetCurrentContent(), kDisabled);
    EXPECT_FALSE(panel->IsPressed());

    // A portrait passes input to the items instead.
    panel->enabled = 1;
    // A portrait may replace a special content, so no clearing is needed first.
    ShowSettled(2);
    const VCGeoBoundingBox2D box = items[1].GetBox();
    event = panel->ProcessInput(input.At(box.min.x + 5, box.min.y + 5, kClick));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->source, &items[1]);
}

// A portrait is drawn over whatever lies under the panel: a pointer on its pictures (the
// portrait or the frame's band round it) is on the panel, between the items as on them, and the
// panel says so after the items' events; where both pictures are transparent, on the box's edge,
// off the box or with nothing shown, nothing is reported.
TEST_F(PanelTest, APortraitTakesThePointerOnItsPictures)
{
    // Runs before any content is set: the same point that is reported later gives nothing while
    // the panel is empty.
    WidgetInput input;
    const float betweenX = kLeft + 30;
    const float betweenY = kTop + 24;
    EXPECT_EQ(panel->ProcessInput(input.At(betweenX, betweenY, kClick)), nullptr)
        << "nothing shown";
    ShowSettled(2);
    const float inY = kTop + kHeight / 2;
    struct Case {
        const char* what;
        float x, y;
        std::vector<const void*> sources;
    };
    // Sources are listed in chain order, so an item comes before the panel. The point one pixel
    // inside the left edge counts here because the portrait's frame covers it; under a special
    // content the same point is transparent and reports nothing.
    const Case cases[] = {
        {"between the items", betweenX, betweenY, {nullptr}},
        {"on an item",
         items[1].GetBox().min.x + 5,
         items[1].GetBox().min.y + 5,
         {&items[1], nullptr}},
        {"on the frame's band", kLeft + 1, inY, {nullptr}},
        {"on the box's edge", kLeft, inY, {}},
        {"off the box", 10, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const void*> sources;
        // Follows the whole chain, so a surplus or missing record fails as well as a wrong order.
        for (VCUIEvent* e = panel->ProcessInput(input.At(c.x, c.y, kClick)); e != nullptr;
             e = e->next) {
            // The panel's own record is its window's; null stands for it in the table.
            if (e->source == panel.get()) {
                EXPECT_EQ(e->kind, VCUIEvent::kInWindow);
            }
            sources.push_back(e->source == panel.get() ? nullptr : e->source);
        }
        EXPECT_EQ(sources, c.sources);
    }
}

TEST_F(PanelTest, ItemsShownAndHidden)
{
    // Showing starts each item from alpha 0 towards 100.
    panel->SetItemsShown(true, false);
    for (Item& item : items) {
        EXPECT_EQ(item.renderer.alphaTarget, 100);
        EXPECT_EQ(item.renderer.fadeDirection, 1);
        EXPECT_EQ(item.renderer.currentAlpha, 0);
    }
    // Hiding uses the same staggered delays as fading the content away to nothing.
    panel->SetItemsShown(false, false);
    const int16_t delays[] = {4, 2, 0};
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].renderer.delay, delays[i]);
    EXPECT_FALSE(panel->AreItemsShown());

    // A speaker id among the special contents keeps them out unless forced.
    panel->speaker = kHover;
    panel->SetItemsShown(true, false);
    // The request is remembered even though the items stay out: the flag is set while their target
    // alpha remains 0.
    EXPECT_TRUE(panel->AreItemsShown());
    EXPECT_EQ(items[0].renderer.alphaTarget, 0);
    // Hides them again first, so the forced call starts from hidden items.
    panel->SetItemsShown(false, false);
    panel->SetItemsShown(true, true);
    EXPECT_EQ(items[0].renderer.alphaTarget, 100);
}

// --- The save block ---

constexpr size_t kBlockBytes = 49;
constexpr uint32_t kOldVersion = 268;

std::vector<uint8_t> WriteBlock(VCFramePannelFX& panel, uint32_t version)
{
    {
        VCFile file;
        EXPECT_EQ(file.Open("panel.bin", VCFile::ModeWrite), 0);
        file.version = version;
        EXPECT_TRUE(panel.Serialize(file));
    }
    std::ifstream in("panel.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool ReadBlock(VCFramePannelFX& panel, const std::vector<uint8_t>& bytes, uint32_t version)
{
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before VCFile opens it.
    std::ofstream("panel-in.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    VCFile file;
    EXPECT_EQ(file.Open("panel-in.bin", VCFile::ModeRead), 0);
    file.version = version;
    // The result is handed back unchecked, because some callers expect the read to fail.
    return panel.Serialize(file);
}

TEST_F(PanelTest, SaveBlockRoundTripsInBothLayouts)
{
    panel->SetItemsShown(true, false);
    ShowSettled(2);
    // Stops in the middle of a switch, two draws in, so that the fade, the zoom and both contents
    // hold values a new panel does not have.
    ASSERT_TRUE(panel->ShowContent(5));
    panel->Draw();
    panel->Draw();
    panel->SetSpeakerLevel(21, 0.1f, 7);
    panel->previousMouthFrame = 2;
    panel->flashCountdown = 4;
    panel->speakerMode = 1;
    const std::vector<uint8_t> bytes = WriteBlock(*panel, 0);
    ASSERT_EQ(bytes.size(), kBlockBytes);

    // 0 and 295 both read the 49 bytes as they are; 268 reads the longer, older layout.
    for (uint32_t version : {0u, 295u, kOldVersion}) {
        SCOPED_TRACE(version);
        std::vector<uint8_t> stream = bytes;
        if (version == kOldVersion) {
            // The frame's surface id after the mouth frame, a spare field after the previous
            // mouth frame.
            stream.insert(stream.begin() + 37, {0xEE, 0xEE});
            stream.insert(stream.begin() + 33, {0x44, 0x33, 0x22, 0x11});
            EXPECT_EQ(WriteBlock(*panel, kOldVersion).size(), stream.size());
        }
        std::unique_ptr<VCFramePannelFX> reader = MakePanel();
        const VCSurfaceId frame = reader->GetDecorationFrame();
        ASSERT_TRUE(ReadBlock(*reader, stream, version));
        EXPECT_EQ(reader->GetDecorationFrame(), frame); // the saved id is dropped
        EXPECT_EQ(reader->GetCurrentContent(), 2u);
        EXPECT_EQ(reader->GetNextContent(), 5u);
        EXPECT_EQ(reader->speaker, 21u);
        EXPECT_EQ(reader->mouthFrame, 4u);
        EXPECT_EQ(reader->previousMouthFrame, 2u);
        EXPECT_EQ(reader->repeatCountdown, panel->repeatCountdown);
        EXPECT_EQ(reader->fade, panel->fade);
        EXPECT_EQ(reader->zoom, panel->zoom);
        // Writing the copy out again compares the whole block, including fields that have no check
        // of their own above.
        EXPECT_EQ(WriteBlock(*reader, 0), bytes);
        panel.swap(reader); // the newest panel holds the global pointer
    }
    // The older panels have been destroyed by now, and that must not have cleared the pointer to
    // the newest.
    EXPECT_EQ(VCFramePannelFX::gInstance, panel.get());
}

TEST_F(PanelTest, SaveBlockCutOrHostileFailsAndLeavesThePanel)
{
    ShowSettled(3);
    const std::vector<uint8_t> bytes = WriteBlock(*panel, 0);
    ASSERT_EQ(bytes.size(), kBlockBytes);
    // Still a new panel, so after each failed read content 0 and fade 0 show that nothing was
    // taken over.
    std::unique_ptr<VCFramePannelFX> reader = MakePanel();
    {
        ReportCollector reports;
        // Tries each length from 0 to 48 bytes. Each must fail with one report, hence 49 reports
        // in all.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(ReadBlock(*reader, {bytes.begin(), bytes.begin() + cut}, 0)) << cut;
        EXPECT_EQ(reports.Count("Serialize failed reason is"), int(bytes.size()));
        EXPECT_EQ(reader->GetCurrentContent(), 0u);
    }
    const auto u32 = [](uint32_t v) {
        std::vector<uint8_t> out(4);
        std::memcpy(out.data(), &v, 4);
        return out;
    };
    // Goes through the float's bits, so a NaN or an infinity reaches the file unchanged.
    const auto f32 = [&](float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    };
    // Each row overwrites one field at byte offset "at" in a block that is otherwise valid, so
    // only that field can be the reason for the refusal. Several values lie just past their limit,
    // such as 5 for a mouth frame that may be at most 4.
    const struct {
        const char* what;
        size_t at;
        std::vector<uint8_t> value;
    } cases[] = {
        {"pending not a flag", 0, {2}},
        {"items shown not a flag", 4, {0xFF}},
        {"fade not a number", 5, f32(std::numeric_limits<float>::quiet_NaN())},
        {"fade below nothing", 5, f32(-1.0f)},
        {"fade above whole", 5, f32(300.0f)},
        {"zoom infinite", 9, f32(std::numeric_limits<float>::infinity())},
        {"zoom negative", 9, f32(-20.0f)},
        {"next content beyond the pictures", 17, u32(kCount + 1)},
        {"speaker beyond any line's", 21, u32(0x10000)},
        {"current content beyond the pictures", 25, u32(0xFFFFFFFF)},
        {"mouth frame above 4", 29, u32(5)},
        {"previous mouth frame above 4", 33, u32(9)},
        {"last mouth frame above 4", 37, u32(5)},
        {"repeat countdown above 6", 41, u32(7)},
        {"flash countdown above 10", 45, u32(11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> hostile = bytes;
        std::copy(c.value.begin(), c.value.end(), hostile.begin() + std::ptrdiff_t(c.at));
        // A collector of its own for each case, so the count of 1 belongs to this read alone.
        ReportCollector reports;
        EXPECT_FALSE(ReadBlock(*reader, hostile, 0));
        EXPECT_EQ(reports.Count("the panel's saved state is not valid"), 1);
        EXPECT_EQ(reader->GetCurrentContent(), 0u);
        EXPECT_EQ(reader->fade, 0.0f);
    }
    // The same reader then takes the unchanged block, so the failed reads have not spoiled it for
    // later use.
    ASSERT_TRUE(ReadBlock(*reader, bytes, 0));
    EXPECT_EQ(reader->GetCurrentContent(), 3u);
}

} // namespace
