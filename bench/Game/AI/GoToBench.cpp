// The go-to builder on a route of three doors between open areas (four steps a door, a start
// check and the final go-to), beside the bare door-route search on the same route, measured in
// the same run (target: at most 1.5 times the search). On the route alone (four areas, three
// doors), where the search takes less than a hundred nanoseconds and the fourteen steps'
// allocations dominate, and on the same route through towns of areas joined to their right and
// lower neighbours (82 and 287 doors), where the search has a level's worth of doors to weigh.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "AI/MWSequence.h"
#include "support/AI/GoToLevelSupport.h"
#include "support/BenchTimer.h"

namespace {

constexpr int kBatch = 1000;
constexpr int kRounds = 50;

// Areas 100 units apart, each joined to its right and lower neighbour; the route runs along
// the top row from the first area to the fourth.
struct Town {
    GoToLevel level;
    std::vector<MWSectorMotionArea*> areas;
};

void MakeTown(Town& town, int columns, int rows)
{
    for (int i = 0; i < columns * rows; ++i)
        town.areas.push_back(town.level.Area("area " + std::to_string(i)));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const float cx = 100.0f * x, cy = 100.0f * y;
            const int here = y * columns + x;
            if (x + 1 < columns)
                town.level.Door("", town.areas[here], {cx + 40, cy}, town.areas[here + 1],
                                {cx + 60, cy});
            if (y + 1 < rows)
                town.level.Door("", town.areas[here], {cx, cy + 40}, town.areas[here + columns],
                                {cx, cy + 60});
        }
    town.level.Finish();
}

void ThreeDoors(const char* label, int columns, int rows)
{
    Town town;
    MakeTown(town, columns, rows);
    MWSectorMotionArea* start = town.areas[0];
    MWSectorMotionArea* goal = town.areas[3];
    auto walker = MakeWalker();
    const VCGeoPoint2D from(0, 0);
    const VCGeoPoint2D to(300, 0);

    double build = 1e30;
    double search = 1e30;
    size_t steps = 0;
    size_t doors = 0;
    for (int round = 0; round < kRounds; ++round) {
        // One sequence, emptied before each build, as a caller builds and drops its
        // sequences: the steps' memory comes back warm, and freeing them is counted too.
        MWSequence sequence;
        build = std::min(build, BestSeconds(1, [&] {
                             for (int i = 0; i < kBatch; ++i) {
                                 sequence.elements.clear();
                                 uint16_t counter = 0;
                                 sequence.BuildGoTo(&counter, walker.get(), 3, from, start, 0, to,
                                                    goal, 0, nullptr, 0.0f, 0, 0);
                             }
                         }));
        steps = sequence.GetElementCount();
        search = std::min(search, BestSeconds(1, [&] {
                              for (int i = 0; i < kBatch; ++i) {
                                  CursorList<MWConnection*> route;
                                  town.level.grid->FindDoorRouteToPoint(route, walker.get(), from,
                                                                        start, to, goal);
                                  doors += route.GetCount();
                              }
                          }));
    }
    std::printf("%s: %zu doors in the level, %zu steps built, %zu doors on the route\n", label,
                town.level.grid->GetConnectionTable().size(), steps, doors / (kRounds * kBatch));
    PrintRatio("  BuildGoTo (x1000)", build, search, ">= 66.7%, at most 1.5 times");
    std::printf("  %.2f times the bare search\n", build / search);
}

} // namespace

int main()
{
    ThreeDoors("route alone", 4, 1);
    ThreeDoors("town of 8 x 6 areas", 8, 6);
    ThreeDoors("town of 13 x 12 areas", 13, 12);
    return 0;
}
