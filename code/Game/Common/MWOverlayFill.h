// The debug overlays' polygon fill, for the folders below the view that draw overlays of their
// own (the parking places). The view's overlay drawer defines it; nothing is drawn while none
// lives.
#pragma once

#include <cstdint>

class VCGeoPolygon2DList;

void FillOverlayPolygon(const VCGeoPolygon2DList& polygon, uint32_t colour, uint32_t alpha,
                        uint32_t flag);
