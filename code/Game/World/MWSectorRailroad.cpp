/*
 * Tracks the elements on a train's track and relates them to the train: whether a point can be
 * boarded, whether live riders are clear of the limit, and which riders are drawn below the train.
 * The tests project points on a direction or take cross products against limitPoint, so the train
 * and its two lines must be set before they run. CheckRiders also prunes the list that the display
 * update and the save walk.
 */
#include "World/MWSectorRailroad.h"
#include "Elements/MWSprite.h"

#include "Common/MWSaveRecord.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementMobile.h"
#include "World/MWEngine.h"
#include "World/MWLineDisplayOrder.h"

namespace {
constexpr const char* kSectorRailroadSource = "..\\code\\Game\\MWSectorRailroad";
}

void MWSectorRailroad::AddElement(MWElement* element) { elements.AddTail(element); }

void MWSectorRailroad::RemoveElement(MWElement* element)
{
    const int32_t index = elements.IndexOf(element, true);
    if (index >= 0) elements.RemoveAt(index);
}

bool MWSectorRailroad::CanBoardAt(const VCGeoPoint2D& point) const
{
    const VCGeoVector2D& d = trackDirection;
    // A point behind r1 along the track is accepted at once, whatever the train's speed.
    if (point.VectorFrom(train->r1).Dot(d) < 0.0f) return true;
    if (train->speed == 0.0f) {
        const float along = point.VectorFrom(train->r2).Dot(d);
        return d.x > 0.0f ? along > 0.0f : along < 0.0f;
    }
    const float along = point.VectorFrom(train->r3).Dot(d);
    const float trainX = train->sprite->groundPoint.x;
    // A moving train must also still be short of the limit: with d.x above 0 and limitPoint.x at
    // 500, a train at x 480 can pass this test and one at 520 cannot.
    if (d.x > 0.0f) return limitPoint.x > trainX && along > 0.0f;
    return trainX > limitPoint.x && along < 0.0f;
}

bool MWSectorRailroad::CheckRiders()
{
    int32_t i = 0;
    while (static_cast<uint32_t>(i) < elements.GetCount()) {
        MWElement* element = *elements.GetAt(i);
        if ((element->kind & 3) != 3) {
            ++i;
            continue;
        }
        const VCGeoPoint2D at = element->sprite->groundPoint;
        if (element->sprite->posture == MWPositionInterface::kPostureDead || !Contains(at)) {
            // The next entry moves into this index, so i stays where it is.
            elements.RemoveAt(i);
            continue;
        }
        // Returns at the first rider beyond the limit, so later entries are not pruned in that
        // call.
        if (sideVector.Cross(at.VectorFrom(limitPoint)) <= 0.0f) return false;
        ++i;
    }
    return true;
}

void MWSectorRailroad::UpdateRiderDisplayLevels()
{
    const int32_t below = train->sprite->displayLayer - 1;
    const VCGeoVector2D facing = train->GetFacingVector();
    const VCGeoVector2D frontVector = frontLine->GetVector();
    const VCGeoVector2D backVector = backLine->GetVector();
    const int32_t n = static_cast<int32_t>(elements.GetCount());
    for (int32_t i = 0; i < n; ++i) {
        MWElement* element = *elements.GetAt(i);
        MWSprite& position = *element->sprite;
        if (position.posture == MWPositionInterface::kPostureDead ||
            position.posture == MWPositionInterface::kPostureLying) {
            position.displayLayer = below;
            continue;
        }
        const VCGeoPoint2D at = position.groundPoint;
        const VCGeoVector2D w = at.VectorFrom(limitPoint);
        // A rider that fails one of the three tests keeps the display layer it had.
        if (facing.Dot(at.VectorFrom(train->r2)) >= 0.0f && frontVector.Cross(w) <= 0.0f &&
            backVector.Cross(w) >= 0.0f)
            position.displayLayer = below;
    }
}

bool MWSectorRailroad::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSectorRailroadSource);
    uint16_t count = static_cast<uint16_t>(elements.GetCount());
    if (!record.Field(count).Ok()) return false;
    if (file.IsReading()) {
        elements.RemoveAll();
        // Each rider is a 4-byte id, and the marker follows.
        const uint32_t at = file.Tell();
        // Checked in 64 bits before the first id is read: a count of 3 needs 3 * 4 + 2 = 14 bytes
        // left.
        if (uint64_t(count) * 4 + 2 > (file.GetSize() > at ? file.GetSize() - at : 0)) return false;
        for (uint16_t i = 0; i < count; ++i) {
            MWElement* element = nullptr;
            if (!SerializeElementRef(file, element)) return false;
            if (element != nullptr) elements.AddTail(element);
        }
    } else {
        for (uint32_t i = 0; i < elements.GetCount(); ++i) {
            MWElement* element = *elements.GetAt(static_cast<int32_t>(i));
            if (!SerializeElementRef(file, element)) return false;
        }
    }
    return record.EndWithMarker();
}
