/*
 * Owns the sound sources of a level in a slot vector, with a map from pointer to slot beside it
 * for quick lookups. The two must agree: a registered source is in the map under its index in the
 * vector, while an emptied slot holds null and has no map entry. Sources come in through Add, the
 * level hunk or a loaded save, and go through Remove or Clear, which both delete by way of
 * Release. Samples come from the owner's cache, so without an owner sources are registered with no
 * sample lookup.
 */
#include "Sound/MWSoundSourceManager.h"

#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Platform/Shell.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundCache.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceClock.h"

#include <algorithm>

namespace {

constexpr const char* kManagerPath = "code/Game/Sound/MWSoundSourceManager.cpp";
constexpr const char* kNoClock = "no clock in slot 0";
constexpr const char* kFullRegistry = "Too many sound sources, source ignored !";

} // namespace

MWSoundSourceManager::~MWSoundSourceManager() { Clear(); }

MWSoundCache* MWSoundSourceManager::Cache() const
{
    return m_owner != nullptr ? &m_owner->cache : nullptr;
}

bool MWSoundSourceManager::Append(MWSoundSource* source)
{
    // Emptied slots count towards the limit too, as only Clear shrinks the vector. The highest
    // slot given out is 65534, so a slot number can't be mistaken for kEmptySlot.
    if (m_sources.size() >= kMaxSlots) {
        ReportMessage(0, kManagerPath, __LINE__, kFullRegistry);
        return false;
    }
    m_slots[source] = static_cast<uint32_t>(m_sources.size());
    m_sources.push_back(source);
    return true;
}

// Ownership passes only when this answers true; a refused source is not deleted here.
bool MWSoundSourceManager::Add(MWSoundSource* source, bool loadSample)
{
    if (source == nullptr) return false;
    if (m_slots.contains(source)) {
        ReportMessage(0, kManagerPath, __LINE__, "Sound source already managed");
        return false;
    }
    // Refused before its sample is loaded.
    if (m_sources.size() >= kMaxSlots) return Append(source);
    // The frame passes start a voice only for a source whose on flag is set, so a new one stays
    // silent until it is switched on.
    source->on = 0;
    source->active = 0;
    source->changed = 1;
    MWSoundCache* cache = loadSample ? Cache() : nullptr;
    if (cache != nullptr)
        source->cacheEntry = cache->GetSourceEntry(
            source->soundId, source->kind == MWSoundSource::kPlayWhileAudible);
    return Append(source);
}

void MWSoundSourceManager::Release(MWSoundSource* source)
{
    // The use count rises when a voice is bound and falls when it is unbound, so only a source
    // still holding a voice has a count to give back. Lowering it for a source stopped earlier
    // would take away another source's hold.
    if (source->HasVoice() && source->cacheEntry != nullptr && source->cacheEntry->useCount > 0)
        --source->cacheEntry->useCount;
    delete source;
}

bool MWSoundSourceManager::Remove(MWSoundSource* source)
{
    if (source == nullptr) return true;
    const auto found = m_slots.find(source);
    if (found == m_slots.end()) return false;
    // Erasing the element instead would renumber the later sources and upset the frame pass that
    // removes finished sources while it walks this vector.
    m_sources[found->second] = nullptr;
    m_slots.erase(found);
    Release(source);
    return true;
}

void MWSoundSourceManager::Clear()
{
    for (auto it = m_sources.rbegin(); it != m_sources.rend(); ++it) {
        MWSoundSource* source = *it;
        *it = nullptr;
        if (source != nullptr) Release(source);
    }
    m_sources.clear();
    m_slots.clear();
}

MWSoundSource* MWSoundSourceManager::GetSource(uint16_t slot) const
{
    if (slot >= m_sources.size()) {
        ReportMessage(0, kManagerPath, __LINE__, "Invalid sound source ID !");
        return nullptr;
    }
    return m_sources[slot];
}

int32_t MWSoundSourceManager::IndexOf(const MWSoundSource* source) const
{
    const auto found = m_slots.find(source);
    return found == m_slots.end() ? -1 : static_cast<int32_t>(found->second);
}

uint16_t MWSoundSourceManager::GetLoudestAt(float x, float y, float h) const
{
    // The result is the maximum, not a sum: loudness values of 40, 90 and 60 give 90. With no
    // sources it is 0.
    uint16_t loudest = 0;
    for (const MWSoundSource* source : m_sources)
        if (source != nullptr) loudest = std::max(loudest, source->GetLoudnessAt(x, y, h));
    return loudest;
}

uint32_t MWSoundSourceManager::LoadHunk(VCFile& file)
{
    MWRecordReader header(file);
    uint32_t version = 0;
    uint16_t count = 0;
    header.Read(version);
    // A different version is reported but does not stop the reading.
    if (header.Ok() && version != kHunkVersion)
        ReportMessage(1, kManagerPath, __LINE__, "Invalid sound hunk version %d.\n",
                      static_cast<int32_t>(version));
    header.Read(count);
    uint32_t consumed = header.Consumed();
    if (!header.Ok()) return consumed;
    MWSoundCache* cache = Cache();
    for (uint32_t i = 0; i < count; ++i) {
        auto* source = new MWSoundSource();
        bool ok = true;
        consumed += source->LoadRecord(file, ok);
        if (!ok) {
            // A record cut short ends the hunk; the short count tells the level loader.
            delete source;
            break;
        }
        if (cache != nullptr) {
            source->cacheEntry = cache->FindSourceEntry(source->soundId);
            // The flag is only raised here, so a later source of another kind that finds the same
            // entry leaves it set.
            if (source->cacheEntry != nullptr && source->kind == MWSoundSource::kPlayWhileAudible)
                source->cacheEntry->loopFlag = 1;
        }
        // A source refused by a full registry is dropped, but the loop goes on so that the
        // remaining records are still read and counted in the answer.
        if (!Append(source)) delete source;
    }
    return consumed;
}

bool MWSoundSourceManager::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kManagerPath);
    if (!file.IsReading()) {
        uint16_t count = static_cast<uint16_t>(std::min<size_t>(m_sources.size(), kMaxSlots));
        if (!record.Field(count).Ok()) return false;
        MWSoundCache* cache = Cache();
        for (uint16_t slot = 0; slot < count; ++slot) {
            MWSoundSource* source = m_sources[slot];
            // With sources in slots 0 and 2 only, the numbers written are 0, 0xFFFF and 2, and
            // loading rebuilds the same gap.
            uint16_t number = source != nullptr ? slot : kEmptySlot;
            if (!record.Field(number).Ok()) return false;
            if (source == nullptr) continue;
            if (!source->Serialize(file)) return false;
            uint32_t entryId = cache != nullptr ? cache->FindIdOfEntry(source->cacheEntry)
                                                : MWSoundSource::kNoSound;
            if (!record.Field(entryId).Ok()) return false;
        }
        return true;
    }

    Clear();
    uint16_t count = 0;
    if (!record.Field(count).Ok()) return false;
    MWSoundCache* cache = Cache();
    for (uint32_t slot = 0; slot < count; ++slot) {
        uint16_t number = 0;
        if (!record.Field(number).Ok()) return false;
        // The clock is the level's own at slot 0: anything else there is a damaged save.
        if (number == kEmptySlot) {
            if (slot == 0) {
                ReportMessage(0, kManagerPath, __LINE__, kGeoSerializeFailed, kNoClock);
                return false;
            }
            // The null holds the place, so the sources after it get back their old slot numbers.
            m_sources.push_back(nullptr);
            continue;
        }
        uint8_t isClock = 0;
        if (!record.Field(isClock).Ok()) return false;
        MWSoundSource* source = nullptr;
        bool ok = false;
        // The flag has to be read before the object is created, because it decides which class is
        // built and whether a clock part follows the body.
        if (isClock != 0) {
            auto* clock = new MWSoundSourceClock();
            source = clock;
            ok = clock->SerializeBody(file) && clock->SerializeClockPart(file);
        } else {
            source = new MWSoundSource();
            ok = source->SerializeBody(file);
        }
        uint32_t entryId = 0;
        ok = ok && record.Field(entryId).Ok();
        if (ok && slot == 0 && isClock == 0) {
            ReportMessage(0, kManagerPath, __LINE__, kGeoSerializeFailed, kNoClock);
            ok = false;
        }
        // The source is not registered yet, so Clear would not find it and it must be deleted
        // here. Sources loaded before it stay registered until the next Clear.
        if (!ok) {
            delete source;
            return false;
        }
        // A voice does not survive a load.
        source->voiceIndex = -1;
        source->cacheEntry = cache != nullptr ? cache->FindSourceEntry(entryId) : nullptr;
        m_slots[source] = static_cast<uint32_t>(m_sources.size());
        m_sources.push_back(source);
    }
    return true;
}
