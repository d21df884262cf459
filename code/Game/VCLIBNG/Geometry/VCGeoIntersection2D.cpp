/*
 * Hands out an untyped pointer into the result's own storage, picked by kind, so the pointer must
 * not outlive the result.
 */
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"

const void* VCGeoIntersection2D::GetObject() const
{
    switch (m_object.index()) {
    case KindPoint: return &std::get<KindPoint>(m_object);
    case KindLine: return &std::get<KindLine>(m_object);
    case KindHalfLine: return &std::get<KindHalfLine>(m_object);
    case KindSegment: return &std::get<KindSegment>(m_object);
    default: return nullptr;
    }
}
