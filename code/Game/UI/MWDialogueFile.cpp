// The dialogue window's level hunk and its block of the save game.
#include "UI/MWDialogue.h"

#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Platform/Shell.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

namespace {

constexpr const char* kSource = "MWDialogue";
constexpr const char* kCountPastEnd = "a count runs past the end of the hunk";
// Three 32-bit values for each line: speaker, text and voice.
constexpr uint32_t kLineBytes = 12;
constexpr uint32_t kIdBytes = 4;

// A count of records of the given size that the rest of the payload can hold.
bool ReadCount(MWRecordReader& reader, VCFile& file, uint32_t recordBytes, uint32_t& count,
               bool& tooLong)
{
    if (!reader.Read(count)) return false;
    // Dividing the bytes left avoids the overflow a multiplication could have: 0x40000000 ids of 4
    // bytes would wrap to 0 in 32 bits and pass. With 50 bytes left and 12-byte lines, 50 / 12
    // allows 4 lines, and a count of 5 is refused.
    if (count > MWRecordReader::BytesLeft(file) / recordBytes) {
        tooLong = true;
        return false;
    }
    return true;
}

// Carries the reader and file through the nested lists. Once set, tooLong stays set, so ReadHunk
// can tell an oversized count from a failed read when it reports the error.
struct HunkReading {
    MWRecordReader& reader;
    VCFile& file;
    bool tooLong = false;

    bool Count(uint32_t recordBytes, uint32_t& count)
    {
        return ReadCount(reader, file, recordBytes, count, tooLong);
    }
    bool Ids(std::vector<uint32_t>& ids)
    {
        uint32_t count = 0;
        if (!Count(kIdBytes, count)) return false;
        // Count has already bounded the number by the payload, so a damaged count can't ask for a
        // huge allocation.
        ids.resize(count);
        for (uint32_t& id : ids)
            if (!reader.Read(id)) return false;
        return true;
    }
    bool Lines(MWDialogue::Dialogue& dialogue)
    {
        uint32_t count = 0;
        if (!Count(kLineBytes, count)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t speaker = 0, text = 0, voice = 0;
            if (!reader.Read(speaker) || !reader.Read(text) || !reader.Read(voice)) return false;
            // The file holds 32 bits but only the low 16 are kept. The three arrays grow together,
            // which keeps one index valid in all of them.
            dialogue.speakers.push_back(static_cast<uint16_t>(speaker));
            dialogue.textIds.push_back(text);
            dialogue.voiceIds.push_back(voice);
        }
        return true;
    }
};

} // namespace

// The size is the distance the file position moved, so it covers everything ReadHunk read.
uint32_t MWDialogue::LoadHunk(VCFile& file)
{
    const uint32_t start = file.Tell();
    if (!ReadHunk(file)) return 0;
    return file.Tell() - start;
}

bool MWDialogue::ReadHunk(VCFile& file)
{
    MWRecordReader reader(file);
    HunkReading read{reader, file};
    // Read into a fresh window state, taken over only when the whole hunk was read.
    MWDialogue::Dialogue line;
    std::vector<Dialogue> readDialogues;
    uint32_t version = 0, texts = 0, voices = 0, count = 0;
    uint32_t scriptResource = 0, menuResource = 0, inGameResource = 0, firstCount = 0;
    std::vector<uint32_t> scriptIds, menuIds, firstIds, furtherIds;
    bool ok = reader.Read(version);
    // A version mismatch is only reported, and the hunk is still read in this layout.
    if (ok && version != kHunkVersion)
        ReportMessage(1, kSource, __LINE__,
                      "Version Check Failed on %s (file version %u, expected version %u).",
                      kHunkName, version, kHunkVersion);
    // A dialogue takes at least the 4 bytes of its own line count, so that is the record size for
    // the limit: 40 bytes left allow at most 10 dialogues.
    ok = ok && reader.Read(texts) && reader.Read(voices) && read.Count(4, count);
    for (uint32_t i = 0; ok && i < count; ++i) {
        readDialogues.emplace_back();
        ok = read.Lines(readDialogues.back());
    }
    ok = ok && reader.Read(scriptResource) && read.Ids(scriptIds);
    ok = ok && reader.Read(menuResource) && read.Ids(menuIds);
    ok = ok && reader.Read(inGameResource) && read.Ids(firstIds) && read.Ids(furtherIds);
    if (!ok) {
        ReportMessage(0, kSource, __LINE__, kGeoSerializeFailed,
                      read.tooLong ? kCountPastEnd : file.GetErrorText().c_str());
        return false;
    }
    // The count must be taken before the lists are joined. With 3 first and 5 further texts,
    // inGameFirstCount becomes 3 and the joined list holds 8.
    firstCount = static_cast<uint32_t>(firstIds.size());
    firstIds.insert(firstIds.end(), furtherIds.begin(), furtherIds.end());
    dialogues = std::move(readDialogues);
    textResource = texts;
    voiceResource = voices;
    scriptTextResource = scriptResource;
    scriptTextIds = std::move(scriptIds);
    menuTextResource = menuResource;
    menuTextIds = std::move(menuIds);
    inGameTextResource = inGameResource;
    inGameTextIds = std::move(firstIds);
    inGameFirstCount = firstCount;
    return true;
}

// Works on copies of the fields, so a failed or refused read leaves the window as it was. The
// level's dialogues must be loaded first, since the saved line is checked against them. The
// waiting step is not part of this block.
bool MWDialogue::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSource);
    const bool reading = file.IsReading();
    uint8_t savedPlaying = playing;
    uint16_t savedDialogue = currentDialogue;
    uint16_t savedLine = currentLine;
    VCGeoBoundingBox2D savedBox = panelBox;
    // The order of these fields is the layout of the block, for writing as well as reading.
    record.Field(savedPlaying).Field(savedDialogue).Field(savedLine);
    record.Field(savedBox.min.x).Field(savedBox.min.y).Field(savedBox.max.x).Field(savedBox.max.y);
    if (!record.Ok()) return false;
    if (!reading) return true;
    // A playing dialogue must name a line of the level's own dialogues.
    if (savedPlaying != 0 &&
        (savedDialogue >= dialogues.size() || savedLine >= dialogues[savedDialogue].LineCount())) {
        ReportMessage(0, kSource, __LINE__, kGeoSerializeFailed,
                      "the saved dialogue line is not in this level");
        return false;
    }
    // The line starts afresh; the portrait panel's own block has restored its speaking face.
    if (voiceStarted != 0)
        if (MWSound* sound = MWSound::Get()) sound->StopSpeech();
    // With both flags at zero, the next Draw of a playing dialogue calls StartLine again, which
    // also sets a new countdown if the line has no voice.
    voiceStarted = voiceless = 0;
    openCountdown = 0;
    DeletePanel();
    playing = savedPlaying != 0 ? 1 : 0;
    // These are checked only for a playing dialogue. Otherwise they may lie outside the list,
    // which Current answers with null for the dialogue index.
    currentDialogue = savedDialogue;
    currentLine = savedLine;
    panelBox = savedBox;
    // The panel is built again on the dialogue's first frame.
    return true;
}
