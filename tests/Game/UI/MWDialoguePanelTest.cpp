// The dialogue window's panel on real surfaces: the frame's corner pieces at their own size, the
// middle columns over the full height.
#include "UI/MWDialogue.h"

#include "ResourceBuilder/ResourceFileWriter.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "support/ResourceGLFixture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DialoguePanelTest : public ResourceGLFixture {
protected:
    void SetUp() override
    {
        ResourceGLFixture::SetUp();
        scratch = std::make_unique<ScratchDirectory>("dialogue_panel_");
        // Corners 40 high, lower than the 135 of the panel; the middle column full height.
        ResourceFileWriter writer;
        ASSERT_TRUE(
            writer.AddPictures(MWDialogue::kFrameGroup, {ResourcePicture::Solid(90, 40, 0xF800),
                                                         ResourcePicture::Solid(1, 135, 0x07E0),
                                                         ResourcePicture::Solid(17, 40, 0x001F)}));
        ASSERT_TRUE(writer.WriteFile("frame.res"));
        ASSERT_TRUE(resources->LoadResourceFile("frame.res"));
    }
    void TearDown() override
    {
        ResourceGLFixture::TearDown();
        scratch.reset();
    }
    uint16_t PanelPixel(const MWDialogue& dialogue, uint16_t x, uint16_t y)
    {
        VCViewport view;
        EXPECT_TRUE(draw->LockViewport(dialogue.panelSurface, view, kVCLockRead));
        const uint16_t pixel = view.GetPixel(x, y);
        draw->ReleaseViewport(view);
        return pixel;
    }
    std::unique_ptr<ScratchDirectory> scratch;
};

TEST_F(DialoguePanelTest, TheCornerPiecesKeepTheirOwnHeight)
{
    draw->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
    MWDialogue dialogue;
    ASSERT_TRUE(dialogue.OpenPanel());
    ASSERT_NE(dialogue.panelSurface, 0u);
    // Below a corner piece the panel shows what lay behind it, as the open corner beside it does.
    for (const uint16_t x : {uint16_t(10), uint16_t(980)}) {
        SCOPED_TRACE(x);
        EXPECT_NE(PanelPixel(dialogue, x, 20), PanelPixel(dialogue, x, 100));
    }
    EXPECT_EQ(PanelPixel(dialogue, 10, 100), PanelPixel(dialogue, 980, 100));
    // The middle reaches the bottom.
    EXPECT_EQ(PanelPixel(dialogue, 500, 20), PanelPixel(dialogue, 500, 130));
    EXPECT_NE(PanelPixel(dialogue, 500, 130), PanelPixel(dialogue, 10, 130));
}

} // namespace
