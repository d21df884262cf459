/*
 * Keeps one spot with a set of viewing directions and a time stamp, and turns the distance to that
 * stamp into a weight from 0 to 100. Postpone only moves the stamp; the weight follows when
 * UpdateWeight next runs. New entries near the spot can be folded in through MergeIfNear, which
 * shares AddDirection with loading so that no direction is stored twice. Level entries are read
 * here too, and one save routine both writes and reads the whole point.
 */
#include "World/MWSeekPoint.h"

#include <algorithm>
#include <cstddef>

#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Platform/ShellRandom.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "World/LevelLocationReader.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

namespace {

const char* const kSeekPointSource = "..\\code\\Game\\World\\MWSeekPoint";

// The direction sets a seek point made without a direction picks from.
const std::vector<uint16_t> kPatterns[4] = {
    {0, 3, 7, 11},
    {2, 5, 10, 14},
    {2, 7, 13},
    {4, 10, 15},
};

// 0 while no mission runs.
uint32_t CurrentTick() { return gEngineTickCounter != nullptr ? *gEngineTickCounter : 0; }

} // namespace

MWSeekPoint::MWSeekPoint(const MWLocation& where)
    : location(where), directions(kPatterns[static_cast<size_t>(ShellRand() & 3)])
{}

MWSeekPoint::MWSeekPoint(const MWLocation& where, uint16_t direction)
    : location(where), directions{direction}
{}

void MWSeekPoint::AddDirection(uint16_t direction)
{
    if (std::find(directions.begin(), directions.end(), direction) == directions.end())
        directions.push_back(direction);
}

uint8_t MWSeekPoint::UpdateWeight()
{
    // Signed 64-bit keeps a stamp ahead of the tick negative instead of wrapping. At tick 5000 a
    // stamp of 7500 gives d = -2500 and weight 75; 9999 ticks ahead gives -99 after truncation, so
    // weight 1.
    const int64_t d = static_cast<int64_t>(CurrentTick()) - static_cast<int64_t>(timeStamp);
    if (d >= 0)
        weight = 100;
    else if (d <= -kWeightSpan)
        weight = 0;
    else
        weight = static_cast<uint8_t>(100 + d * 100 / kWeightSpan); // division truncates to 0
    return weight;
}

void MWSeekPoint::Postpone(uint32_t n)
{
    const uint64_t tick = CurrentTick();
    // The sum is taken in 64 bits so that it cannot wrap before the cap is applied. At tick 1000
    // with stamp 0, n = 20 gives 3000, while n = 200 would give 21000 and is cut to 11000.
    const uint64_t later = std::max<uint64_t>(timeStamp, tick) + uint64_t{n} * kPostponeStep;
    timeStamp = static_cast<uint32_t>(std::min<uint64_t>(later, tick + kWeightSpan));
}

bool MWSeekPoint::MergeIfNear(const MWLocation& where, uint16_t direction)
{
    // On a merge the point keeps its own place; only the direction is taken over.
    if (where.GetPoint().VectorFrom(location.GetPoint()).MaxNorm() > kMergeDistance) return false;
    AddDirection(direction);
    return true;
}

bool MWSeekPoint::SerializeState(VCFile& file)
{
    MWSaveRecord record(file, kSeekPointSource);
    record.Field(timeStamp).Field(weight).Field(flag);
    return record.EndWithMarker();
}

std::vector<MWSeekPoint*>& MWSeekPoint::GlobalVector()
{
    static std::vector<MWSeekPoint*> points;
    return points;
}

uint32_t MWSeekPoint::LoadEntry(VCFile& file, const MWFastFindGrid& grid, MWLocation& location,
                                uint16_t& direction)
{
    MWRecordReader reader(file);
    uint16_t stored = 0;
    if (!ReadLevelLocation(reader, grid, location) || !reader.Read(stored))
        return MWFastFindGrid::kHunkFailed;
    // The file keeps the opposite direction.
    direction = static_cast<uint16_t>(stored ^ 8);
    return reader.Consumed();
}

bool MWSeekPoint::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSeekPointSource);
    record.Field(location.x).Field(location.y).Field(location.layer);
    if (!record.Ok()) return false;
    if (MWFastFindGrid* grid = MWFastFindGrid::gInstance) {
        if (!grid->SerializeSectorRef(file, location.area)) return false;
    } else {
        // No grid to name the area by: none.
        uint16_t none = MWFastFindGrid::kNoReference;
        record.Field(none);
        location.area = nullptr;
    }
    uint32_t count = static_cast<uint32_t>(directions.size());
    record.Field(timeStamp).Field(count);
    if (!record.Ok()) return false;
    if (record.IsReading()) {
        // Each direction takes two bytes: a count the file cannot hold is refused before
        // anything is stored.
        if (uint64_t{count} * sizeof(uint16_t) > MWRecordReader::BytesLeft(file)) return false;
        // Going through AddDirection drops repeats, so the list can end shorter than count.
        directions.clear();
        for (uint32_t i = 0; i < count && record.Ok(); ++i) {
            uint16_t direction = 0;
            record.Field(direction);
            if (record.Ok()) AddDirection(direction);
        }
    } else {
        for (uint16_t direction : directions) record.Field(direction);
    }
    // Weight and flag are stored here and again, with the stamp, by SerializeState; on loading the
    // later copies win.
    record.Field(weight).Field(flag);
    if (!record.Ok() || !SerializeState(file)) return false;
    return record.EndWithMarker();
}
