#include "Common/MWSaveRecord.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

void MWSaveRecord::Fail()
{
    m_failed = true;
    ReportMessage(0, m_sourcePath, __LINE__, kGeoSerializeFailed, m_file.GetErrorText().c_str());
}

bool MWSaveRecord::EndWithMarker()
{
    // Preset so that one Field call serves both directions: writing stores this value, reading
    // replaces it. A failed read leaves it matching, hence the m_failed test first.
    uint16_t marker = kMarker;
    Field(marker);
    if (m_failed) return false;
    if (marker != kMarker) {
        ReportMessage(0, m_sourcePath, __LINE__, kShifted);
        m_failed = true;
        return false;
    }
    return true;
}
