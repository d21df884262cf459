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

MWElement* MakeAnimal(uint32_t subtype, uint32_t kind)
{
    auto* animal = new MWElementActorAnimal;
    animal->subtype = subtype;
    animal->kind = kind;
    return animal;
}

template <class T>
MWElementFactory::Creator WithSubtype(uint16_t subtype)
{
    return [subtype]() -> MWElement* {
        T* object = new T;
        object->SetSubtype(subtype);
        return object;
    };
}

MWElementFactory BuildDefault()
{
    MWElementFactory f;
    f.Set(0x0001, Make<MWBrannock>);
    f.Set(0x0002, Make<MWParson>);
    f.Set(0x0003, Make<MWHollis>);
    f.Set(0x0004, Make<MWOpal>);
    f.Set(0x0005, Make<MWOlmedo>);
    f.Set(0x0006, Make<MWFenwu>);
    f.Set(0x0007, [] { return MakeAnimal(7, MWElementKind::kAnimalSubtype7); });
    f.Set(0x0101, Make<MWElementActorNPCVillain>);
    f.Set(0x0102, Make<MWElementActorNPCCivilian>);
    f.Set(0x0201, Make<MWElementActorHorse>);
    for (uint16_t k = 1; k <= 6; ++k)
        f.Set(static_cast<uint16_t>(0x020F + k),
              [k] { return MakeAnimal(k, MWElementKind::kAnimal); });
    f.Set(0x0301, Make<MWElementObject>);
    f.Set(0x0800, Make<MWElementTarget>);
    f.Set(0x1001, Make<MWElementFX>);
    const std::pair<uint16_t, uint16_t> projectiles[] = {{0x1101, 6}, {0x1106, 4},  {0x1107, 8},
                                                         {0x1109, 9}, {0x110A, 13}, {0x110D, 15},
                                                         {0x110E, 14}};
    for (const auto& [code, subtype] : projectiles)
        f.Set(code, WithSubtype<MWElementProjectile>(subtype));
    const std::pair<uint16_t, uint16_t> objects[] = {
        {0x1102, 3},  {0x1103, 1},  {0x1104, 7},  {0x1105, 2},  {0x1108, 5},
        {0x110B, 11}, {0x110C, 12}, {0x1110, 17}, {0x1111, 16}, {0x1112, 19},
        {0x1113, 20}, {0x1114, 21}, {0x1115, 22}, {0x1116, 23}, {0x1117, 18}};
    for (const auto& [code, subtype] : objects) f.Set(code, WithSubtype<MWElementObject>(subtype));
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
    const auto found = creators.find(code);
    return found != creators.end() ? found->second() : nullptr;
}

MWElementMobile* MWElementFactory::CreateMobile() const
{
    return mobileCreator ? mobileCreator() : new MWElementMobile;
}
