/*
 * Finds the sight-stopping obstacle that covers an element's ground point at its height and stores
 * the number in the element. Get reuses that number while the sprite's world point and posture
 * equal those noted by the last Compute; Refresh computes it regardless. Without masks both answer
 * none, but just Refresh writes that into the element.
 */
#include "Elements/MWMaskSectorCache.h"

#include "Elements/MWElement.h"
#include "Elements/MWSprite.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSightObstacle.h"

namespace {

// Masks are only drawn when the level asks for them.
bool LevelHasMasks()
{
    const MWEngine* engine = MWEngine::Instance();
    return engine != nullptr && engine->maskFlag != 0;
}

} // namespace

int32_t MWMaskSectorCache::Get(MWElement& element, float raise)
{
    if (!LevelHasMasks()) return MWElement::kNoMaskSector;
    const MWSprite& sprite = *element.sprite;
    // The raise is not compared: a caller that changes it for a still sprite needs Refresh to get
    // a new answer.
    if (m_known != 0 && sprite.worldPoint.x == m_point.x && sprite.worldPoint.y == m_point.y &&
        sprite.worldPoint.z == m_point.z && sprite.posture == m_posture)
        return element.maskSector;
    return Compute(element, raise);
}

int32_t MWMaskSectorCache::Refresh(MWElement& element, float raise)
{
    if (!LevelHasMasks()) {
        element.maskSector = MWElement::kNoMaskSector;
        return MWElement::kNoMaskSector;
    }
    return Compute(element, raise);
}

int32_t MWMaskSectorCache::Compute(MWElement& element, float raise)
{
    const MWSprite& sprite = *element.sprite;
    m_point = sprite.worldPoint;
    m_posture = sprite.posture;
    // Set before the search, so that an answer of none is remembered too.
    m_known = 1;
    int32_t& maskSector = element.maskSector;
    maskSector = MWElement::kNoMaskSector;
    if (element.grid == nullptr) return maskSector;
    const VCGeoPoint2D at = sprite.groundPoint;
    // Obstacles are indexed on layer 0; a point off the grid lies under none.
    const int cell = element.grid->GetCellIndex(at, 0);
    if (cell < 0) return maskSector;
    CursorList<MWSightObstacle*> gathered;
    element.grid->GatherCellSightObstacles(gathered, cell, MWSightObstacle::kFlagStopsSight);
    const float height = sprite.worldPoint.z + raise;
    for (int32_t i = 0; i < static_cast<int32_t>(gathered.GetCount()); ++i) {
        const MWSightObstacle* mask = *gathered.GetAt(i);
        if (mask == nullptr || mask->enabled == 0) continue;
        if (!mask->groundBox.Contains(at) || !mask->outline.Contains(at)) continue;
        // The test height must lie between the bottom and top planes, ends included: with planes
        // at 10 and 40, a height of 40 passes and 41 does not. An obstacle on the ground has no
        // lower limit.
        if (mask->topTriangle.HeightAt(at.x, at.y) < height) continue;
        if (mask->onGround == 0 && mask->bottomTriangle.HeightAt(at.x, at.y) > height) continue;
        maskSector = static_cast<int32_t>(mask->number);
        break;
    }
    return maskSector;
}
