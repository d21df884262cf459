// Hostile calls through every slot of the real table: each slot with every cell 0, -1,
// 0x7FFFFFFF or the handle of a destroyed element (and location), with and without an open
// recording, on a world that holds elements, a mobile and locations. Every call must return
// (the sanitizers watch memory), void slots answer 0, bool slots 0 or 1, and a slot handed only
// destroyed handles refuses.
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptSequenceRecording.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "World/MWPointScript.h"
#include "support/ReportCollector.h"
#include "support/ScriptAPI/ScriptNativeSignatures.h"
#include "support/World/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace enginetest;
using scriptapitest::kSignatures;

class ScriptNativeSweepTest : public EngineFixture {};

bool TakesHandles(const char* signature)
{
    for (const char* c = signature; *c != '>'; ++c)
        if (*c == 'e' || *c == 'l' || *c == 's') return true;
    return false;
}

TEST_F(ScriptNativeSweepTest, EverySlotSurvivesHostileCells)
{
    MWEngine& world = MakeEngine();
    std::vector<std::unique_ptr<TestElement>> elements;
    for (uint32_t kind : {MWElementKind::kNPC, MWElementKind::kVillain, MWElementKind::kHorse,
                          MWElementKind::kBrannock, MWElementKind::kObject}) {
        elements.push_back(std::make_unique<TestElement>());
        elements.back()->kind = kind;
        RegisterScriptActor(elements.back().get());
    }
    MWElementMobile mobile;
    world.mobileList.push_back(&mobile);
    MWPointScript point;
    world.grid.GetScriptObjectTable() = {&point, nullptr};
    world.scriptGlobals.assign(16, 0);

    // A destroyed element whose handle stays in the table, and a destroyed location: both
    // handles are taken by no other object (handles are not reused).
    uint32_t stale = 0;
    {
        auto doomed = std::make_unique<TestElement>();
        doomed->kind = MWElementKind::kNPC;
        RegisterScriptActor(doomed.get());
        stale = doomed->GetHandle();
    }
    uint32_t staleLocation = 0;
    {
        MWPointScript gone;
        staleLocation = gone.GetHandle();
    }

    ScriptNative table[VMCore::kNativeSlotCount] = {};
    VMCoreCustom::BindNatives(table, VMCore::kNativeSlotCount);
    ReportCollector reports;
    const auto started = std::chrono::steady_clock::now();
    for (bool recording : {false, true}) {
        for (int slot = 0; slot < VMCore::kNativeSlotCount; ++slot) {
            const std::string signature = kSignatures[slot];
            const char result = signature.back();
            for (int pattern = 0; pattern < 5; ++pattern) {
                SCOPED_TRACE("slot " + std::to_string(slot) + " " + signature + " pattern " +
                             std::to_string(pattern) + (recording ? " recording" : ""));
                int32_t cells[6];
                for (int i = 0; i < 6; ++i) {
                    switch (pattern) {
                    case 0: cells[i] = 0; break;
                    case 1: cells[i] = -1; break;
                    case 2: cells[i] = 0x7FFFFFFF; break;
                    // Destroyed handles in every handle cell, the same value in the others.
                    case 3: cells[i] = static_cast<int32_t>(stale); break;
                    default:
                        cells[i] =
                            static_cast<int32_t>(signature[i] == 'l' ? staleLocation : stale);
                        break;
                    }
                }
                ResetSequenceRecording();
                if (recording) ScriptNatives::StartSequence();
                const NativeArgumentBlock block{reinterpret_cast<const uint8_t*>(cells),
                                                static_cast<int32_t>(sizeof cells)};
                const int32_t answer = table[slot](block);
                if (result == 'v') {
                    EXPECT_EQ(answer, 0);
                }
                if (result == 'b') {
                    EXPECT_TRUE(answer == 0 || answer == 1) << answer;
                }
                // Handed nothing but destroyed handles of the right kinds, a native refuses.
                // IsSameElement compares values only.
                if (pattern == 4 && TakesHandles(signature.c_str()) && slot != 8 &&
                    (result == 'b' || result == 'e' || result == 'l' || result == 's')) {
                    EXPECT_EQ(answer, 0);
                }
            }
        }
    }
    ResetSequenceRecording();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 20.0);
    world.mobileList.clear();
    world.grid.GetScriptObjectTable().clear();
}

} // namespace
