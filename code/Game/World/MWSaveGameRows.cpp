/*
 * Moves a saved game between the engine and a file. The body's routines serve both directions: the
 * file's reading state decides whether Field and Bytes fetch or store, so the order of the calls
 * is the format. A load must run ReadHeader first and go on to TransferBody only if the level
 * matched, because the body takes its row layout from the version the header left in the engine.
 * List counts are checked against the bytes left, and markers catch a file that is out of step. A
 * false return stops the transfer there, and what was already loaded stays in the engine.
 */
#include "World/MWSaveGameRows.h"

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "AI/MWPathRequest.h"
#include "Common/GameSettings.h"
#include "Common/MWCursorIds.h"
#include "Common/MWGameRecord.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Platform/Shell.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "UI/MWMinimap.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

constexpr const char* kSaveGameSource = "..\\code\\Game\\MWEngine";
constexpr const char* kShifted = "Read error: File has shifted.";
constexpr const char* kSerializeFailed = "Serialize failed reason is %s";
constexpr const char* kNotEnoughElements = "Not enough element in savegame, aborting";
constexpr const char* kPathsFailed = "Serialization of pathes failed!";
constexpr const char* kForeignStep = "Error when loading: actor %u runs a step of another actor";
constexpr uint32_t kNoId = 0xFFFFFFFFu;

static_assert(std::endian::native == std::endian::little,
              "save rows are moved as little-endian values");

// Row 15: the view's scroll, fade and zoom state as one block of 320 bytes.
#pragma pack(push, 1)
struct SavedViewState {
    uint32_t fadeSurfaces[2];
    uint8_t fadeFlags[2];
    int32_t scrollSpeeds[2][MWEngine::kScrollSteps];
    uint16_t zoomStep;
    float zoomLevels[3];
    uint8_t zoomPending[2];
    uint16_t scrollIndex[2];
    uint8_t scrollBackwards[2];
    // Zero on save, since ViewStateBlock starts from a cleared block, and ignored on load; it
    // keeps the size at 320 bytes.
    uint8_t padding[40];
};
#pragma pack(pop)
// The other fields take 72 bytes, so the two speed tables must take 248, which fixes
// MWEngine::kScrollSteps at 31; with another value this does not compile.
static_assert(sizeof(SavedViewState) == 320);

// Row 44: the command bytes of the record, in the record's order.
constexpr uint8_t GameInput::*kSavedCommandBytes[19] = {
    &GameInput::menuKeyHeld,  &GameInput::menuRequested,   &GameInput::scrollUp,
    &GameInput::scrollDown,   &GameInput::scrollRight,     &GameInput::scrollLeft,
    &GameInput::quickSave,    &GameInput::quickLoad,       &GameInput::commandLineOpen,
    &GameInput::screenshot,   &GameInput::modifierHeld,    &GameInput::watchMode,
    &GameInput::watchLatched, &GameInput::examineMode,     &GameInput::defaultModeHeld,
    &GameInput::cycleBeacon,  &GameInput::reloadRequested, &GameInput::zoomIn,
    &GameInput::zoomOut,
};

// Row 49: the type codes of play-made elements that a load makes again.
bool IsRecreatedProjectile(uint16_t code)
{
    return code == 0x1101 || code == 0x1106 || code == 0x1109 || code == 0x110A || code == 0x110D ||
           code == 0x110E;
}
// Elements makes a plain object for this code and a projectile for the six above. A play-made
// element with another code ends the load, so a new kind has to be added here and in Elements.
constexpr uint16_t kRecreatedObject = 0x1103;

// An element that copies another's appearance (made during play).
bool IsAppearanceCopy(const MWElement* element)
{
    // The cast gives null for a null pointer and for an element of another class, and both count
    // as no copy.
    const auto* object = dynamic_cast<const MWElementObject*>(element);
    return object != nullptr && object->appearanceSource != nullptr;
}

} // namespace

// A reference, not a second variable: setting it or gSaveGameDateSource changes the source that
// WriteHeader calls.
MWSaveGameRows::DateSource& MWSaveGameRows::gDateSource = gSaveGameDateSource;

// Keeps references to the engine and the file, so both must outlive this object. The input may be
// null, and the command record is then left out.
MWSaveGameRows::MWSaveGameRows(MWEngine& engineArgument, VCFile& fileArgument,
                               GameInput* inputArgument)
    : m_engine(engineArgument), m_file(fileArgument), m_input(inputArgument)
{}

// Maps a save's version to the first optional row it holds; CameraRows transfers that row and the
// later ones up to 39. Version 270 falls in 268 to 271 and gives 35, so rows 35 to 39 are read and
// 28 to 34 keep their current values. Version 256 gives 40, which skips them all. A version
// outside the table, older or newer, gives 28, the full set.
int MWSaveGameRows::FirstRowAfterScriptTextShown(uint32_t version)
{
    struct Range {
        uint32_t first, last;
        int row;
    };
    static constexpr Range kRanges[] = {
        {256, 256, 40}, {257, 259, 38}, {260, 263, 37}, {264, 267, 36}, {268, 271, 35},
        {272, 276, 32}, {277, 279, 31}, {280, 280, 30}, {281, 293, 29},
    };
    for (const Range& range : kRanges)
        if (version >= range.first && version <= range.last) return range.row;
    return 28;
}

// ---------------------------------------------------------------------------------------------
// Transfers

void MWSaveGameRows::ReportTransferFailure(int line)
{
    ReportMessage(0, kSaveGameSource, line, kSerializeFailed, m_file.GetErrorText().c_str());
}

bool MWSaveGameRows::Bytes(void* data, uint32_t size)
{
    // A size of zero succeeds without a call to the file, so empty blocks need no check by the
    // caller.
    if (size == 0 || m_file.Serialize(data, size) == VCFileNoError) return true;
    ReportTransferFailure(__LINE__);
    return false;
}

template <typename T>
bool MWSaveGameRows::Field(T& value)
{
    static_assert(std::is_arithmetic_v<T>);
    // On save the copy goes out and is stored back unchanged; on load value changes only after the
    // whole field has arrived.
    T staged = value;
    if (!Bytes(&staged, sizeof(T))) return false;
    value = staged;
    return true;
}

bool MWSaveGameRows::Marker()
{
    // On save the constant goes out and stays as it is, so the comparison below holds; only a load
    // can find another value.
    uint16_t marker = kMarker;
    if (!Field(marker)) return false;
    if (marker == kMarker) return true;
    // A shifted file would be read on from the wrong place: the load stops here.
    ReportMessage(0, kSaveGameSource, __LINE__, kShifted);
    return false;
}

bool MWSaveGameRows::ElementRef(MWElement*& element)
{
    return SerializeElementRef(m_file, element);
}

uint32_t MWSaveGameRows::BytesLeft()
{
    const uint32_t at = m_file.Tell();
    // At or past the end this gives 0, where a plain subtraction of unsigned values would wrap
    // round to a huge number.
    return m_file.GetSize() > at ? m_file.GetSize() - at : 0;
}

bool MWSaveGameRows::CountFits(uint64_t count, uint64_t entryBytes)
{
    // The parameters are 64 bits wide, so a 32-bit count cannot wrap the product round to a small
    // one. A count of 1000 entries of 14 bytes needs 14000 bytes left; with 13999 the load stops.
    // A save passes at once, since its file is still growing.
    if (!m_file.IsReading() || count * entryBytes <= BytesLeft()) return true;
    ReportMessage(0, kSaveGameSource, __LINE__, kSerializeFailed, "count past the end of the file");
    return false;
}

// ---------------------------------------------------------------------------------------------
// Header

bool MWSaveGameRows::Thumbnail()
{
    VCPictureSixteen& picture = m_engine.thumbnail;
    if (m_file.IsReading()) {
        if (picture.ReadFrom(m_file)) return true;
        ReportTransferFailure(__LINE__);
        return false;
    }
    if (picture.GetWidth() == kThumbnailWidth && picture.GetHeight() == kThumbnailHeight &&
        picture.HasPixels()) {
        // Stored plain, so that a save read and written again gives the same bytes.
        picture.SetCompression(VCPictureSixteen::kCompressionNone);
        return picture.WriteTo(m_file);
    }
    // No picture was captured: a black one of the right size keeps the record readable.
    uint16_t width = kThumbnailWidth, height = kThumbnailHeight;
    uint32_t compression = 0, size = uint32_t(width) * height * 2;
    std::vector<uint8_t> black(size, 0);
    // Field by field this is the layout that ReadFrom has to parse on a load: width, height,
    // compression 0, the size in bytes at two per pixel, then the pixels.
    return Field(width) && Field(height) && Field(compression) && Field(size) &&
           Bytes(black.data(), size);
}

bool MWSaveGameRows::WriteHeader(const std::u16string& titleArgument)
{
    char magic[4];
    std::memcpy(magic, kMagic, 4);
    uint32_t version = MWEngine::kSaveVersion;
    m_engine.saveVersion = version;
    m_file.version = version;
    std::string level = m_engine.levelName;
    SystemTime date{};
    gDateSource(date);
    std::u16string title = titleArgument;
    uint16_t marker = kMarker;
    // The && operators run left to right and stop at the first failure, so this chain is both the
    // field order that ReadHeader relies on and the error check. The locals are there because the
    // transfers take references they may write to.
    return Bytes(magic, 4) && Field(version) && m_engine.SerializeString(m_file, level) &&
           Thumbnail() && Field(date.year) && Field(date.month) && Field(date.dayOfWeek) &&
           Field(date.day) && Field(date.hour) && Field(date.minute) && Field(date.second) &&
           Field(date.milliseconds) && m_engine.SerializeWideString(m_file, title) && Field(marker);
}

// A true return means only that the header could be read, so the caller must also look at
// sameLevel. For a save of another level it returns true with sameLevel false, leaves the engine
// untouched and stops right after the level name, where the body cannot be read. A failure later
// on also returns with sameLevel true, so neither result is enough alone.
bool MWSaveGameRows::ReadHeader(bool& sameLevel)
{
    sameLevel = false;
    char magic[4];
    uint32_t version = 0;
    if (!Bytes(magic, 4)) return false;
    if (std::memcmp(magic, kMagic, 4) != 0) {
        ReportMessage(0, kSaveGameSource, __LINE__, "The file is corrupt");
        return false;
    }
    if (!Field(version)) return false;
    std::string level;
    if (!m_engine.SerializeString(m_file, level)) return false;
    if (level != m_engine.levelName) return true;
    sameLevel = true;
    // An older save is let through with this warning; its version, stored below, then tells
    // TransferBody which optional rows to expect.
    if (version < MWEngine::kSaveVersion)
        ReportMessage(0, kSaveGameSource, __LINE__,
                      "Warning: Loading savegame with older version number %u. Some new stuff "
                      "may not work correctly.",
                      version);
    m_engine.saveVersion = version;
    m_file.version = version;
    m_engine.startTime = 0;
    if (!Thumbnail()) return false;
    // The eight date fields that WriteHeader stores one by one are taken as a single block of 16
    // bytes and dropped.
    uint16_t date[8];
    uint16_t titleLength;
    if (!Bytes(date, sizeof date) || !Field(titleLength)) return false;
    // The title is stepped over, not kept. Its length counts 16-bit units, so 20 units move the
    // file on by 40 bytes, once CountFits has found them there.
    if (!CountFits(titleLength, 2) || m_file.Seek(int32_t(titleLength) * 2, 1) != 0) return false;
    return Marker();
}

// ---------------------------------------------------------------------------------------------
// Body

bool MWSaveGameRows::ViewStateBlock()
{
    MWEngine::ViewState& view = m_engine.viewState;
    // The block is filled from the engine in both directions, but a load overwrites it whole
    // before anything is copied back, so a failed read leaves the view as it was.
    SavedViewState block{};
    for (int i = 0; i < 2; ++i) {
        block.fadeSurfaces[i] = view.fadeSurfaces[i];
        block.fadeFlags[i] = view.fadeFlags[i];
        block.zoomPending[i] = view.zoomPending[i];
        block.scrollIndex[i] = view.scrollIndex[i];
        block.scrollBackwards[i] = view.scrollBackwards[i];
        for (uint32_t s = 0; s < MWEngine::kScrollSteps; ++s)
            block.scrollSpeeds[i][s] = view.scrollSpeeds[i][s];
    }
    block.zoomStep = view.zoomStep;
    for (int i = 0; i < 3; ++i) block.zoomLevels[i] = view.zoomLevels[i];
    if (!Bytes(&block, sizeof block)) return false;
    if (!m_file.IsReading()) return true;
    for (int i = 0; i < 2; ++i) {
        // Surfaces of the writing session mean nothing now.
        view.fadeSurfaces[i] = 0;
        view.fadeFlags[i] = block.fadeFlags[i];
        view.zoomPending[i] = block.zoomPending[i];
        // A hostile index stays inside the speed table.
        view.scrollIndex[i] = std::min<uint16_t>(block.scrollIndex[i], MWEngine::kLastScrollIndex);
        view.scrollBackwards[i] = block.scrollBackwards[i] != 0 ? 1 : 0;
        for (uint32_t s = 0; s < MWEngine::kScrollSteps; ++s)
            view.scrollSpeeds[i][s] = block.scrollSpeeds[i][s];
    }
    view.zoomStep = block.zoomStep;
    for (int i = 0; i < 3; ++i) view.zoomLevels[i] = block.zoomLevels[i];
    return true;
}

bool MWSaveGameRows::DebugMarkers()
{
    uint16_t count = static_cast<uint16_t>(m_engine.debugMarkers.GetCount());
    // Checked before RemoveAll, so that a count the file cannot hold leaves the current markers in
    // place.
    if (!Field(count) || !CountFits(count, 14)) return false;
    if (m_file.IsReading()) m_engine.debugMarkers.RemoveAll();
    for (uint16_t i = 0; i < count; ++i) {
        MWEngine::DebugMarker marker;
        if (!m_file.IsReading()) marker = *m_engine.debugMarkers.GetAt(i);
        if (!Field(marker.point.x) || !Field(marker.point.y) || !Field(marker.point.z) ||
            !Field(marker.value))
            return false;
        if (m_file.IsReading()) m_engine.debugMarkers.AddTail(marker);
    }
    return true;
}

bool MWSaveGameRows::FailedPathRequests()
{
    // What one request takes in the file, references included. It must change together with the
    // chain of fields below, or CountFits judges the count by the wrong size.
    constexpr uint32_t kRequestBytes = 51;
    CursorList<MWPathRequest*>& list = m_engine.failedPathRequests;
    uint16_t count = static_cast<uint16_t>(list.GetCount());
    if (!Field(count) || !CountFits(count, kRequestBytes)) return false;
    if (m_file.IsReading()) list.DeleteAll();
    for (uint16_t i = 0; i < count; ++i) {
        MWPathRequest* request = nullptr;
        if (m_file.IsReading()) {
            request = new MWPathRequest;
            // The list takes the request before its fields are read, so an early return leaves it
            // reachable for a later DeleteAll.
            list.AddTail(request);
        } else {
            request = *list.GetAt(i);
        }
        // These three go through locals of the file's types: the code as unsigned, the sector as
        // 16 bits, and the actor as the base pointer that ElementRef takes.
        uint32_t actionCode = request->actionCode;
        uint16_t sectorId = static_cast<uint16_t>(request->sectorId);
        MWElement* actor = request->actor;
        // The sequence manager is read later in the body, so the step goes through
        // SerializeElementRef; the wait list, which follows the manager, uses
        // SerializeElementRefNow.
        if (!Field(actionCode) || !Field(request->flag) || !Field(request->startMoved) ||
            !Field(request->parameter) || !Field(request->priority) || !Field(request->layer) ||
            !Field(sectorId) || !Field(request->footprint) || !Field(request->spare) ||
            !Field(request->failureTick) || !Field(request->start.x) || !Field(request->start.y) ||
            !Field(request->goal.x) || !Field(request->goal.y) || !ElementRef(actor) ||
            !ElementRef(request->target) ||
            !m_engine.sequenceManager.SerializeElementRef(m_file, request->step))
            return false;
        request->actionCode = static_cast<int32_t>(actionCode);
        request->sectorId = sectorId;
        // A reference that turns out to be another kind of element becomes null here.
        request->actor = dynamic_cast<MWElementActor*>(actor);
    }
    return true;
}

// firstRow is the lowest row number present, so a row is transferred when its own number is not
// below it; a save passes 28 and writes them all. The rows must stay in this order, and one that
// an old file lacks leaves the engine's current value.
bool MWSaveGameRows::CameraRows(int firstRow)
{
    MWEngine& e = m_engine;
    if (firstRow <= 28 && !Field(e.scriptTextId)) return false;
    if (firstRow <= 29 && !Field(e.mode5WalkStyle)) return false;
    if (firstRow <= 30 && !(Field(e.travelEnd.x) && Field(e.travelEnd.y))) return false;
    if (firstRow <= 31 && !e.hikingGuide.SerializeWaypointScripts(m_file))
        ReportMessage(0, kSaveGameSource, __LINE__, kPathsFailed);
    if (firstRow <= 32 && !e.previewProjectile->Serialize(m_file)) return false;
    if (firstRow <= 33 && !(ElementRef(e.previewThrower) && ElementRef(e.previewTarget)))
        return false;
    if (firstRow <= 34 && !DebugMarkers()) return false;
    if (firstRow <= 35 && !FailedPathRequests()) return false;
    if (firstRow <= 36) {
        // The row is there whether or not the game shows a minimap.
        MWMinimap* minimap = MWMinimap::Instance();
        // Owns a temporary minimap for the length of the transfer: it takes or supplies the row's
        // bytes and is then dropped.
        std::unique_ptr<MWMinimap> stand;
        if (minimap == nullptr) minimap = (stand = std::make_unique<MWMinimap>()).get();
        if (!minimap->Serialize(m_file)) return false;
    }
    if (firstRow <= 37 && !Field(e.watchLevelArmed)) return false;
    if (firstRow <= 38 && !Field(e.followFlag)) return false;
    if (firstRow <= 39 && !Field(e.secondCameraByte)) return false;
    return true;
}

// Needs a non-null m_input. The record takes 21 bytes, two for the mode and 19 for the commands,
// and nothing in the file tells whether it is there, so a save made with an input has to be loaded
// with one.
bool MWSaveGameRows::CommandRecord()
{
    // While the default mode is held, 0 is stored in place of the current mode; on a load the
    // file's value replaces this one.
    uint16_t mode = m_input->defaultModeHeld != 0 ? 0 : m_input->actionMode;
    if (!Field(mode)) return false;
    if (m_file.IsReading()) m_input->actionMode = mode;
    for (uint8_t GameInput::*field : kSavedCommandBytes)
        if (!Field(m_input->*field)) return false;
    return true;
}

// Follows each actor's current step along its waiting links and refuses the load when a step names
// another actor. It must run after FixUpPointers, which links the steps and makes the chains
// finite.
bool MWSaveGameRows::ActorsOwnTheirSteps()
{
    for (MWElement* element : m_engine.elementList) {
        const auto* actor = dynamic_cast<const MWElementActor*>(element);
        if (actor == nullptr) continue;
        // The fix-up cut every ring, so each chain ends.
        for (const MWSequenceElement* step = actor->currentStep; step != nullptr;
             step = step->waiting)
            if (step->actor != element) {
                ReportMessage(0, kSaveGameSource, __LINE__, kForeignStep, element->id);
                return false;
            }
    }
    return true;
}

// Transfers the elements in two passes. The first holds a record for each element made during
// play, the second the state of every element in list order. On a load the list is first cut back
// to the level's own elements, the play-made ones are built again from their records, and only
// then are states read, so a state may refer to an element further down the list.
bool MWSaveGameRows::Elements()
{
    std::vector<MWElement*>& list = m_engine.elementList;
    const auto byId = [](const MWElement* a, const MWElement* b) { return a->id < b->id; };
    // A state is stored without its element's id, so position alone ties the two together. Sorting
    // by id on both sides gives the same order, as long as play-made elements have higher ids than
    // the level's own.
    std::stable_sort(list.begin(), list.end(), byId);
    const uint32_t loaded = m_engine.loadedElementCount;
    if (m_file.IsReading()) {
        // Copies left from the current session are taken off the tail until the level's own count
        // is reached or an element that is no copy stops the loop.
        while (list.size() > loaded && IsAppearanceCopy(list.back())) {
            delete list.back();
            list.pop_back();
        }
        m_engine.elementListChanged = 1;
    }
    uint32_t count = static_cast<uint32_t>(list.size());
    if (!Field(count)) return false;
    if (m_file.IsReading()) {
        if (count < list.size()) {
            ReportMessage(0, kSaveGameSource, __LINE__, kNotEnoughElements);
            return false;
        }
        // Play-made elements that are not copies cannot be matched with the saved ones.
        if (list.size() != loaded) return false;
        // Each new element brings 10 bytes of its own and at least a 4-byte state.
        if (!CountFits(uint64_t(count) - loaded, 14)) return false;
    }
    // Making elements must not move the creation counter already read back (row 19).
    const uint32_t idCounter = MWElement::gElementCounter;
    // With 100 elements loaded and a count of 103, indexes 100 to 102 are transferred. The level's
    // own elements get no record here, and with no play-made ones the loop does not run.
    for (uint32_t index = loaded; index < count; ++index) {
        uint16_t code = 0;
        uint32_t id = 0;
        MWElement* source = nullptr;
        if (!m_file.IsReading()) {
            MWElement* element = list[index];
            code = element->typeCode;
            id = element->id;
            if (const auto* object = dynamic_cast<const MWElementObject*>(element))
                source = const_cast<MWElement*>(object->appearanceSource);
        }
        if (!Field(code) || !Field(id) || !ElementRef(source)) return false;
        if (!m_file.IsReading()) continue;
        MWElementObject* made = nullptr;
        if (IsRecreatedProjectile(code))
            made = new MWElementProjectile;
        else if (code == kRecreatedObject)
            made = new MWElementObject;
        if (made == nullptr || id == kNoId || source == nullptr) {
            // A slot that nothing fills would leave the state pass without an element.
            delete made;
            MWElement::gElementCounter = idCounter;
            ReportMessage(0, kSaveGameSource, __LINE__, kSerializeFailed, "element not re-created");
            return false;
        }
        made->CopyAppearance(true, source);
        // Set after CopyAppearance, so that the saved id is the one that stands; the saved
        // references and the sort by id depend on it.
        made->id = id;
        list.push_back(made);
    }
    MWElement::gElementCounter = idCounter;
    // Shows that the records ended where the states begin, before any state is read into an
    // element.
    if (!Marker()) return false;
    for (MWElement* element : list)
        if (!element->Serialize(m_file)) return false;
    return true;
}

// Transfers the selected posse members as references. On a load the old members lose their
// selected byte before the list is emptied, so that the byte and the list agree.
bool MWSaveGameRows::Selection()
{
    CursorList<MWElementActorPC*>& selection = m_engine.selection;
    uint32_t count = selection.GetCount();
    if (!Field(count) || !CountFits(count, 4)) return false;
    if (m_file.IsReading()) {
        for (uint32_t i = 0; i < selection.GetCount(); ++i)
            (*selection.GetAt(static_cast<int32_t>(i)))->selected = 0;
        selection.RemoveAll();
    }
    for (uint32_t i = 0; i < count; ++i) {
        MWElement* element =
            m_file.IsReading() ? nullptr : *selection.GetAt(static_cast<int32_t>(i));
        if (!ElementRef(element)) return false;
        if (!m_file.IsReading()) continue;
        auto* member = dynamic_cast<MWElementActorPC*>(element);
        // A reference to nothing, to another kind of element or to a member already listed is
        // passed over, so the list can end up shorter than count.
        if (member == nullptr || selection.IndexOf(member, true) >= 0) continue;
        member->selected = 1;
        selection.AddTail(member);
    }
    return true;
}

bool MWSaveGameRows::ScriptState()
{
    MWEngine& e = m_engine;
    // The qualified name calls the VMCore base's own Serialize. Whether its block is in the file
    // depends on scriptOptions and is not recorded, so the setting must agree between save and
    // load.
    if (GameSettings::Current().scriptOptions != 0 && !e.VMCore::Serialize(m_file)) {
        ReportTransferFailure(__LINE__);
        return false;
    }
    uint32_t count = static_cast<uint32_t>(e.scriptGlobals.size());
    if (!Field(count) || !CountFits(count, 4)) return false;
    if (m_file.IsReading()) {
        // Gives the vector its full length before Bytes fills it in place; the changed byte is
        // raised even when no globals were saved.
        e.scriptGlobals.assign(count, 0);
        e.scriptGlobalsChanged = 1;
    }
    return count == 0 || Bytes(e.scriptGlobals.data(), count * 4);
}

bool MWSaveGameRows::WaitListAndTravelStep()
{
    MWEngine& e = m_engine;
    MWSequenceManager& manager = e.sequenceManager;
    uint32_t count = e.waitList.GetCount();
    if (!Field(count) || !CountFits(count, 4)) return false;
    if (m_file.IsReading()) e.waitList.RemoveAll();
    for (uint32_t i = 0; i < count; ++i) {
        MWSequenceElement* step =
            m_file.IsReading() ? nullptr : *e.waitList.GetAt(static_cast<int32_t>(i));
        if (!manager.SerializeElementRefNow(m_file, step)) return false;
        // A step that resolves to null is left out, which keeps null entries off the loaded wait
        // list.
        if (m_file.IsReading() && step != nullptr) e.waitList.AddTail(step);
    }
    // On save a travel step that the manager no longer holds is dropped from the engine too, so no
    // reference is written to a step that the file does not contain.
    if (!m_file.IsReading() && !manager.ContainsElement(e.cameraTravelStep))
        e.cameraTravelStep = nullptr;
    uint8_t present = e.cameraTravelStep != nullptr ? 1 : 0;
    if (!Field(present)) return false;
    if (m_file.IsReading()) e.cameraTravelStep = nullptr;
    // The reference follows only when the byte is 1; with another value the travel step stays null
    // after a load.
    return present != 1 || manager.SerializeElementRefNow(m_file, e.cameraTravelStep);
}

bool MWSaveGameRows::ViewRows()
{
    MWEngine& e = m_engine;
    if (!Field(e.flashFlag) || !Field(e.firstFlashTick) || !Field(e.secondFlashTick) ||
        !Field(e.rainOffset))
        return false;
    // The save empties the tile list first, so it writes none; a file that holds some is read.
    uint32_t count = static_cast<uint32_t>(e.rainTiles.size());
    if (!Field(count) || !CountFits(count, 2)) return false;
    if (m_file.IsReading()) {
        e.rainTiles.assign(count, 0);
        e.rainTilesRenewed = 1;
    }
    if (count != 0 && !Bytes(e.rainTiles.data(), count * 2)) return false;
    return Field(e.stashedSelection);
}

// The loaded game shows its saved cursor at once rather than from the next frame's orders. The
// special ones (the watch's delay cursors) stand still and raise the input's flag.
void MWSaveGameRows::RestoreCursor(uint16_t id)
{
    VCThreadedInput* input = VCThreadedInput::Current();
    // Without a current input there is nothing to show the cursor on, and neither it nor the
    // special flag is set.
    if (input == nullptr) return;
    const bool special = id >= MWCursorIds::kWatchLevel &&
                         id <= MWCursorIds::kWatchLevel + MWCursorIds::kWatchLevelTop;
    if (special) gSpecialCursor = 1;
    input->SetCursor(id, special ? 0 : 1);
}

// Transfers everything after the header, in one fixed order for both directions. Elements come
// before the selection and the view references that name them, and the sequence manager before the
// wait list that names its steps. On a load, engine state changes as the fields arrive, so a
// failure part way leaves a mix of old and loaded values that the caller must not play on with.
bool MWSaveGameRows::TransferBody()
{
    MWEngine& e = m_engine;
    // A save writes the current layout, so it starts from row 28 whatever saveVersion says; a load
    // relies on ReadHeader having set it.
    const int firstRow = m_file.IsReading() ? FirstRowAfterScriptTextShown(e.saveVersion) : 28;
    uint32_t elementIds = MWElement::gElementCounter;
    if (!Field(e.cameraPosition.x) || !Field(e.cameraPosition.y) || !Field(e.zoom) ||
        !Field(e.cameraTarget.x) || !Field(e.cameraTarget.y) || !Field(e.travelDuration) ||
        !Field(e.cameraSpeed) || !Field(e.targetZoom) || !Field(e.savedZoom) || !ViewStateBlock() ||
        !Field(e.tickCounter) || !Field(e.ambientCounter) || !Field(e.playSeconds) ||
        !Field(elementIds) || !Field(e.holdByte) || !Field(e.cutSceneFlag) ||
        !Field(e.savedCutSceneByte) || !Field(e.actionReset))
        return false;
    // Must come before Elements, which notes the counter, makes elements and then puts the noted
    // value back.
    MWElement::gElementCounter = elementIds;
    // As in CommandRecord, a held default mode is stored as 0, but here the engine's own mode
    // takes that value on a save as well.
    uint16_t mode = m_input != nullptr && m_input->defaultModeHeld != 0 ? 0 : e.currentActionMode;
    if (!Field(mode) || !Field(e.cursorSecond) || !Field(e.cursorId) || !Field(e.scriptTextShown))
        return false;
    e.currentActionMode = mode;
    if (!CameraRows(firstRow)) return false;
    // The text is in the file only when the byte transferred just before is 1, so the loaded byte
    // tells a load whether to expect it.
    if (e.scriptTextShown == 1 && !e.SerializeWideString(m_file, e.scriptText)) return false;
    // The cut-scene byte is in the file twice; on a load this second copy is the one that stays.
    if (!Field(e.savedCutSceneByte) || !Field(e.normalPlay) ||
        !e.SerializeString(m_file, e.reservedText))
        return false;
    if (m_file.IsReading()) RestoreCursor(e.cursorId);
    if (m_input != nullptr && !CommandRecord()) return false;
    if (!e.grid.Serialize(m_file)) return false;
    if (!SerializeGameRecord(m_file, m_input)) return false;
    {
        MWSound* sound = e.sound;
        // With no sound object a temporary one moves the block, so the file keeps its layout with
        // or without sound; the menu below is handled the same way.
        std::unique_ptr<MWSound> stand;
        if (sound == nullptr) sound = (stand = std::make_unique<MWSound>()).get();
        if (!sound->Serialize(m_file)) return false;
    }
    if (!Elements() || !Selection()) return false;
    if (!ElementRef(e.viewConeElement) || !ElementRef(e.secondViewElement) ||
        !ElementRef(e.trackedElement))
        return false;
    if (!e.sequenceManager.Serialize(m_file)) return false;
    if (!e.beacon.Serialize(m_file) || !e.groundMarks.Serialize(m_file) ||
        !e.powderMarks.Serialize(m_file) || !e.titBits.Serialize(m_file))
        return false;
    if (!e.dialogue.Serialize(m_file)) return false;
    {
        MWMenu* menu = MWMenu::Current();
        std::unique_ptr<MWMenu> stand;
        if (menu == nullptr) menu = (stand = std::make_unique<MWMenu>()).get();
        if (!menu->Serialize(m_file)) return false;
    }
    if (!ScriptState() || !WaitListAndTravelStep() || !ViewRows()) return false;
    if (!MWArtificialIntelligence::SerializeStatics(m_file)) return false;
    if (m_file.IsReading()) {
        // Runs once the manager, the wait list and the other holders of steps have been read. The
        // check of the chains and the noise update both follow the linked pointers, so neither can
        // move above it.
        e.sequenceManager.FixUpPointers();
        if (!ActorsOwnTheirSteps()) return false;
        // The members' noise was recomputed as each was read, before their current orders were
        // linked back: again now, from the order each is carrying out.
        for (uint32_t i = 0; i < e.posseList.GetCount(); ++i)
            (*e.posseList.GetAt(static_cast<int32_t>(i)))->UpdateFootstepNoise();
    }
    // The path finder's block is the last in the file, and its result is that of the whole body.
    return e.pathFinder->Serialize(m_file);
}
