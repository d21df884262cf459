#include "World/MWSeekPoint.h"

#include <algorithm>
#include <cstddef>

#include "Geometry/VCGeoVector2D.h"
#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"
#include "World/MWSaveRecord.h"

namespace {

const char* const kSourcePath = "..\\code\\Game\\World\\MWSeekPoint";

// The direction sets a seek point made without a direction picks from.
const std::vector<uint16_t> kPatterns[4] = {
    {0, 3, 7, 11},
    {2, 5, 10, 14},
    {2, 7, 13},
    {4, 10, 15},
};

// 0 while no mission runs.
uint32_t CurrentTick() { return g_engineTickCounter != nullptr ? *g_engineTickCounter : 0; }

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
    const uint64_t later = std::max<uint64_t>(timeStamp, tick) + uint64_t{n} * kPostponeStep;
    timeStamp = static_cast<uint32_t>(std::min<uint64_t>(later, tick + kWeightSpan));
}

bool MWSeekPoint::MergeIfNear(const MWLocation& where, uint16_t direction)
{
    if (where.GetPoint().VectorFrom(location.GetPoint()).MaxNorm() > kMergeDistance) return false;
    AddDirection(direction);
    return true;
}

bool MWSeekPoint::SerializeState(VCFile& file)
{
    MWSaveRecord record(file, kSourcePath);
    record.Field(timeStamp).Field(weight).Field(flag);
    return record.EndWithMarker();
}

std::vector<MWSeekPoint*>& MWSeekPoint::GlobalVector()
{
    static std::vector<MWSeekPoint*> points;
    return points;
}
