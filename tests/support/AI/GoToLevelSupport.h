// Levels for the go-to builder, built in code as the door-route tests of the grid build theirs:
// areas (open, building, lift) and door sectors registered on layer 0, connections listed in
// both areas and in the grid's table (support/World/DoorGraphSupport.h), walls as repulsive lines; Finish pairs the doors into the
// door graph. Also the actors that walk them, with standing and lying bodies, and a readable
// form of a step for golden step lists. Free of the test framework, so the benchmarks use it too.
#pragma once

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"
#include "support/World/DoorGraphSupport.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

class GoToLevel {
public:
    // 15 x 10 cells, one layer; it becomes the global grid.
    GoToLevel()
    {
        grid = std::make_unique<MWFastFindGrid>();
        grid->SetSize(15, 10);
        grid->SetLayerCount(1);
    }

    // An area of the kind (a building or lift area for those kind bits), named for step lists.
    MWSectorMotionArea* Area(const std::string& name, uint32_t kind = MWSectorMotionArea::kKind)
    {
        MWSectorMotionArea* area = nullptr;
        if (kind & MWSector::kKindBuilding)
            area = new MWSectorBuilding();
        else if (kind & MWSector::kKindLift)
            area = new MWSectorLift();
        else
            area = new MWSectorMotionArea();
        area->kindBits = kind;
        grid->RegisterSector(area, 0, true);
        names[area] = name;
        return area;
    }

    // A connection of the kind from side A at point a to side B at point b.
    MWConnection* Door(const std::string& name, MWSectorMotionArea* sideA, VCGeoPoint2D a,
                       MWSectorMotionArea* sideB, VCGeoPoint2D b,
                       uint32_t kind = MWConnection::kKindDefault)
    {
        MWConnection* door = MakeListedDoor(*grid, sideA, a, sideB, b);
        door->kind = kind;
        names[door] = name;
        return door;
    }

    // The polygon sector of a connection: a go-to into it is a go-to to the door.
    MWSectorDoor* DoorSector(const std::string& name, MWConnection* connection)
    {
        auto* sector = new MWSectorDoor();
        sector->connection = connection;
        connection->doorPolygon = sector;
        grid->RegisterSector(sector, 0, true);
        names[sector] = name;
        return sector;
    }

    // A wall from p0 to p1, free on the right of p0 -> p1 on screen (y down).
    void Wall(VCGeoPoint2D p0, VCGeoPoint2D p1)
    {
        auto* wall = new MWRepulsiveLine();
        wall->p0 = p0;
        wall->p1 = p1;
        wall->ComputeNormals();
        grid->RegisterLine(wall, 0, true);
    }

    // Compacts the grid and pairs the connections (no door checks without Brannock).
    void Finish() { grid->ValidateDoors(false, nullptr); }

    // A readable form of a step: command, index, action codes, amount, flags, point, valueA,
    // count, and the names of its sector, connection and target.
    std::string Describe(const MWSequenceElement& step) const
    {
        char text[200];
        std::snprintf(text, sizeof text, "%d #%u a%d/%d n%g f%u/%u (%g,%g) v%u c%d", step.command,
                      static_cast<unsigned>(step.stepIndex), step.actionCode, step.actionCode2,
                      static_cast<double>(step.amount), static_cast<unsigned>(step.flagA),
                      static_cast<unsigned>(step.flagB), static_cast<double>(step.point.x),
                      static_cast<double>(step.point.y), static_cast<unsigned>(step.valueA),
                      step.count);
        return std::string(text) + " s:" + Name(step.sector) + " r:" + Name(step.connection) +
               " t:" + Name(step.target);
    }
    std::string Name(const void* object) const
    {
        if (object == nullptr) return "-";
        auto found = names.find(object);
        return found == names.end() ? "?" : found->second;
    }

    std::unique_ptr<MWFastFindGrid> grid;
    std::map<const void*, std::string> names;
};

// Bodies: 16 x 8 standing, 32 x 12 lying, centred on the point.
inline void GiveBodies(MWElement& element)
{
    element.sprite->standingBox = VCGeoBoundingBox2D(-8, -4, 8, 4);
    element.sprite->lyingBox = VCGeoBoundingBox2D(-16, -6, 16, 6);
    element.sprite->posture = MWPositionInterface::kPostureStanding;
}

// A human of the kind (a player character by default) standing on layer 0.
inline std::unique_ptr<MWElementActorHuman> MakeWalker(uint32_t kind = MWElementKind::kBrannock)
{
    auto walker = std::make_unique<MWElementActorHuman>();
    walker->kind = kind;
    GiveBodies(*walker);
    return walker;
}

// A horse with a body of 40 x 20, ridden by the rider.
inline std::unique_ptr<MWElementActorHorse> MakeHorseFor(MWElementActorHuman& rider)
{
    auto horse = std::make_unique<MWElementActorHorse>();
    horse->sprite->standingBox = VCGeoBoundingBox2D(-20, -10, 20, 10);
    horse->sprite->posture = MWPositionInterface::kPostureStanding;
    horse->rider = &rider;
    rider.horse = horse.get();
    return horse;
}
