// A level for the behaviour's point searches and flight: a yard and a street on layer 0 with
// building doors between them (support/AI/GoToLevelSupport.h), walls, the rally, siesta and seek
// points written by our level writer and read through the tactical hunk reader, combat points
// whose exposure a test sets, and NPCs of a recording kind standing where a test puts them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/GeometryRecordWriter.h"
#include "World/MWHidePoint.h"
#include "World/MWHotCorner.h"
#include "World/MWRallyPoint.h"
#include "World/MWSeekPoint.h"
#include "World/MWSiestaPoint.h"
#include "support/AI/GoToLevelSupport.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/World/LevelBytesFile.h"

namespace tacticaltest {

using AI = MWArtificialIntelligence;
using Civilian = RecordingNPC<MWElementActorNPCCivilian>;
using Villain = RecordingNPC<MWElementActorNPCVillain>;

// A hide point (or hot corner) whose exposure test answers what the test sets and keeps the eye
// points it was asked from.
template <class Kind>
class ScriptedCombatPoint : public Kind {
public:
    ScriptedCombatPoint(float x, float y, int answer)
    {
        this->location1.x = x;
        this->location1.y = y;
        exposure = answer;
    }
    int TestExposure(const MWVector3D& point, const MWFastFindGrid&) const override
    {
        eyes.push_back(point);
        return exposure;
    }
    int exposure = 0;
    mutable std::vector<MWVector3D> eyes;
};
using Cover = ScriptedCombatPoint<MWHidePoint>;
using Corner = ScriptedCombatPoint<MWHotCorner>;

class TacticalFixture : public actortest::ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        engine->levelSize = VCGeoVector2D(960, 640);
        level = std::make_unique<GoToLevel>();
        yard = level->Area("yard");
        street = level->Area("street");
    }
    void TearDown() override
    {
        AI::ClearCombatPoints();
        ActorFixture::TearDown();
        // The grid takes the tactical tables with it.
        level.reset();
    }

    // The tactical hunk of the entries, read as the level loader reads it.
    void LoadTactical(const std::vector<LevelBytes>& entries)
    {
        const LevelBytes payload = GeometryHunkWriter::Tactical(entries);
        LevelBytesFile in(payload.Data());
        ASSERT_TRUE(in.opened);
        ASSERT_EQ(level->grid->LoadTacticalHunk(in.file), payload.Size());
    }
    static LevelPlace Place(int16_t x, int16_t y, uint16_t layer = 0)
    {
        return {{x, y}, 0xFFFF, layer};
    }
    static LevelBytes Rally(int16_t x, int16_t y, uint16_t radius, uint16_t layer = 0)
    {
        LevelBytes bytes;
        GeometryRecordWriter::Rally(bytes, Place(x, y, layer), radius);
        return bytes;
    }
    static LevelBytes Siesta(int16_t x, int16_t y)
    {
        LevelBytes bytes;
        GeometryRecordWriter::Siesta(bytes, Place(x, y), 0);
        return bytes;
    }
    static LevelBytes Seek(int16_t x, int16_t y, uint16_t layer = 0, uint16_t direction = 0)
    {
        LevelBytes bytes;
        GeometryRecordWriter::Seek(bytes, Place(x, y, layer), direction);
        return bytes;
    }
    template <class T>
    static T* At(CursorList<T*>& list, int32_t index)
    {
        return *list.GetAt(index);
    }

    // An NPC of the kind standing at the point in the yard on layer 0.
    template <class T = Civilian>
    T* Stand(float x, float y, MWSector* area = nullptr)
    {
        T* npc = NewActor<T>();
        npc->sprite->SetPosition(VCGeoPoint2D(x, y));
        npc->sprite->motionArea = area != nullptr ? area : yard;
        npc->sprite->Update();
        return npc;
    }
    // A building door from the yard (its first side) to the street.
    MWConnection* Door(const char* name, VCGeoPoint2D a, VCGeoPoint2D b, uint16_t layerA = 0)
    {
        MWConnection* door = level->Door(name, yard, a, street, b, MWConnection::kKindBuilding);
        door->layerA = layerA;
        return door;
    }
    template <class Kind = Cover>
    Kind* AddCombatPoint(float x, float y, int exposure = 0)
    {
        auto* point = new Kind(x, y, exposure);
        AI::gCombatPoints.push_back(point);
        return point;
    }

    std::unique_ptr<GoToLevel> level;
    MWSectorMotionArea* yard = nullptr;
    MWSectorMotionArea* street = nullptr;
};

} // namespace tacticaltest
