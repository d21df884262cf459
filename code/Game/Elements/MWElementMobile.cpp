#include "Elements/MWElementMobile.h"

#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSightObstacle.h"

MWElementMobile::MWElementMobile() : footprint(MWSector::KindBlocking) {}

MWElementMobile::~MWElementMobile()
{
    lines.DeleteAll();
    points.DeleteAll();
    for (MWSightObstacle* obstacle : sightObstacles) delete obstacle;
}
