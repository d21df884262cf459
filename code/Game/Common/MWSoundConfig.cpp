/*
 * Holds a profile's sound levels and moves them to or from the profile archive. One field table
 * drives Serialize in both directions, so writing and reading cannot drift apart. The setter
 * stores what it is given, while a read cuts levels down to 9.
 */
#include "Common/MWSoundConfig.h"

#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"

#include <cstring>

namespace {

constexpr const char* kSoundConfigSource = "..\\code\\Game\\MWSoundConfig";

} // namespace

void MWSoundConfig::GetVolumes(uint16_t& expression, uint16_t& fx, uint16_t& speech,
                               uint16_t& music) const
{
    expression = expressionLevel;
    fx = fxLevel;
    speech = speechLevel;
    music = musicLevel;
}

// Nothing is limited here, so the caller must pass levels from 0 to 9.
void MWSoundConfig::SetVolumes(uint16_t expression, uint16_t fx, uint16_t speech, uint16_t music)
{
    expressionLevel = expression;
    fxLevel = fx;
    speechLevel = speech;
    musicLevel = music;
}

bool MWSoundConfig::Serialize(VCFile& file)
{
    struct Field {
        void* value;
        uint32_t size;
    };
    // The order is the archive layout and must stay as it is. The sizes, 1 + 1 + 5 times 2, make
    // the 12 bytes of kRecordSize.
    const Field fields[] = {{&flagByte, 1},        {&soundMode, 1}, {&speechLevel, 2},
                            {&expressionLevel, 2}, {&fxLevel, 2},   {&musicLevel, 2},
                            {&chatterLevel, 2}};
    for (const Field& field : fields) {
        // Through a copy: a short read leaves the field as it was.
        uint8_t bytes[2];
        std::memcpy(bytes, field.value, field.size);
        if (file.Serialize(bytes, field.size) != VCFileNoError) {
            ReportMessage(0, kSoundConfigSource, __LINE__, "Serialize failed reason is %s",
                          file.GetErrorText().c_str());
            return false;
        }
        // When writing, this puts the same value back, so one loop serves both directions.
        std::memcpy(field.value, bytes, field.size);
    }
    // A hand-edited or foreign archive may hold any value; the volume factors assume 0 to 9.
    if (file.IsReading())
        for (uint16_t* level :
             {&speechLevel, &expressionLevel, &fxLevel, &musicLevel, &chatterLevel})
            if (*level > kMaxLevel) *level = kMaxLevel;
    return true;
}
