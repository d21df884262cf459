/*
 * Gathers the non-player humans whose view cone takes in a marker on the map, draws their number
 * and steps through them. UpdateAndDraw drives the frame: it appends newcomers to the list, picks
 * the picture row from the list's length, draws, and returns the newest arrival. The list grows
 * until Place, SetActive(false) or a load resets it, so a human who looks away stays listed.
 * NextElement, PreviousElement and a newcomer move the same cursor, and cycling tells whether that
 * position means anything yet. LoadResources creates the surfaces the drawing uses, so it belongs
 * before the first draw.
 */
#include "View/MWBeacon.h"

#include <algorithm>

#include "Common/MWSaveRecord.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWFrameHolder.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"

namespace {

// Element kinds whose low four bits are this are non-player humans.
constexpr uint32_t kNpcKind = 7;

} // namespace

MWBeacon::~MWBeacon()
{
    // Both surfaces are released through m_sprite, which is still alive here because members are
    // destroyed after this body.
    m_sprite.DeleteSurface(m_pictureSurface);
    m_sprite.DeleteSurface(m_outlineSurface);
}

bool MWBeacon::LoadResources(VCResourceManager* resources)
{
    ++resourceLoads;
    if (resources == nullptr) return false;
    m_tint = MWOverlaySprite::LevelTint();
    // Row n takes resource 84 + n, so three watchers show resource 87; the picture for ten or more
    // lies just before that run, at 83.
    for (uint16_t row = 0; row < kManyRow; ++row)
        m_sprite.LoadRow(*resources, row, kFirstCountResource + row);
    m_sprite.LoadRow(*resources, kManyRow, kManyResource);
    // A repeated load gives back the surfaces of the previous one before their ids are
    // overwritten.
    m_sprite.DeleteSurface(m_pictureSurface);
    m_sprite.DeleteSurface(m_outlineSurface);
    m_pictureSurface = m_sprite.CreateSurface();
    m_outlineSurface = m_sprite.CreateSurface(2);
    m_sprite.CentreHotPoint();
    return true;
}

bool MWBeacon::Place(const MWVector3D& point, uint16_t onLayer, MWSightObstacle* obstacle)
{
    active = 1;
    humans.clear();
    // The cursor keeps its old value, but with cycling at 0 GetCycleNumber answers 0 until
    // somebody is handed out.
    cycling = 0;
    MWSprite& sprite = m_sprite.sprite;
    sprite.layer = onLayer;
    sprite.SetViewArea(obstacle);
    sprite.worldPoint = point;
    // The world point was just written, so it alone is flagged as valid before Update runs.
    sprite.validFlags = MWPositionInterface::kWorldValid;
    sprite.Update();
    sprite.SetDepthNear(nullptr, false);
    return true;
}

bool MWBeacon::SetActive(bool on)
{
    if (!on) {
        humans.clear();
        cycling = 0;
    }
    active = on ? 1 : 0;
    return true;
}

bool MWBeacon::IsNear(const VCGeoPoint2D& point) const
{
    const VCGeoPoint2D at = GetPosition();
    const float dx = point.x - at.x;
    const float dy = point.y - at.y;
    // Comparing squares spares the root. The limit itself is outside: an offset of (24, 32) gives
    // 576 + 1024 = 1600 and is not near.
    return dx * dx + dy * dy < kNearSquared;
}

MWElement* MWBeacon::StepTo(uint16_t index)
{
    // The index must lie below humans.size(); both callers wrap it first.
    cursor = index;
    cycling = 1;
    current = cursor;
    return humans[cursor];
}

MWElement* MWBeacon::NextElement()
{
    const auto count = static_cast<uint16_t>(std::min<size_t>(humans.size(), 0xFFFF));
    // The sum is unsigned int, so cursor 65535 does not wrap before the comparison. With three
    // humans, cursor 2 goes to 0; with none, the cursor is reset to 0 before null is returned.
    cursor = static_cast<uint16_t>(cursor + 1u >= count ? 0 : cursor + 1u);
    if (count == 0) return nullptr;
    return StepTo(cursor);
}

MWElement* MWBeacon::PreviousElement()
{
    const auto count = static_cast<uint16_t>(std::min<size_t>(humans.size(), 0xFFFF));
    if (count == 0) return nullptr;
    // A cursor at 0 or past the end goes to the last human: with three listed, 0 leads to 2, and 2
    // to 1.
    return StepTo(static_cast<uint16_t>(cursor == 0 || cursor >= count ? count - 1 : cursor - 1));
}

bool MWBeacon::GatherWatchers(const std::vector<MWElement*>& elements)
{
    const MWSprite& sprite = m_sprite.sprite;
    // The point tested against the view cones is raised one unit above the spot the beacon stands
    // on.
    const MWVector3D eye(sprite.worldPoint.x, sprite.worldPoint.y, sprite.worldPoint.z + 1.0f);
    bool joined = false;
    for (MWElement* element : elements) {
        // The kind test is cheap and sorts out most candidates before the cast and the list
        // search.
        if (element == nullptr || (element->kind & 0xF) != kNpcKind) continue;
        auto* npc = dynamic_cast<MWElementActorNPC*>(element);
        // Somebody already listed is passed over, so each human joins and is reported once.
        if (npc == nullptr || std::find(humans.begin(), humans.end(), element) != humans.end())
            continue;
        if (!npc->IsPointInViewCone(eye, sprite.motionArea)) continue;
        humans.push_back(element);
        joined = true;
    }
    return joined;
}

MWElement* MWBeacon::UpdateAndDraw(VCSurfaceId target, float zoom,
                                   const VCGeoBoundingBox2D& visibleBox,
                                   const std::vector<MWElement*>& elements)
{
    ++drawCalls;
    if (active == 0) return nullptr;
    const bool joined = GatherWatchers(elements);
    const auto row = static_cast<uint16_t>(std::min<size_t>(humans.size(), kManyRow));
    MWSprite& sprite = m_sprite.sprite;
    // The animation runs on while the row stays the same; a changed count starts the new row at
    // frame 0.
    const uint16_t frame = sprite.currentRow == row ? sprite.currentFrame : 0;
    sprite.currentRow = row;
    if (m_sprite.Show(row, frame)) {
        Draw(target, zoom, visibleBox);
        const uint16_t frames = m_sprite.GetFrameCount(row);
        // The frame advances even if Draw found the sprite outside the view, and wraps after the
        // last one: with four frames, 3 is followed by 0.
        sprite.currentFrame = static_cast<uint16_t>((sprite.currentFrame + 1u) % frames);
    }
    if (!joined) return nullptr;
    cycling = 1;
    // The cycle jumps to the newest arrival. If two humans join a list of one, the cursor becomes
    // 2, GetCycleNumber answers 3 and the third human is returned.
    cursor = static_cast<uint16_t>(std::min<size_t>(humans.size() - 1, 0xFFFF));
    current = cursor;
    return humans.back();
}

void MWBeacon::Draw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox)
{
    if (!m_sprite.MeetsView(visibleBox)) return;
    const bool hover = hovered != 0;
    const uint16_t edge = hover ? VCDrawManager::MakeColor(64, 128, 192) : 0;
    VCGeoBoundingBox2D source;
    VCGeoBoundingBox2D destination;
    if (m_sprite.Render(m_pictureSurface, visibleBox, zoom, source, destination, edge,
                        hover ? MWSpriteRenderRequest::kBuildOutline : 0)) {
        const MWFrameHolder* holder = MWFrameHolder::gInstance;
        m_sprite.drawManager->BlitBlended(m_pictureSurface, &source, target, &destination, m_tint,
                                          holder != nullptr ? holder->cacheSetting : 0, 1);
    }
    // The outline goes on after the picture, so it lies on top of it.
    if (hover) DrawHoverOutline(target, zoom, visibleBox);
    // Hovering lasts for one draw; it has to be set again for the next frame.
    hovered = 0;
}

void MWBeacon::DrawHoverOutline(VCSurfaceId target, float zoom,
                                const VCGeoBoundingBox2D& visibleBox)
{
    if (m_outlineSurface == MWOverlaySprite::kNoSurface) return;
    VCDrawManager& manager = *m_sprite.drawManager;
    // Filling with the colour key wipes the outline left by the previous draw.
    manager.Fill(m_outlineSurface, nullptr, manager.GetColorKey(m_outlineSurface), 0);
    VCGeoPoint2D offset;
    m_sprite.sprite.PaintOutline(m_outlineSurface, kOutlineColour, 2, offset, 1);
    VCGeoBoundingBox2D source;
    VCGeoBoundingBox2D destination;
    // The offset handed to PaintOutline is used again here to place the outline on the target.
    if (m_sprite.sprite.ComputeBlitRectsAt(visibleBox, zoom, source, destination, offset))
        manager.Blit(m_outlineSurface, &source, target, &destination, 1);
}

bool MWBeacon::SerializeHumans(VCFile& file)
{
    MWSaveRecord record(file, __FILE__);
    uint32_t count = static_cast<uint32_t>(humans.size());
    // The same call writes the count or, when reading, replaces it with the stored one.
    record.Field(count);
    if (!record.Ok()) return false;
    if (!file.IsReading()) {
        for (MWElement*& element : humans)
            if (!SerializeElementRef(file, element)) return false;
        return true;
    }
    humans.clear();
    for (uint32_t i = 0; i < count; ++i) {
        MWElement* element = nullptr;
        if (!SerializeElementRef(file, element)) return false;
        // Ids that name no element of the loaded level are dropped.
        if (element != nullptr) humans.push_back(element);
    }
    return true;
}

bool MWBeacon::Serialize(VCFile& file)
{
    MWSaveRecord record(file, __FILE__);
    // This sequence is the save layout, with reserved[1] ahead of reserved[0]; reordering it would
    // make existing saves unreadable.
    record.Field(active).Field(reserved[1]).Field(reserved[0]).Field(cursor).Field(current);
    if (!record.Ok() || !SerializeHumans(file)) return false;
    record.Field(cycling);
    if (!record.Ok() || !m_sprite.sprite.Serialize(file)) return false;
    if (!record.EndWithMarker()) return false;
    if (file.IsReading()) {
        // A cursor past the list (a corrupt block, or dropped ids) would index past it.
        const auto last = static_cast<uint16_t>(humans.empty() ? 0 : humans.size() - 1);
        // If five humans were saved with cursor 4 and two were dropped, last is 2 and the cursor
        // becomes 2.
        cursor = std::min(cursor, last);
        current = std::min(current, last);
        if (humans.empty()) cycling = 0;
    }
    return true;
}
