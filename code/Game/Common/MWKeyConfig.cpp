/*
 * Uses one record format for both the profile's key set and the predefined set files. A load goes
 * through Serialize, which leaves each of the 31 codes defined, with 0 for those the record lacks.
 * LoadKeySet sets the set index after reading, so an index stored in a set file has no effect.
 */
#include "Common/MWKeyConfig.h"

#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"

#include <string>

namespace {

constexpr const char* kKeyConfigSource = "..\\code\\Game\\MWKeyConfig";
constexpr const char* kSetFiles[2] = {"keyset1.cfg", "keyset2.cfg"};
constexpr const char* kMissingSet[2] = {"Unable to locate file Data\\Configuration\\keyset1.cfg",
                                        "Unable to locate file Data\\Configuration\\keyset2.cfg"};

} // namespace

MWKeyConfig::MWKeyConfig() { LoadKeySet(0); }

void MWKeyConfig::CopyFrom(const MWKeyConfig& other)
{
    codes = other.codes;
    setIndex = other.setIndex;
}

uint16_t& MWKeyConfig::GetKey(uint32_t index) { return codes[static_cast<uint16_t>(index)]; }

// The lowest action wins when several share a key, and key 0 finds the first unbound action.
uint16_t MWKeyConfig::FindKey(uint16_t key) const
{
    for (uint16_t i = 0; i < kActionCount; ++i)
        if (codes[i] == key) return i;
    return kNotFound;
}

bool MWKeyConfig::Serialize(VCFile& file)
{
    if (!file.IsReading()) {
        uint16_t count = kActionCount;
        uint16_t marker = kMarker;
        file.Serialize(&count, 2);
        for (uint16_t& code : codes) file.Serialize(&code, 2);
        file.Serialize(&marker, 2);
        file.Serialize(&setIndex, 2);
        return true;
    }
    uint16_t count = 0;
    if (file.Serialize(&count, 2) != VCFileNoError) count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t value = 0;
        // A short record leaves the rest unbound instead of reading past its end.
        if (file.Serialize(&value, 2) != VCFileNoError) {
            count = static_cast<uint16_t>(i);
            break;
        }
        // Codes past the 31st are still read, so that the file stands at the marker afterwards.
        if (i < kActionCount) codes[i] = value;
    }
    // A record with 20 codes clears actions 20 to 30, so no binding of an earlier set survives.
    for (uint32_t i = count; i < kActionCount; ++i) codes[i] = 0;
    // The marker tells whether a set index follows; without it the set counts as unnamed.
    uint16_t marker = 0;
    if (file.Serialize(&marker, 2) == VCFileNoError) {
        if (marker == kMarker) {
            if (file.Serialize(&setIndex, 2) != VCFileNoError) setIndex = kUnnamedSet;
            return true;
        }
        // The value belongs to whatever follows the record.
        file.Seek(-2, 1);
    }
    setIndex = kUnnamedSet;
    return true;
}

void MWKeyConfig::LoadKeySet(uint32_t set)
{
    if (set > 1) return;
    VCFile file;
    if (file.Open(std::string("data\\configuration\\") + kSetFiles[set], VCFile::ModeRead) !=
        VCFileNoError) {
        ReportMessage(0, kKeyConfigSource, __LINE__, "%s", kMissingSet[set]);
    } else {
        Serialize(file);
        file.Close();
    }
    setIndex = static_cast<uint16_t>(set + kFirstPredefinedSet);
}
