#include "Elements/MWElementProjectile.h"

// Until the shadow and the outline are built: drawn as an object.
MWElementEvent* MWElementProjectile::Draw(int32_t surface, float zoom,
                                          const VCGeoBoundingBox2D& visibleBox, int32_t pass,
                                          uint32_t drawFlags)
{
    return MWElementObject::Draw(surface, zoom, visibleBox, pass, drawFlags);
}
