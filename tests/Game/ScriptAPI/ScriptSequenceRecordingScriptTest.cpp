// A level script that records a sequence through the native table, slot by slot, as a compiled
// script calls it; the mission's sequence manager then plays what it recorded.
#include <gtest/gtest.h>

#include <memory>

#include "AI/MWSequenceManager.h"
#include "ScriptAPI/ComputeCameraOrigin.h"
#include "ScriptAPI/ScriptSequenceRecording.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWEngine.h"
#include "World/MWPointScript.h"
#include "support/AI/GoToLevelSupport.h"
#include "support/ScratchFolder.h"
#include "support/ScriptTestSupport.h"

namespace {

// The slots the script calls.
constexpr uint32_t kStartSequence = 72;
constexpr uint32_t kEndSequence = 73;
constexpr uint32_t kIncrementSequenceLevel = 74;
constexpr uint32_t kRecordCameraJump = 79;
constexpr uint32_t kRecordSetZoom = 80;
constexpr uint32_t kRecordActivation = 85;
constexpr uint32_t kIncrementSequenceLevelToo = 77;

class RecordingScript : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        ClearSearchPaths();
        AddSearchPath("");
    }
    void TearDown() override
    {
        VCSimpleVirtualMachine::Shutdown();
        ClearSearchPaths();
        ScratchFolder::TearDown();
    }
};

TEST_F(RecordingScript, AStartUpScriptRecordsBySlotAndTheManagerPlaysIt)
{
    using scripttest::Vol;
    GoToLevel level;
    auto walker = MakeWalker();
    MWPointScript lookout;
    lookout.x = 1200.0f;
    lookout.y = 900.0f;

    // Initialize: open; level 1 jumps the camera; levels 2 and 3 (slots 74 and 77 alike) zoom
    // and switch Brannock off; close, answering what closing answered.
    scripttest::ProgramBuilder program;
    program.Class("StartUp", 4)
        .Function("Initialize", 12)
        .Op(Q_NATIVECALL, kStartSequence)
        .Op(Q_LOADI, Vol(0), 0, lookout.GetHandle())
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVECALL, kRecordCameraJump)
        .Op(Q_NATIVECALL, kIncrementSequenceLevel)
        .Op(Q_LOADI, Vol(0), 0, scripttest::Bits(0.5f))
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVECALL, kRecordSetZoom)
        .Op(Q_NATIVECALL, kIncrementSequenceLevelToo)
        .Op(Q_LOADI, Vol(0), 0, walker->GetHandle())
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_LOADI, Vol(4), 0, 0)
        .Op(Q_NATIVEPARAM, Vol(4))
        .Op(Q_NATIVECALL, kRecordActivation)
        .Op(Q_NATIVECALL, kEndSequence)
        .Op(Q_NATIVEGETRETURN, Vol(8))
        .Op(Q_RETURNVALUE, Vol(8));
    ASSERT_TRUE(SCBWriter::SaveFile("record_level.scb", program.Write()));
    ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("record_level"));

    MWSound sound;
    MWEngine engine(nullptr, &sound);
    engine.levelSize = VCGeoVector2D(4000.0f, 3000.0f);
    MWSequenceManager& manager = engine.sequenceManager;
    ASSERT_EQ(engine.RaiseInitialize(0), 1);
    EXPECT_EQ(GetSequenceStepLevel(), 0);

    // Handed over and started: the jump is done at once and ends the first level; the zoom
    // waits for the pass over the queued steps, and its end brings on the switch.
    ASSERT_EQ(manager.sequences.size(), 1u);
    EXPECT_EQ(manager.sequences[0]->GetElementCount(), 3u);
    EXPECT_EQ(engine.cameraPosition, ComputeCameraOrigin(VCGeoPoint2D(1200.0f, 900.0f)));
    EXPECT_NE(engine.targetZoom, 0.5f);
    EXPECT_EQ(walker->actorActive, 1);
    manager.RunQueuedCommands();
    EXPECT_EQ(engine.targetZoom, 0.5f);
    EXPECT_EQ(walker->actorActive, 0);
    manager.DeleteFinishedSequences();
    EXPECT_TRUE(manager.sequences.empty());
}

} // namespace
