// The NPC's save record: its own fields, both vision records with their tracked actors, the post,
// the behaviour object and the bound script's state, a marker, the watch lists and the fields of
// later versions, then the human's record.
#include "Elements/MWElementActorNPC.h"

#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"

#include <algorithm>

namespace {

const char* const kNPCSaveSource = "code/Game/Elements/MWElementActorNPCSave.cpp";
constexpr const char* kReferenceFailed = "Serialization failed";
constexpr const char* kForeignIndex =
    "Read error: the NPC record of index %u belongs to the NPC of index %u.";
// Saves up to this version end with the watch lists; up to the next one with the spare byte.
constexpr uint32_t kLastWithoutSpare = 278;
constexpr uint32_t kLastWithoutHearing = 289;
// A watch list entry: the tick and the element's id.
constexpr uint32_t kWatchEntryBytes = 8;

bool Reference(VCFile& file, MWElement*& element)
{
    if (SerializeElementRef(file, element)) return true;
    ReportMessage(0, kNPCSaveSource, __LINE__, kReferenceFailed);
    return false;
}

} // namespace

bool MWElementActorNPC::Serialize(VCFile& file)
{
    const bool reading = file.IsReading();
    MWSaveRecord record(file, kNPCSaveSource);
    uint16_t index = npcIndex;
    record.Field(lastBodyDirection).Field(index).Field(coneFlash).Field(coneFlashUsed);
    record.Field(reRegisterRequest).Field(finderCount);
    if (!record.Ok()) return false;
    if (reading && index != npcIndex) {
        // Another NPC's record: its tick phase and deferred events would be this one's.
        ReportMessage(0, kNPCSaveSource, __LINE__, kForeignIndex, unsigned{index},
                      unsigned{npcIndex});
        return false;
    }

    for (MWVisionSettings* settings : {&vision, &savedVision})
        if (!settings->Serialize(file) || !Reference(file, settings->trackedActor)) return false;

    // The post as its 16 raw bytes: the area's slot and the padding as zeros, the area itself
    // as a sector reference after them.
    uint32_t areaSlot = 0;
    uint16_t padding = 0;
    record.Field(postLocation.x).Field(postLocation.y).Field(areaSlot).Field(postLocation.layer);
    record.Field(padding);
    if (!record.Ok() || !SerializeAreaRef(file, postLocation.area)) return false;
    record.Field(postFacing.x).Field(postFacing.y);
    if (!record.Ok()) return false;
    if (!Reference(file, linkedActor) || !Reference(file, attachedProjectile)) return false;

    uint16_t direction = savedDirection;
    record.Field(direction).Field(composure).Field(lookJitter).Field(spareFlag).Field(turnedOver);
    if (!record.Ok()) return false;
    savedDirection = static_cast<uint8_t>(direction);

    if (!MWArtificialIntelligence::Serialize(file)) return false;
    if (scriptBound == 1 && !VMCore::Serialize(file)) {
        ReportMessage(0, kNPCSaveSource, __LINE__, "Serialize failed reason is %s",
                      file.GetErrorText().c_str());
        return false;
    }
    if (!record.EndWithMarker()) return false;

    record.Field(reportedActionCode).Field(army);
    if (!record.Ok()) return false;
    if (!SerializeWatchList(file, watchedUnseen) || !SerializeWatchList(file, watchedSeen))
        return false;

    if (file.version > kLastWithoutHearing)
        record.Field(heardNoiseLevel).Field(heardNoiseTick).Field(spareByte);
    else if (file.version > kLastWithoutSpare)
        record.Field(spareByte);
    if (!record.Ok()) return false;

    if (reading) {
        idleCounter = 0;
        // The pause bit follows the state it was saved in.
        m_wasInPause = (distractionFlags & 0x02) != 0 ? 1 : 0;
    }
    return MWElementActorHuman::Serialize(file);
}

bool MWElementActorNPC::SerializeWatchList(VCFile& file, std::vector<WatchedElement>& list)
{
    MWSaveRecord record(file, kNPCSaveSource);
    auto count = static_cast<uint32_t>(list.size());
    record.Field(count);
    if (!record.Ok()) return false;
    if (!file.IsReading()) {
        for (WatchedElement& entry : list) {
            record.Field(entry.tick);
            if (!record.Ok() || !Reference(file, entry.element)) return false;
        }
        return true;
    }
    // Each entry takes its bytes: a count the rest of the file cannot hold is a lie.
    if (count > MWRecordReader::BytesLeft(file) / kWatchEntryBytes) {
        ReportMessage(0, kNPCSaveSource, __LINE__, "Serialize failed reason is %s",
                      "a watch list longer than the file");
        return false;
    }
    list.clear();
    for (uint32_t i = 0; i < count; ++i) {
        WatchedElement entry;
        record.Field(entry.tick);
        if (!record.Ok() || !Reference(file, entry.element)) return false;
        const bool known = std::any_of(list.begin(), list.end(), [&](const WatchedElement& w) {
            return w.element == entry.element;
        });
        if (entry.element != nullptr && !known) list.push_back(entry);
    }
    return true;
}
