// The animal's level record and its save record: its behaviour fields, boxes and bait list, a
// marker, then the actor's record.
#include "Elements/MWElementActorAnimal.h"

#include <vector>

#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"

namespace {

const char* const kAnimalSaveSource = "..\\code\\Game\\Elements\\MWElementActorAnimalSave";
constexpr const char* kBoxFailed = "Serialization failed";
constexpr const char* kBadSubtype = "Read error: animal subtype %u is out of range.";
constexpr const char* kBadBaitCount = "Read error: %u baits cannot fit in the bytes left.";
constexpr uint32_t kLastSubtype = 7;
// The bytes of one element reference.
constexpr uint32_t kReferenceBytes = 4;

// A box as it saves itself. Its valid flag is not stored: a loaded box that is all zero is
// empty (a box of no detection), any other is valid.
bool SerializeBox(VCFile& file, VCGeoBoundingBox2D& box)
{
    VCGeoBoundingBox2D staged = box;
    if (!staged.Serialize(file)) {
        ReportMessage(0, kAnimalSaveSource, __LINE__, kBoxFailed);
        return false;
    }
    if (file.IsReading()) {
        const bool empty = staged.min.x == 0.0f && staged.min.y == 0.0f &&
                           staged.max.x == 0.0f && staged.max.y == 0.0f;
        box = empty ? VCGeoBoundingBox2D()
                    : VCGeoBoundingBox2D(staged.min.x, staged.min.y, staged.max.x, staged.max.y);
    }
    return true;
}

} // namespace

uint32_t MWElementActorAnimal::LoadFromLevel(VCFile& file)
{
    const uint32_t spriteBytes = sprite->LoadFromLevel(file, MWSprite::kModeActor);
    if (spriteBytes == 0) return 0;
    MWRecordReader reader(file);
    uint16_t length = 0;
    if (!reader.Read(length)) return 0;
    // The name is not used; it is skipped in pieces so that a long one needs no large buffer.
    uint8_t skipped[64];
    for (uint32_t left = length; left != 0;) {
        const uint32_t piece = left < sizeof(skipped) ? left : sizeof(skipped);
        if (!reader.ReadBytes(skipped, piece)) return 0;
        left -= piece;
    }
    CreateFrameSurfaces(0);
    uint16_t unused = 0;
    if (!reader.Read(unused)) return 0;
    SetRoamBox();
    return spriteBytes + reader.Consumed();
}

bool MWElementActorAnimal::Serialize(VCFile& file)
{
    const bool reading = file.IsReading();
    MWSaveRecord record(file, kAnimalSaveSource);
    uint32_t savedSubtype = subtype;
    record.Field(threatPoint.x).Field(threatPoint.y).Field(behaviourCountdown);
    record.Field(countdownState).Field(fleeDistance).Field(alarmCount).Field(fleeing);
    record.Field(savedSubtype);
    if (!record.Ok()) return false;
    if (savedSubtype > kLastSubtype) {
        ReportMessage(0, kAnimalSaveSource, __LINE__, kBadSubtype,
                      static_cast<unsigned>(savedSubtype));
        return false;
    }
    subtype = savedSubtype;
    record.Field(state).Field(animalNumber).Field(wanderDelay).Field(extraSpread);
    if (!record.Ok()) return false;
    if (!SerializeBox(file, roamBox) || !SerializeBox(file, nearBox) ||
        !SerializeBox(file, wideBox))
        return false;
    record.Field(posseNear).Field(scriptLock);

    uint32_t count = baitList.GetCount();
    record.Field(count);
    if (!record.Ok()) return false;
    if (reading) {
        if (count > file.GetBytesLeft() / kReferenceBytes) {
            ReportMessage(0, kAnimalSaveSource, __LINE__, kBadBaitCount,
                          static_cast<unsigned>(count));
            return false;
        }
        baitList.RemoveAll();
        for (uint32_t i = 0; i < count; ++i) {
            MWElement* bait = nullptr;
            if (!SerializeElementRef(file, bait)) return false;
            if (bait != nullptr) baitList.AddTail(bait);
        }
    } else {
        for (int32_t i = 0; i < static_cast<int32_t>(count); ++i)
            if (!SerializeElementRef(file, *baitList.GetAt(i))) return false;
    }
    if (!record.EndWithMarker()) return false;
    return MWElementActor::Serialize(file);
}
