// The path finder's part of a save: a search running when the game was saved is searched again
// after the load and gives the uninterrupted route, an abort byte loaded as 1 drops the result,
// and cut or hostile request lists fail or drop requests without harm.
#include "support/World/EngineTestSupport.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AI/MWSequenceElement.h"
#include "support/AI/PathRequestSupport.h"
#include "support/Elements/TestActor.h"
#include "support/ReportCollector.h"

namespace {

using pathrequest::MakeRequest;
using pathrequest::RequestWorld;

// Field offsets in a saved list: abort byte, count, then per request 35 bytes of fields, the
// requester's and the target's ids and the step's serial number.
constexpr size_t kHeaderBytes = 3;
constexpr size_t kRequestBytes = 47;
constexpr size_t kFootprint = 14;
constexpr size_t kRequester = 35;
constexpr size_t kStep = 43;

class PathSaveTest : public enginetest::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        MakeEngine();
    }
    MWElementActor* AddActor(const VCGeoPoint2D& at)
    {
        auto* actor = new TestActor;
        actor->sprite->standingBox = VCGeoBoundingBox2D(-8, -8, 8, 8);
        actor->sprite->standingBoxIndex = 0;
        actor->sprite->lyingBoxIndex = 0;
        actor->sprite->SetPosition(at);
        engine->elementList.push_back(actor);
        return actor;
    }
    MWSequenceElement* AddStep()
    {
        auto* step = new MWSequenceElement;
        engine->sequenceManager.AddSingleStep(step);
        return step;
    }
    MWPathRequest* Request(MWElementActor& actor, const VCGeoPoint2D& goal, int tag,
                           uint16_t footprint = 0)
    {
        MWPathRequest* request = MakeRequest(actor, goal, 1, tag, footprint);
        request->step = AddStep();
        request->target = &actor;
        request->actionCode = 196;
        request->flag = 5;
        request->spare = 0x1234;
        return request;
    }
    static std::string Name() { return std::string(enginetest::kLevelsFolder) + "/paths.sav"; }
    static bool Save(MWPathFinder& finder)
    {
        VCFile file;
        if (file.Open(Name(), VCFile::ModeWrite) != VCFileNoError) return false;
        const bool ok = finder.Serialize(file);
        return file.Close() == VCFileNoError && ok;
    }
    static bool Load(MWPathFinder& finder, const std::vector<uint8_t>* bytes = nullptr)
    {
        if (bytes != nullptr) {
            std::ofstream out(Name(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes->data()),
                      static_cast<std::streamsize>(bytes->size()));
        }
        VCFile file;
        if (file.Open(Name(), VCFile::ModeRead) != VCFileNoError) return false;
        const bool ok = finder.Serialize(file);
        file.Close();
        return ok;
    }
    static std::vector<uint8_t> Bytes()
    {
        std::ifstream in(Name(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The next delivery of a running finder: delivered flag, request and points.
    static bool Collect(RequestWorld& world, MWPathRequest*& out, std::vector<VCGeoPoint2D>& points)
    {
        for (int i = 0; i < 100000; ++i) {
            const bool delivered = world.finder.Update({}, out, points);
            if (out != nullptr) return delivered;
            std::this_thread::yield();
        }
        return false;
    }
};

TEST_F(PathSaveTest, RunningSearchIsSearchedAgainAfterLoading)
{
    MWElementActor* actor = AddActor(P(100, 100));
    // The uninterrupted run.
    std::vector<VCGeoPoint2D> expected;
    {
        RequestWorld world;
        world.finder.StartThread();
        world.finder.RequestPath(Request(*actor, P(900, 600), 1, 1));
        world.Tick();
        MWPathRequest* out = nullptr;
        ASSERT_TRUE(world.finder.Update({}, out, expected));
        delete out;
        ASSERT_GE(expected.size(), 3u);
    }
    RequestWorld saved(false);
    saved.finder.StartThread();
    MWPathRequest* first = Request(*actor, P(900, 600), 1, 1);
    MWSequenceElement* firstStep = first->step;
    saved.finder.RequestPath(first);
    saved.finder.RequestPath(Request(*actor, P(700, 100), 2, 1));
    saved.Tick(); // the first in the worker's hands
    ASSERT_TRUE(Save(saved.finder));
    // Saving stopped the worker for the transfer and restarted it.
    EXPECT_TRUE(saved.finder.running);
    EXPECT_EQ(Bytes().size(), kHeaderBytes + 2 * kRequestBytes + 2);

    RequestWorld loaded(false);
    ASSERT_TRUE(Load(loaded.finder));
    EXPECT_TRUE(loaded.finder.running);
    ASSERT_EQ(loaded.finder.Requests().size(), 2u);
    const MWPathRequest& back = *loaded.finder.Requests()[0];
    EXPECT_EQ(back.step, firstStep);
    EXPECT_EQ(back.actor, actor);
    EXPECT_EQ(back.target, actor);
    EXPECT_EQ(back.actionCode, 196);
    EXPECT_EQ(back.flag, 5);
    EXPECT_EQ(back.spare, 0x1234);
    EXPECT_EQ(back.footprint, 1);
    EXPECT_EQ(back.goal, P(900, 600));
    EXPECT_EQ(loaded.finder.Requests()[1]->parameter, 2.0f);
    // Handed over on the next Update and searched from the start.
    MWPathRequest* out = nullptr;
    std::vector<VCGeoPoint2D> points;
    ASSERT_TRUE(Collect(loaded, out, points));
    EXPECT_EQ(out->parameter, 1.0f);
    delete out;
    EXPECT_EQ(points, expected);
}

TEST_F(PathSaveTest, AbortByteLoadedAsOneDropsTheResult)
{
    MWElementActor* actor = AddActor(P(100, 100));
    RequestWorld saved;
    saved.finder.StartThread();
    saved.finder.RequestPath(Request(*actor, P(900, 600), 1));
    saved.Tick();
    saved.finder.CancelRequest(actor);
    ASSERT_TRUE(Save(saved.finder));
    EXPECT_EQ(Bytes()[0], 1);
    RequestWorld loaded;
    ASSERT_TRUE(Load(loaded.finder));
    ASSERT_EQ(loaded.finder.Requests().size(), 1u);
    EXPECT_FALSE(loaded.Tick());
    MWPathRequest* out = nullptr;
    std::vector<VCGeoPoint2D> points;
    EXPECT_FALSE(loaded.finder.Update({}, out, points));
    ASSERT_NE(out, nullptr);
    delete out;
    EXPECT_TRUE(loaded.finder.Requests().empty());
}

TEST_F(PathSaveTest, CutAndHostileListsFailOrDrop)
{
    MWElementActor* actor = AddActor(P(100, 100));
    RequestWorld saved;
    saved.finder.RequestPath(Request(*actor, P(900, 600), 1));
    saved.finder.RequestPath(Request(*actor, P(800, 600), 2));
    ASSERT_TRUE(Save(saved.finder));
    const std::vector<uint8_t> good = Bytes();
    ASSERT_EQ(good.size(), kHeaderBytes + 2 * kRequestBytes + 2);

    // Cut anywhere: refused, the worker stopped and nothing queued.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        RequestWorld loaded;
        loaded.finder.StartThread();
        loaded.finder.RequestPath(MakeRequest(*actor, P(500, 500), 1, 9));
        const std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_FALSE(Load(loaded.finder, &bytes));
        EXPECT_TRUE(loaded.finder.Requests().empty());
        EXPECT_FALSE(loaded.finder.running);
        EXPECT_EQ(loaded.finder.GetState(), MWPathFinder::PF_STOPPED);
    }

    auto put32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        std::memcpy(bytes.data() + at, &value, 4);
    };
    auto put16 = [](std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
        std::memcpy(bytes.data() + at, &value, 2);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        std::vector<int> tags;
    };
    std::vector<Case> cases;
    auto edited = [&](const char* what, auto edit, bool ok, std::vector<int> tags) {
        std::vector<uint8_t> bytes = good;
        edit(bytes);
        cases.push_back({what, bytes, ok, tags});
    };
    const size_t second = kHeaderBytes + kRequestBytes;
    edited("unknown requester", [&](auto& b) { put32(b, kHeaderBytes + kRequester, 999999); }, true,
           {2});
    edited("no step", [&](auto& b) { put32(b, second + kStep, 0xFFFFFFFFu); }, true, {1});
    edited("unknown step", [&](auto& b) { put32(b, second + kStep, 0x7FFFFFF0u); }, true, {1});
    edited("footprint past the table", [&](auto& b) { put16(b, kHeaderBytes + kFootprint, 500); },
           true, {1, 2});
    edited("shifted marker", [&](auto& b) { put16(b, b.size() - 2, 0x7778); }, false, {});
    edited("count past the bytes", [&](auto& b) { put16(b, 1, 0xFFFF); }, false, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportCollector reports;
        RequestWorld loaded;
        EXPECT_EQ(Load(loaded.finder, &c.bytes), c.ok);
        std::vector<int> tags;
        for (const MWPathRequest* request : loaded.finder.Requests())
            tags.push_back(static_cast<int>(request->parameter));
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(loaded.finder.running, c.ok);
        if (std::string(c.what) == "shifted marker") {
            EXPECT_EQ(reports.Count("Read error: File has shifted."), 1u);
        }
    }
    // A footprint past the table is searched without a route.
    {
        std::vector<uint8_t> bytes = good;
        put16(bytes, kHeaderBytes + kFootprint, 500);
        RequestWorld loaded;
        ASSERT_TRUE(Load(loaded.finder, &bytes));
        loaded.Tick();
        MWPathRequest* out = nullptr;
        std::vector<VCGeoPoint2D> points = {P(1, 1)};
        EXPECT_TRUE(loaded.finder.Update({}, out, points));
        EXPECT_TRUE(points.empty());
        delete out;
    }
}

} // namespace
