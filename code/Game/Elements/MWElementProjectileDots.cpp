/*
 * DrawFlightPath has an empty body: surface and path stay unchanged.
 */
#include "Elements/MWElementProjectile.h"

void MWElementProjectile::DrawFlightPath(VCSurfaceId, const VCGeoBoundingBox2D&, float, uint32_t) {}
