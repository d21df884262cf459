// The gunpowder trail drawn on the shared GL window: each dot shows the picture of its own state
// even where the dot before it kept the scratch picture or lay out of view.
#include "Elements/MWFrameHolder.h"
#include "Posse/MWPowderMark.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "support/GLTestFixture.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t kTargetWidth = 120;
constexpr uint16_t kTargetHeight = 40;
constexpr uint16_t kDotPicture = 6;

class PowderTrailDrawTest : public GLTestFixture {
protected:
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        AddSearchPath("");
    }
    void SetUp() override
    {
        draw = std::make_unique<VCDrawManager>();
        draw->Initialize(kTargetWidth, kTargetHeight, 0);
        holder = std::make_unique<MWFrameHolder>();
        resources = std::make_unique<VCResourceManager>();
        // Five pictures, one plain colour for each state.
        Bytes file;
        file.Tag("VRES").U32(256).U32(1);
        file.Tag("PICC").U32(MWPowderMark::kPicturesResource).U32(0).U32(5);
        for (uint16_t colour : {0x001F, 0xF81F, 0xFFFF, 0x7BEF, 0x0010})
            file.Picture(kDotPicture, kDotPicture, colour);
        ASSERT_TRUE(resources->LoadResourceFile(file.WriteTo(fileName)));
    }
    void TearDown() override
    {
        resources.reset();
        holder.reset();
        draw.reset();
        std::remove(fileName.c_str());
    }
    struct Dot {
        float x;
        uint16_t state;
    };
    // The trail's dots drawn onto a grey surface; its pixels.
    std::vector<uint16_t> Drawn(const std::vector<Dot>& dots)
    {
        MWPowderMark marks;
        marks.drawManager = draw.get();
        marks.frameHolder = holder.get();
        marks.LoadResources(resources.get());
        for (const Dot& dot : dots) {
            marks.AddDot(MWVector3D(dot.x, 20, 0), nullptr, 0, true);
            // Exactly where asked, without the laying's random spread.
            MWPowderDot& laid = *marks.GetDotAt(marks.GetDotCount() - 1);
            laid.worldPosition = MWVector3D(dot.x, 20, 0);
            laid.screenPoint = VCGeoPoint2D(dot.x, 20);
            laid.state = dot.state;
        }
        const VCSurfaceId target = draw->CreateSurface(kTargetWidth, kTargetHeight, 0);
        // Grey, so that the unlit dots' black shows.
        draw->Fill(target, nullptr, 0x8410, 0);
        EXPECT_TRUE(
            marks.Draw(target, 1.0f, VCGeoBoundingBox2D(0, 0, kTargetWidth, kTargetHeight)));
        std::vector<uint16_t> pixels;
        VCViewport view;
        if (draw->LockViewport(target, view, kVCLockRead)) {
            for (uint16_t y = 0; y < kTargetHeight; ++y)
                for (uint16_t x = 0; x < kTargetWidth; ++x)
                    pixels.push_back(view.pixels[y * (view.pitch / 2) + x]);
            draw->ReleaseViewport(view);
        }
        draw->DeleteSurface(target);
        return pixels;
    }
    // The columns from x0 to x1 of every row.
    static std::vector<uint16_t> Columns(const std::vector<uint16_t>& pixels, int x0, int x1)
    {
        std::vector<uint16_t> part;
        for (size_t y = 0; y < kTargetHeight && !pixels.empty(); ++y)
            for (int x = x0; x < x1; ++x) part.push_back(pixels[y * kTargetWidth + size_t(x)]);
        return part;
    }
    std::unique_ptr<VCDrawManager> draw;
    std::unique_ptr<MWFrameHolder> holder;
    std::unique_ptr<VCResourceManager> resources;
    std::string fileName = "trail_" + std::to_string(::getpid()) + ".res";
};

TEST_F(PowderTrailDrawTest, EachDotShowsItsOwnStatesPicture)
{
    // Dots of one state in a row share the scratch picture; a dot out of view in between changes
    // the frame without drawing it.
    const std::vector<uint16_t> trail =
        Drawn({{10, 0}, {30, 0}, {-300, 2}, {50, 2}, {70, 1}, {90, 3}, {100, 4}});
    ASSERT_EQ(trail.size(), size_t(kTargetWidth) * kTargetHeight);
    struct Case {
        float x;
        uint16_t state;
    };
    for (const Case& c : {Case{30, 0}, Case{50, 2}, Case{70, 1}}) {
        SCOPED_TRACE(c.x);
        const std::vector<uint16_t> alone = Drawn({{c.x, c.state}});
        const int x0 = static_cast<int>(c.x) - 2;
        EXPECT_EQ(Columns(trail, x0, x0 + 12), Columns(alone, x0, x0 + 12));
        EXPECT_NE(Columns(alone, x0, x0 + 12), Columns(Drawn({}), x0, x0 + 12)) << "drawn";
    }
    // The spent dot is never drawn: the picture of the one before it stays alone.
    EXPECT_EQ(Columns(trail, 96, 120), Columns(Drawn({{90, 3}}), 96, 120));
}

} // namespace
