// Test support for path requests: a 1,024 x 704 level with one block from (400, 300) to
// (500, 400) and its path graph (footprint classes 8 x 8 and 16 x 12), a finder on it, and
// actors with a 16 x 16 box that ask for routes.
#pragma once

#include <memory>
#include <vector>

#include "Elements/MWElementActor.h"
#include "Elements/MWSprite.h"
#include "support/AI/PathTestSupport.h"
#include "support/Elements/TestActor.h"

inline VCGeoPoint2D P(float x, float y) { return VCGeoPoint2D(x, y); }

namespace pathrequest {

using Actor = TestActor;

struct RequestWorld {
    PathWorld world;
    MWPathFinder& finder = world.finder;

    explicit RequestWorld(bool synchronous = true)
    {
        finder.SetSynchronous(synchronous);
        const RectangleLevel level =
            RectangleLevel::FromRectangles(1024, 704, {{400, 300, 500, 400}}, {{8, 8}, {16, 12}});
        EXPECT_TRUE(world.Load(level));
    }
    // An actor standing at the point with a 16 x 16 box.
    std::unique_ptr<Actor> MakeActor(const VCGeoPoint2D& at) const
    {
        auto actor = std::make_unique<Actor>();
        actor->sprite->standingBox = VCGeoBoundingBox2D(-8, -8, 8, 8);
        actor->sprite->standingBoxIndex = 0;
        actor->sprite->lyingBoxIndex = 0;
        actor->sprite->SetPosition(at);
        return actor;
    }
    // One Update; a handed-out request is discarded.
    bool Tick()
    {
        MWPathRequest* out = nullptr;
        std::vector<VCGeoPoint2D> points;
        const bool delivered = finder.Update({}, out, points);
        delete out;
        return delivered;
    }
};

// A request of the actor from where it stands to the goal; the tag goes into the parameter.
inline MWPathRequest* MakeRequest(const MWElementActor& actor, const VCGeoPoint2D& goal,
                                  uint8_t priority, int tag, uint16_t footprint = 0)
{
    auto* request = new MWPathRequest;
    request->layer = 0;
    request->sectorId = 0;
    request->start = actor.sprite->GetPosition();
    request->goal = goal;
    request->actor = const_cast<MWElementActor*>(&actor);
    request->footprint = footprint;
    request->actionCode = 3;
    request->priority = priority;
    request->parameter = static_cast<float>(tag);
    return request;
}

} // namespace pathrequest
