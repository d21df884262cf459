// MWEngine: the save game, the briefing save and the element references of every save.
#include "World/MWEngine.h"

#include "AI/MWPathFinder.h"
#include "Common/MWGraphicConfig.h"
#include "Common/MWProfileView.h"
#include "Common/MWSaveRecord.h"
#include "Common/MakeBriefingPrefix.h"
#include "Elements/MWElementCells.h"
#include "Platform/RwFile.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "ScriptAPI/ComputeCameraOrigin.h"
#include "ScriptAPI/ScriptSequenceRecording.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngineShared.h"
#include "World/MWSaveGameRows.h"
#include "World/MWSightObstacle.h"

#include <cstdio>

using MWEngineShared::ReadU32;
using MWEngineShared::Report;
using MWEngineShared::WriteU32;

// ---------------------------------------------------------------------------------------------
// Element references

MWElement* MWEngine::FindElementById(uint32_t id) const
{
    return ::FindElementById(id, elementList, carriedItems);
}

bool MWEngine::SerializeElementRef(VCFile& file, MWElement*& element)
{
    return ::SerializeElementRef(file, element);
}

bool SerializeElementRef(VCFile& file, MWElement*& element)
{
    if (!file.IsReading()) {
        const uint32_t id = element != nullptr ? element->id : 0xFFFFFFFFu;
        if (!WriteU32(file, id)) {
            Report(__LINE__, "Serialize failed reason is %s", file.GetErrorText().c_str());
            return false;
        }
        return true;
    }
    uint32_t id;
    if (!ReadU32(file, id)) {
        Report(__LINE__, "Serialize failed reason is %s", file.GetErrorText().c_str());
        return false;
    }
    element = id == 0xFFFFFFFFu ? nullptr : FindElementById(id);
    return true;
}

// Transfers a list of element references; on reading, ids that name no element are dropped.
bool SerializeElementList(VCFile& file, MWSaveRecord& record, CursorList<MWElement*>& actors)
{
    uint16_t count = static_cast<uint16_t>(actors.GetCount());
    record.Field(count);
    if (!record.Ok()) return false;
    if (file.IsReading()) {
        actors.RemoveAll();
        for (uint16_t i = 0; i < count; ++i) {
            MWElement* actor = nullptr;
            if (!SerializeElementRef(file, actor)) return false;
            if (actor != nullptr) actors.AddTail(actor);
        }
        return true;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (!SerializeElementRef(file, *actors.GetAt(static_cast<int32_t>(i)))) return false;
    return true;
}

MWElement* FindElementById(uint32_t id)
{
    const MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? engine->FindElementById(id) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Save games

namespace {

constexpr const char* kUnableToOpenSave = "Unable to open save file, error is %d";
constexpr const char* kSaveDataPrefix = "Data\\";
constexpr const char* kSaveTemporarySuffix = ".tmp";
constexpr const char16_t* kQuickSaveTitle = u"Quick Save";
constexpr uint16_t kNoticeTicks = 75;

// A running zoom transition ends before the camera is saved or read, so that no transition
// surface is left over, and the next frame redraws the view.
void FinishPendingZoom(MWEngine& e)
{
    e.EndZoomTransition();
    e.backgroundValid = 0;
}

// The file layer's own name of a path, for the rename that it does not offer.
std::string PlatformPath(const std::string& name)
{
    const char* path = RwNormalisePath(name.c_str());
    return path != nullptr ? path : std::string();
}

// A name found on the search paths or under the data folder is used as it is; anything else
// is a save of the active profile.
std::string SaveFilePath(const std::string& fileName, bool& profileSave)
{
    std::string name = fileName;
    profileSave = false;
    if (!FileExists(name) && name.rfind(kSaveDataPrefix, 0) != 0) {
        name = GetActiveProfileView()->GetFilePrefix() + name;
        profileSave = true;
    }
    return name;
}

} // namespace

bool MWEngine::SaveOrLoadGame(const std::string& fileName, GameInput* input, bool write)
{
    bool profileSave = false;
    const std::string name = SaveFilePath(fileName, profileSave);
    const bool finderRunning = pathFinder->running;
    pathFinder->Stop();

    VCFile file;
    MWSaveGameRows rows(*this, file, input);
    bool ok = false;
    if (write) {
        ok = WriteSaveFile(rows, file, name);
    } else {
        const int32_t error = file.Open(name, VCFile::ModeRead);
        if (error != VCFileNoError) {
            // Nothing was read and nothing changed.
            Report(__LINE__, kUnableToOpenSave, error);
            if (finderRunning) pathFinder->Start();
            return false;
        }
        bool sameLevel = false;
        ok = rows.ReadHeader(sameLevel);
        if (ok && !sameLevel) {
            // Another level's save: the caller loads that level first.
            if (finderRunning) pathFinder->Start();
            return true;
        }
        if (ok) {
            ForgetRainTiles();
            savedNotice = loadedNotice = 0;
            scriptTextId = 0;
            sequenceManager.ClearPendingRefs();
            FinishPendingZoom(*this);
            ok = rows.TransferBody();
        }
        sequenceManager.ClearPendingRefs();
        file.Close();
        // Whatever the load read, the walkers' cell filing is made anew from the loaded world.
        MWElementCells::Forget();
    }
    if (!ok) {
        // A failed load may have changed part of the world; the game flow restarts the mission,
        // and the path finder stays stopped until then.
        if (write && finderRunning) pathFinder->Start();
        return false;
    }

    FinishSaveTransfer(write, profileSave, input);
    if (finderRunning) pathFinder->Start();
    return true;
}

// The write direction: the header and the body into a file beside the save, renamed over it
// once complete.
bool MWEngine::WriteSaveFile(MWSaveGameRows& rows, VCFile& file, const std::string& name)
{
    ForgetRainTiles();
    savedNotice = loadedNotice = 0;
    sequenceManager.DeleteFinishedSequences();
    // Written aside and renamed over the old save only once every byte went out.
    const std::string temporary = name + kSaveTemporarySuffix;
    const int32_t error = file.Open(temporary, VCFile::ModeWrite);
    if (error != VCFileNoError) {
        // The caller restarts the path finder as after any failed save.
        Report(__LINE__, kUnableToOpenSave, error);
        return false;
    }
    std::u16string title = kQuickSaveTitle;
    if (MWMenu* menu = MWMenu::Current();
        menu != nullptr && menu->request == MenuRequestNamedSave) {
        title = menu->pendingTitle;
        menu->request = MenuRequestNone;
    }
    bool ok = rows.WriteHeader(title);
    if (ok) FinishPendingZoom(*this);
    ok = ok && rows.TransferBody();
    ok = file.Close() == VCFileNoError && ok;
    const std::string from = PlatformPath(temporary), to = PlatformPath(name);
    ok = ok && !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
    if (!ok) RwRemove(temporary.c_str());
    return ok;
}

// What follows a transfer that succeeded: the view redrawn, orders resynchronised and, after a
// load, the camera fitted to this screen and the memos of the loaded world cleared.
void MWEngine::FinishSaveTransfer(bool write, bool profileSave, GameInput* input)
{
    SortElementsForDrawing();
    backgroundValid = 0;
    DeletePointerList();
    DeleteDebugPathList();
    if (!write) {
        // A script's recording left open named the world that was left: it is dropped.
        ResetSequenceRecording();
        thumbnailFromLoad = 1;
        if (input != nullptr) input->auxiliaryFlag = 0;
        ResetOrderState();
        watchLevelArmed = 0;
        // Re-centred for this screen: the saved origin belongs to the writer's screen size.
        const MWProfileView* profile = GetActiveProfileView();
        const VCGeoPoint2D centre(
            cameraPosition.x + profile->GetGraphicConfig().resolution.x * 0.5f / zoom,
            cameraPosition.y + profile->GetGraphicConfig().resolution.y * 0.5f / zoom);
        cameraPosition = ComputeCameraOrigin(centre);
        if (cameraTarget.x != -1.0f) cameraTarget = ComputeCameraOrigin(travelEnd);
        for (uint32_t i = 0; i < selection.GetCount(); ++i) {
            MWElementActorPC* member = *selection.GetAt(static_cast<int32_t>(i));
            if (IsActionBlockedFor(member)) member->DisableAbilities();
        }
    }
    if (profileSave) {
        noticeCountdown = kNoticeTicks;
        (write ? savedNotice : loadedNotice) = 1;
    }
    if (!write) {
        for (MWSightObstacle* obstacle : grid.GetSightObstacleTable())
            if (obstacle != nullptr) obstacle->ClearMemo();
        if (scriptTextId != 0 && scriptTextId <= dialogue.scriptTextIds.size() &&
            m_resourceManager != nullptr)
            m_resourceManager->GetText(dialogue.scriptTextResource,
                                       dialogue.scriptTextIds[scriptTextId - 1], scriptText);
    }
}

bool MWEngine::SaveBriefingGame()
{
    return SaveOrLoadGame(MakeBriefingPrefix() + "Current", nullptr, true);
}

bool MWEngine::LoadBriefingGame()
{
    return SaveOrLoadGame(MakeBriefingPrefix() + "Current", nullptr, false);
}

bool MWEngine::CaptureThumbnail()
{
    if (thumbnailFromLoad != 0) return true;
    if (drawManager != nullptr && thumbnail.GrabSurface(*drawManager, kVCScreenSurfaceId))
        thumbnail.Scale(
            VCGeoPoint2D(MWSaveGameRows::kThumbnailWidth, MWSaveGameRows::kThumbnailHeight), 1);
    return true;
}

bool MWEngine::SerializeString(VCFile& file, std::string& text)
{
    const auto failed = [&] {
        Report(__LINE__, "Serialize failed reason is %s", file.GetErrorText().c_str());
        return false;
    };
    if (!file.IsReading()) {
        // The count holds the terminating zero too.
        if (text.size() >= 0xFFFF) return failed();
        uint16_t count = static_cast<uint16_t>(text.size() + 1);
        if (file.Serialize(&count, 2) != VCFileNoError ||
            file.Serialize(const_cast<char*>(text.c_str()), count) != VCFileNoError)
            return failed();
        return true;
    }
    uint16_t count;
    if (file.Serialize(&count, 2) != VCFileNoError) return failed();
    std::string bytes(count, '\0');
    if (count != 0 && file.Serialize(bytes.data(), count) != VCFileNoError) return failed();
    text.assign(bytes.c_str());
    return true;
}

bool MWEngine::SerializeWideString(VCFile& file, std::u16string& text)
{
    const auto failed = [&] {
        Report(__LINE__, "Serialize failed reason is %s", file.GetErrorText().c_str());
        return false;
    };
    if (!file.IsReading()) {
        if (text.size() > 0xFFFF) return failed();
        uint16_t count = static_cast<uint16_t>(text.size());
        if (file.Serialize(&count, 2) != VCFileNoError ||
            (count != 0 && file.Serialize(text.data(), uint32_t(count) * 2) != VCFileNoError))
            return failed();
        return true;
    }
    uint16_t count;
    if (file.Serialize(&count, 2) != VCFileNoError) return failed();
    std::u16string characters(count, u'\0');
    if (count != 0 && file.Serialize(characters.data(), uint32_t(count) * 2) != VCFileNoError)
        return failed();
    text.assign(characters.c_str());
    return true;
}
