// The rows of one save-game file, transferred in the file's direction: the world object's own
// fields and, in their fixed order, the saved parts of the objects around it. Made on the stack by
// MWEngine::SaveOrLoadGame for one open file; every reader of the rows treats the file as
// untrusted (counts are checked against the bytes left before anything is made).
#pragma once

#include <cstdint>
#include <string>

#include "Common/MWSaveGameHeader.h"
#include "Platform/ShellClock.h"

class MWEngine;
class MWElement;
class VCFile;
struct GameInput;

class MWSaveGameRows {
public:
    static constexpr const char (&kMagic)[4] = kSaveGameMagic;
    static constexpr uint16_t kMarker = 0x7777;
    static constexpr uint16_t kThumbnailWidth = 160;
    static constexpr uint16_t kThumbnailHeight = 120;

    MWSaveGameRows(MWEngine& engine, VCFile& file, GameInput* input);

    // The local date written into saves; tests install their own.
    using DateSource = SaveGameDateSource;
    static DateSource& gDateSource;

    // Rows 1 to 7. Writing: the title given. Reading: false on a bad magic or a transfer
    // failure; otherwise sameLevel tells whether the file belongs to the running level, and only
    // then is anything of the world changed (thumbnail and the rest of the header).
    bool WriteHeader(const std::u16string& title);
    bool ReadHeader(bool& sameLevel);
    // Rows 8 to 67.
    bool TransferBody();

    // The first row read after row 27 for a file of that version.
    static int FirstRowAfterScriptTextShown(uint32_t version);

private:
    template <typename T>
    bool Field(T& value);
    bool Marker();
    bool Bytes(void* data, uint32_t size);
    bool ElementRef(MWElement*& element);
    // False, with the report, when the file cannot hold count entries of entryBytes each.
    bool CountFits(uint64_t count, uint64_t entryBytes);
    uint32_t BytesLeft();
    void ReportTransferFailure(int line);

    bool Thumbnail();
    bool ViewStateBlock();
    bool CameraRows(int firstRow);
    bool DebugMarkers();
    bool FailedPathRequests();
    bool CommandRecord();
    bool Elements();
    bool Selection();
    bool ScriptState();
    bool WaitListAndTravelStep();
    bool ViewRows();
    static void RestoreCursor(uint16_t id);
    // After the steps' links are resolved: false, with a report, when an actor's current step
    // or a step waiting behind it acts for another element.
    bool ActorsOwnTheirSteps();

    MWEngine& m_engine;
    VCFile& m_file;
    GameInput* m_input;
};
