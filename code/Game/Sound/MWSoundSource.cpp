/*
 * Holds the state of a sound placed in the level, moves it between files and memory, and works out
 * how strongly it masks other sounds at a given place. A source is filled either from the level's
 * hunk or from a save game, two formats with different field orders and point sizes. Loudness is
 * measured to the nearest place on the source's polyline, using a segment helper that the
 * evaluation against the listener also calls. Playing is only requested here, through flags that
 * the sound update acts on.
 */
#include "Sound/MWSoundSource.h"

#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "VCLIBNG/Geometry/VCGeoLine2D.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSourcePath = "code/Game/Sound/MWSoundSource.cpp";
// Level values are bytes; the hunk's 16-bit fields are capped to them.
constexpr uint16_t kLevelMaximum = 255;
// Save files of these versions carry no altitude.
constexpr uint32_t kFirstVersionWithoutAltitude = 256;
constexpr uint32_t kLastVersionWithoutAltitude = 272;
// The level's y axis is foreshortened: distances stretch it back, a segment's direction is
// flattened the other way before it is turned.
constexpr double kStretch = 1.743446795621098;
constexpr double kFlatten = 0.573576436351046;

} // namespace

void MWSoundSource::RequestPlay()
{
    // A source that is already active is left alone, so repeated requests neither restart it nor
    // mark it as changed.
    if (active != 0) return;
    on = 1;
    active = 1;
    changed = 1;
}

// Loudness drops by one for each whole unit of distance: 300 heard from 120.7 away gives 180. A
// global source is equally loud everywhere.
uint16_t MWSoundSource::GetLoudnessAt(float x, float y, float h) const
{
    if (on == 0) return 0;
    if (global != 0) return loudness;
    const VCGeoPoint2D hearer(x, y - h);
    const float distance = HearingDistance(hearer);
    // Any 16-bit loudness is used up by this distance. The test also keeps the conversion below in
    // range and gives 0 for a source without points.
    if (!(distance < 65536.0f)) return 0;
    const auto whole = static_cast<uint32_t>(distance);
    return loudness > whole ? static_cast<uint16_t>(loudness - whole) : 0;
}

bool MWSoundSource::FootOnSegment(const VCGeoPoint2D& a, const VCGeoPoint2D& b,
                                  const VCGeoPoint2D& origin, const VCGeoVector2D& direction,
                                  VCGeoPoint2D& foot)
{
    const VCGeoVector2D turned = direction.Perpendicular(true);
    const float length = turned.Length();
    // Two equal points give a direction of length zero; leaving here avoids dividing by it.
    if (!(length > 0.0f)) return false;
    const VCGeoLine2D line(origin, turned.DividedBy(length));
    const VCGeoIntersection2D meet = VCGeoSegment2D(a, b).IntersectLine(line);
    // The kind must be checked before the cast, since the object is a point only for this kind. On
    // failure foot is left untouched.
    if (meet.GetKind() != VCGeoIntersection2D::KindPoint) return false;
    foot = *static_cast<const VCGeoPoint2D*>(meet.GetObject());
    return true;
}

// Lengths are taken with y stretched, so a point 100 units away along y counts as about 174, while
// one 100 away along x counts as 100.
float MWSoundSource::HearingDistance(const VCGeoPoint2D& hearer) const
{
    const auto measure = [&](const VCGeoPoint2D& p) {
        const double dx = static_cast<double>(hearer.x) - p.x;
        const double dy = (static_cast<double>(hearer.y) - p.y) * kStretch;
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    };
    float nearest = 1000000.0f;
    for (const VCGeoPoint2D& point : points) nearest = std::min(nearest, measure(point));
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        VCGeoVector2D direction = points[i + 1].VectorFrom(points[i]);
        direction.y = static_cast<float>(direction.y * kFlatten);
        VCGeoPoint2D foot;
        if (FootOnSegment(points[i], points[i + 1], hearer, direction, foot))
            nearest = std::min(nearest, measure(foot));
    }
    return nearest;
}

// The scale cancels out except when it is 0, which means no pause. With delays of 100 and 300, a
// draw of 0 gives 100, 16383 gives 199 and 32767 gives 300.
uint16_t MWSoundSource::DrawPause(int32_t r) const
{
    if (delayScale == 0) return 0;
    const float scale = static_cast<float>(delayScale);
    const float span = static_cast<float>(maximumDelay) - static_cast<float>(minimumDelay);
    const float pause =
        static_cast<float>(r) * scale / 32767.0f * span / scale + static_cast<float>(minimumDelay);
    return pause <= 0.0f ? 0 : static_cast<uint16_t>(pause);
}

bool MWSoundSource::Serialize(VCFile& file)
{
    // While reading, the registry has read the is-clock byte to know what to create.
    if (!file.IsReading()) {
        uint8_t isClock = IsClock() ? 1 : 0;
        MWSaveRecord record(file, kSourcePath);
        if (!record.Field(isClock).Ok()) return false;
    }
    return SerializeBody(file);
}

// One list of fields serves both directions, so its order is the save format: moving or adding a
// field shifts everything behind it.
bool MWSoundSource::SerializeBody(VCFile& file)
{
    MWSaveRecord record(file, kSourcePath);
    const bool reading = file.IsReading();
    uint8_t kindByte = static_cast<uint8_t>(kind);
    record.Field(kindByte);
    // Writing always includes the altitude. Reading skips it for versions 256 to 272, both
    // included, and the member then keeps the value it had.
    if (!reading || file.version < kFirstVersionWithoutAltitude ||
        file.version > kLastVersionWithoutAltitude)
        record.Field(altitude);
    record.Field(soundId).Field(global);
    record.Field(innerRadius)
        .Field(outerRadius)
        .Field(loudness)
        .Field(innerLevel)
        .Field(outerLevel);
    record.Field(minimumDelay).Field(maximumDelay).Field(delayScale).Field(countdown);
    record.Field(on).Field(active).Field(changed);
    // The count is a 16-bit field, so points beyond 65535 are not written. When reading, the value
    // is replaced by the file's.
    uint16_t count = static_cast<uint16_t>(points.size() < 0xFFFF ? points.size() : 0xFFFF);
    record.Field(count);
    if (!record.Ok()) return false;
    if (reading) {
        kind = kindByte;
        // Keeps the span in DrawPause from going negative.
        if (maximumDelay < minimumDelay) maximumDelay = minimumDelay;
        // Eight bytes a point: a count the file cannot hold fails before any room is taken.
        if (static_cast<uint32_t>(count) * 8u > file.GetBytesLeft()) {
            ReportMessage(0, kSourcePath, __LINE__, kGeoSerializeFailed, "truncated source");
            return false;
        }
        points.assign(count, VCGeoPoint2D());
    }
    for (uint16_t i = 0; i < count; ++i) record.Field(points[i].x).Field(points[i].y);
    return record.EndWithMarker();
}

// The kind decides whether delays follow, and global whether radii, points, levels and loudness
// do. Single reads are not tested; ok takes the reader's state at the end, so a source must not be
// used when it is false.
uint32_t MWSoundSource::LoadRecord(VCFile& file, bool& ok)
{
    MWRecordReader reader(file);
    uint8_t activeByte = 0;
    uint8_t kindByte = 0;
    reader.Read(soundId);
    reader.Read(activeByte);
    reader.Read(kindByte);
    kind = kindByte;
    active = activeByte;
    if (kind == kRepeatAfterPause) {
        reader.Read(minimumDelay);
        reader.Read(maximumDelay);
        reader.Read(delayScale);
        if (maximumDelay < minimumDelay) maximumDelay = minimumDelay;
    }
    reader.Read(global);
    if (global == 0) {
        uint16_t count = 0;
        reader.Read(innerRadius);
        reader.Read(outerRadius);
        reader.Read(count);
        // Four bytes a point: never more room than the hunk can fill.
        if (reader.Ok() && static_cast<uint32_t>(count) * 4u > MWRecordReader::BytesLeft(file)) {
            ok = false;
            return reader.Consumed();
        }
        points.clear();
        points.reserve(count);
        for (uint16_t i = 0; i < count && reader.Ok(); ++i) {
            uint16_t x = 0;
            uint16_t y = 0;
            reader.Read(x);
            reader.Read(y);
            // The hunk stores coordinates as 16-bit whole numbers, whereas the save record writes
            // the float members.
            points.emplace_back(static_cast<float>(x), static_cast<float>(y));
        }
        reader.Read(innerLevel);
        reader.Read(outerLevel);
        // Keeps the level factor at 1 or below once it is scaled by 1/255.
        if (innerLevel > kLevelMaximum) innerLevel = kLevelMaximum;
        if (outerLevel > kLevelMaximum) outerLevel = kLevelMaximum;
        reader.Read(loudness);
    }
    reader.Read(altitude);
    ok = reader.Ok();
    return reader.Consumed();
}
