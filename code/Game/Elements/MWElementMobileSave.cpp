// The mobile's save record: its parts' records, its own fields (by the save's data version),
// then the element's. A load that finds counts or offsets that do not fit the mobile, or a
// float that is not finite, fails the record.
#include "Elements/MWElementMobile.h"

#include <cmath>

#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementFXMasked.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"
#include "World/MWEngine.h"

namespace {

constexpr const char* kMobileSaveSource = "..\\code\\Game\\Elements\\MWElementMobileSave";
constexpr const char* kBadRecord = "Read error: Mobile element record does not fit the mobile.";
// Versions: 256 to 261 end the mobile's fields after the points; the second engine source
// comes with 276; the animals near the train with 286.
constexpr uint32_t kFirstNewVersion = 256;
constexpr uint32_t kLastShortVersion = 261;
constexpr uint32_t kFirstTwoEngines = 276;
constexpr uint32_t kFirstAnimals = 286;
constexpr uint32_t kNoOffset = 0xFFFFFFFFu;
// An element reference in a save.
constexpr uint32_t kReferenceBytes = 4;

bool Finite(float value) { return std::isfinite(value); }

bool Finite(const VCGeoPoint2D& point) { return Finite(point.x) && Finite(point.y); }

void SerializePoint(MWSaveRecord& record, VCGeoPoint2D& p) { record.Field(p.x).Field(p.y); }

bool Refuse()
{
    ReportMessage(0, kMobileSaveSource, __LINE__, "%s", kBadRecord);
    return false;
}

} // namespace

bool MWElementMobile::Serialize(VCFile& file)
{
    const uint32_t version = file.version;
    for (MWElementFXMasked* part : parts)
        if (!part->Serialize(file)) return false;

    MWSaveRecord record(file, kMobileSaveSource);
    if (!SerializePlace(record, file) || !SerializeWaypointCursor(record, file) ||
        !SerializeMotion(record, file))
        return false;
    const bool newLayout = version >= kFirstNewVersion;
    if ((!newLayout || version >= kFirstAnimals) && !SerializeAnimalsNear(record, file))
        return false;
    if ((!newLayout || version > kLastShortVersion) && !SerializeSoundSources(record, file))
        return false;
    return MWElement::Serialize(file);
}

// The parts' offsets, the operating point and its operator, the noise and the place relative
// to the start waypoint; the carried things move with a loaded place.
bool MWElementMobile::SerializePlace(MWSaveRecord& record, VCFile& file)
{
    const bool reading = file.IsReading();
    record.Field(stopped);
    uint32_t offsetCount = static_cast<uint32_t>(partOffsets.size());
    record.Field(offsetCount);
    if (!record.Ok()) return false;
    if (reading) {
        if (offsetCount != parts.size() || uint64_t(offsetCount) * 8 > file.GetBytesLeft())
            return Refuse();
        partOffsets.assign(offsetCount, VCGeoPoint2D());
    }
    for (VCGeoPoint2D& offset : partOffsets) SerializePoint(record, offset);

    record.Field(partsAnimation);
    SerializePoint(record, operatingPoint);
    if (!record.Ok()) return false;
    if (!SerializeElementRef(file, operatorPC)) return false;
    record.Field(noiseCountdown).Field(noisePeriod);

    const VCGeoPoint2D start = StartPoint();
    VCGeoPoint2D placed = sprite->groundPoint.Minus(start);
    const VCGeoPoint2D current = placed;
    SerializePoint(record, placed);
    if (!record.Ok()) return false;
    if (reading) {
        if (!Finite(placed) || !Finite(operatingPoint)) return Refuse();
        const VCGeoVector2D delta(placed.x - current.x, placed.y - current.y);
        TranslateCarried(delta);
        // Saved apart: their loaded values stand.
        operatingPoint = operatingPoint.Minus(delta);
        r1 = r1.Minus(delta);
        r2 = r2.Minus(delta);
    }
    return walker.Serialize(file);
}

// The waypoint and where its command list goes on.
bool MWElementMobile::SerializeWaypointCursor(MWSaveRecord& record, VCFile& file)
{
    const bool reading = file.IsReading();
    uint8_t hasWaypoint = currentWaypoint != nullptr ? 1 : 0;
    record.Field(hasWaypoint);
    if (!record.Ok()) return false;
    if (hasWaypoint != 0) {
        MWWaypoint* waypoint = reading ? GetWalkerWaypoint() : currentWaypoint;
        uint32_t offset = kNoOffset;
        if (!reading && commandPosition != nullptr && waypoint != nullptr &&
            waypoint->commands != nullptr)
            offset = static_cast<uint32_t>(commandPosition - waypoint->commands.get());
        uint16_t left = commandBytesLeft;
        record.Field(offset).Field(left);
        if (!record.Ok()) return false;
        if (reading) {
            if (waypoint == nullptr) return Refuse();
            currentWaypoint = waypoint;
            commandPosition = nullptr;
            commandBytesLeft = 0;
            if (offset != kNoOffset) {
                // The rest of the list lies inside the waypoint's command bytes.
                if (waypoint->commands == nullptr || waypoint->hasScript != 0 ||
                    uint64_t(offset) + left > waypoint->dataLength || left == 0)
                    return Refuse();
                commandPosition = waypoint->commands.get() + offset;
                commandBytesLeft = left;
            }
        }
    } else if (reading) {
        currentWaypoint = nullptr;
        commandPosition = nullptr;
        commandBytesLeft = 0;
    }
    return true;
}

bool MWElementMobile::SerializeMotion(MWSaveRecord& record, VCFile& file)
{
    const bool reading = file.IsReading();
    record.Field(waitTicks).Field(speed).Field(targetSpeed).Field(acceleration);
    SerializePoint(record, r2);
    SerializePoint(record, r1);
    if (!record.Ok()) return false;
    if (reading && (!Finite(speed) || !Finite(targetSpeed) || !Finite(acceleration) ||
                    !Finite(r1) || !Finite(r2)))
        return Refuse();
    return true;
}

bool MWElementMobile::SerializeAnimalsNear(MWSaveRecord& record, VCFile& file)
{
    const bool reading = file.IsReading();
    uint32_t count = animalsNear.GetCount();
    record.Field(count);
    if (!record.Ok()) return false;
    if (reading) {
        if (uint64_t(count) * kReferenceBytes > file.GetBytesLeft()) return Refuse();
        animalsNear.RemoveAll();
        for (uint32_t i = 0; i < count; ++i) {
            MWElement* animal = nullptr;
            if (!SerializeElementRef(file, animal)) return false;
            if (animal != nullptr) animalsNear.AddTail(animal);
        }
    } else {
        for (uint32_t i = 0; i < count; ++i)
            if (!SerializeElementRef(file, *animalsNear.GetAt(static_cast<int32_t>(i))))
                return false;
    }
    return true;
}

// The engine and brake sources by their slots; a loaded brake plays or stops as it was saved.
bool MWElementMobile::SerializeSoundSources(MWSaveRecord& record, VCFile& file)
{
    const bool reading = file.IsReading();
    const uint32_t version = file.version;
    const bool newLayout = version >= kFirstNewVersion;
    MWEngine* engine = MWEngine::Instance();
    const MWSound* sound = engine != nullptr ? engine->sound : nullptr;
    // The sources are the mobile's own, made anew with the level: their indices are kept
    // in the record only.
    const auto slotOf = [&](const MWSoundSource* source) {
        const int32_t slot = sound != nullptr && sound->sourceManager != nullptr
                                 ? sound->sourceManager->IndexOf(source)
                                 : -1;
        return slot < 0 ? MWSoundSourceManager::kEmptySlot : static_cast<uint16_t>(slot);
    };
    uint16_t firstIndex = slotOf(engineSources[0]);
    uint16_t secondIndex = slotOf(engineSources[1]);
    uint16_t brakeIndex = slotOf(brakeSource);
    uint8_t next = nextEngineSource;
    uint8_t brakes = braking;
    record.Field(firstIndex);
    if (!newLayout || version >= kFirstTwoEngines) record.Field(secondIndex).Field(next);
    record.Field(brakeIndex).Field(brakes);
    if (!record.Ok()) return false;
    if (reading) {
        nextEngineSource = next != 0 ? 1 : 0;
        if (brakes != braking && brakeSource != nullptr) {
            if (brakes != 0)
                brakeSource->RequestPlay();
            else if (engine != nullptr && engine->sound != nullptr)
                engine->sound->StopSoundSource(brakeSource);
        }
        braking = brakes != 0 ? 1 : 0;
    }
    return true;
}
