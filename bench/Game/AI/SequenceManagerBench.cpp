// The sequence manager: the fix-up at the end of loading 500 sequences of 2,000 steps and
// 5,000 orders (with every order referred to from outside), beside one walk over the same
// objects; and one tick's clean-up and delivery with 200 live sequences and 50 queued steps,
// beside the same deliveries called directly.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "AI/MWOrder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActor.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/BenchTimer.h"

namespace {

// Takes each delivered step and does nothing else, so the manager's own work is measured.
class QuietActor : public MWElementActor {
public:
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
    {
        return nullptr;
    }
    uint32_t LoadFromLevel(VCFile&) override { return 0; }
    // Returning true reports the step as taken. The step's state is left alone, which lets
    // TickBench deliver the same steps again in every run.
    bool AcceptSequence(MWSequenceElement*) override
    {
        ++accepted;
        return true;
    }
    uint32_t accepted = 0;
};

// Builds the sequences once and writes them to a file, then loads that file before each timed
// fix-up, so that every fix-up works on newly read data.
void FixUpBench()
{
    const std::string name = "seqbench_" + std::to_string(::getpid()) + ".bin";
    std::vector<MWOrder*> held(5000, nullptr);
    {
        // This manager serves only to write the file. After the block only the size of held is
        // used, never its pointers.
        MWSequenceManager manager;
        size_t order = 0;
        for (int s = 0; s < 500; ++s) {
            auto* sequence = new MWSequence;
            for (int i = 0; i < 4; ++i) {
                auto* step = new MWSequenceElement;
                step->stepIndex = static_cast<uint16_t>(i + 1);
                step->AppendTo(*sequence);
                // Steps take 2 and 3 orders in turn. As s * 4 is even, i alone decides: each
                // sequence gets 2 + 3 + 2 + 3 = 10 orders, and 500 sequences give the 5,000 that
                // held has room for.
                for (int k = 0; k < ((s * 4 + i) % 2 == 0 ? 2 : 3); ++k) {
                    auto* o = new MWOrder;
                    o->kind = 3;
                    step->AddOrder(o);
                    if (order < held.size()) held[order++] = o;
                }
                // Chains each step behind the one before it, so the file also holds links between
                // steps.
                if (i > 0) sequence->elements[i - 1]->waiting = step;
            }
            manager.sequences.emplace_back(sequence);
        }
        VCFile out;
        out.Open(name, VCFile::ModeWrite);
        out.version = 295;
        // The references go out ahead of the manager, and the reading loop below must keep this
        // order and the same version.
        for (MWOrder*& o : held) manager.SerializeOrderRef(out, o);
        manager.Serialize(out);
        out.Close();
    }
    MWSequenceManager manager;
    double fixUp = 1e30;
    double walk = 1e30;
    for (int run = 0; run < 20; ++run) {
        VCFile in;
        in.Open(name, VCFile::ModeRead);
        in.version = 295;
        std::vector<MWOrder*> slots(held.size(), nullptr);
        // This run's orders have not been read yet at this point, so the references come in before
        // the objects they name.
        for (MWOrder*& o : slots) manager.SerializeOrderRef(in, o);
        manager.Serialize(in);
        in.Close();
        // Called once per load, because a second call would time a fix-up of pointers already
        // fixed. The best of the 20 loads is kept.
        fixUp = std::min(fixUp, BestSeconds(1, [&] { manager.FixUpPointers(); }));
        // Baseline: one pass over every sequence, step and order, as any fix-up needs.
        uint64_t sum = 0;
        walk = std::min(walk, BestSeconds(1, [&] {
                            for (const auto& sequence : manager.sequences)
                                for (const auto& step : sequence->elements) {
                                    // Reading a serial from each step and order makes the walk
                                    // touch every object.
                                    sum += static_cast<uint32_t>(step->serial);
                                    for (const auto& o : step->orders)
                                        sum += static_cast<uint32_t>(o->serial);
                                }
                        }));
        // Using the sum keeps the compiler from dropping the walk as dead code.
        if (sum == 1) std::printf(" ");
    }
    std::remove(name.c_str());
    PrintRatio("fix-up: 500 sequences, 2,000 steps, 5,000 orders", fixUp, walk, "< 5 ms");
}

void TickBench()
{
    MWSequenceManager manager;
    QuietActor actor;
    std::vector<MWSequenceElement*> deliverable;
    for (int s = 0; s < 200; ++s) {
        auto* sequence = new MWSequence;
        auto* running = new MWSequenceElement;
        running->command = 27;
        running->actor = &actor;
        running->AppendTo(*sequence);
        // The running step keeps its sequence unfinished, so the clean-up has 200 to test and none
        // to delete. The pointers in deliverable are used again in all 2,000 runs and rely on
        // that.
        running->SetState(MWSequenceElement::kRunning, 0);
        // Only the first 50 sequences get a second step, which makes the 50 deliveries of a tick.
        if (s < 50) {
            auto* pending = new MWSequenceElement;
            pending->command = 27;
            pending->actor = &actor;
            pending->stepIndex = 1;
            pending->AppendTo(*sequence);
            deliverable.push_back(pending);
        }
        manager.sequences.emplace_back(sequence);
    }
    double tick = 1e30;
    double direct = 1e30;
    for (int run = 0; run < 2000; ++run) {
        // Refilled before each run and outside the clock, so every timed tick starts with the same
        // 50 queued steps.
        manager.queue.assign(deliverable.begin(), deliverable.end());
        tick = std::min(tick, BestSeconds(1, [&] {
                            manager.DeleteFinishedSequences();
                            manager.RunQueuedCommands();
                        }));
        // Baseline: the same 50 deliveries called straight, and the 200 finished tests.
        direct = std::min(direct, BestSeconds(1, [&] {
                              uint32_t finished = 0;
                              for (const auto& sequence : manager.sequences)
                                  finished += sequence->IsFinished() ? 1u : 0u;
                              for (MWSequenceElement* step : deliverable)
                                  step->actor->AcceptSequence(step);
                              // The count can't exceed 200, so this never prints; it only gives
                              // the count a use, so that the tests aren't optimised away.
                              if (finished == 1000) std::printf(" ");
                          }));
    }
    // Below a millisecond's resolution: printed in microseconds.
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: < 50 "
                "us)\n",
                "tick: 200 live sequences, 50 queued steps", tick * 1e6, direct * 1e6,
                100.0 * direct / tick);
}

} // namespace

int main()
{
    AddSearchPath("");
    FixUpBench();
    TickBench();
    return 0;
}
