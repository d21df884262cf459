/*
 * Loads tagged records from resource files into tables keyed by id and serves them to the getters.
 * The first pass walks a file from start to end, noting where each record's body begins, and
 * either builds its contents or only reads past its pictures. A getter that misses its table goes
 * through Find, which seeks back to the noted position and runs the same record reader again.
 * Files therefore stay open and owned here as long as the manager lives. When an id repeats, the
 * first record keeps its place in the tables.
 */
#include "VCLIBNG/Resource/VCResourceManager.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCFileName.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"

#include <algorithm>

namespace {

constexpr char kResourceManagerSource[] = "..\\code\\Game\\VCLIBNG\\VCResourceManager";
constexpr char kNotAResource[] =
    "Tried to add a file which is not a resource to the resource manager";
constexpr char kUnsupportedVersion[] = "Unsupported version of the resource file";
constexpr char kNoReference[] = "Unable to add a reference to a non existing resource";
constexpr char kUnknownId[] = "Asking to recover a resource with unknow id";
constexpr char kNotRecovered[] = "Unable to recover a resource";
// Both reports belong to the same limit of 4096 units: 8 KB for two-byte text units, 4 KB for
// one-byte sound names.
constexpr char kTextTooLong[] = "String size is greater than 8kb, truncating";
constexpr char kNameTooLong[] = "String size is greater than 4kb, truncating";

// The first letter goes into the lowest byte, so "VRES" becomes 0x53455256. The array size of 5
// counts the closing zero, so a tag must have exactly four characters; shorter ones are padded
// with a space, as in "RDO ".
constexpr uint32_t Tag(const char (&letters)[5])
{
    return uint32_t(uint8_t(letters[0])) | uint32_t(uint8_t(letters[1])) << 8 |
           uint32_t(uint8_t(letters[2])) << 16 | uint32_t(uint8_t(letters[3])) << 24;
}

constexpr uint32_t kMagic = Tag("VRES");
constexpr uint32_t kTagButton = Tag("BTTN");
constexpr uint32_t kTagInputField = Tag("NPTF");
constexpr uint32_t kTagRadio = Tag("RDO ");
constexpr uint32_t kTagSlider = Tag("SLID");
constexpr uint32_t kTagToggle = Tag("TOGL");
constexpr uint32_t kTagPicture = Tag("PIC ");
constexpr uint32_t kTagPictures = Tag("PICC");
constexpr uint32_t kTagCursor = Tag("CUR ");
constexpr uint32_t kTagText = Tag("TEXT");
constexpr uint32_t kTagSounds = Tag("WAVE");

constexpr uint32_t kFlagOnDemand = 0x1;

// Number of states of each widget record, 0 for the other tags.
uint32_t StateCount(uint32_t tag)
{
    // The result is also used as a test: ReadRecord and Serves take any non-zero count to mean a
    // widget record.
    switch (tag) {
    case kTagButton: return 4;
    case kTagInputField: return 6;
    case kTagRadio: return 7;
    case kTagSlider: return 6;
    case kTagToggle: return 5;
    default: return 0;
    }
}

// Takes sizeof(T) bytes, so the type of the caller's variable decides the width of the field in
// the file. Changing such a type shifts everything read after it.
template <typename T>
bool Read(VCFile& file, T& value)
{
    return file.Serialize(&value, sizeof(T)) == 0;
}

// Skips n bytes of the file; a seek past its end shows at the next read.
bool Skip(VCFile& file, uint32_t n) { return n == 0 || file.Seek(static_cast<int32_t>(n), 1) == 0; }

// The body shared by text and sound-name records: flags, a count, then counted strings of
// wide or narrow units. Over-long strings are cut with the given report and the rest skipped;
// each string ends at its first zero unit.
template <typename String>
bool ReadStrings(VCFile& file, const char* tooLong, std::vector<String>& strings)
{
    using Unit = typename String::value_type;
    uint32_t flags = 0;
    uint16_t count = 0;
    if (!Read(file, flags) || !Read(file, count)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t length = 0;
        if (!Read(file, length)) return false;
        // Lengths count units, not bytes. A wide string of 5000 units keeps 4096 and skips the
        // other 904, which is 1808 bytes, so the next string starts at the right place.
        uint32_t kept = length;
        if (kept > VCResourceManager::kMaxStringLength) {
            ReportMessage(0, kResourceManagerSource, __LINE__, "%s", tooLong);
            kept = VCResourceManager::kMaxStringLength;
        }
        String text(kept, Unit(0));
        if ((kept &&
             file.Serialize(text.data(), static_cast<uint32_t>(kept * sizeof(Unit))) != 0) ||
            !Skip(file, static_cast<uint32_t>((length - kept) * sizeof(Unit))))
            return false;
        // A string without a zero unit keeps its full length, as find then returns the end.
        text.resize(std::find(text.begin(), text.end(), Unit(0)) - text.begin());
        strings.push_back(std::move(text));
    }
    return true;
}

} // namespace

VCResourceManager* VCResourceManager::gInstance = nullptr;

// The draw manager is picked up once, here. If none exists yet, records are still read but their
// slots all hold surface 0.
VCResourceManager::VCResourceManager() : m_drawManager(VCDrawManager::gInstance)
{
    gInstance = this;
}

VCResourceManager::~VCResourceManager()
{
    // Surfaces stay with the draw manager, which deletes them when it goes.
    m_keptFiles.RemoveAll();
    // The list emptied above and the stored positions hold plain pointers to these files, so no
    // record can be loaded from here on.
    for (auto& file : m_ownedFiles) file->Close();
    m_ownedFiles.clear();
    m_referenceCounts.clear();
    m_surfaceLists.clear();
    m_storedPositions.clear();
    m_cursors.clear();
    m_texts.clear();
    m_sounds.clear();
    if (gInstance == this) gInstance = nullptr;
}

bool VCResourceManager::LoadResourceFile(const std::string& name)
{
    auto file = std::make_unique<VCFile>();
    if (file->Open(name, VCFile::ModeRead) != 0) return false;
    uint32_t magic = 0;
    if (!Read(*file, magic) || !Read(*file, file->version)) return false;
    // Up to the version check the file belongs to the local pointer alone, so a refusal drops it
    // without a trace in the tables.
    if (magic != kMagic) {
        ReportMessage(0, kResourceManagerSource, __LINE__, kNotAResource);
        return false;
    }
    if (file->version != kFileVersion) {
        ReportMessage(0, kResourceManagerSource, __LINE__, kUnsupportedVersion);
        return false;
    }
    VCFile* held = file.get();
    // Ownership moves before the records are read because their stored positions keep the plain
    // pointer. Growth of the vector moves only the owning pointers, so held stays valid.
    m_ownedFiles.push_back(std::move(file));
    if (!ReadRecords(*held)) return false;
    m_keptFiles.AddHead(held);
    return true;
}

bool VCResourceManager::ReadRecords(VCFile& file)
{
    uint32_t count = 0;
    if (!Read(file, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t tag = 0;
        if (!Read(file, tag) || !Read(file, m_currentId)) return false;
        // An id already counted, from this file or an earlier one, keeps its count.
        m_referenceCounts.try_emplace(m_currentId, 0);
        if (!ReadRecord(file, tag, m_currentId, false)) return false;
    }
    return true;
}

bool VCResourceManager::ReadRecord(VCFile& file, uint32_t tag, uint32_t id, bool onDemand)
{
    const bool known = StateCount(tag) != 0 || tag == kTagPicture || tag == kTagPictures ||
                       tag == kTagCursor || tag == kTagText || tag == kTagSounds;
    // A record has no length field, so an unknown tag cannot be stepped over: reading of the file
    // ends there.
    if (!known) return false;
    // The position lies just after the tag and id, at the flags, which is where a repeated read
    // has to start. The tag is kept because that read does not see it again.
    if (!onDemand) m_storedPositions.try_emplace(id, StoredPosition{&file, file.Tell(), tag});
    if (tag == kTagCursor) return ReadCursor(file, id);
    if (tag == kTagText) return ReadText(file, id);
    if (tag == kTagSounds) return onDemand ? false : ReadSounds(file, id);

    uint32_t flags = 0;
    if (!Read(file, flags)) return false;
    // A single picture is one slot that is present. A sequence takes its slot count from the file
    // with all slots present, while a widget has a fixed count and a mask telling which states
    // have a picture. A button with mask 5 has four slots, of which 0 and 2 hold pictures.
    uint32_t slots = 1, mask = 1;
    if (tag == kTagPictures) {
        if (!Read(file, slots)) return false;
        mask = 0xFFFFFFFF;
    } else if (tag != kTagPicture) {
        slots = StateCount(tag);
        if (!Read(file, mask)) return false;
    }
    // Surfaces are made at once unless the record waits to be asked for; a repeated id keeps
    // the first record's surfaces, so the later one's pictures are only read past.
    const bool wanted = (onDemand || !(flags & kFlagOnDemand)) && !m_surfaceLists.count(id);
    return ReadPictures(file, id, slots, mask, wanted);
}

bool VCResourceManager::ReadPictures(VCFile& file, uint32_t id, uint32_t slots, uint32_t mask,
                                     bool makeSurfaces)
{
    std::vector<VCSurfaceId> surfaces;
    // Slots grow as pictures arrive, so a hostile count costs no more than the file holds.
    for (uint32_t i = 0; i < slots; ++i) {
        // Shifting a 32-bit mask by 32 or more is undefined, so slots from 32 on are decided by
        // the all-ones mask that sequences and cursors pass.
        const bool present = i >= 32 ? mask == 0xFFFFFFFF : (mask >> i) & 1;
        VCSurfaceId surface = 0;
        if (present) {
            // The picture is read even when no surface is wanted, because that is what moves the
            // file on to the next picture or record.
            VCPictureSixteen picture;
            if (!picture.ReadFrom(file)) {
                DeleteSurfaces(surfaces);
                return false;
            }
            if (makeSurfaces && m_drawManager) {
                // A surface that cannot be created becomes 0, the same value as an absent picture,
                // and the rest of the record is still read.
                surface = m_drawManager->CreateSurface(picture.GetWidth(), picture.GetHeight(), 0);
                if (surface == kVCInvalidSurfaceId)
                    surface = 0;
                else
                    picture.CopyToSurface(*m_drawManager, surface);
            }
        }
        // Absent pictures take a slot too, so an index into the list remains the state or frame
        // number.
        surfaces.push_back(surface);
    }
    // Both callers ask for surfaces only when the id has no list yet. Otherwise emplace would drop
    // the new list and nothing would hold its surfaces any more.
    if (makeSurfaces) m_surfaceLists.emplace(id, std::move(surfaces));
    return true;
}

bool VCResourceManager::ReadCursor(VCFile& file, uint32_t id)
{
    uint32_t flags = 0, frames = 0;
    uint16_t drawMode = 0, hotX = 0, hotY = 0, frameTime = 0;
    if (!Read(file, flags) || !Read(file, drawMode) || !Read(file, hotX) || !Read(file, hotY) ||
        !Read(file, frameTime) || !Read(file, frames))
        return false;
    // The frames come last in the record and are read before the cursor is stored, so a failed
    // read leaves no cursor entry behind.
    if (!ReadPictures(file, id, frames, 0xFFFFFFFF, !m_surfaceLists.count(id))) return false;
    CursorRecord record;
    record.hotSpot = VCGeoPoint2D(static_cast<float>(hotX), static_cast<float>(hotY));
    record.drawMode = drawMode;
    record.frameTime = frameTime;
    m_cursors.try_emplace(id, record);
    return true;
}

bool VCResourceManager::ReadText(VCFile& file, uint32_t id)
{
    // Collected locally first, so a table enters the map only when all its strings were read.
    std::vector<std::u16string> strings;
    if (!ReadStrings(file, kTextTooLong, strings)) return false;
    m_texts.try_emplace(id, std::move(strings));
    return true;
}

bool VCResourceManager::ReadSounds(VCFile& file, uint32_t id)
{
    std::vector<std::string> names;
    if (!ReadStrings(file, kNameTooLong, names)) return false;
    // Each name is joined to its sounds' folder: folders below it are kept, a way out refused.
    for (const std::string& name : names)
        if (!StaysInsideFolder(name)) {
            // One such name refuses the whole record, and with it the rest of the file, since
            // ReadRecords stops at the first failure.
            ReportMessage(0, kResourceManagerSource, __LINE__, "Sound name %s leaves its folder",
                          name.c_str());
            return false;
        }
    m_sounds.try_emplace(id, std::move(names));
    return true;
}

bool VCResourceManager::LoadDeferred(uint32_t id)
{
    const auto it = m_storedPositions.find(id);
    if (it == m_storedPositions.end()) {
        ReportMessage(0, kResourceManagerSource, __LINE__, kUnknownId);
        return false;
    }
    const StoredPosition stored = it->second;
    // Sound tables come only from the first pass. Each deferred read seeks for itself, so the
    // position the previous one left in the file does not matter.
    if (stored.tag == kTagSounds ||
        stored.file->Seek(static_cast<int32_t>(stored.position), 0) != 0)
        return false;
    // Counted before the read, so an attempt that fails is included.
    ++m_deferredReads;
    return ReadRecord(*stored.file, stored.tag, id, true);
}

void VCResourceManager::DeleteSurfaces(std::vector<VCSurfaceId>& surfaces)
{
    // Slots holding 0 stand for missing pictures and have nothing to delete.
    for (VCSurfaceId surface : surfaces)
        if (surface != 0 && m_drawManager) m_drawManager->DeleteSurface(surface);
    surfaces.clear();
}

bool VCResourceManager::Serves(Kind kind, uint32_t tag)
{
    switch (kind) {
    case Kind::Surfaces:
        // A cursor record fills both the surface and the cursor table, so its tag serves both
        // kinds.
        return StateCount(tag) != 0 || tag == kTagPicture || tag == kTagPictures ||
               tag == kTagCursor;
    case Kind::Cursor: return tag == kTagCursor;
    case Kind::Text: return tag == kTagText;
    case Kind::Sounds: return tag == kTagSounds;
    }
    return false;
}

// Looks in the table, reads the record again if needed, then looks once more. The pointer returned
// refers into a std::map, so later insertions leave it valid; for surface lists it ends when
// UnloadPictures erases the entry.
template <typename Table>
typename Table::mapped_type* VCResourceManager::Find(Table& table, uint32_t id, Kind kind)
{
    auto it = table.find(id);
    if (it == table.end()) {
        // Only a record of the getter's own kind is read again; any other id fails here.
        const auto stored = m_storedPositions.find(id);
        // An id with no stored position counts as fitting, so that LoadDeferred reports it as
        // unknown. Without the kind test, asking for the text of a picture id would read its
        // pictures from the file on each call.
        const bool ofKind = stored == m_storedPositions.end() || Serves(kind, stored->second.tag);
        if (ofKind && LoadDeferred(id)) it = table.find(id);
    }
    if (it == table.end()) {
        ReportMessage(0, kResourceManagerSource, __LINE__, kNotRecovered);
        return nullptr;
    }
    return &it->second;
}

const std::vector<VCSurfaceId>* VCResourceManager::FindSurfaces(uint32_t id)
{
    return Find(m_surfaceLists, id, Kind::Surfaces);
}

bool VCResourceManager::AddReference(uint32_t id)
{
    const auto it = m_referenceCounts.find(id);
    if (it == m_referenceCounts.end()) {
        ReportMessage(0, kResourceManagerSource, __LINE__, kNoReference);
        return false;
    }
    ++it->second;
    return true;
}

uint32_t VCResourceManager::GetReferenceCount(uint32_t id) const
{
    const auto it = m_referenceCounts.find(id);
    return it == m_referenceCounts.end() ? 0 : it->second;
}

void VCResourceManager::UnloadPictures(uint32_t id)
{
    const auto stored = m_storedPositions.find(id);
    if (stored == m_storedPositions.end()) {
        ReportMessage(0, kResourceManagerSource, __LINE__, kUnknownId);
        return;
    }
    const uint32_t tag = stored->second.tag;
    // Radio, slider and cursor pictures stay loaded, and text and sound records have no surfaces.
    if (tag != kTagPicture && tag != kTagPictures && tag != kTagInputField && tag != kTagToggle &&
        tag != kTagButton)
        return;
    const auto list = m_surfaceLists.find(id);
    if (list == m_surfaceLists.end()) return;
    DeleteSurfaces(list->second);
    // The entry itself has to go: an empty list left here would satisfy Find, and the pictures
    // would not be read again. Surface ids handed out earlier for this record must no longer be
    // used.
    m_surfaceLists.erase(list);
}

bool VCResourceManager::GetPictureSize(uint32_t id, VCGeoPoint2D& size)
{
    const auto* surfaces = FindSurfaces(id);
    if (!surfaces || !m_drawManager) return false;
    // Takes the first slot that has a surface, since state 0 may be absent: with mask 6 the size
    // comes from slot 1. If no slot has one, size is left unchanged.
    for (VCSurfaceId surface : *surfaces)
        if (surface != 0) {
            size = VCGeoPoint2D(static_cast<float>(m_drawManager->GetSurfaceWidth(surface)),
                                static_cast<float>(m_drawManager->GetSurfaceHeight(surface)));
            return true;
        }
    return false;
}

uint32_t VCResourceManager::GetPictureCount(uint32_t id)
{
    const auto* surfaces = FindSurfaces(id);
    // Counts slots, not pictures present: a button with a single picture still gives 4.
    return surfaces ? static_cast<uint32_t>(surfaces->size()) : 0;
}

bool VCResourceManager::GetSurface(uint32_t id, int32_t index, VCSurfaceId& surface)
{
    const auto* surfaces = FindSurfaces(id);
    // The negative test comes before the cast, which would turn -1 into a huge index. A slot
    // without a picture succeeds with surface 0.
    if (!surfaces || index < 0 || static_cast<size_t>(index) >= surfaces->size()) return false;
    surface = (*surfaces)[static_cast<size_t>(index)];
    return true;
}

bool VCResourceManager::GetSurfaceOrNone(uint32_t id, int32_t index, VCSurfaceId& surface)
{
    const auto* surfaces = FindSurfaces(id);
    // False here means only that the record could not be found or loaded.
    if (!surfaces) return false;
    const bool inside = index >= 0 && static_cast<size_t>(index) < surfaces->size();
    surface = inside ? (*surfaces)[static_cast<size_t>(index)] : 0;
    return true;
}

uint16_t VCResourceManager::GetCursorDrawMode(uint32_t id)
{
    const CursorRecord* cursor = Find(m_cursors, id, Kind::Cursor);
    // A stored draw mode of 0 looks the same to the caller as a missing cursor.
    return cursor ? cursor->drawMode : 0;
}

uint16_t VCResourceManager::GetCursorFrameTime(uint32_t id)
{
    const CursorRecord* cursor = Find(m_cursors, id, Kind::Cursor);
    return cursor ? cursor->frameTime : 0;
}

const VCGeoPoint2D& VCResourceManager::GetCursorHotSpot(uint32_t id)
{
    // Static because a reference is returned, which must outlive the call. A found hot spot refers
    // into m_cursors, whose entries stay until the manager is destroyed.
    static const VCGeoPoint2D none;
    const CursorRecord* cursor = Find(m_cursors, id, Kind::Cursor);
    return cursor ? cursor->hotSpot : none;
}

bool VCResourceManager::GetText(uint32_t id, uint32_t index, std::u16string& text)
{
    const auto* table = Find(m_texts, id, Kind::Text);
    // The index is unsigned, so the upper bound is the only one to test; text keeps its old value
    // on failure.
    if (!table || index >= table->size()) return false;
    text = (*table)[index];
    return true;
}

uint32_t VCResourceManager::GetSoundCount(uint32_t id)
{
    // Find can only return what the first pass stored, as LoadDeferred refuses sound records. A
    // table with no names and a missing one both give 0.
    const auto* table = Find(m_sounds, id, Kind::Sounds);
    return table ? static_cast<uint32_t>(table->size()) : 0;
}

bool VCResourceManager::GetSound(uint32_t id, uint32_t index, std::string& name)
{
    const auto* table = Find(m_sounds, id, Kind::Sounds);
    if (!table || index >= table->size()) return false;
    // The name is copied out, so the caller's string does not depend on the table.
    name = (*table)[index];
    return true;
}
