/*
 * Keeps a list of fading ground marks and draws them through one sprite and one work surface.
 * LoadResources has to come before AddMark, because a mark's top-left corner is worked out from
 * the sprite at the moment it is added. Each UpdateAndDraw pass draws the marks and then lowers
 * their strength, so fading counts passes and not time. Serialize carries the same list to and
 * from a save.
 */
#include "View/MWGroundMark.h"

#include <cmath>

#include "Common/MWSaveRecord.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

MWGroundMark::~MWGroundMark() { m_sprite.DeleteSurface(m_workSurface); }

bool MWGroundMark::LoadResources(VCResourceManager* resources)
{
    ++resourceLoads;
    if (resources == nullptr) return false;
    m_sprite.LoadRow(*resources, 0, kResource);
    // The row is loaded first because CreateSurface takes its size from the sprite, and the old
    // surface is deleted before its handle is overwritten, so a reload does not lose it.
    m_sprite.DeleteSurface(m_workSurface);
    m_workSurface = m_sprite.CreateSurface();
    m_tint = MWOverlaySprite::LevelTint();
    m_sprite.CentreHotPoint();
    return true;
}

bool MWGroundMark::AddMark(const VCGeoPoint2D& point, uint16_t layer)
{
    Mark mark;
    mark.point = point.Minus(m_sprite.sprite.GetPostureBoxCorner());
    mark.layer = layer;
    marks.push_back(mark);
    return true;
}

bool MWGroundMark::UpdateAndDraw(VCSurfaceId target, float zoom,
                                 const VCGeoBoundingBox2D& visibleBox)
{
    ++drawCalls;
    for (size_t i = 0; i < marks.size();) {
        Mark& mark = marks[i];
        DrawMark(mark, target, zoom, visibleBox);
        // Marks out of view fade as well.
        if (mark.strength <= kFadeStep) {
            // Checking before the subtraction keeps the unsigned strength from wrapping. From 75
            // in steps of 5 a mark is drawn fifteen times, the last at 5, then erased; the index
            // stays put because the next mark moves into its place.
            marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        mark.strength = static_cast<uint16_t>(mark.strength - kFadeStep);
        ++i;
    }
    return true;
}

void MWGroundMark::DrawMark(const Mark& mark, VCSurfaceId target, float zoom,
                            const VCGeoBoundingBox2D& visibleBox)
{
    MWSprite& sprite = m_sprite.sprite;
    sprite.SetTopLeft(VCGeoPoint2D(std::floor(mark.point.x), std::floor(mark.point.y)));
    sprite.layer = mark.layer;
    if (!m_sprite.Show(0, mark.animation) || !m_sprite.MeetsView(visibleBox)) return;
    VCGeoBoundingBox2D source;
    VCGeoBoundingBox2D destination;
    if (!m_sprite.Render(m_workSurface, visibleBox, zoom, source, destination)) return;
    // Strengths 20, 15, 10 and 5 all blend at 20 percent, so the last four passes look alike.
    const auto percent = static_cast<uint16_t>(std::max(mark.strength, kFloorStrength));
    m_sprite.drawManager->BlitBlended(m_workSurface, &source, target, &destination, m_tint, percent,
                                      1);
}

bool MWGroundMark::Serialize(VCFile& file)
{
    MWSaveRecord record(file, __FILE__);
    uint32_t count = static_cast<uint32_t>(marks.size());
    record.Field(count);
    if (!record.Ok()) return false;
    if (file.IsReading()) {
        marks.clear();
        for (uint32_t i = 0; i < count && record.Ok(); ++i) {
            Mark mark;
            // The field order has to match the writing loop below.
            record.Field(mark.strength).Field(mark.animation).Field(mark.layer);
            record.Field(mark.point.x).Field(mark.point.y);
            // A count beyond the bytes left fails on the first missing mark, never allocates.
            if (record.Ok()) marks.push_back(mark);
        }
    } else {
        for (Mark& mark : marks) {
            record.Field(mark.strength).Field(mark.animation).Field(mark.layer);
            record.Field(mark.point.x).Field(mark.point.y);
        }
    }
    return record.EndWithMarker();
}
