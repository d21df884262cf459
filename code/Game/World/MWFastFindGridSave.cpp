// The grid's references in a save (tables by index) and its own part of a save.
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Common/MWRecordReader.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "World/LevelPolygonReader.h"
#include "World/MWConnection.h"
#include "World/MWPatch.h"
#include "World/MWSector.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorRailroad.h"
#include "World/MWSectorScript.h"
#include "World/MWSightObstacle.h"

namespace {

constexpr const char* kFastFindGridSaveSource = "..\\code\\Game\\MWFastFindGrid";
constexpr const char* kUnknownSector = "VERBOTEN : Serializing unknown sector.";

// Moves two bytes in whichever direction the file is open, so readers and writers share it. A
// failure is reported here, and callers just pass the false on.
bool TransferReference(VCFile& file, uint16_t& value)
{
    if (file.Serialize(&value, sizeof(value)) == VCFileNoError) return true;
    ReportMessage(0, kFastFindGridSaveSource, __LINE__, kGeoSerializeFailed,
                  file.GetErrorText().c_str());
    return false;
}

// The index of a pointer in a table as a reference; none and foreign pointers give 0xFFFF.
template <typename T>
uint16_t IndexOf(const std::vector<T*>& table, const T* item)
{
    if (item == nullptr) return MWFastFindGrid::kNoReference;
    // The search stops before 0xFFFF, because that index already means no reference. An item
    // further back in a larger table is written as none.
    const size_t limit = std::min<size_t>(table.size(), MWFastFindGrid::kNoReference);
    for (size_t i = 0; i < limit; ++i)
        if (table[i] == item) return static_cast<uint16_t>(i);
    return MWFastFindGrid::kNoReference;
}

// Writes the pointer's index, or reads one back; an index past the table or naming an empty
// entry answers false and leaves no object.
template <typename T>
bool SerializeTableRef(VCFile& file, const std::vector<T*>& table, T*& item)
{
    uint16_t value = 0;
    if (!file.IsReading()) {
        value = IndexOf(table, item);
        return TransferReference(file, value);
    }
    if (!TransferReference(file, value)) return false;
    // The caller's pointer is cleared only after the index has been read, so a failed read leaves
    // it as it was.
    item = nullptr;
    if (value == MWFastFindGrid::kNoReference) return true;
    if (value >= table.size() || table[value] == nullptr) return false;
    item = table[value];
    return true;
}
} // namespace

// Writes the sector's own id instead of searching the table, which relies on each sector standing
// at the place given by its id. An id past the table is reported but still written, so the bytes
// that follow keep their place; reading such an id back is refused.
bool MWFastFindGrid::SerializeSectorRef(VCFile& file, MWSector*& sector)
{
    uint16_t value = 0;
    if (!file.IsReading()) {
        value = sector != nullptr ? sector->id : kNoReference;
        if (sector != nullptr && sector->id >= m_sectorTable.size())
            ReportMessage(0, kFastFindGridSaveSource, __LINE__, kUnknownSector);
        return TransferReference(file, value);
    }
    if (!TransferReference(file, value)) return false;
    sector = nullptr;
    if (value == kNoReference) return true;
    if (value >= m_sectorTable.size()) {
        ReportMessage(0, kFastFindGridSaveSource, __LINE__, kUnknownSector);
        return false;
    }
    sector = m_sectorTable[value];
    return sector != nullptr;
}

bool MWFastFindGrid::SerializeDoorRef(VCFile& file, MWConnection*& connection)
{
    return SerializeTableRef(file, m_connectionTable, connection);
}

bool MWFastFindGrid::SerializePatchRef(VCFile& file, MWPatch*& patch)
{
    return SerializeTableRef(file, m_patchTable, patch);
}

bool MWFastFindGrid::SerializeSightObstacleRef(VCFile& file, MWSightObstacle*& obstacle)
{
    return SerializeTableRef(file, m_sightObstacleTable, obstacle);
}

// Uses the obstacle's stored number, checked against the list, so no search is needed. Number 5 is
// written as 4, and reading takes entry 4 of the same list.
bool MWFastFindGrid::SerializeObstacleNumberRef(VCFile& file, MWSightObstacle*& obstacle)
{
    // Stands in for layer 0's list when there are no layers, so the reference below has an object
    // to refer to.
    static const GridItemList<MWSightObstacle> none;
    const GridItemList<MWSightObstacle>& list =
        m_layerTable.empty() ? none : m_layerTable[0].obstacles;
    uint16_t value = 0;
    if (!file.IsReading()) {
        value = kNoReference;
        // An obstacle's number is its 1-based place in layer 0's list; one that is not there
        // (a carried obstacle, a foreign pointer) is written as none.
        if (obstacle != nullptr && obstacle->number >= 1 && obstacle->number <= list.count &&
            list.Get(static_cast<uint16_t>(obstacle->number - 1)) == obstacle)
            value = static_cast<uint16_t>(obstacle->number - 1);
        return TransferReference(file, value);
    }
    if (!TransferReference(file, value)) return false;
    obstacle = nullptr;
    if (value == kNoReference) return true;
    obstacle = list.Get(value);
    return obstacle != nullptr;
}

// ---------------------------------------------------------------------------------------------
// The grid's part of a save

namespace {

constexpr uint16_t kSaveMarker = 0x7777;
// Versions of the save format that change this section.
constexpr uint32_t kPatchListOrderVersion = 295;
// From this version on the section holds the disabled obstacles; in older saves the final marker
// follows the sectors directly.
constexpr uint32_t kDisabledListVersion = 291;
// Both ends belong to the range: saves of versions 256 to 264 have no door data.
constexpr uint32_t kNoDoorSectorsFirst = 256;
constexpr uint32_t kNoDoorSectorsLast = 264;

// Writing puts the marker out and the comparison then holds trivially. Reading replaces the local
// value with the bytes of the file, and any difference means that an earlier part took more or
// fewer bytes than were written.
bool SaveMarker(VCFile& file)
{
    uint16_t marker = kSaveMarker;
    if (file.Serialize(&marker, 2) != VCFileNoError) {
        ReportMessage(0, kFastFindGridSaveSource, __LINE__, kGeoSerializeFailed,
                      file.GetErrorText().c_str());
        return false;
    }
    if (marker == kSaveMarker) return true;
    // Reading on from a shifted place would load a damaged world.
    ReportMessage(0, kFastFindGridSaveSource, __LINE__, "Read error: File has shifted.");
    return false;
}

// Goes through a copy, so a failed read does not leave a half-filled value behind. The raw bytes
// of T are moved, so T must be a plain value without pointers.
template <typename T>
bool SaveField(VCFile& file, T& value)
{
    T staged = value;
    if (file.Serialize(&staged, sizeof(T)) != VCFileNoError) {
        ReportMessage(0, kFastFindGridSaveSource, __LINE__, kGeoSerializeFailed,
                      file.GetErrorText().c_str());
        return false;
    }
    value = staged;
    return true;
}

} // namespace

// One walk serves both directions, so the order of the parts is the format: patches, connections,
// script zones, sectors, disabled obstacles, with a marker before the first and after the last.
// Objects are found by their place in the tables, which requires the same level to be loaded. A
// false result midway leaves the parts already read in place.
bool MWFastFindGrid::Serialize(VCFile& file)
{
    const bool reading = file.IsReading();
    const uint32_t version = file.version;
    if (!SaveMarker(file)) return false;

    // Patches of all layers are restored before the first one is read, each layer from its last to
    // its first. The countdown tests i before lowering it, so a layer without patches is skipped
    // and the unsigned index is not used after wrapping.
    if (reading)
        for (GridLayer& layer : m_layerTable)
            for (uint16_t i = layer.patches.count; i-- > 0;) layer.patches.Get(i)->Restore();
    // Versions before 295 hold each layer's patches backwards: with 3 patches the order is 2, 1,
    // 0. The order of the layers is the same in both cases.
    const bool listOrder = version >= kPatchListOrderVersion;
    for (GridLayer& layer : m_layerTable) {
        const uint16_t n = layer.patches.count;
        for (uint16_t k = 0; k < n; ++k) {
            MWPatch* patch = layer.patches.Get(listOrder ? k : static_cast<uint16_t>(n - 1 - k));
            if (!patch->Serialize(file)) return false;
        }
    }

    if (!SaveMarker(file)) return false;
    // An empty entry takes no bytes in the save, so the table must have its gaps in the same
    // places when the save is read.
    for (MWConnection* connection : m_connectionTable)
        if (connection != nullptr && !connection->Serialize(file)) return false;

    if (!SaveMarker(file)) return false;
    for (MWObjectScript* object : m_scriptObjectTable) {
        if (object == nullptr || object->objectKind != MWObjectScript::kObjectSector) continue;
        auto* zone = dynamic_cast<MWSectorScript*>(object);
        if (zone != nullptr && !zone->Serialize(file)) return false;
    }

    if (!SaveMarker(file)) return false;
    const bool doorSectors = version < kNoDoorSectorsFirst || version > kNoDoorSectorsLast;
    for (MWSector* sector : m_sectorTable) {
        if (sector == nullptr) continue;
        bool ok = true;
        // The branches exclude each other, so a sector with several of these bits is handled by
        // the first that fits. A door in a version without door data still ends here and does not
        // fall through to the later kinds. Sectors of other kinds add no bytes.
        if ((sector->kindBits & MWSector::kKindDoor) != 0) {
            if (doorSectors)
                if (auto* door = dynamic_cast<MWSectorDoor*>(sector)) ok = door->Serialize(file);
        } else if ((sector->kindBits & MWSector::kKindBuilding) != 0) {
            if (auto* building = dynamic_cast<MWSectorBuilding*>(sector))
                ok = building->Serialize(file);
        } else if ((sector->kindBits & MWSector::kKindRailroad) != 0) {
            if (auto* railroad = dynamic_cast<MWSectorRailroad*>(sector))
                ok = railroad->Serialize(file);
        } else if ((sector->kindBits & MWSector::kKindLift) != 0) {
            if (auto* lift = dynamic_cast<MWSectorLift*>(sector)) ok = lift->Serialize(file);
        }
        if (!ok) return false;
    }

    if (version >= kDisabledListVersion) {
        uint8_t changed = obstaclesChanged;
        uint16_t count = static_cast<uint16_t>(m_disabledObstacles.GetCount());
        if (!SaveField(file, changed)) return false;
        if (reading) {
            // The saved flag is read to keep the place in the file, but the member is set to 1
            // whatever it says, as the obstacles are about to change.
            obstaclesChanged = 1;
            // Obstacles disabled at present are switched on again before the list is emptied.
            // Without this, one that the save does not mention would stay off with no entry left
            // to count it down.
            for (uint32_t i = 0; i < m_disabledObstacles.GetCount(); ++i)
                m_disabledObstacles.GetAt(static_cast<int32_t>(i))->obstacle->enabled = 1;
            m_disabledObstacles.RemoveAll();
        }
        if (!SaveField(file, count)) return false;
        // Each entry is 6 bytes, and the marker follows.
        const uint32_t at = file.Tell();
        // Checked before any entry is read: 3 entries need 3 * 6 + 2 = 20 bytes, so 19 remaining
        // bytes are refused. The comparison of size and position keeps the unsigned subtraction
        // from wrapping.
        if (reading && uint64_t(count) * 6 + 2 > (file.GetSize() > at ? file.GetSize() - at : 0)) {
            ReportMessage(0, kFastFindGridSaveSource, __LINE__, kGeoSerializeFailed,
                          "count past the end");
            return false;
        }
        for (uint16_t i = 0; i < count; ++i) {
            DisabledObstacle entry;
            if (!reading) entry = *m_disabledObstacles.GetAt(i);
            // A disabled obstacle must have its place in layer 0's list. Any other would be
            // written as none, and reading stops at an entry without an obstacle.
            if (!SerializeObstacleNumberRef(file, entry.obstacle) ||
                !SaveField(file, entry.countdown))
                return false;
            if (!reading) continue;
            // An entry without its obstacle would be switched back on through a null pointer.
            if (entry.obstacle == nullptr) {
                ReportMessage(0, kFastFindGridSaveSource, __LINE__, kGeoSerializeFailed,
                              "no obstacle");
                return false;
            }
            // The enabled byte is set from the list, so the obstacle and its countdown entry come
            // back together.
            entry.obstacle->enabled = 0;
            m_disabledObstacles.AddTail(entry);
        }
    }
    return SaveMarker(file);
}
