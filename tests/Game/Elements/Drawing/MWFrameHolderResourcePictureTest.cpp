// Pictures taken from interface resources: cropped to what is not the key, coded, tinted, with
// their crop offsets; a picture that cannot be taken is reported and still gets its record.
#include "Elements/MWFrameHolder.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/Elements/MemoryViewportSupport.h"
#include "support/GLTestFixture.h"
#include "support/RecordBytes.h"
#include "support/ReportCollector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace {

using frametest::kKey;
using frametest::MemoryViewport;

class FrameHolderResourceTest : public GLTestFixture {
protected:
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        AddSearchPath("");
    }
    void SetUp() override
    {
        draw = std::make_unique<VCDrawManager>();
        draw->Initialize(64, 48, 0);
        resources = std::make_unique<VCResourceManager>();
        engine = std::make_unique<MWEngine>(draw.get(), nullptr);
        engine->tint = 0x8410;
    }
    void TearDown() override
    {
        engine.reset();
        resources.reset();
        draw.reset();
        std::remove(fileName.c_str());
    }

    std::unique_ptr<VCDrawManager> draw;
    std::unique_ptr<VCResourceManager> resources;
    std::unique_ptr<MWEngine> engine;
    std::string fileName = "marks_" + std::to_string(::getpid()) + ".res";
};

TEST_F(FrameHolderResourceTest, PicturesAreCroppedCodedAndTinted)
{
    // One record of two 6 x 5 pictures, keyed all over; then a figure drawn into each.
    Bytes file;
    file.Tag("VRES").U32(256).U32(1);
    file.Tag("PICC").U32(40).U32(0).U32(2);
    file.Picture(6, 5, kKey).Picture(6, 5, kKey);
    ASSERT_TRUE(resources->LoadResourceFile(file.WriteTo(fileName)));
    const auto paint = [&](int32_t index, auto fill) {
        VCSurfaceId surface = 0;
        ASSERT_TRUE(resources->GetSurface(40, index, surface));
        VCViewport view;
        ASSERT_TRUE(draw->LockViewport(surface, view, kVCLockRead | kVCLockWrite));
        fill(view);
        draw->ReleaseViewport(view);
    };
    const auto at = [](VCViewport& v, int x, int y) -> uint16_t& {
        return v.pixels[y * (v.pitch / 2) + x];
    };
    paint(0, [&](VCViewport& v) {
        at(v, 2, 1) = 0x001F;
        at(v, 4, 1) = 0x8410;
        at(v, 3, 3) = 0x1234;
    });

    // The second picture's surface has gone: it cannot be taken.
    VCSurfaceId lost = 0;
    ASSERT_TRUE(resources->GetSurface(40, 1, lost));
    ASSERT_TRUE(draw->DeleteSurface(lost));

    MWFrameHolder& holder = engine->frameHolder;
    uint32_t count = 0;
    std::vector<VCGeoPoint2D> offsets;
    ReportCollector reports;
    ASSERT_EQ(holder.LoadFramesFromResource(*resources, 40, count, offsets), 0);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[0], VCGeoPoint2D(2, 1));
    EXPECT_EQ(holder.GetFrameWidth(0), 3);
    EXPECT_EQ(holder.GetFrameHeight(0), 3);
    EXPECT_EQ(holder.GetFrame(0)->paged, 0);
    MemoryViewport view(3, 3);
    holder.DrawFrame(view.viewport, 0);
    EXPECT_EQ(view.Visible(),
              (std::vector<uint16_t>{0x8410, kKey, 0x8411, kKey, kKey, kKey, kKey, 0x1234, kKey}));
    // The lost picture is reported and still gets its (empty) record at offset 0.
    EXPECT_EQ(reports.Count("Unable to retrieve surface from resource"), 1);
    ASSERT_EQ(holder.GetFrameCount(), 2u);
    EXPECT_EQ(holder.GetFrameWidth(1), 0);
    EXPECT_EQ(offsets[1], VCGeoPoint2D(0, 0));

    // A picture with nothing but the key also gives an empty record.
    paint(0, [&](VCViewport& v) {
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) at(v, x, y) = kKey;
    });
    EXPECT_EQ(holder.LoadFramesFromResource(*resources, 40, count, offsets), 2);
    EXPECT_EQ(holder.GetFrameHeight(2), 0);
    EXPECT_EQ(offsets[2], VCGeoPoint2D(0, 0));
    // An unknown resource id has no pictures.
    EXPECT_EQ(holder.LoadFramesFromResource(*resources, 99, count, offsets), 4);
    EXPECT_EQ(count, 0u);
}

} // namespace
