// Placeholder for the game's overlay draw manager, holding only FillPolygon, which records
// each call instead of drawing it. The launcher owns the one instance; sectors reach it through
// Instance(). The view subsystem replaces it with the real drawing.
// Replaced by: the game's overlay drawing of isometric circles, polygons and paths on the level.
// Stands since 2026-12-14, when the world model classes landed.
#pragma once

#include <cstdint>
#include <vector>

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DList.h"

class MWDrawManager {
public:
    // One recorded FillPolygon call.
    struct FilledPolygon {
        VCGeoPolygon2DList polygon;
        // 24-bit 0xRRGGBB.
        uint32_t colour = 0;
        uint32_t value = 0;
        uint32_t flag = 0;
    };

    // The constructor makes this the instance, the destructor clears it.
    MWDrawManager();
    ~MWDrawManager();
    MWDrawManager(const MWDrawManager&) = delete;
    MWDrawManager& operator=(const MWDrawManager&) = delete;

    // Null while no draw manager lives.
    static MWDrawManager* Instance();

    // Fills a map polygon on the view surface; here it only records the call.
    void FillPolygon(const VCGeoPolygon2DList& polygon, uint32_t colour, uint32_t value,
                     uint32_t flag);

    std::vector<FilledPolygon> filled;

    // ---------------------------------------------------------------------------------------
    // The frame pass hands over the target, zoom and clip box of each world drawing.
    void SetUp(VCSurfaceId surface, float zoomFactor, const VCGeoBoundingBox2D& clipBox)
    {
        target = surface;
        zoom = zoomFactor;
        clip = clipBox;
        ++setUps;
    }
    VCSurfaceId target = 0;
    float zoom = 1.0f;
    VCGeoBoundingBox2D clip;
    uint32_t setUps = 0;
};
