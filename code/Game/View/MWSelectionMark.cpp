/*
 * Draws a selected character's ground mark by rendering the mark frame and its alpha mask into two
 * surfaces of equal size and blitting the first through the second. LoadResources must have made
 * both surfaces, or Draw stops early. Both frames share one sprite, so the mark is rendered before
 * the mask is shown.
 */
#include "View/MWSelectionMark.h"

#include "VCLIBNG/Draw/VCDrawManager.h"

MWSelectionMark::~MWSelectionMark()
{
    m_sprite.DeleteSurface(m_markSurface);
    m_sprite.DeleteSurface(m_maskSurface);
}

bool MWSelectionMark::LoadResources(VCResourceManager* resources)
{
    ++resourceLoads;
    if (resources == nullptr) return false;
    m_sprite.LoadRow(*resources, 0, kResource);
    m_sprite.DeleteSurface(m_markSurface);
    m_sprite.DeleteSurface(m_maskSurface);
    m_markSurface = m_sprite.CreateSurface();
    m_maskSurface = m_sprite.CreateSurface();
    m_sprite.CentreHotPoint();
    return true;
}

bool MWSelectionMark::Draw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox,
                           const VCGeoPoint2D& position, int32_t layer, uint8_t)
{
    ++drawCalls;
    MWSprite& sprite = m_sprite.sprite;
    sprite.SetPosition(position);
    sprite.Update();
    // A negative layer becomes 0, since the cast alone would turn -1 into 65535.
    sprite.layer = static_cast<uint16_t>(layer < 0 ? 0 : layer);
    if (m_markSurface == MWOverlaySprite::kNoSurface || !m_sprite.Show(0, kMarkFrame) ||
        !m_sprite.MeetsView(visibleBox))
        return false;
    VCGeoBoundingBox2D source;
    VCGeoBoundingBox2D destination;
    if (!m_sprite.Render(m_markSurface, visibleBox, zoom, source, destination)) return false;
    if (!m_sprite.Show(0, kMaskFrame)) return false;
    VCGeoBoundingBox2D maskSource;
    VCGeoBoundingBox2D maskDestination;
    if (!m_sprite.Render(m_maskSurface, visibleBox, zoom, maskSource, maskDestination))
        return false;
    // Only the mark's rectangles are passed on; computing the mask's serves as a check that its
    // frame rendered.
    m_sprite.drawManager->BlitWithAlphaSurface(m_markSurface, &source, target, &destination,
                                               m_maskSurface, 0x101);
    return false;
}
