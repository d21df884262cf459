// Times the behaviour passes of 20 animals over a level of 2,000 elements (target: at most 2
// times a same-run bare walk of the element list with the same box tests, or under 100 us). The
// animals are held by their script lock, so that a pass makes every test but queues no step.
#include <cstdio>
#include <memory>
#include <vector>

#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"
#include "support/Elements/TestActor.h"

namespace {

constexpr int kAnimals = 20;
constexpr int kElements = 2000;
constexpr int kRuns = 301;
constexpr uint32_t kKinds[] = {MWElementKind::kNPC, MWElementKind::kBrannock, MWElementKind::kObject,
                               MWElementKind::kActor, MWElementKind::kEffect};

void Place(MWElement& element, float x, float y)
{
    element.sprite->SetPosition(VCGeoPoint2D(x, y));
    element.sprite->Update();
}

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    engine->levelSize = VCGeoVector2D(1000, 700);
    std::vector<std::unique_ptr<TestActor>> elements;
    for (int i = 0; i < kElements; ++i) {
        elements.push_back(std::make_unique<TestActor>());
        elements.back()->kind = kKinds[i % 5];
        Place(*elements.back(), static_cast<float>((i * 37) % 1000),
              static_cast<float>((i * 53) % 700));
        engine->elementList.push_back(elements.back().get());
    }
    std::vector<std::unique_ptr<MWElementActorAnimal>> animals;
    for (int i = 0; i < kAnimals; ++i) {
        animals.push_back(std::make_unique<MWElementActorAnimal>(1 + 2 * (i % 3)));
        Place(*animals.back(), 50.0f + 45.0f * static_cast<float>(i), 350.0f);
        animals.back()->InitBehaviour();
        animals.back()->SetRoamBox();
        animals.back()->scriptLock = 1;
        animals.back()->wanderDelay = 0xFFFF;
    }
    const double passes = MedianMicroseconds(kRuns, [&](int) {
        for (auto& animal : animals) {
            animal->posseNear = 0;
            animal->PeriodicBehaviour();
        }
    });
    // The bare walk: per animal, the same kind, area and layer tests and both boxes.
    volatile uint32_t inside = 0;
    const double bare = MedianMicroseconds(kRuns, [&](int) {
        for (auto& animal : animals) {
            const MWSprite& own = *animal->sprite;
            const VCGeoBoundingBox2D nearBox = animal->nearBox.Plus(own.groundPoint);
            const VCGeoBoundingBox2D wideBox = animal->wideBox.Plus(own.groundPoint);
            for (MWElement* element : engine->elementList) {
                if (!MWElementKind::IsActor(element->kind)) continue;
                const MWSprite& other = *element->sprite;
                if (other.motionArea != own.motionArea || other.layer != own.layer) continue;
                if (nearBox.Contains(other.groundPoint)) inside = inside + 1;
                if (MWElementKind::IsPlayerCharacter(element->kind) &&
                    wideBox.Contains(other.groundPoint))
                    inside = inside + 1;
            }
        }
    });
    PrintRatio("20 animals' behaviour passes, 2,000 elements", passes * 1e-6, bare * 1e-6,
               "<= 2x or < 100 us");
    std::printf("ratio %.2f, %.1f us\n", passes / bare, passes);
    engine->elementList.clear();
    return 0;
}
