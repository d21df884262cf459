#include "Elements/MWElementObject.h"

#include "World/MWRepulsivePoint.h"

#include <cstdlib>

namespace {

// Colours 2 and 3 of every object: (255, 247, 90) in RGB565.
constexpr uint16_t kObjectColour = 0xFFAB;

} // namespace

MWElementObject::MWElementObject() : repulsivePoint(std::make_unique<MWRepulsivePoint>())
{
    kind = MWElementKind::kObject;
    active = 0;
    colour1 = 0;
    colour2 = kObjectColour;
    colour3 = kObjectColour;
    repulsivePoint->SetRadii(kRepulsiveInner, kRepulsiveWidth);
}

MWElementObject::~MWElementObject() = default;

void MWElementObject::SetSubtype(uint32_t value)
{
    subtype = value;
    SetAnimationId(value == 7 || value == 11 ? 7u : kDefaultAnimation);
}

void MWElementObject::SetAnimationId(uint32_t animation)
{
    if (animation == animationId) return;
    animationId = animation;
    sprite->ReleaseCurrentRow();
}

bool MWElementObject::CopyAppearance(bool activeFlag, const MWElement* source)
{
    (void)activeFlag;
    if (source == nullptr) return false;
    typeCode = source->typeCode;
    if (const auto* object = dynamic_cast<const MWElementObject*>(source))
        subtype = object->subtype;
    sprite->state = source->sprite->state;
    appearanceSource = source;
    return true;
}

bool MWElementObject::IsDirectionAllowed(uint16_t& direction) const
{
    const int32_t d = direction;
    if ((d >= directionMinimum && d <= directionMaximum) ||
        (d + 16 >= directionMinimum && d + 16 <= directionMaximum))
        return true;
    const int32_t upper = directionMaximum % 16;
    direction = static_cast<uint16_t>(
        std::abs(upper - d) < std::abs(directionMinimum - d) ? upper : directionMinimum % 16);
    return false;
}

bool MWElementObject::IsOnHorse() const
{
    return animationId != 1 && animationId != 7 && animationId != 21;
}

MWElementEvent* MWElementObject::GetCursorEvent(MWElementActor*)
{
    return nullptr;
}

uint32_t MWElementObject::LoadFromLevel(VCFile&)
{
    return 0;
}
