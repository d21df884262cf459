// Shared by the tests of mobile elements: ways added to the living hiking guide, and a square
// footprint, so that a mobile built in code drives, lays a railroad and carries its outline.
#pragma once

#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mobiletest {

// A waypoint at (x, y) with the given command bytes (none for a plain waypoint).
inline MWWaypoint* Waypoint(int16_t x, int16_t y, const std::vector<uint8_t>& commands = {})
{
    auto* waypoint = new MWWaypoint;
    waypoint->x = x;
    waypoint->y = y;
    waypoint->dataLength = static_cast<uint16_t>(commands.size());
    if (!commands.empty()) {
        waypoint->commands = std::make_unique<uint8_t[]>(commands.size());
        for (size_t i = 0; i < commands.size(); ++i) waypoint->commands[i] = commands[i];
    }
    return waypoint;
}

// Appends a way to the living guide (which owns its waypoints); answers its index.
inline uint16_t AddWay(const std::vector<MWWaypoint*>& waypoints)
{
    MWHikingGuide* guide = MWHikingGuide::Instance();
    guide->ways.push_back(std::make_unique<MWHikingGuide::Way>(waypoints));
    return static_cast<uint16_t>(guide->ways.size() - 1);
}

// The square of half-side h around the point, with its repulsive lines and points.
inline void GiveSquareFootprint(MWElementMobile& mobile, const VCGeoPoint2D& at, float h)
{
    for (const VCGeoPoint2D& corner :
         {VCGeoPoint2D(at.x - h, at.y - h), VCGeoPoint2D(at.x + h, at.y - h),
          VCGeoPoint2D(at.x + h, at.y + h), VCGeoPoint2D(at.x - h, at.y + h)}) {
        mobile.outline.AddPoint(corner);
        mobile.boundingBox.IncludePoint(corner);
    }
    mobile.outline.GetShapeClass();
    MWFastFindGrid::MakeRepulsiveEdgeLines(mobile.lines, *mobile.footprint);
    MWFastFindGrid::MakeRepulsiveCornerPoints(mobile.points, *mobile.footprint);
}

// A train standing at the origin on a way from (-200, 0) to (200, 0), its footprint the
// square of half-side 10 around it. A grid without layers gets one, so that the level loader
// can register the railroad (a grid set up already keeps its own).
inline void GiveTrainTrack(MWElementMobile& mobile)
{
    if (mobile.grid != nullptr) {
        mobile.grid->SetSize(16, 16);
        mobile.grid->SetLayerCount(1);
    }
    mobile.moving = 1;
    mobile.walker.SetWay(AddWay({Waypoint(-200, 0), Waypoint(200, 0)}));
    mobile.sprite->SetPosition(VCGeoPoint2D(0, 0));
    mobile.sprite->Update();
    GiveSquareFootprint(mobile, VCGeoPoint2D(0, 0), 10.0f);
}

} // namespace mobiletest
