// Support of the order, step, sequence and manager tests: a world to hold the one sequence
// manager, actors that record what the step code tells them, and save/load through real files.
#pragma once

#include <gtest/gtest.h>

#include "AI/MWOrder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWSprite.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWEngine.h"
#include "support/ScratchFolder.h"

#include <algorithm>

#include "support/Elements/TestActor.h"
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace seqtest {

// Save-stream versions: one with the acceptance fields and the running count, one without
// the acceptance fields, one before the running count was saved.
constexpr uint32_t kCurrentVersion = 295;
constexpr uint32_t kVersion260 = 260;
constexpr uint32_t kVersion268 = 268;

// An actor that records every call of the step code; what it does on acceptance is the test's.
class RecordingActor : public TestActor {
public:
    explicit RecordingActor(uint32_t actorKind = 0x3) { kind = actorKind; }

    void OnSequenceEnded(MWSequenceElement* step) override
    {
        ended.push_back(step);
        endedStates.push_back(step->state);
    }
    bool AcceptSequence(MWSequenceElement* step) override
    {
        accepted.push_back(step);
        if (onAccept) return onAccept(step);
        step->SetState(MWSequenceElement::kRunning, 0);
        return true;
    }
    void HandleSequenceCommand(MWSequenceElement* step) override
    {
        handled.push_back(step);
        step->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
    }
    int TimesEnded(const MWSequenceElement* step) const
    {
        return static_cast<int>(std::count(ended.begin(), ended.end(), step));
    }

    std::vector<MWSequenceElement*> ended;
    std::vector<int32_t> endedStates;
    std::vector<MWSequenceElement*> accepted;
    std::vector<MWSequenceElement*> handled;
    std::function<bool(MWSequenceElement*)> onAccept;
};

// A fresh world (whose manager is the global one) in a scratch folder of its own.
class SequenceFixture : public ScratchFolder {
public:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        // Saves are read back from the working folder.
        AddSearchPath("");
        sound = std::make_unique<MWSound>();
        engine = std::make_unique<MWEngine>(nullptr, sound.get());
    }
    void TearDown() override
    {
        engine.reset();
        sound.reset();
        ScratchFolder::TearDown();
    }

    MWSequenceManager& Manager() { return engine->sequenceManager; }

    // The world owns its elements; a saved step names its actor by the id.
    RecordingActor* Actor(uint32_t actorKind = 0x3)
    {
        auto* actor = new RecordingActor(actorKind);
        actor->id = 100 + static_cast<uint32_t>(engine->elementList.size());
        engine->elementList.push_back(actor);
        return actor;
    }

    // A step of the command for the actor in group stepIndex, with priority class.
    static MWSequenceElement* Step(int32_t command, MWElement* actor, uint16_t stepIndex = 1,
                                   int32_t priority = MWSequenceElement::kPriorityByActor)
    {
        auto* step = new MWSequenceElement;
        step->command = command;
        step->actor = actor;
        step->stepIndex = stepIndex;
        step->priority = priority;
        return step;
    }

    // An order of the kind (an action code that is attached, unlike 186).
    static MWOrder* Order(int32_t kind = 3)
    {
        auto* order = new MWOrder;
        order->kind = kind;
        return order;
    }

    // The bytes that the operation writes, at the stream version.
    static std::vector<uint8_t> Save(const std::function<bool(VCFile&)>& transfer,
                                     uint32_t version = kCurrentVersion, bool* ok = nullptr)
    {
        VCFile out;
        EXPECT_EQ(out.Open("save.bin", VCFile::ModeWrite), VCFileNoError);
        out.version = version;
        const bool result = transfer(out);
        if (ok != nullptr) *ok = result;
        EXPECT_TRUE(ok != nullptr || result);
        out.Close();
        std::ifstream in("save.bin", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // Reads the bytes back through the operation, at the stream version.
    static bool Load(const std::vector<uint8_t>& bytes,
                     const std::function<bool(VCFile&)>& transfer,
                     uint32_t version = kCurrentVersion)
    {
        {
            std::ofstream out("load.bin", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        VCFile in;
        if (in.Open("load.bin", VCFile::ModeRead) != VCFileNoError) return false;
        in.version = version;
        const bool result = transfer(in);
        in.Close();
        return result;
    }

    std::unique_ptr<MWSound> sound;
    std::unique_ptr<MWEngine> engine;
};

} // namespace seqtest
