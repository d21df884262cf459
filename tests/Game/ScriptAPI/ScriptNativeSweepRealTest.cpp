// Hostile calls through every slot of the real table on a world of real elements: all cells of
// a call hold one value, the handle of a villain, Brannock, a horse, an effect, a point, a script
// zone, a sound source, or a stale handle (a destroyed source, a point GetLocation made before
// its mission ended, a soldier of last mission's seen list), or a small integer. Every call must
// return (the sanitizers watch memory); void slots answer 0 and bool slots 0 or 1.
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementKind.h"
#include "Posse/MWBrannock.h"
#include "ScriptAPI/MWScriptActorState.h"
#include "ScriptAPI/MWScriptBehaviour.h"
#include "ScriptAPI/MWScriptLookup.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptSequenceRecording.h"
#include "Sound/MWSoundSource.h"
#include "World/MWPointScript.h"
#include "World/MWSectorScript.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/ReportCollector.h"
#include "support/ScriptAPI/NativeSlotCaller.h"
#include "support/ScriptAPI/ScriptNativeSignatures.h"
#include "support/TestElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace actortest;
using scriptapitest::kSignatures;

using Villain = RecordingNPC<MWElementActorNPCVillain>;

class ScriptNativeRealSweepTest : public ActorFixture {};

// Slots whose call ends or replaces the mission's screen or selection, left to their own tests.
bool Skipped(int slot) { return slot == 7; }

TEST_F(ScriptNativeRealSweepTest, EverySlotSurvivesRealAndStaleHandles)
{
    // Last mission: a soldier seen, a point made, a source fetched; then the mission ends.
    uint32_t staleSoldier = 0;
    uint32_t stalePoint = 0;
    {
        auto* watcher = NewActor<Villain>();
        auto* soldier = NewActor<Villain>();
        RegisterScriptActor(watcher);
        RegisterScriptActor(soldier);
        engine->npcList = {watcher, soldier};
        watcher->watchedSeen = {{soldier, 0}};
        ScriptNatives::CreateListOfRecentlySeenSoldiers(watcher->GetHandle(), 0);
        staleSoldier = soldier->GetHandle();
        stalePoint = ScriptNatives::GetLocation(soldier->GetHandle());
        ASSERT_NE(stalePoint, 0u);
        engine->npcList.clear();
        engine.reset();
        engine = std::make_unique<MWEngine>(nullptr, sound.get());
        // The end of the mission emptied the list and deleted the made point.
        EXPECT_EQ(ScriptNatives::GetNumberOfRecentlySeenSoldiers(), 0);
        EXPECT_EQ(ResolveScriptPoint(stalePoint), nullptr);
    }
    uint32_t staleSource = 0;
    {
        MWSoundSource gone(7, 0);
        staleSource = gone.GetHandle();
    }

    auto* villain = NewActor<Villain>();
    auto* brannock = NewActor<MWBrannock>();
    auto* horse = NewActor<MWElementActorHorse>();
    TestElement effect;
    effect.kind = MWElementKind::kEffect;
    for (MWElement* element : {static_cast<MWElement*>(villain), static_cast<MWElement*>(brannock),
                               static_cast<MWElement*>(horse), static_cast<MWElement*>(&effect)})
        RegisterScriptActor(element);
    engine->npcList = {villain};
    villain->watchedSeen = {{villain, 0}};
    MWPointScript point;
    point.x = 100;
    point.y = 100;
    MWSectorScript zone;
    MWSoundSource source(7, 0);

    const int64_t fills[] = {villain->GetHandle(),
                             brannock->GetHandle(),
                             horse->GetHandle(),
                             effect.GetHandle(),
                             point.GetHandle(),
                             zone.GetHandle(),
                             source.GetHandle(),
                             staleSoldier,
                             stalePoint,
                             staleSource,
                             1,
                             3};
    NativeSlotCaller call;
    ReportCollector reports;
    for (int slot = 0; slot < VMCore::kNativeSlotCount; ++slot) {
        if (Skipped(slot)) continue;
        const std::string signature = kSignatures[slot];
        const char result = signature.back();
        for (int64_t fill : fills) {
            SCOPED_TRACE("slot " + std::to_string(slot) + " " + signature + " cells " +
                         std::to_string(fill));
            ResetSequenceRecording();
            const int32_t answer = call(slot, {fill, fill, fill, fill, fill, fill});
            if (result == 'v') {
                EXPECT_EQ(answer, 0);
            }
            if (result == 'b') {
                EXPECT_TRUE(answer == 0 || answer == 1) << answer;
            }
        }
    }
    ResetSequenceRecording();
    engine->npcList.clear();
    ScriptActorTable::Clear();
}

} // namespace
