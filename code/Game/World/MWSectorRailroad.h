// The railroad of a train: the rectangle of its track, with the elements standing on it. The
// train owns it and its two display-order lines.
#pragma once

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "World/MWSector.h"

class MWElement;
class VCFile;
class MWElementMobile;
class MWLineDisplayOrder;

class MWSectorRailroad : public MWSector {
public:
    static constexpr uint32_t kKind = kKindRailroad | kKindEdgeLines;

    MWElementMobile* train = nullptr;
    MWLineDisplayOrder* frontLine = nullptr;
    MWLineDisplayOrder* backLine = nullptr;
    // Not owned.
    CursorList<MWElement*> elements;
    // Unit vectors.
    VCGeoVector2D trackDirection;
    VCGeoVector2D sideVector;
    VCGeoPoint2D limitPoint;

    MWSectorRailroad() : MWSector(kKind) {}

    void AddElement(MWElement* element);
    // The first entry of the element only.
    void RemoveElement(MWElement* element);
    bool CanBoardAt(const VCGeoPoint2D& point) const;
    // Drops riders that fell or left the track; false while a rider stands beyond the limit.
    bool CheckRiders();
    void UpdateRiderDisplayLevels();

    // The riders by element id; on reading, ids that resolve to none are skipped.
    bool Serialize(VCFile& file);
};
