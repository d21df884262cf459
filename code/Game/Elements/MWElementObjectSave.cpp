// The object's save record: its bytes, words and links, the animals it frightened in order, its
// repulsive point and a marker, then the element's record.
#include "Elements/MWElementObject.h"

#include "Common/MWSaveRecord.h"
#include "Elements/MWElementKind.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"
#include "World/MWRepulsivePoint.h"

#include <cmath>

namespace {

const char* const kObjectSaveSource = "..\\code\\Game\\Elements\\MWElementObjectSave";
constexpr const char* kBadSubtype = "Read error: object subtype %u is out of range.";
constexpr const char* kBadAnimalCount = "Read error: %u animals cannot fit in the bytes left.";
constexpr const char* kNotAnAnimal = "Read error: element %u scared by an object is no animal.";
constexpr const char* kBadFloat = "Read error: object float is not a number.";
// The bound is inclusive: 23 loads and 24 is refused.
constexpr uint32_t kLastSubtype = 23;
// The bytes of one element reference.
constexpr uint32_t kReferenceBytes = 4;

} // namespace

// One path serves loading and saving, so the order of the calls below is the record's layout: a
// field moved or added here changes how an existing save is read. The first failure returns false
// and skips the rest, including the element's own record.
bool MWElementObject::Serialize(VCFile& file)
{
    const bool reading = file.IsReading();
    MWSaveRecord record(file, kObjectSaveSource);
    // Read into copies: a record that fails half-way leaves the checked fields as they were.
    float key = chainKey;
    uint32_t savedSubtype = subtype;
    record.Field(loosened).Field(spareByte).Field(armed).Field(coveringNoise).Field(key);
    record.Field(ownerIndex).Field(spareHalfWord).Field(spareCounter).Field(biteCooldown);
    record.Field(watchCountdown).Field(quantity).Field(spareWord).Field(animationId);
    record.Field(savedSubtype);
    if (!record.Ok()) return false;
    // The checks are not limited to reading, so a chain key that is infinite or not a number also
    // stops a save.
    if (!std::isfinite(key)) {
        ReportMessage(0, kObjectSaveSource, __LINE__, kBadFloat);
        return false;
    }
    if (savedSubtype > kLastSubtype) {
        ReportMessage(0, kObjectSaveSource, __LINE__, kBadSubtype,
                      static_cast<unsigned>(savedSubtype));
        return false;
    }
    chainKey = key;
    subtype = savedSubtype;

    uint32_t count = affectedAnimals.GetCount();
    record.Field(count);
    if (!record.Ok()) return false;
    if (reading) {
        // Dividing the bytes left avoids the overflow that multiplying the count could cause: a
        // count of 0x40000001 times 4 wraps to 4 in 32 bits. With 10 bytes left, at most 2
        // references pass.
        if (count > file.GetBytesLeft() / kReferenceBytes) {
            ReportMessage(0, kObjectSaveSource, __LINE__, kBadAnimalCount,
                          static_cast<unsigned>(count));
            return false;
        }
        affectedAnimals.RemoveAll();
        for (uint32_t i = 0; i < count; ++i) {
            MWElement* animal = nullptr;
            if (!SerializeElementRef(file, animal)) return false;
            // An empty reference is dropped, so the list can end up shorter than the saved count.
            if (animal == nullptr) continue;
            // The blast makes each of them react as an animal.
            if (!MWElementKind::IsAnimal(animal->kind)) {
                ReportMessage(0, kObjectSaveSource, __LINE__, kNotAnAnimal,
                              static_cast<unsigned>(animal->id));
                // Animals already added are discarded too, so a refused record leaves no partial
                // list behind.
                affectedAnimals.RemoveAll();
                return false;
            }
            affectedAnimals.AddTail(animal);
        }
    } else {
        for (int32_t i = 0; i < static_cast<int32_t>(count); ++i)
            if (!SerializeElementRef(file, *affectedAnimals.GetAt(i))) return false;
    }
    // The field points to a const element, while the reference call needs a pointer it can
    // overwrite, so a local copy is passed and stored back once all four links have succeeded.
    MWElement* source = const_cast<MWElement*>(appearanceSource);
    if (!SerializeElementRef(file, source) || !SerializeElementRef(file, user) ||
        !SerializeElementRef(file, previousUser) || !SerializeElementRef(file, victim))
        return false;
    appearanceSource = source;
    float pointX = repulsivePoint->x;
    float pointY = repulsivePoint->y;
    record.Field(pointX).Field(pointY);
    if (!record.Ok()) return false;
    // Both coordinates are checked before either is stored, so a bad y cannot leave the point with
    // a new x and an old y.
    if (!std::isfinite(pointX) || !std::isfinite(pointY)) {
        ReportMessage(0, kObjectSaveSource, __LINE__, kBadFloat);
        return false;
    }
    repulsivePoint->x = pointX;
    repulsivePoint->y = pointY;
    if (!record.EndWithMarker()) return false;
    return MWElement::Serialize(file);
}
