/*
 * Turns level type codes into new elements. The type code table is walked once, on the first use
 * of the default factory, and each entry becomes a creator stored under its code; Create then
 * looks the code up and runs that creator. Mobiles bypass the map and go through CreateMobile.
 */
#include "Elements/MWElementFactory.h"

#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementFX.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWElementTarget.h"
#include "Elements/MWElementTypeCode.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"

#include <utility>

namespace {

template <class T>
MWElement* Make()
{
    return new T;
}


template <class T>
MWElementFactory::Creator WithSubtype(uint16_t subtype)
{
    // The subtype is captured by value because the creator outlives this call. It is set after
    // construction, so the constructor of T cannot depend on it.
    return [subtype]() -> MWElement* {
        T* object = new T;
        object->SetSubtype(subtype);
        return object;
    };
}

MWElementFactory::Creator CreatorOf(const MWElementTypeCode::Entry& entry)
{
    using C = MWElementTypeCode::ElementClass;
    const int16_t subtype = entry.subtype;
    switch (entry.elementClass) {
    case C::Brannock: return Make<MWBrannock>;
    case C::Parson: return Make<MWParson>;
    case C::Hollis: return Make<MWHollis>;
    case C::Opal: return Make<MWOpal>;
    case C::Olmedo: return Make<MWOlmedo>;
    case C::Fenwu: return Make<MWFenwu>;
    case C::Villain: return Make<MWElementActorNPCVillain>;
    case C::Civilian: return Make<MWElementActorNPCCivilian>;
    case C::Horse: return Make<MWElementActorHorse>;
    case C::Target: return Make<MWElementTarget>;
    case C::Effect: return Make<MWElementFX>;
    // The constructor gives the kind of the subtype.
    case C::Animal:
        return [subtype]() -> MWElement* {
            return new MWElementActorAnimal(static_cast<uint32_t>(subtype));
        };
    case C::Projectile: return WithSubtype<MWElementProjectile>(static_cast<uint16_t>(subtype));
    case C::Object:
        if (subtype == MWElementTypeCode::kNoSubtype) return Make<MWElementObject>;
        return WithSubtype<MWElementObject>(static_cast<uint16_t>(subtype));
    }
    // Running an empty creator throws std::bad_function_call, so a new element class needs its own
    // case above.
    return {};
}

MWElementFactory BuildDefault()
{
    MWElementFactory f;
    for (const MWElementTypeCode::Entry& entry : MWElementTypeCode::Table())
        f.Set(entry.code, CreatorOf(entry));
    return f;
}

} // namespace

const MWElementFactory& MWElementFactory::Default()
{
    static const MWElementFactory table = BuildDefault();
    return table;
}

MWElement* MWElementFactory::Create(uint16_t code) const
{
    // Unlike the index operator, find adds nothing to the map, so asking for an unknown code does
    // not make Knows answer true for it later.
    const auto found = m_creators.find(code);
    return found != m_creators.end() ? found->second() : nullptr;
}

MWElementMobile* MWElementFactory::CreateMobile() const
{
    // Without an installed creator, as in the table BuildDefault makes, a plain mobile is built.
    return m_mobileCreator ? m_mobileCreator() : new MWElementMobile;
}
