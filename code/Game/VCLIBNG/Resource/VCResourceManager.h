// The single store of interface resources: widget pictures by state, pictures and picture
// sequences, animated cursors, text tables and sound-name tables, read from "VRES" files and
// addressed by resource id. Created once by the launcher after the draw manager and reached
// through Instance; pictures become draw-manager surfaces, read at once or on demand.
#pragma once

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VCDrawManager;
class VCFile;

class VCResourceManager {
public:
    static constexpr uint32_t kFileVersion = 256;
    static constexpr uint32_t kMaxStringLength = 4096;

    // The one manager, set by the constructor and cleared by the destructor.
    static VCResourceManager* gInstance;

    VCResourceManager();
    VCResourceManager(const VCResourceManager&) = delete;
    VCResourceManager& operator=(const VCResourceManager&) = delete;
    virtual ~VCResourceManager();

    bool LoadResourceFile(const std::string& name);
    bool AddReference(uint32_t id);
    void UnloadPictures(uint32_t id);

    // Every getter loads a record it does not hold yet from its stored position, and fails
    // (false or 0) for an unknown id, an id of another kind or an index out of range.
    bool GetPictureSize(uint32_t id, VCGeoPoint2D& size);
    uint32_t GetPictureCount(uint32_t id);
    bool GetSurface(uint32_t id, int32_t index, VCSurfaceId& surface);
    // An index out of range gives surface 0 and true.
    bool GetSurfaceOrNone(uint32_t id, int32_t index, VCSurfaceId& surface);
    uint16_t GetCursorDrawMode(uint32_t id);
    uint16_t GetCursorFrameTime(uint32_t id);
    const VCGeoPoint2D& GetCursorHotSpot(uint32_t id);
    bool GetText(uint32_t id, uint32_t index, std::u16string& text);
    uint32_t GetSoundCount(uint32_t id);
    bool GetSound(uint32_t id, uint32_t index, std::string& name);

    uint32_t GetReferenceCount(uint32_t id) const;
    // Records read again from their stored position so far (on demand or after unloading).
    uint32_t GetDeferredReadCount() const { return m_deferredReads; }

private:
    struct StoredPosition {
        VCFile* file = nullptr;
        uint32_t position = 0;
        uint32_t tag = 0;
    };
    struct CursorRecord {
        VCGeoPoint2D hotSpot;
        uint16_t drawMode = 0;
        uint16_t frameTime = 0;
    };

    bool ReadRecords(VCFile& file);
    // One reader for every tag: the first pass over the file, or a record read again on demand.
    bool ReadRecord(VCFile& file, uint32_t tag, uint32_t id, bool onDemand);
    // Reads a record's pictures; with makeSurfaces, makes their surfaces and stores the list
    // under the id. A failed read deletes the surfaces made so far.
    bool ReadPictures(VCFile& file, uint32_t id, uint32_t slots, uint32_t mask, bool makeSurfaces);
    bool ReadCursor(VCFile& file, uint32_t id);
    bool ReadText(VCFile& file, uint32_t id);
    bool ReadSounds(VCFile& file, uint32_t id);
    bool LoadDeferred(uint32_t id);
    void DeleteSurfaces(std::vector<VCSurfaceId>& surfaces);
    const std::vector<VCSurfaceId>* FindSurfaces(uint32_t id);
    // Which getters a record's tag serves.
    enum class Kind {
        Surfaces,
        Cursor,
        Text,
        Sounds
    };
    static bool Serves(Kind kind, uint32_t tag);
    template <typename Table>
    typename Table::mapped_type* Find(Table& table, uint32_t id, Kind kind);

    VCDrawManager* m_drawManager = nullptr;
    uint32_t m_currentId = 1;
    CursorList<VCFile*> m_keptFiles;
    // Files that failed part-way stay open too: records read before the failure point into them.
    std::vector<std::unique_ptr<VCFile>> m_ownedFiles;
    std::map<uint32_t, uint32_t> m_referenceCounts;
    std::map<uint32_t, std::vector<VCSurfaceId>> m_surfaceLists;
    std::map<uint32_t, StoredPosition> m_storedPositions;
    std::map<uint32_t, CursorRecord> m_cursors;
    std::map<uint32_t, std::vector<std::u16string>> m_texts;
    std::map<uint32_t, std::vector<std::string>> m_sounds;
    uint32_t m_deferredReads = 0;
};
