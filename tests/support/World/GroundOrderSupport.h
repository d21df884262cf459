// Test support for the orders that send the posse over the ground: a small level built in code
// into the world's own grid (a yard with a wall and a narrow slot, a building behind a door
// sector, a lift, an island no door reaches) and posse members that record their voice lines
// and answer to selection over their bodies.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWHollis.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorLift.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/World/DoorGraphSupport.h"

namespace groundtest {

// A member that records the voice lines it is told to say, and answers selection (type 8)
// while the point lies on its body.
template <class Base = MWBrannock>
class Member : public Base {
public:
    void SayVoiceLine(uint16_t type, uint32_t, uint8_t) override { lines.push_back(type); }
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        const VCGeoBoundingBox2D& box = this->sprite->GetBoundingBox();
        return type == 8 && point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
    std::vector<uint16_t> lines;
};

// The level, 960 x 640 on one layer:
//   yard     (0, 0) - (560, 640), with a wall x = 300 for y 0 - 320 (free on its left) and a
//            slot between walls x = 500 and x = 510, y 400 - 600, too narrow for any body;
//   house    (620, 0) - (960, 300), a building, reached through the door sector (560, 80) -
//            (620, 160);
//   lift     (700, 400) - (760, 460), a wall across it at y = 440; island (820, 500) - (940, 620), which no door reaches.
class GroundOrderFixture : public actortest::ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        MWFastFindGrid& grid = engine->grid;
        ASSERT_TRUE(grid.SetSize(15, 10));
        ASSERT_TRUE(grid.SetLayerCount(1));
        yard = Area<MWSectorMotionArea>(0, 0, 560, 640);
        house = Area<MWSectorBuilding>(620, 0, 960, 300);
        lift = Area<MWSectorLift>(700, 400, 760, 460);
        island = Area<MWSectorMotionArea>(820, 500, 940, 620);
        houseDoor = MakeListedDoor(grid, yard, {550, 120}, house, {630, 120});
        doorSector = Area<MWSectorDoor>(560, 80, 620, 160);
        doorSector->connection = houseDoor;
        houseDoor->doorPolygon = doorSector;
        Wall({300, 320}, {300, 0});
        Wall({500, 400}, {500, 600});
        Wall({510, 600}, {510, 400});
        Wall({700, 440}, {760, 440});
        AddToLevel();
        ASSERT_TRUE(grid.CompactTables());
        grid.ValidateDoors(false, nullptr);
    }

    // What a fixture adds to the level before the grid's tables are compacted.
    virtual void AddToLevel() {}

    template <class Sector>
    Sector* Area(float x0, float y0, float x1, float y1)
    {
        auto* sector = new Sector();
        // Sectors of the level's motion data answer the point lookups.
        sector->kindBits |= MWSector::kKindMotionHunk;
        for (const VCGeoPoint2D& corner : {VCGeoPoint2D(x0, y0), VCGeoPoint2D(x1, y0),
                                           VCGeoPoint2D(x1, y1), VCGeoPoint2D(x0, y1)}) {
            sector->AddPoint(corner);
            sector->box.IncludePoint(corner);
        }
        sector->GetShapeClass();
        EXPECT_TRUE(engine->grid.RegisterSector(sector, 0, true));
        return sector;
    }
    // A wall from p0 to p1, free on the right of p0 -> p1 on screen (y down).
    void Wall(VCGeoPoint2D p0, VCGeoPoint2D p1)
    {
        auto* wall = new MWRepulsiveLine();
        wall->p0 = p0;
        wall->p1 = p1;
        wall->ComputeNormals();
        EXPECT_TRUE(engine->grid.RegisterLine(wall, 0, true));
    }

    // A selected member of the class standing in the yard (or the sector given).
    template <class T = Member<>>
    T* Selected(float x, float y, MWSector* area = nullptr)
    {
        T* member = NewActor<T>();
        member->sprite->SetPosition(VCGeoPoint2D(x, y));
        member->sprite->Update();
        member->sprite->motionArea = area != nullptr ? area : yard;
        engine->selection.AddTail(member);
        return member;
    }
    // The pointer's sector as the hover leaves it.
    void PointAt(const MWSector* sector)
    {
        engine->pickedSector = sector->id;
        engine->pickedLayer = 0;
    }

    // The sequences queued for an element, and where and how its walk ends.
    std::vector<const MWSequence*> QueuedFor(const MWElement* element) const
    {
        std::vector<const MWSequence*> found;
        for (const auto& sequence : engine->sequenceManager.sequences)
            if (!sequence->elements.empty() && sequence->elements.front()->actor == element)
                found.push_back(sequence.get());
        return found;
    }
    const MWSequenceElement* LastGoTo(const MWElement* element) const
    {
        const MWSequenceElement* last = nullptr;
        for (const MWSequence* sequence : QueuedFor(element))
            for (const auto& step : sequence->elements)
                if (step->command == MWStepCommand::kGoTo) last = step.get();
        return last;
    }

    GameInput record;
    MWSectorMotionArea* yard = nullptr;
    MWSectorBuilding* house = nullptr;
    MWSectorLift* lift = nullptr;
    MWSectorMotionArea* island = nullptr;
    MWSectorDoor* doorSector = nullptr;
    MWConnection* houseDoor = nullptr;
};

} // namespace groundtest
