// Connections: who may pass which way, the door types' movement codes, nearness to the ends and
// the door-graph links between connections.
#include <gtest/gtest.h>

#include "Elements/MWLocation.h"
#include "World/ConnectionLink.h"
#include "World/MWConnection.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"
#include "support/TestElement.h"
#include "support/World/WorldModelActors.h"

namespace {

constexpr uint8_t AToB = MWConnection::kDirectionAToB;
constexpr uint8_t BToA = MWConnection::kDirectionBToA;

// One row of the pass table: setUp changes a freshly joined connection, and answers holds one Y or
// - for each actor, compared as a whole string.
struct PassCase {
    const char* name;
    uint32_t kind;
    void (*setUp)(MWConnection&);
    uint8_t direction;
    const char* answers; // in the order of WorldModelActors::kLegend
};

void Open(MWConnection&) {}
void NotUsable(MWConnection& c) { c.usable = 0; }
void ClosedToCivilians(MWConnection& c) { c.closedToCivilians = 1; }
void ClosedToHostiles(MWConnection& c) { c.closedToHostiles = 1; }
void Locked(MWConnection& c) { c.lockedForPlayers = 1; }
// Being pickable opens the lock for the player at position 2 alone, which turns the locked row's
// ------ into --Y---.
void LockedPickable(MWConnection& c)
{
    c.lockedForPlayers = 1;
    c.lockPickable = 1;
}
// Authorised: Hollis (bit 2) and Fenwu (bit 32) from A to B.
void LockedAuthorised(MWConnection& c)
{
    c.lockedForPlayers = 1;
    c.lockPickable = 1;
    // Once authorisation is on, the bits replace lock picking: the player at position 2, who could
    // pick this lock, is now refused in both directions because no bit names him.
    c.authorisationOn = 1;
    c.authorisationAToB = 2 | 32;
}
void LockedAuthorisedNotUsable(MWConnection& c)
{
    // Authorised players pass even when the connection is not usable, while everyone else is
    // stopped, hence -Y---Y-----.
    LockedAuthorised(c);
    c.usable = 0;
}
// The bits are only read while the door is locked for player characters.
void AuthorisedUnlocked(MWConnection& c)
{
    c.authorisationOn = 1;
    // Bit 1 names only the actor at position 0, yet the expected row lets all six players through,
    // since nothing is locked.
    c.authorisationAToB = 1;
}

// Shares the actors and one sector of each sort between the tests. Connections hold plain pointers
// to these sectors, which live in the fixture and so outlast any connection made in a test body.
class ConnectionPass : public ::testing::Test {
protected:
    // Side B matches the kind: a building for kinds 1 and 2, a lift for 4 and 5.
    void Join(MWConnection& connection, uint32_t kind)
    {
        // Side A is the plain area for every kind, so A to B means going into the building or
        // lift. Kinds not named below, such as 0, 3 and 7, get a second plain area.
        connection.kind = kind;
        connection.sideA = &area;
        if (kind == MWConnection::kKindBuilding || kind == MWConnection::kKindBuildingNoCivilians)
            connection.sideB = &building;
        else if (kind == MWConnection::kKindLiftGate4 || kind == MWConnection::kKindLiftGate5)
            connection.sideB = &lift;
        else
            connection.sideB = &otherArea;
    }

    WorldModelActors actors;
    MWSectorMotionArea area;
    MWSectorMotionArea otherArea;
    MWSectorBuilding building;
    MWSectorLift lift;
};

} // namespace

TEST_F(ConnectionPass, WhoMayPassByKindLocksAndAuthorisation)
{
    lift.liftType = 4; // Brannock and animals of subtype 7 only
    // Read the strings by position: 0 to 5 are the players, 6 is a civilian, 7 a hostile. A lock
    // stops players only, so the locked row is ------YYY-Y, and closing to civilians also shuts
    // out positions 8 to 10. Kind 7 asks only whether the connection is usable and even admits
    // position 9, which the default kind refuses.
    const PassCase cases[] = {
        {"default, open", 0, Open, AToB, "YYYYYYYYY-Y"},
        {"gate, open, B to A", 3, Open, BToA, "YYYYYYYYY-Y"},
        {"default, closed to civilians", 0, ClosedToCivilians, AToB, "YYYYYY-Y---"},
        {"default, closed to hostiles", 0, ClosedToHostiles, AToB, "YYYYYYY-Y-Y"},
        {"default, not usable", 0, NotUsable, AToB, "-----------"},
        {"default, locked", 0, Locked, AToB, "------YYY-Y"},
        {"default, locked, pickable", 0, LockedPickable, AToB, "--Y---YYY-Y"},
        {"default, authorised A to B", 0, LockedAuthorised, AToB, "-Y---YYYY-Y"},
        {"default, authorised, other way", 0, LockedAuthorised, BToA, "------YYY-Y"},
        {"default, authorised, not usable", 0, LockedAuthorisedNotUsable, AToB, "-Y---Y-----"},
        {"default, bits without lock", 0, AuthorisedUnlocked, AToB, "YYYYYYYYY-Y"},
        {"building, open", 1, Open, AToB, "YYYYYYYY---"},
        {"building, closed to civilians", 1, ClosedToCivilians, AToB, "YYYYYY-Y---"},
        {"building, locked, pickable", 1, LockedPickable, BToA, "--Y---YY---"},
        {"no civilians", 2, Open, AToB, "YYYYYY-Y---"},
        {"no civilians, closed to hostiles", 2, ClosedToHostiles, BToA, "YYYYYY-----"},
        {"lift gate 4", 4, Open, AToB, "Y---------Y"},
        {"lift gate 5, B to A", 5, Open, BToA, "Y---------Y"},
        {"lift gate 5, not usable", 5, NotUsable, AToB, "-----------"},
        {"kind 7", 7, Open, AToB, "YYYYYYYYYYY"},
        {"kind 7, not usable", 7, NotUsable, BToA, "-----------"},
    };
    for (const PassCase& c : cases) {
        // A new connection for each row, so no lock or bit carries over. The sides are joined
        // first and the row's changes come on top.
        MWConnection connection;
        Join(connection, c.kind);
        c.setUp(connection);
        EXPECT_EQ(
            actors.Answers([&](const MWElement* a) { return connection.CanPass(c.direction, a); }),
            c.answers)
            << c.name << " (" << WorldModelActors::kLegend << ")";
    }
    MWConnection connection;
    // With no actor to judge, the answer is no, even for a connection that has nothing closed or
    // locked.
    EXPECT_FALSE(connection.CanPass(AToB, nullptr));
}

TEST_F(ConnectionPass, AFullBuildingTakesNoMoreHumansButLetsThemOut)
{
    MWConnection door;
    Join(door, MWConnection::kKindBuilding);
    // 100 is exactly the number at which the building counts as full; with 99 inside, one more may
    // enter, as the end of the test shows.
    std::vector<TestElement> inside(100);
    // The building's list takes the addresses of the vector's elements, so the vector has its full
    // size from the start and must not grow.
    for (MWElement& actor : inside) building.actorsInside.AddTail(&actor);
    const MWElement* civilian = actors.Get(6);
    const MWElement* hostile = actors.Get(7);
    EXPECT_FALSE(door.CanPass(AToB, civilian));
    EXPECT_FALSE(door.CanPass(AToB, hostile));
    // The building is side B, so B to A is the way out, and leaving does not depend on how many
    // are inside.
    EXPECT_TRUE(door.CanPass(BToA, civilian));
    EXPECT_TRUE(door.CanPass(AToB, actors.Get(0))) << "player characters are not counted";

    building.actorsInside.RemoveHead();
    EXPECT_TRUE(door.CanPass(AToB, civilian));
}

TEST_F(ConnectionPass, ABuildingDoorBesideAPlainAreaHasNoCapacityToTest)
{
    for (uint32_t kind : {MWConnection::kKindBuilding, MWConnection::kKindBuildingNoCivilians}) {
        // The sides are set by hand because Join would put the building on side B for both of
        // these kinds.
        MWConnection passage;
        passage.kind = kind;
        passage.sideA = &area;
        passage.sideB = &otherArea;
        // With no building to count in, only the kind's own rule is left: kind 1 admits the
        // civilian and kind 2 does not, while the hostile passes through either.
        EXPECT_EQ(passage.CanPass(AToB, actors.Get(6)), kind == MWConnection::kKindBuilding);
        EXPECT_TRUE(passage.CanPass(AToB, actors.Get(7)));
    }
    // A lift gate whose side B is no lift carries nobody.
    MWConnection gate;
    gate.kind = MWConnection::kKindLiftGate4;
    gate.sideB = &otherArea;
    // Actor 0 passes a lift gate when side B is a lift of type 4, so here the refusal comes from
    // side B alone.
    EXPECT_FALSE(gate.CanPass(AToB, actors.Get(0)));
}

TEST_F(ConnectionPass, SetAuthorisationLetsOnePlayerThroughOneWay)
{
    MWConnection door;
    Join(door, MWConnection::kKindDefault);
    // The lock is left not pickable, so actor 2 can only get through by the authorisation and not
    // by picking.
    door.lockedForPlayers = 1;
    door.SetAuthorisation(actors.Get(2), BToA); // Parson
    door.SetAuthorisation(actors.Get(6), BToA); // a civilian has no bit
    EXPECT_EQ(door.authorisationOn, 1);
    // The bit is 1 shifted by the actor's position, so position 2 gives 4. The civilian adds
    // nothing to it, and the other direction stays at 0.
    EXPECT_EQ(door.authorisationBToA, 4);
    EXPECT_EQ(door.authorisationAToB, 0);
    EXPECT_EQ(actors.Answers([&](const MWElement* a) { return door.CanPass(BToA, a); }),
              "--Y---YYY-Y");
}

TEST(MWConnection, DoorTypesSetKindAndCodesAndOthersKeepTheDefaults)
{
    // Types 1 to 3 set the kind of the same number, and of these only type 2 changes codes. Types
    // with no entry of their own, such as 4 and 255, end up as kind 0 with code 3 throughout.
    const struct {
        uint8_t doorType;
        uint32_t kind;
        uint32_t codes[4]; // approach A to B, pass A to B, approach B to A, pass B to A
    } cases[] = {
        {0, 0, {3, 3, 3, 3}}, {1, 1, {3, 3, 3, 3}}, {2, 2, {3, 194, 12, 3}},
        {3, 3, {3, 3, 3, 3}}, {4, 0, {3, 3, 3, 3}}, {255, 0, {3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        MWConnection connection;
        connection.SetDoorType(c.doorType);
        EXPECT_EQ(connection.kind, c.kind) << int(c.doorType);
        const uint32_t codes[4] = {connection.approachAToB, connection.passAToB,
                                   connection.approachBToA, connection.passBToA};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(codes[i], c.codes[i]) << int(c.doorType) << " " << i;
    }
}

TEST(MWConnection, MovementCodesFollowTheIncomingCode)
{
    // Ordinary own codes give way to the incoming one: 3 becomes 5 for an incoming 5, and 4
    // becomes 5 for 196. Own codes such as 194, 12, 45 and 47 are kept whatever comes in. The kind
    // matters too: an incoming 9 replaces 3 at kind 0 but not at kind 1.
    const struct {
        const char* name;
        uint32_t kind;
        uint32_t ownApproach;
        uint32_t ownPass;
        uint32_t incoming;
        uint32_t approach;
        uint32_t pass;
    } cases[] = {
        {"walk through a default door", 0, 3, 3, 3, 3, 3},
        {"crawl through a default door", 0, 3, 3, 9, 9, 9},
        {"197 through a gate", 3, 3, 3, 197, 9, 9},
        {"crawl code kept by a building door", 1, 3, 3, 9, 3, 3},
        {"run turns walks into runs", 1, 3, 3, 5, 5, 5},
        {"196 too", 0, 4, 4, 196, 5, 5},
        {"199 on a lift of type 1", 4, 4, 4, 199, 5, 4},
        {"special codes stay", 2, 194, 12, 5, 194, 12},
        {"199 on a special code", 5, 45, 47, 199, 45, 47},
    };
    for (const auto& c : cases) {
        MWConnection connection;
        connection.kind = c.kind;
        // Both directions get the same codes, so one expected pair serves for A to B and B to A
        // alike.
        connection.approachAToB = connection.approachBToA = c.ownApproach;
        connection.passAToB = connection.passBToA = c.ownPass;
        for (uint8_t direction : {AToB, BToA}) {
            EXPECT_EQ(connection.GetApproachCode(direction, c.incoming), c.approach) << c.name;
            EXPECT_EQ(connection.GetPassAnimation(direction, c.incoming), c.pass) << c.name;
        }
    }
    MWConnection typeTwo;
    typeTwo.SetDoorType(2);
    // Code 3 coming in leaves the codes set by door type 2 as they are: 194 for passing A to B and
    // 12 for approaching from B.
    EXPECT_EQ(typeTwo.GetPassAnimation(AToB, 3), 194u);
    EXPECT_EQ(typeTwo.GetApproachCode(BToA, 3), 12u);
}

TEST(MWConnection, ALocationIsNearTheEndOnItsOwnSide)
{
    MWSectorMotionArea a;
    MWSectorMotionArea b;
    MWSectorMotionArea elsewhere;
    MWConnection connection;
    connection.sideA = &a;
    connection.sideB = &b;
    connection.pointA = {100, 100};
    connection.pointB = {200, 100};
    // The reach is 12 on each axis, limit included: (112, 88) is about 17 away from (100, 100) in
    // a straight line but still near, while 112.5 is too far. The area must match as well, so a
    // location exactly on point A is not near when its area is B, another one or null.
    const struct {
        MWSector* area;
        VCGeoPoint2D at;
        bool near;
    } cases[] = {
        {&a, {112, 88}, true},   {&a, {112.5f, 100}, false},      {&b, {200, 112}, true},
        {&b, {100, 100}, false}, {&elsewhere, {100, 100}, false}, {nullptr, {100, 100}, false},
    };
    for (const auto& c : cases) {
        MWLocation location;
        location.x = c.at.x;
        location.y = c.at.y;
        location.area = c.area;
        EXPECT_EQ(connection.IsNearEndPoint(location), c.near) << c.at.x << "," << c.at.y;
    }
}

TEST(MWConnection, LinkToJoinsConnectionsAcrossEachSharedArea)
{
    MWSectorMotionArea x, y, z;
    MWSectorBuilding hall;
    enum Side {
        A,
        B
    };
    // In every row one side of the other connection is z, which own does not touch, so only the
    // intended pair of sides can match.
    const struct {
        const char* name;
        MWSectorMotionArea* otherA;
        MWSectorMotionArea* otherB;
        Side ownSide;
        Side otherSide;
        float cost;
    } cases[] = {
        {"B with B", &z, &y, B, B, 30.0f},
        {"B with A", &y, &z, B, A, 40.0f},
        {"A with B", &z, &x, A, B, 50.0f},
        {"A with A", &x, &z, A, A, 30.0f},
        {"across a building", &z, &hall, B, B, 500.0f},
    };
    for (const auto& c : cases) {
        // Links go into one global list, so it is emptied before each row and the count of 1 below
        // speaks for this row alone.
        ConnectionLink::DeleteAll();
        MWConnection own;
        own.sideA = &x;
        // Only in the building row is own's side B the hall. There the two B points are 30 apart,
        // yet the cost is 500 and not the distance.
        own.sideB =
            c.ownSide == B && c.otherB == &hall ? static_cast<MWSectorMotionArea*>(&hall) : &y;
        own.pointA = {0, 0};
        own.pointB = {0, 100};
        MWConnection other;
        other.sideA = c.otherA;
        other.sideB = c.otherB;
        other.pointA = {40, 100};
        other.pointB = {0, 130};
        // The rows that share own's side A measure from (0, 0), so the other end is moved: (30,
        // 40) gives a distance of 50 and (0, 30) gives 30.
        if (c.otherSide == B && c.ownSide == A) other.pointB = {30, 40};
        if (c.otherSide == A && c.ownSide == A) other.pointA = {0, 30};
        own.LinkTo(&other);

        ASSERT_EQ(ConnectionLink::GlobalList().GetCount(), 1u) << c.name;
        ConnectionLink* link = *ConnectionLink::GlobalList().GetAt(0);
        EXPECT_EQ(link->owner, &own);
        EXPECT_EQ(link->neighbour, &other);
        EXPECT_EQ(link->sharedArea, c.ownSide == A ? own.sideA : own.sideB) << c.name;
        EXPECT_FLOAT_EQ(link->cost, c.cost) << c.name;
        // The one link is entered with both connections, in the list of the side that touches the
        // shared area; the lists of the opposite sides stay empty.
        EXPECT_EQ((c.ownSide == A ? own.linksA : own.linksB).GetCount(), 1u) << c.name;
        EXPECT_EQ((c.ownSide == A ? own.linksB : own.linksA).GetCount(), 0u) << c.name;
        EXPECT_EQ((c.otherSide == A ? other.linksA : other.linksB).GetCount(), 1u) << c.name;
        EXPECT_EQ((c.otherSide == A ? other.linksB : other.linksA).GetCount(), 0u) << c.name;
    }

    // Joined at both ends: one link per shared area, B's first.
    ConnectionLink::DeleteAll();
    MWConnection own, twin;
    // The twin has the same two areas the other way round, so own's A meets the twin's B in x, and
    // own's B meets the twin's A in y.
    own.sideA = twin.sideB = &x;
    own.sideB = twin.sideA = &y;
    own.LinkTo(&twin);
    ASSERT_EQ(ConnectionLink::GlobalList().GetCount(), 2u);
    EXPECT_EQ((*ConnectionLink::GlobalList().GetAt(0))->sharedArea, &y);
    EXPECT_EQ((*ConnectionLink::GlobalList().GetAt(1))->sharedArea, &x);
    // Emptied while own and twin still exist, because the links hold their addresses and the
    // global list would outlast them.
    ConnectionLink::DeleteAll();
}
