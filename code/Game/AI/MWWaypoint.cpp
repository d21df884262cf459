/*
 * Reads a waypoint's record from a level, answers its place and carries its script state into and
 * out of a save. ReadFromLevel checks the data length against the bytes left, then keeps the data
 * as a command stream or as the name of a script class to bind. SerializeScriptState relies on the
 * hasScript value read there.
 */
#include "AI/MWWaypoint.h"

#include <cstring>

#include "Common/GameSettings.h"
#include "Common/MWRecordReader.h"
#include "Elements/MWLocation.h"
#include "Platform/Shell.h"
#include "World/MWFastFindGrid.h"

namespace {

constexpr const char* kWaypointSource = "..\\code\\Game\\AI\\MWWaypoint";
constexpr const char* kMissingClass =
    "Structural error in MWD, a Waypoint has got a script reference that does not exist !";

bool LevelScriptsInUse() { return GameSettings::Current().scriptOptions == 1; }

// The sector id of the record through the grid's reference routine; 0xFFFF is none. The two
// bytes are checked against the payload first: the routine reads the file directly.
bool ReadSector(VCFile& file, MWRecordReader& reader, MWSector*& sector)
{
    sector = nullptr;
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    // Without a grid no sector can be looked up, so only a record that names none is accepted.
    if (grid == nullptr) {
        uint16_t id = 0;
        return reader.Read(id) && id == MWFastFindGrid::kNoReference;
    }
    if (MWRecordReader::BytesLeft(file) < sizeof(uint16_t)) return false;
    return grid->SerializeSectorRef(file, sector);
}

} // namespace

MWWaypoint::MWWaypoint() = default;

MWWaypoint::~MWWaypoint() = default;

MWLocation MWWaypoint::GetPlace() const
{
    MWLocation place;
    place.x = static_cast<float>(x);
    place.y = static_cast<float>(y);
    place.area = sector;
    place.layer = layer;
    return place;
}

uint32_t MWWaypoint::ReadFromLevel(VCFile& file)
{
    MWRecordReader reader(file);
    if (!reader.Read(x) || !reader.Read(y)) return kReadFailed;
    if (!ReadSector(file, reader, sector)) return kReadFailed;
    if (!reader.Read(layer) || !reader.Read(hasScript) || !reader.Read(dataLength))
        return kReadFailed;
    // Without data both buffers stay null and no script is attached, whatever hasScript says.
    if (dataLength == 0) return kRecordBytes;
    // Checked before anything is allocated for it.
    if (dataLength > MWRecordReader::BytesLeft(file)) return kReadFailed;
    if (hasScript == 0) {
        commands = std::make_unique<uint8_t[]>(dataLength);
        if (!reader.ReadBytes(commands.get(), dataLength)) return kReadFailed;
        return kRecordBytes + dataLength;
    }
    // One byte more for the closing zero, since the record's characters need not end in one; the
    // binding then takes the name up to its first zero.
    scriptName = std::make_unique<char[]>(dataLength + 1u);
    if (!reader.ReadBytes(scriptName.get(), dataLength)) return kReadFailed;
    scriptName[dataLength] = '\0';
    if (LevelScriptsInUse() &&
        !Bind(std::string_view(scriptName.get(), std::strlen(scriptName.get()))))
        ReportMessage(1, kWaypointSource, __LINE__, kMissingClass);
    // Attached whatever the binding answered: an unbound machine runs nothing.
    script = this;
    RaiseInitialize();
    return kRecordBytes + dataLength;
}

bool MWWaypoint::SerializeScriptState(VCFile& file)
{
    // The test leaves no trace in the file, so saving and loading must run under the same script
    // setting or the data after it would be read out of step.
    if (hasScript != 1 || !LevelScriptsInUse()) return true;
    return VMCore::Serialize(file);
}
