/*
 * Keeps the resolution and the menu offset in step by setting both in SetResolution, which the
 * constructor and a load also go through.
 */
#include "Common/MWGraphicConfig.h"

#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"

namespace {

constexpr const char* kGraphicConfigSource = "..\\code\\Game\\MWGraphicConfig";

// The exact float comparison works because these whole numbers have exact float values.
bool IsKnownResolution(const VCGeoVector2D& size)
{
    return size.x == 1024.0f && (size.y == 576.0f || size.y == 640.0f || size.y == 768.0f);
}

} // namespace

MWGraphicConfig::MWGraphicConfig() { SetResolution(VCGeoVector2D(kDefaultWidth, kDefaultHeight)); }

void MWGraphicConfig::SetResolution(const VCGeoVector2D& size)
{
    resolution = size;
    // Half of what 640 x 480 leaves over on each axis: 1024 x 768 gives an offset of 192, 144.
    menuOffset = VCGeoVector2D((size.x - 640.0f) * 0.5f, (size.y - 480.0f) * 0.5f);
}

bool MWGraphicConfig::Serialize(VCFile& file)
{
    // Bytes 3 and 2 are stored crossed.
    for (uint8_t* option : {&optionByte0, &optionByte1, &optionByte3, &optionByte2}) {
        // The first failure ends the record, so the resolution is then neither transferred nor
        // changed.
        if (file.Serialize(option, 1) != VCFileNoError) {
            ReportMessage(0, kGraphicConfigSource, __LINE__, "Serialize failed reason is %s",
                          file.GetErrorText().c_str());
            return false;
        }
    }
    VCGeoPoint2D size = resolution;
    size.Serialize(file);
    if (file.IsReading())
        SetResolution(IsKnownResolution(size) ? VCGeoVector2D(size)
                                              : VCGeoVector2D(kDefaultWidth, kDefaultHeight));
    return true;
}
