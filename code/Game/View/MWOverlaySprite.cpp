/*
 * Wraps one sprite so that overlay drawers can load frames, pick one and render it into a work
 * surface. LoadRow comes first, then CreateSurface and CentreHotPoint, which read the frame size;
 * for a drawing, Show picks the frame that MeetsView and Render then work on. The caller keeps the
 * surface handle and gives it back through DeleteSurface, since the destructor frees none.
 */
#include "View/MWOverlaySprite.h"

#include <algorithm>
#include <vector>

#include "Elements/MWFrameHolder.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

MWOverlaySprite::MWOverlaySprite() : drawManager(VCDrawManager::gInstance)
{
    sprite.frameHolder = MWFrameHolder::gInstance;
    sprite.grid = MWFastFindGrid::gInstance;
}

MWOverlaySprite::~MWOverlaySprite() = default;

uint16_t MWOverlaySprite::LoadRow(VCResourceManager& resources, uint16_t row, uint32_t resourceId)
{
    // The globals may not have existed yet when the constructor copied them, so missing ones are
    // picked up again here.
    if (sprite.frameHolder == nullptr) sprite.frameHolder = MWFrameHolder::gInstance;
    if (sprite.grid == nullptr) sprite.grid = MWFastFindGrid::gInstance;
    if (drawManager == nullptr) drawManager = VCDrawManager::gInstance;
    uint32_t count = 0;
    std::vector<VCGeoPoint2D> offsets;
    int32_t first = 0;
    if (sprite.frameHolder != nullptr)
        first = sprite.frameHolder->LoadFramesFromResource(resources, resourceId, count, offsets);
    const auto frames = static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFFF));
    sprite.SetRowFromFrames(row, static_cast<uint32_t>(std::max(first, 0)), frames, 1, 0, offsets);
    return frames;
}

VCSurfaceId MWOverlaySprite::CreateSurface(uint16_t extra)
{
    if (drawManager == nullptr || sprite.frameWidth == 0 || sprite.frameHeight == 0)
        return kNoSurface;
    const VCSurfaceId made =
        drawManager->CreateSurface(static_cast<uint16_t>(sprite.frameWidth + extra),
                                   static_cast<uint16_t>(sprite.frameHeight + extra), 0);
    // The draw manager's 0 counts as a failure and becomes kNoSurface, the value that Render and
    // DeleteSurface test for.
    return made != 0 ? made : kNoSurface;
}

void MWOverlaySprite::DeleteSurface(VCSurfaceId& surface)
{
    // The stored manager is used only while it is still the global one; otherwise the handle is
    // just forgotten.
    if (surface != kNoSurface && drawManager != nullptr && VCDrawManager::gInstance == drawManager)
        drawManager->DeleteSurface(surface);
    surface = kNoSurface;
}

void MWOverlaySprite::CentreHotPoint()
{
    const float w = sprite.frameWidth;
    const float h = sprite.frameHeight;
    // A 40 by 20 frame gets the hot point (20, 10) and a box from (-20, -10) to (20, 10).
    sprite.hotPoint = VCGeoVector2D(w / 2.0f, h / 2.0f);
    sprite.standingBox = VCGeoBoundingBox2D(-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f);
}

uint16_t MWOverlaySprite::GetFrameCount(uint16_t row) const
{
    const MWSpriteRow* found = sprite.GetRow(row);
    return found != nullptr ? static_cast<uint16_t>(found->frames.Size()) : 0;
}

bool MWOverlaySprite::Show(uint16_t row, uint16_t frame)
{
    const uint16_t count = GetFrameCount(row);
    if (count == 0) return false;
    sprite.currentRow = row;
    // Frame 9 of a four-frame row shows frame 3. The return above keeps count - 1 from turning
    // into 65535 on an empty row.
    sprite.currentFrame = std::min<uint16_t>(frame, count - 1);
    return true;
}

bool MWOverlaySprite::MeetsView(const VCGeoBoundingBox2D& visibleBox)
{
    return sprite.UpdateFrameRect(visibleBox);
}

bool MWOverlaySprite::Render(VCSurfaceId surface, const VCGeoBoundingBox2D& visibleBox, float zoom,
                             VCGeoBoundingBox2D& source, VCGeoBoundingBox2D& destination,
                             uint16_t edgeColour, int32_t flags)
{
    if (surface == kNoSurface) return false;
    MWSpriteRenderRequest request;
    request.surface = static_cast<int32_t>(surface);
    request.applyMasks = 1;
    request.outlineColour = edgeColour;
    request.flags = flags;
    // The rectangles are computed only after a successful render, so a caller must not use them
    // when the answer is false.
    if (!sprite.RenderFrame(request)) return false;
    return sprite.ComputeBlitRects(visibleBox, zoom, source, destination);
}

uint16_t MWOverlaySprite::LevelTint()
{
    MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? static_cast<uint16_t>(engine->QueryState(MWEngine::kStateTintColour))
                             : 0;
}
