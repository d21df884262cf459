#include "Elements/MWElement.h"

#include "AI/MWSequenceElement.h"
#include "Flow/MWPlayerProfile.h"
#include "World/SerializePlaceholderTag.h"

#include <unordered_map>

namespace {

// The handle registry: living elements by handle. Handles are not reused until the 32-bit
// counter wraps, and never while their element lives.
std::unordered_map<uint32_t, MWElement*>& Registry()
{
    static std::unordered_map<uint32_t, MWElement*> registry;
    return registry;
}

uint32_t gLastHandle = 0;

} // namespace

uint32_t MWElement::idCounter = 0;

MWElement::MWElement() : id(idCounter++)
{
    auto& registry = Registry();
    do ++gLastHandle;
    while (gLastHandle == 0 || registry.contains(gLastHandle));
    handle = gLastHandle;
    registry.emplace(handle, this);
}

MWElement::~MWElement() { Registry().erase(handle); }

MWElement* MWElement::FromHandle(uint32_t handle)
{
    const auto& registry = Registry();
    const auto found = registry.find(handle);
    return found != registry.end() ? found->second : nullptr;
}

uint32_t MWElement::LoadFromLevel(VCFile&) { return 0; }

// Until the element subsystem saves its state, each element keeps its place in a save.
bool MWElement::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "ELMT"); }

void MWElement::ApplyGraphicOption(const MWPlayerProfile& profile)
{
    graphicOption = profile.graphicOptions[0];
}

// ---------------------------------------------------------------------------------------------
// Step delivery: nothing acts yet, so a delivered step is refused and an immediate one is done.

void MWElement::OnSequenceEnded(MWSequenceElement*) {}

bool MWElement::AcceptSequence(MWSequenceElement* step)
{
    step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
    return false;
}

void MWElement::HandleSequenceCommand(MWSequenceElement* step)
{
    step->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
}
