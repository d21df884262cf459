// The level load's checks after the last hunk: the grid is finalised with Brannock's boxes (a
// door he does not fit through is reported), and every actor whose body meets a wall is
// reported. Both only report: the level loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "support/Elements/TestActor.h"
#include "support/TestElement.h"
#include "support/World/EngineTestSupport.h"
#include "support/World/GeometryLevelSupport.h"

namespace {

using W = GeometryHunkWriter;

// Record of the actors below: i16 x, i16 y, u16 layer. Their body is 10 x 10 around them.
template <typename Base>
class PlacedActor : public Base {
public:
    uint32_t LoadFromLevel(VCFile& file) override
    {
        uint8_t record[6];
        if (file.Serialize(record, 6) != 0) return 0;
        this->sprite->layer = static_cast<uint16_t>(record[4] | record[5] << 8);
        this->sprite->standingBox = VCGeoBoundingBox2D(-5, -5, 5, 5);
        this->sprite->lyingBox = VCGeoBoundingBox2D(-15, -5, 15, 5);
        PlaceAtWorldPoint(*this, static_cast<int16_t>(record[0] | record[1] << 8),
                          static_cast<int16_t>(record[2] | record[3] << 8));
        return 6;
    }
};

// A picture of one colour, saved as a level's background is.
class PlainPicture : public VCPictureSixteen {
public:
    PlainPicture(uint16_t width, uint16_t height)
    {
        std::vector<uint16_t> pixels(size_t(width) * height, 0x07E0);
        SetPixels(kFormatRGB565, width, height, pixels.data(), pixels.size() * 2);
    }
};

LevelBytes At(int16_t x, int16_t y)
{
    LevelBytes b;
    b.I16(x).I16(y).U16(0);
    return b;
}

class LevelLoadChecks : public enginetest::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        MWFastFindGrid::SetReportObserver(
            [](const std::string& text) { enginetest::Reports().push_back(text); });
        factory.Set(0x0001, [] { return new PlacedActor<MWBrannock>(); });
        factory.Set(0x0301, [] { return new PlacedActor<TestActor>(); });
    }
    void TearDown() override
    {
        MWFastFindGrid::SetReportObserver(nullptr);
        EngineFixture::TearDown();
    }

    // A 1000 x 700 background of one colour and its minimap.
    static LevelBytes Background()
    {
        EXPECT_TRUE(
            PlainPicture(1000, 700).Save(std::string(enginetest::kLevelsFolder) + "/ground.mwm"));
        EXPECT_TRUE(
            PlainPicture(2, 2).Save(std::string(enginetest::kLevelsFolder) + "/minimap.bin"));
        LevelBytes payload;
        payload.U32(4).U16(6);
        for (char ch : std::string("ground")) payload.U8(static_cast<uint8_t>(ch));
        payload.Append(
            LevelBytes::ReadFile(std::string(enginetest::kLevelsFolder) + "/minimap.bin"));
        return payload;
    }
};

TEST_F(LevelLoadChecks, DoorsAndActorsAreCheckedAndOnlyReported)
{
    // A passage from the ground area (0..400 square, walls on its edges) to the upper area,
    // whose far point lies outside the level.
    ConnectionRecord passage;
    passage.a = {{200, 300}, geometrytest::kGroundArea, 0};
    passage.middle = {{200, 320}, 0, 0};
    passage.b = {{2000, 340}, geometrytest::kUpperArea, 1};
    WriteLevel("checks", HunkFile()
                             .Hunk("BGND", Background())
                             .Hunk("MOVE", geometrytest::LoadableMotion())
                             .Hunk("BUIL", W::Buildings({}, {passage}))
                             .Hunk("ELEM", enginetest::ElementPayload({{0x0001, At(200, 200)},
                                                                       {0x0301, At(100, 200)},
                                                                       {0x0301, At(398, 200)}})));
    MWEngine& world = MakeEngine();
    ASSERT_TRUE(world.LoadLevel("checks"));
    ASSERT_NE(world.brannock, nullptr);
    EXPECT_TRUE(enginetest::Reported("Door invalid (IN, UPRIGHT) (2000.000000,340.000000) !"));
    EXPECT_TRUE(enginetest::Reported(
        "VERBOTEN : Character lying in an obstacle (398.000000,200.000000) !"));
    int lying = 0;
    for (const std::string& report : enginetest::Reports())
        lying += report.rfind("VERBOTEN : Character lying", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lying, 1);
    // The actor stays where the level put it; the connections are paired (door graph built).
    EXPECT_EQ(world.actorList.back()->GetPosition().x, 398.0f);
    EXPECT_TRUE(world.grid.IsCompacted());
}

} // namespace
