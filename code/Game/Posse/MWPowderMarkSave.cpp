// The trails' part of a saved game. Loading trusts nothing: every count is held against the bytes
// left and every index against the dots read, so a hostile file fails the block instead of
// allocating or linking past the list.
#include "Posse/MWPowderMark.h"

#include "AI/MWSequenceManager.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementObject.h"
#include "Platform/Shell.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSourceManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

namespace {

constexpr const char* kSource = "code/Game/MWPowderMark";
constexpr const char* kNestedFailed = "Serialization failed";
// The least each dot takes in the file, used only to bound the dot count: with 280 bytes left, a
// count above 10 is refused before a dot is made. If the dot record grows or shrinks, this must
// never exceed its real size, or good saves would be refused.
constexpr uint32_t kDotRecordBytes = 28;
// Written in place of a neighbour entry that is null; every other negative position is refused on
// reading.
constexpr int32_t kAbsent = -1;

// Answers false, so a check can report and fail in one return statement; the reason text tells the
// checks apart.
bool Bad(const char* reason)
{
    ReportMessage(0, kSource, __LINE__, kGeoSerializeFailed, reason);
    return false;
}

// A count whose records of `each` bytes cannot fit in what is left of the file.
bool CountFits(VCFile& file, uint32_t count, uint32_t each)
{
    // While writing, the count comes from the list itself and there is nothing left in the file to
    // hold it against.
    if (!file.IsReading()) return true;
    // Widened before multiplying: 0x40000000 records of 4 bytes would wrap to 0 in 32 bits and
    // pass.
    return static_cast<uint64_t>(count) * each <= file.GetBytesLeft();
}

bool AreaRef(VCFile& file, MWSector*& area)
{
    if (MWFastFindGrid* grid = MWFastFindGrid::gInstance)
        return grid->SerializeSectorRef(file, area);
    // Without a grid only "none" can be written or read.
    uint16_t none = MWFastFindGrid::kNoReference;
    // The empty reference still goes through the file as a field, so what follows it is read from
    // the right place.
    if (!MWSaveRecord(file, kSource).Field(none).Ok()) return false;
    if (none != MWFastFindGrid::kNoReference) return Bad("area without a level");
    area = nullptr;
    return true;
}

} // namespace

// One routine serves both directions, so the order of the calls is the file format. The dots come
// first because links and fronts are stored as positions in the dot list and can only be turned
// back into pointers once it is complete. A failed read stops the chain and leaves in the lists
// whatever was appended up to then.
bool MWPowderMark::Serialize(VCFile& file)
{
    const bool reading = file.IsReading();
    // The readers below append to the lists; without this, loaded dots would follow the old ones
    // and no position would match.
    if (reading) Clear();
    uint32_t count = dots.GetCount();
    MWSaveRecord head(file, kSource);
    head.Field(burning).Field(heatCount).Field(heatDot).Field(count);
    if (!head.Ok()) return false;
    if (!CountFits(file, count, kDotRecordBytes)) return Bad("dot count past the file");
    return SerializeDots(file, count) && SerializeLinks(file, count) && SerializeFronts(file) &&
           SerializeFuses(file) && SerializeTail(file);
}

bool MWPowderMark::SerializeDots(VCFile& file, uint32_t count)
{
    const bool reading = file.IsReading();
    for (uint32_t i = 0; i < count; ++i) {
        MWPowderDot* dot = reading ? new MWPowderDot : *dots.GetAt(static_cast<int32_t>(i));
        // Appended at once, so that a failure further on leaves nothing to leak.
        if (reading) dots.AddTail(dot);
        MWSaveRecord r(file, kSource);
        r.Field(dot->layer).Field(dot->state).Field(dot->screenPoint.x).Field(dot->screenPoint.y);
        r.Field(dot->worldPosition.x).Field(dot->worldPosition.y).Field(dot->worldPosition.z);
        r.Field(dot->index);
        // Checked when writing too: the third dot must carry index 2, or the save fails here,
        // since links and fronts are written by index.
        if (!r.Ok() || !AreaRef(file, dot->area)) return false;
        // Every reader takes a dot's index for its place in the list.
        if (dot->index != i) return Bad("dot out of its place");
    }
    return true;
}

// A second pass over the dots, because a dot may link to one further down the list: dot 0 with
// neighbour 3 can only be joined once dot 3 exists.
bool MWPowderMark::SerializeLinks(VCFile& file, uint32_t count)
{
    const bool reading = file.IsReading();
    for (uint32_t i = 0; i < count; ++i) {
        MWPowderDot* dot = *dots.GetAt(static_cast<int32_t>(i));
        uint32_t links = dot->neighbours.GetCount();
        MWSaveRecord r(file, kSource);
        if (!r.Field(links).Ok()) return false;
        // A dot may not list more neighbours than there are dots, so with 5 dots a stored 6 is
        // refused. The second test catches a file too short for the 4-byte positions.
        if (reading && (links > count || !CountFits(file, links, 4)))
            return Bad("neighbour count past the dots");
        for (uint32_t n = 0; n < links; ++n) {
            int32_t position = kAbsent;
            if (!reading) {
                const MWPowderDot* next = *dot->neighbours.GetAt(static_cast<int32_t>(n));
                position = next != nullptr ? next->index : kAbsent;
            }
            if (!r.Field(position).Ok()) return false;
            // An absent neighbour is passed over on reading, so the loaded list can be shorter
            // than the stored one.
            if (!reading || position == kAbsent) continue;
            if (position < 0 || static_cast<uint32_t>(position) >= count)
                return Bad("neighbour past the dots");
            dot->neighbours.AddTail(*dots.GetAt(position));
        }
    }
    return true;
}

// A front is one of the trail's own dots, stored by index; loading puts the same pointer into both
// lists rather than making a second dot.
bool MWPowderMark::SerializeFronts(VCFile& file)
{
    const bool reading = file.IsReading();
    uint32_t count = fronts.GetCount();
    MWSaveRecord r(file, kSource);
    if (!r.Field(count).Ok()) return false;
    if (reading && !CountFits(file, count, 4)) return Bad("front count past the file");
    for (uint32_t f = 0; f < count; ++f) {
        int32_t position = reading ? 0 : (*fronts.GetAt(static_cast<int32_t>(f)))->index;
        if (!r.Field(position).Ok()) return false;
        if (!reading) continue;
        if (position < 0 || static_cast<uint32_t>(position) >= dots.GetCount())
            return Bad("front past the dots");
        fronts.AddTail(*dots.GetAt(position));
    }
    return true;
}

// Fuse sounds are stored as slots of the sound source registry, not as sounds. On loading, a named
// slot must already hold a source, so the registry has to be restored before the trails are read.
bool MWPowderMark::SerializeFuses(VCFile& file)
{
    const bool reading = file.IsReading();
    MWSound* sound = MWSound::Get();
    MWSoundSourceManager* registry = sound != nullptr ? sound->sourceManager.get() : nullptr;
    uint32_t count = fuseSounds.GetCount();
    MWSaveRecord r(file, kSource);
    if (!r.Field(count).Ok()) return false;
    if (reading && !CountFits(file, count, 2)) return Bad("fuse count past the file");
    for (uint32_t s = 0; s < count; ++s) {
        uint16_t slot = MWSoundSourceManager::kEmptySlot;
        if (!reading) {
            const MWSoundSource* source = *fuseSounds.GetAt(static_cast<int32_t>(s));
            const int32_t at = registry != nullptr ? registry->IndexOf(source) : -1;
            // A source the registry does not know, or any source when there is no registry, keeps
            // the empty slot. It loads as a null entry, so the list keeps its length and order.
            if (at >= 0) slot = static_cast<uint16_t>(at);
        }
        if (!r.Field(slot).Ok()) return false;
        if (!reading) continue;
        MWSoundSource* source = nullptr;
        if (slot != MWSoundSourceManager::kEmptySlot) {
            source = registry != nullptr ? registry->GetSource(slot) : nullptr;
            if (source == nullptr) return Bad("fuse names no sound source");
        }
        fuseSounds.AddTail(source);
    }
    return true;
}

bool MWPowderMark::SerializeTail(VCFile& file)
{
    const bool reading = file.IsReading();
    MWSaveRecord r(file, kSource);
    r.Field(ignitionDot).Field(lastDot).Field(stampedOut);
    if (!r.Ok()) return false;
    MWElement* element = charge;
    if (!SerializeElementRef(file, element)) return false;
    // A reference to an element of another class becomes null here instead of a wrongly typed
    // pointer.
    if (reading) charge = dynamic_cast<MWElementObject*>(element);
    MWSequenceManager* manager = MWSequenceManager::gInstance;
    if (manager != nullptr) {
        if (!manager->SerializeSequenceRef(file, pendingSequence)) {
            ReportMessage(1, kSource, __LINE__, kNestedFailed);
            return false;
        }
    } else {
        // Without sequences only "none" is written; a reference read is dropped.
        int32_t none = -1;
        if (!r.Field(none).Ok()) return false;
        if (reading) pendingSequence = nullptr;
    }
    r.Field(stampedOut);
    return r.EndWithMarker();
}
