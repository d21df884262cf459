#include "AI/MWSequenceManager.h"

#include "VCLIBNG/File/VCFile.h"
#include "Platform/Shell.h"
#include "World/SerializePlaceholderTag.h"

#include <cstring>

namespace {

constexpr const char* kSourcePath = "..\\code\\Game\\MWSequenceManager";
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Serial number, command, parameter and state.
constexpr uint32_t kStepBytes = 13;

bool Transfer(VCFile& file, void* value, uint32_t size)
{
    if (file.Serialize(value, size) == VCFILE_NO_ERROR) return true;
    ReportMessage(0, kSourcePath, __LINE__, "Serialize failed reason is %s",
                  file.GetErrorText().c_str());
    return false;
}

uint32_t BytesLeft(VCFile& file)
{
    const uint32_t at = file.Tell();
    return file.GetSize() > at ? file.GetSize() - at : 0;
}

} // namespace

void MWSequenceManager::AddSingleStep(MWSequenceElement* step)
{
    auto* sequence = new MWSequence;
    step->AppendTo(*sequence);
    AddSequence(sequence);
}

bool MWSequenceManager::ContainsElement(const MWSequenceElement* step) const
{
    return !forgotten.contains(step);
}

MWSequenceElement* MWSequenceManager::FindBySerial(uint32_t serial) const
{
    for (const auto& sequence : sequences)
        for (const auto& step : sequence->Steps())
            if (step->serial == serial && !forgotten.contains(step.get())) return step.get();
    return nullptr;
}

bool MWSequenceManager::Serialize(VCFile& file)
{
    if (!SerializePlaceholderTag(file, "SEQM")) return false;
    if (!file.IsReading()) {
        uint32_t count = 0;
        for (const auto& sequence : sequences) count += sequence->Steps().empty() ? 0 : 1;
        if (!Transfer(file, &count, 4)) return false;
        for (const auto& sequence : sequences) {
            uint32_t steps = static_cast<uint32_t>(sequence->Steps().size());
            if (steps == 0) continue;
            if (!Transfer(file, &steps, 4)) return false;
            for (const auto& step : sequence->Steps()) {
                if (!Transfer(file, &step->serial, 4) || !Transfer(file, &step->command, 4) ||
                    !Transfer(file, &step->parameter, 4) || !Transfer(file, &step->state, 1))
                    return false;
            }
        }
        return true;
    }
    sequences.clear();
    forgotten.clear();
    uint32_t count;
    if (!Transfer(file, &count, 4)) return false;
    // Every sequence holds at least one step.
    if (count > BytesLeft(file) / (4 + kStepBytes)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t steps;
        if (!Transfer(file, &steps, 4)) return false;
        if (steps == 0 || steps > BytesLeft(file) / kStepBytes) return false;
        auto sequence = std::make_unique<MWSequence>();
        for (uint32_t j = 0; j < steps; ++j) {
            auto* step = new MWSequenceElement;
            sequence->Append(step);
            if (!Transfer(file, &step->serial, 4) || !Transfer(file, &step->command, 4) ||
                !Transfer(file, &step->parameter, 4) || !Transfer(file, &step->state, 1))
                return false;
        }
        sequences.push_back(std::move(sequence));
    }
    return true;
}

bool MWSequenceManager::SerializeElementRefNow(VCFile& file, MWSequenceElement*& step)
{
    uint32_t serial = step != nullptr ? step->serial : kNone;
    if (!Transfer(file, &serial, 4)) return false;
    if (file.IsReading()) step = serial == kNone ? nullptr : FindBySerial(serial);
    return true;
}

bool MWSequenceManager::SerializeSequenceRef(VCFile& file, MWSequenceElement*& slot)
{
    uint32_t serial = slot != nullptr ? slot->serial : kNone;
    if (!Transfer(file, &serial, 4)) return false;
    if (file.IsReading()) {
        slot = nullptr;
        if (serial != kNone) pending.emplace_back(&slot, serial);
    }
    return true;
}

void MWSequenceManager::FixUpPointers()
{
    for (const auto& [slot, serial] : pending) *slot = FindBySerial(serial);
    pending.clear();
}
