// Times one perception tick of 200 NPCs that watch the six posse members, Parson's element and 20
// elements to check on the crowded sight level, beside a bare loop of the same run that makes
// the same lines of sight (the same range, gaze and cone filters before each, the first clear
// sight point ending a member's test): the target is at most twice the bare loop, floor 1 ms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"
#include "support/SightBenchLevel.h"

namespace {

using namespace sightbench;

constexpr int kNPCs = 200;
constexpr int kElements = 20;
constexpr int kRuns = 101;
constexpr double kFloorMicroseconds = 1000.0;
constexpr uint16_t kRange = 300;
constexpr float kHeightScale = 1.7434468f;
// Everyone stands in this square of the level, so that each NPC has people and things in range.
constexpr float kLow = 1200.0f;
constexpr float kHigh = 2000.0f;

template <class T>
T* Stand(std::vector<std::unique_ptr<MWElement>>& owned, Numbers& numbers)
{
    auto* element = new T;
    owned.emplace_back(element);
    element->sprite->SetPosition(
        VCGeoPoint2D(numbers.Next(kLow, kHigh), numbers.Next(kLow, kHigh)));
    element->sprite->Update();
    return element;
}

// The bare loop's view of one NPC: its eye and cone.
struct Viewer {
    MWVector3D eye;
    const MWVisionSettings* vision;
};

bool InRangeAndFront(const Viewer& v, const MWVector3D& point, float rangeSquared)
{
    const float dx = point.x - v.eye.x, dy = (point.y - v.eye.y) * kHeightScale,
                dz = point.z - v.eye.z;
    if (dx * dx + dy * dy + dz * dz > rangeSquared) return false;
    return v.vision->gaze.x * dx + v.vision->gaze.y * dy >= 0.0f;
}

bool InCone(const Viewer& v, const MWVector3D& point)
{
    const VCGeoVector2D d(point.x - v.eye.x, point.y - v.eye.y);
    return v.vision->firstSide.Cross(d) >= 0.0f && v.vision->secondSide.Cross(d) <= 0.0f;
}

} // namespace

int main()
{
    MWArtificialIntelligence::gAlertTimeBase = kRange;
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    MWFastFindGrid& level = Level();
    Numbers numbers;
    std::vector<std::unique_ptr<MWElement>> owned;

    std::vector<MWElementActorPC*> posse = {
        Stand<MWBrannock>(owned, numbers), Stand<MWParson>(owned, numbers),
        Stand<MWHollis>(owned, numbers),   Stand<MWOpal>(owned, numbers),
        Stand<MWOlmedo>(owned, numbers),   Stand<MWFenwu>(owned, numbers)};
    for (MWElementActorPC* member : posse) engine->posseList.AddTail(member);
    engine->parson = static_cast<MWParson*>(posse[1]);
    engine->opal = static_cast<MWOpal*>(posse[3]);
    engine->parson->carriedElement = Stand<MWElementObject>(owned, numbers);
    std::vector<MWElement*> things;
    for (int i = 0; i < kElements; ++i) things.push_back(Stand<MWElementObject>(owned, numbers));

    std::vector<std::unique_ptr<MWElementActorNPCCivilian>> npcs;
    for (int i = 0; i < kNPCs; ++i) {
        npcs.push_back(std::make_unique<MWElementActorNPCCivilian>());
        MWElementActorNPCCivilian& npc = *npcs.back();
        npc.grid = &level;
        npc.sprite->SetPosition(VCGeoPoint2D(numbers.Next(kLow, kHigh), numbers.Next(kLow, kHigh)));
        npc.sprite->Update();
        LookAlong(npc.vision, numbers.Next(0, 6.2831853f), kRange, 2);
        for (MWElement* thing : things) npc.attentionList.AddTail(thing);
    }

    const double perception = MedianMicroseconds(kRuns, [&](int) {
        ++engine->tickCounter;
        for (auto& npc : npcs) {
            // Calm and calm again: no sighting saturates into a report that would empty a list.
            npc->alertWords[0] = 0;
            npc->UpdatePerception();
        }
    });

    std::vector<Viewer> viewers;
    for (auto& npc : npcs) {
        Viewer v{MWVector3D(), &npc->vision};
        npc->GetEyePoint(v.eye);
        viewers.push_back(v);
    }
    const float rangeSquared = static_cast<float>(kRange) * kRange;
    long calls = 0;
    long clear = 0;
    const double bare = MedianMicroseconds(kRuns, [&](int run) {
        for (const Viewer& v : viewers) {
            // Members within the range over the open ground and in front: their points one by
            // one till one is seen.
            const float groundSquared = rangeSquared - v.eye.z * v.eye.z;
            for (MWElementActorPC* member : posse) {
                if (!InRangeAndFront(v, member->sprite->worldPoint, groundSquared)) continue;
                MWVector3D points[3];
                member->GetSightPoints(points[0], points[1], points[2]);
                for (const MWVector3D& point : points) {
                    if (!InCone(v, point)) continue;
                    if (run == 0) ++calls;
                    if (level.IsLineClear3D(v.eye, point, 1)) {
                        if (run == 0) ++clear;
                        break;
                    }
                }
            }
            auto look = [&](MWElement* thing) {
                const MWVector3D& at = thing->sprite->worldPoint;
                const MWVector3D point(at.x, at.y, at.z + 1.0f);
                const float dx = point.x - v.eye.x, dy = point.y - v.eye.y, dz = point.z - v.eye.z;
                if (dx * dx + dy * dy + dz * dz > rangeSquared) return;
                if (v.vision->gaze.x * dx + v.vision->gaze.y * dy * kHeightScale < 0.0f) return;
                if (!InCone(v, point)) return;
                if (run == 0) ++calls;
                if (level.IsLineClear3D(v.eye, point, 1) && run == 0) ++clear;
            };
            look(engine->parson->carriedElement);
            for (MWElement* thing : things) look(thing);
        }
    });

    const double allowed = std::max(2.0 * bare, kFloorMicroseconds);
    PrintRatio("A perception tick of 200 NPCs", perception * 1e-6, bare * 1e-6,
               "<= 2x, floor 1 ms");
    std::printf("perception %.1f us, bare lines of sight %.1f us (%ld lines, %ld clear), ratio "
                "%.2f: %s (allowed %.1f us)\n",
                perception, bare, calls, clear, perception / bare,
                perception <= allowed ? "met" : "NOT met", allowed);
    engine->npcList.clear();
    npcs.clear();
    engine->posseList.RemoveAll();
    owned.clear();
    return 0;
}
