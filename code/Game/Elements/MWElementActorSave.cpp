// The actor's record of a saved game: its state, the follow and bond fields, references to the
// elements, areas, step and order it works with, its recorded sequence and its bond path. It
// comes after a subclass's fields and before the element's.
#include "Elements/MWElementActor.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceManager.h"
#include "Common/MWSaveRecord.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

#include <memory>

namespace {

const char* const kElementActorSaveSource = "..\\code\\Game\\Elements\\MWElementActorSave";

// Saved games of these versions carry no last order serial.
constexpr uint32_t kVersionWithoutSerialA = 0x100;
constexpr uint32_t kVersionWithoutSerialB = 0x101;
// What a reference to nothing is written as without the object that resolves it.
constexpr uint16_t kNoSector = 0xFFFF;
constexpr int32_t kNoSerial = -1;
// The bytes of one bond path point.
constexpr uint32_t kPointBytes = 8;

bool SectorRef(VCFile& file, MWFastFindGrid* grid, MWSector*& sector)
{
    if (grid != nullptr) return grid->SerializeSectorRef(file, sector);
    // Without a level no area can be named.
    uint16_t none = kNoSector;
    if (!MWSaveRecord(file, kElementActorSaveSource).Field(none).Ok()) return false;
    if (file.IsReading()) sector = nullptr;
    return true;
}

// Without a sequence manager, step and order references are written and read as none.
bool NoReference(VCFile& file)
{
    int32_t none = kNoSerial;
    return MWSaveRecord(file, kElementActorSaveSource).Field(none).Ok();
}

} // namespace

bool MWElementActor::Serialize(VCFile& file)
{
    const bool reading = file.IsReading();
    MWSaveRecord record(file, kElementActorSaveSource);
    if (file.version != kVersionWithoutSerialA && file.version != kVersionWithoutSerialB)
        record.Field(lastOrderSerial);
    record.Field(actorState).Field(actionCode).Field(rememberedAnimation);
    record.Field(captiveTaken).Field(nearMarker).Field(captivePaired);
    record.Field(zoneDistance).Field(newOrder).Field(actorActive);
    // The zone distance is written a second time; a reader takes both.
    record.Field(zoneDistance).Field(orderStatus).Field(hitChance).Field(moveState);
    record.Field(noiseCountdown).Field(noiseStrength).Field(followGoalLayer);
    record.Field(bondReplan).Field(onBoard).Field(followDistance);
    record.Field(followAttachPoint).Field(pointFollow).Field(followReplan);
    record.Field(bondEntryPoint.x).Field(bondEntryPoint.y);
    record.Field(followedPosition.x).Field(followedPosition.y);
    record.Field(zoneDistancePoint.x).Field(zoneDistancePoint.y);
    if (!record.Ok()) return false;

    if (!SerializeElementRef(file, linkedActor) || !SerializeElementRef(file, moveTarget) ||
        !SerializeElementRef(file, bondedElement))
        return false;
    MWFastFindGrid* const level = grid != nullptr ? grid : MWFastFindGrid::gInstance;
    if (!SectorRef(file, level, zone) || !SectorRef(file, level, followGoalArea)) return false;
    if (sequenceManager != nullptr) {
        if (!sequenceManager->SerializeElementRef(file, currentStep) ||
            !sequenceManager->SerializeOrderRef(file, currentOrder))
            return false;
    } else {
        if (!NoReference(file) || !NoReference(file)) return false;
        if (reading) {
            currentStep = nullptr;
            currentOrder = nullptr;
        }
    }

    uint8_t hasRecorded = recordedSequence != nullptr ? 1 : 0;
    if (reading) recordedSequence.reset();
    if (!record.Field(hasRecorded).Ok()) return false;
    if (hasRecorded != 0) {
        auto sequence = reading ? std::make_unique<MWSequence>() : nullptr;
        MWSequence& transferred = reading ? *sequence : *recordedSequence;
        // A sequence that fails to load is not kept half-read.
        if (!transferred.Serialize(file, false)) return false;
        if (reading) recordedSequence = std::move(sequence);
    }

    uint16_t pointCount = static_cast<uint16_t>(bondPath.GetPointCount());
    if (!record.Field(pointCount).Ok()) return false;
    if (reading && pointCount > file.GetBytesLeft() / kPointBytes) {
        ReportMessage(0, kElementActorSaveSource, __LINE__, kGeoSerializeFailed,
                      "bad bond path count");
        return false;
    }
    for (int i = 0; i < pointCount; ++i) {
        VCGeoPoint2D point = reading ? VCGeoPoint2D() : *bondPath.GetPoint(i);
        if (!point.Serialize(file)) return false;
        if (reading) bondPath.AddPoint(point);
    }
    if (!record.EndWithMarker()) return false;
    return MWElement::Serialize(file);
}
