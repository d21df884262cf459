#include "Elements/MWElementMobile.h"

#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"

MWElementMobile::MWElementMobile() : footprint(std::make_unique<MWSector>(MWSector::kKindBlocking))
{}

MWElementMobile::~MWElementMobile()
{
    lines.DeleteAll();
    points.DeleteAll();
    for (MWSightObstacle* obstacle : sightObstacles) delete obstacle;
}
