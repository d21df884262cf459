#include "World/MWSectorScript.h"

#include <string>

#include "Platform/Shell.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "World/LevelPolygonReader.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRecordReader.h"

namespace {

constexpr const char* kSourcePath = "..\\code\\Game\\World\\MWSectorScript";

} // namespace

uint32_t MWSectorScript::Load(VCFile& file)
{
    uint32_t polygon = 0;
    if (!ReadWholePolygon(*this, file, polygon)) return MWFastFindGrid::kHunkFailed;
    MWRecordReader reader(file);
    if (!reader.Read(layer) || !reader.Read(motionArea) || !reader.Read(hasScript))
        return MWFastFindGrid::kHunkFailed;
    if (hasScript == 0) return polygon + reader.Consumed();
    uint16_t length = 0;
    if (!reader.Read(length) || length > MWRecordReader::BytesLeft(file))
        return MWFastFindGrid::kHunkFailed;
    if (!VCSimpleVirtualMachine::IsLoaded()) {
        // Without level scripts the zone only keeps its actors.
        hasScript = 0;
        if (file.Seek(length, 1) != VCFILE_NO_ERROR) return MWFastFindGrid::kHunkFailed;
        return polygon + reader.Consumed() + length;
    }
    std::string name(length, '\0');
    if (length != 0 && file.Serialize(name.data(), length) != VCFILE_NO_ERROR)
        return MWFastFindGrid::kHunkFailed;
    className = name;
    if (!Bind(className))
        ReportMessage(0, kSourcePath, __LINE__,
                      "Structural error in MWD, a Sector has got a script reference that does "
                      "not exist !");
    IZoneScript::script = this;
    RaiseInitialize();
    return polygon + reader.Consumed() + length;
}
