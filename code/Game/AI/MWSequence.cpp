#include "AI/MWSequence.h"

#include "AI/MWSequenceManager.h"
#include "Common/MWSaveRecord.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"

#include <algorithm>

namespace {

constexpr const char* kSequenceSource = "..\\code\\Game\\AI\\MWSequence";

// The first stream version that saves the running count.
constexpr uint32_t kVersionWithRunning = 269;
// The smallest saved step: its fixed fields, no orders, no links, no acceptance fields.
constexpr uint32_t kSmallestStepBytes = 99;

int32_t TakeSerial()
{
    const int32_t serial = MWSequence::gCounter;
    MWSequence::gCounter = static_cast<int32_t>(static_cast<uint32_t>(serial) + 1u);
    return serial;
}

} // namespace

int32_t MWSequence::gCounter = 1;

MWSequence::MWSequence() : serial(TakeSerial()) {}

MWSequence::~MWSequence() = default;

MWSequenceElement* MWSequence::GetElementAt(uint16_t index) const
{
    return index < elements.size() ? elements[index].get() : nullptr;
}

bool MWSequence::Start()
{
    started = 1;
    if (nextIndex >= elements.size()) return false;
    AdvanceGroup();
    return true;
}

void MWSequence::AdvanceGroup()
{
    if (nextIndex >= elements.size()) return;
    groupStep = elements[nextIndex]->stepIndex;
    // The group's steps are held here: a step carried out during its own dispatch may bring on
    // the next group from inside this loop, which then goes on with the rest of its range.
    std::vector<MWSequenceElement*> group;
    while (nextIndex < elements.size() && elements[nextIndex]->stepIndex == groupStep) {
        group.push_back(elements[nextIndex].get());
        ++nextIndex;
        ++outstanding;
    }
    MWSequenceManager* manager = MWSequenceManager::gInstance;
    if (manager == nullptr) return;
    for (MWSequenceElement* step : group) manager->Dispatch(step);
}

void MWSequence::StepDone(MWSequenceElement*)
{
    --outstanding;
    if (outstanding == 0) AdvanceGroup();
}

bool MWSequence::IsFinished() const
{
    if (elements.empty()) return true;
    if (running > 0) return false;
    const uint16_t last = elements.back()->stepIndex;
    for (auto it = elements.rbegin(); it != elements.rend() && (*it)->stepIndex == last; ++it) {
        const int32_t state = (*it)->state;
        if (state == MWSequenceElement::kRunning || state == MWSequenceElement::kPending ||
            state == MWSequenceElement::kWaiting)
            return false;
    }
    return true;
}

bool MWSequence::HasActiveStepOn(const MWElement* element) const
{
    for (const auto& step : elements)
        if ((step->state == MWSequenceElement::kRunning ||
             step->state == MWSequenceElement::kPending) &&
            step->target == element)
            return true;
    return false;
}

void MWSequence::InterruptAndResume(MWSequenceElement* running, MWSequenceElement* incoming)
{
    size_t at = std::min<size_t>(nextIndex, elements.size());
    while (at > 0 && elements[at - 1].get() != running) --at;
    if (at == 0) return;

    // The copy that resumes R is one of this sequence's steps, right after R: it is saved,
    // loaded and deleted with the sequence, and keeps the sequence alive while it waits. It
    // starts pending with no waiter of its own, so queueing makes it waiting without touching
    // the running count.
    auto* copy = new MWSequenceElement;
    running->CopyTo(*copy);
    copy->waiting = nullptr;
    copy->state = MWSequenceElement::kPending;
    copy->sequence = this;
    running->next = copy;
    elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(at),
                    std::unique_ptr<MWSequenceElement>(copy));
    ++nextIndex;

    running->ClearOrders();
    incoming->QueueBehind(running);
    copy->QueueBehind(incoming);
    ++outstanding;
}

bool MWSequence::Serialize(VCFile& file, bool withLinks)
{
    uint32_t stepCount = GetElementCount();
    MWSaveRecord record(file, kSequenceSource);
    record.Field(started).Field(groupStep).Field(outstanding).Field(nextIndex).Field(serial);
    if (!record.Field(stepCount).Ok()) return false;

    uint16_t runningSteps = 0;
    if (file.IsReading()) {
        elements.clear();
        if (stepCount > file.GetBytesLeft() / kSmallestStepBytes || nextIndex > stepCount) {
            ReportMessage(0, kSequenceSource, __LINE__, kGeoSerializeFailed, "bad step count");
            return false;
        }
        elements.reserve(stepCount);
        for (uint32_t i = 0; i < stepCount; ++i) {
            auto step = std::make_unique<MWSequenceElement>();
            if (!step->Serialize(file, withLinks)) {
                // Nothing half-built stays behind.
                elements.clear();
                return false;
            }
            step->sequence = this;
            if (step->state == MWSequenceElement::kRunning) ++runningSteps;
            elements.push_back(std::move(step));
        }
    } else {
        for (const auto& step : elements) {
            if (!step->Serialize(file, withLinks)) return false;
            if (step->state == MWSequenceElement::kRunning) ++runningSteps;
        }
    }

    if (file.version >= kVersionWithRunning) {
        if (!MWSaveRecord(file, kSequenceSource).Field(running).Ok()) {
            if (file.IsReading()) elements.clear();
            return false;
        }
    } else if (file.IsReading()) {
        running = runningSteps;
    }
    if (file.IsReading() && !withLinks) {
        for (size_t i = 0; i < elements.size(); ++i)
            elements[i]->next = i + 1 < elements.size() ? elements[i + 1].get() : nullptr;
    }
    if (!MWSaveRecord(file, kSequenceSource).EndWithMarker()) {
        if (file.IsReading()) elements.clear();
        return false;
    }
    return true;
}

bool MWSequence::SerializeCounter(VCFile& file)
{
    return MWSaveRecord(file, kSequenceSource).Field(gCounter).Ok();
}

MWSequence* MWSequence::WithStep(MWSequenceElement* step)
{
    auto* sequence = new MWSequence;
    step->AppendTo(*sequence);
    return sequence;
}
