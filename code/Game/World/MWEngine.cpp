#include "World/MWEngine.h"
#include "Elements/MWSprite.h"

#include "Common/MWSaveRecord.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "AI/MWStepCommands.h"
#include "AI/MWWaypoint.h"
#include "Common/GameSettings.h"
#include "Common/MWRecordReader.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementEvent.h"
#include "Elements/MWElementFX.h"
#include "Elements/MWElementFactory.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWElementTypeCode.h"
#include "Elements/ViewConeColourTables.h"
#include "Flow/MWPlayerProfileManager.h"
#include "Flow/MakeBriefingPrefix.h"
#include "Platform/RwFile.h"
#include "Platform/Shell.h"
#include "Platform/ShellClock.h"
#include "Platform/ShellRandom.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "ScriptAPI/ComputeCameraOrigin.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptNativeGlobals.h"
#include "ScriptAPI/ScriptStringTable.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "UI/MWLoadingScreen.h"
#include "UI/MWMenu.h"
#include "UI/MWMinimap.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Picture/VCPicture.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "View/MWDrawManager.h"
#include "View/MWShadowPolygonPools.h"
#include "World/MWConnection.h"
#include "World/MWLine.h"
#include "World/MWPatch.h"
#include "World/MWSaveGame.h"
#include "World/MWSector.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

MWEngine* gEngine = nullptr;
MWEngine::ReportObserver gReportObserver = nullptr;

constexpr const char* kSourcePath = "..\\code\\Game\\MWEngine";
constexpr const char* kStartUpClass = "StartUp";
constexpr const char* kStatisticsFile = "cache.csv";
constexpr const char* kStatisticsHeader =
    "# Paged frames;Paged Memory;# Non Paged frames;Non Paged Memory\n";
constexpr const char* kMainMobileSprite = "Level10_Big Gattling";

// Versions of the engine's own hunks.
constexpr uint32_t kBackgroundVersion = 4;
constexpr uint32_t kElementVersion = 28;
constexpr uint32_t kMiscVersion = 6;
constexpr uint32_t kMobileVersion = 5;
constexpr uint32_t kPatchVersion = 10;
// The background name buffer holds 31 characters and a terminator.
constexpr uint16_t kMaxBackgroundName = 31;
constexpr float kCellsPerPixel = 0.015625f;

// Tick rhythm.
constexpr uint32_t kHourGlassPeriod = 25;
constexpr uint32_t kVictoryEvery = 3;
constexpr int32_t kDyingSpriteState = 14;
constexpr int32_t kKnockedSpriteState = 7;
constexpr uint32_t kFailedPathLifetime = 100;

// Sequence commands and codes the world queues.
constexpr int32_t kCommandWait = MWStepCommand::kEngineWait;
constexpr int32_t kCommandAmbientSound = MWStepCommand::kAmbientSound;
constexpr int32_t kCommandHit = MWStepCommand::kHit;
constexpr int32_t kCommandRouteReady = MWStepCommand::kFollowPath;
constexpr int32_t kCommandAnimalAlert = MWStepCommand::kScriptEvent;
constexpr int32_t kActionEngine = MWActionCode::kFromCommand;
constexpr int32_t kAmbientWait = 40;
constexpr uint16_t kMovingTargetState = 25;
constexpr uint16_t kOutlineColour = 0xF000;

void Report(int line, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ReportMessage(0, kSourcePath, line, "%s", text);
    if (gReportObserver != nullptr) gReportObserver(text);
}

// Little-endian fields, whatever the host.
bool ReadU8(VCFile& file, uint8_t& out) { return file.Serialize(&out, 1) == 0; }

bool ReadU16(VCFile& file, uint16_t& out)
{
    uint8_t b[2];
    if (file.Serialize(b, 2) != 0) return false;
    out = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

bool ReadU32(VCFile& file, uint32_t& out)
{
    uint8_t b[4];
    if (file.Serialize(b, 4) != 0) return false;
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool ReadI16(VCFile& file, int16_t& out)
{
    uint16_t value;
    if (!ReadU16(file, value)) return false;
    out = static_cast<int16_t>(value);
    return true;
}

bool ReadF32(VCFile& file, float& out)
{
    uint32_t bits;
    if (!ReadU32(file, bits)) return false;
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

bool WriteU32(VCFile& file, uint32_t value)
{
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                    uint8_t(value >> 24)};
    return file.Serialize(b, 4) == 0;
}

// Where each known hunk goes.
enum class HunkReader {
    Grid, // the grid's readers are not wired in yet: they consume nothing
    Background,
    Elements,
    Misc,
    Mobiles,
    Patches,
    Dialogues,
    Sounds,
    Music,
    SoundSources,
    Ways,
    Motion,
};

struct HunkKind {
    char tag[5];
    uint16_t step;
    uint8_t progress;
    const char* status;
    HunkReader reader;
};

constexpr HunkKind kHunkKinds[] = {
    {"AI  ", 183, 1, "Loading tactical from file", HunkReader::Grid},
    {"BGND", 169, 1, "Loading background", HunkReader::Background},
    {"BOND", 176, 1, "Loading bond info from file", HunkReader::Grid},
    {"BUIL", 180, 1, "Loading buildings from file", HunkReader::Grid},
    {"CART", 185, 1, "Loading mobile elements from file", HunkReader::Mobiles},
    {"DLGS", 186, 1, "Loading dialogues from file", HunkReader::Dialogues},
    {"ELEM", 171, 0, "Loading elements", HunkReader::Elements},
    {"FXBK", 188, 0, nullptr, HunkReader::Sounds},
    {"JUMP", 184, 1, "Loading jump-on-horse stuff.", HunkReader::Grid},
    {"LIFT", 179, 1, "Loading lifts from file", HunkReader::Grid},
    {"MASK", 172, 1, "Loading mask and sector info from file", HunkReader::Grid},
    {"MAT ", 178, 1, "Loading material from file", HunkReader::Grid},
    {"MISC", 175, 1, "Loading misc info from file", HunkReader::Misc},
    {"MOVE", 173, 1, "Loading motion info from file", HunkReader::Motion},
    {"MSIC", 187, 1, nullptr, HunkReader::Music},
    {"PAT ", 170, 1, "Loading background patch", HunkReader::Patches},
    {"SCRP", 182, 1, "Loading script stuff from file", HunkReader::Grid},
    {"SGHT", 174, 1, "Loading sight info from file", HunkReader::Grid},
    {"SND ", 177, 1, "Loading sound sources data from file", HunkReader::SoundSources},
    {"WAYS", 189, 1, "Loading pathes from file", HunkReader::Ways},
};

// The first pass weighs every hunk: elements 10, the FX bank 5, anything else 1.
uint16_t ProgressWeight(const char* tag)
{
    if (std::memcmp(tag, "ELEM", 4) == 0) return 10;
    if (std::memcmp(tag, "FXBK", 4) == 0) return 5;
    return 1;
}

const HunkKind* FindHunkKind(const char* tag)
{
    for (const HunkKind& kind : kHunkKinds)
        if (std::memcmp(kind.tag, tag, 4) == 0) return &kind;
    return nullptr;
}

// The grid's reader of a geometry hunk, by its tag.
uint32_t ReadGridHunk(MWFastFindGrid& grid, const char* tag, VCFile& file)
{
    using Reader = uint32_t (MWFastFindGrid::*)(VCFile&);
    struct GridHunk {
        const char* tag;
        Reader reader;
    };
    static constexpr GridHunk kGridHunks[] = {
        {"AI  ", &MWFastFindGrid::LoadTacticalHunk}, {"BOND", &MWFastFindGrid::LoadBondHunk},
        {"BUIL", &MWFastFindGrid::LoadBuildingHunk}, {"JUMP", &MWFastFindGrid::LoadJumpHunk},
        {"LIFT", &MWFastFindGrid::LoadLiftHunk},     {"MASK", &MWFastFindGrid::LoadMaskHunk},
        {"MAT ", &MWFastFindGrid::LoadMaterialHunk}, {"SCRP", &MWFastFindGrid::LoadScriptHunk},
        {"SGHT", &MWFastFindGrid::LoadSightHunk},
    };
    for (const GridHunk& hunk : kGridHunks)
        if (std::memcmp(hunk.tag, tag, 4) == 0) return (grid.*hunk.reader)(file);
    return MWFastFindGrid::kHunkFailed;
}

// The status line of the load: a diagnostic print that shows nothing.
void ShowStatus(const char*) {}

// Codes the element table names but that create nothing.
bool IsObjectlessCode(uint16_t code) { return MWElementTypeCode::IsKnownWithoutElement(code); }

VCGeoPoint2D ScreenPointOf(const MWElement& element) { return element.GetPosition(); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

MWEngine::MWEngine(VCDrawManager* drawManagerArgument, MWSound* soundArgument)
{
    script = nullptr;

    ScriptNativeGlobals::engine = this;
    MWElement::gElementCounter = 0;
    MWSector::ResetIdCounter();
    MWSightObstacle::ResetNumberCounter();

    drawManager = drawManagerArgument;
    sound = soundArgument;
    frameHolder.drawManager = drawManager;
    dialogue.titBits = &titBits;

    const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    viewSize =
        VCGeoVector2D(profile->graphicConfig.resolution.x, profile->graphicConfig.resolution.y);
    if (drawManager != nullptr)
        viewSurface = drawManager->CreateSurface(
            static_cast<uint16_t>(profile->graphicConfig.resolution.x),
            static_cast<uint16_t>(profile->graphicConfig.resolution.y), 18);

    for (auto& table : viewState.scrollSpeeds) {
        float v = 6.0f;
        for (int32_t& entry : table) {
            if (static_cast<int32_t>(v) % 2 == 1) v += 1.0f;
            entry = static_cast<int32_t>(std::floor(v));
            if (v < 31.0f) v *= 1.05f;
        }
    }

    if (!Bind(kStartUpClass))
        Report(__LINE__, "Structural error in MWD, a Level is missing its startup script.");

    gEngine = this;
    MWArtificialIntelligence::tickCounter = &tickCounter;
    gEngineTickCounter = &tickCounter;
    script = this;

    const GameSettings& settings = GameSettings::Current();
    eventLogSwitch = settings.eventLog;
    shadowPools = std::make_unique<MWShadowPolygonPools>();
    pathFinder = std::make_unique<MWPathFinder>();
    spareProjectile = std::make_unique<MWElementProjectile>();

    if (settings.frameStatistics != 0) {
        RwRemove(kStatisticsFile);
        if (statisticsFile.Open(kStatisticsFile, VCFile::MODE_WRITE) == 0)
            statisticsFile.Serialize(const_cast<char*>(kStatisticsHeader),
                                     static_cast<uint32_t>(std::strlen(kStatisticsHeader)));
    }
    elementFactory = &MWElementFactory::Default();
}

MWEngine::~MWEngine()
{
    if (statisticsFile.IsOpen()) statisticsFile.Close();
    for (MWElement* element : elementList) delete element;
    elementList.clear();
    for (MWElement* element : carriedItems) delete element;
    carriedItems.clear();
    spareProjectile.reset();
    if (drawManager != nullptr) {
        // During a zoom transition one of the two pictures is the view surface, deleted below.
        for (VCSurfaceId fade : viewState.fadeSurfaces)
            if (fade != 0 && fade != viewSurface) drawManager->DeleteSurface(fade);
        for (VCSurfaceId surface : {backgroundSurface, minimapSurface, viewSurface})
            if (surface != 0) drawManager->DeleteSurface(surface);
    }
    // Nothing reaches the world through either pointer from here on.
    gEngine = nullptr;
    ScriptNativeGlobals::engine = nullptr;
    if (gEngineTickCounter == &tickCounter) gEngineTickCounter = nullptr;
    if (MWArtificialIntelligence::tickCounter == &tickCounter)
        MWArtificialIntelligence::tickCounter = nullptr;
    ScriptNativeGlobals::ClearTables();
    pathFinder.reset();
    shadowPools.reset();
    failedPathRequests.DeleteAll();
    DeletePointerList();
    DeleteDebugPathList();
}

MWEngine* MWEngine::Instance() { return gEngine; }

void MWEngine::SetReportObserver(ReportObserver observer) { gReportObserver = observer; }

// ---------------------------------------------------------------------------------------------
// Level load

bool MWEngine::LoadLevel(const std::string& name)
{
    scriptGlobals.clear();
    scriptGlobalsChanged = 1;
    armsTrader.LoadWeaponProfiles();
    psychoanalyst.LoadProfiles();

    const GameSettings& settings = GameSettings::Current();
    levelName = name;
    const std::string base = settings.levelsFolder + "\\" + name;
    level25Flag = (name == "Level_25" || name == "level_25") ? 1 : 0;

    VCFile file;
    if (file.Open(base + ".mwd", VCFile::MODE_READ) != 0) {
        Report(__LINE__, "Unable to locate state file");
        return false;
    }
    const uint64_t size = file.GetSize();

    // First pass: the progress total, kept in 16 bits.
    uint16_t total = 0;
    for (uint64_t at = 0; at + 8 <= size;) {
        char tag[4];
        uint32_t length;
        if (file.Serialize(tag, 4) != 0 || !ReadU32(file, length)) break;
        total = static_cast<uint16_t>(total + ProgressWeight(tag));
        at += 8 + uint64_t(length);
        if (at > size || file.Seek(static_cast<int32_t>(at), 0) != 0) break;
    }
    MWLoadingScreen::Open(total);
    file.Seek(0, 0);
    frameHolder.PrepareLevel(name, file);

    // The grid's gathers and zone registration read the world's mobiles and actors.
    grid.SetWorldLists(&mobileList, &actorList);

    // Second pass: every hunk to its reader.
    while (file.Tell() < size) {
        char tag[5] = {};
        uint32_t length;
        if (file.Serialize(tag, 4) != 0 || !ReadU32(file, length)) {
            Report(__LINE__, "Inconsistent level file");
            return false;
        }
        const uint64_t payloadStart = file.Tell();
        const uint64_t payloadEnd = payloadStart + length;
        if (payloadEnd > size) {
            Report(__LINE__, "Inconsistent level file");
            return false;
        }
        const HunkKind* kind = FindHunkKind(tag);
        if (kind == nullptr) {
            Report(__LINE__, "Skipping unknow hunk %s\n", tag);
            file.Seek(static_cast<int32_t>(payloadEnd), 0);
            continue;
        }
        if (kind->reader != HunkReader::Mobiles && kind->status != nullptr)
            ShowStatus(kind->status);
        MWLoadingScreen::step = kind->step;
        MWLoadingScreen::progress += kind->progress;
        MWLoadingScreen::Refresh();
        if (kind->reader == HunkReader::Mobiles) ShowStatus(kind->status);

        hunkEnd = static_cast<uint32_t>(payloadEnd);
        // No record of any reader passes the payload's end.
        const MWRecordReader::Limit payloadLimit(hunkEnd);
        uint32_t consumed = 0;
        switch (kind->reader) {
        case HunkReader::Grid: consumed = ReadGridHunk(grid, tag, file); break;
        case HunkReader::Background: consumed = LoadBackgroundHunk(file); break;
        case HunkReader::Elements: consumed = LoadElementHunk(file); break;
        case HunkReader::Misc: consumed = LoadMiscHunk(file); break;
        case HunkReader::Mobiles: consumed = LoadMobileHunk(file); break;
        case HunkReader::Patches: consumed = LoadPatchHunk(file); break;
        case HunkReader::Dialogues: consumed = dialogue.LoadHunk(file); break;
        case HunkReader::Sounds:
            if (sound != nullptr) consumed = sound->LoadSoundHunk(file);
            break;
        case HunkReader::Music:
            if (sound != nullptr) consumed = sound->LoadMusicHunk(file);
            break;
        case HunkReader::SoundSources:
            if (sound != nullptr) consumed = sound->LoadSourcesHunk(file);
            break;
        case HunkReader::Ways: consumed = hikingGuide.ReadWaysHunk(file); break;
        case HunkReader::Motion:
            // The grid's motion areas, then the path graph from the same payload.
            consumed = grid.LoadMotionHunk(file, pathFinder.get());
            if (consumed == MWFastFindGrid::kHunkFailed) break;
            consumed += pathFinder->LoadGraph(file);
            pathFinder->SetDrawManager(drawManager);
            pathFinder->SetLog(this);
            break;
        }
        hunkEnd = 0;
        // A reader must both report the declared length and leave the file at the payload's
        // end: a count that matches while the file sits elsewhere would misread every later
        // hunk.
        if (consumed != length || file.Tell() != payloadEnd) {
            Report(__LINE__, "Processed and expected length are not matching in hunk %s.(%d != %d)",
                   tag, static_cast<int32_t>(length), static_cast<int32_t>(consumed));
            return false;
        }
    }

    // Post-load steps.
    MWLoadingScreen::progress = MWLoadingScreen::total;
    MWLoadingScreen::Refresh();
    grid.ValidateDoors(maskFlag != 0, brannock);
    for (MWElementActor* actor : actorList)
        if (!grid.IsBoxFree(actor->sprite->GetBoundingBox(), actor->sprite->layer))
            Report(__LINE__, "VERBOTEN : Character lying in an obstacle (%f,%f) !",
                   double(actor->sprite->groundPoint.x), double(actor->sprite->groundPoint.y));
    const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    for (MWElement* element : elementList) {
        element->sprite->Update();
        element->sprite->SetDepthNear(nullptr, false);
        if (maskFlag != 0) element->RefreshMaskSector();
        const auto* mobile = dynamic_cast<const MWElementMobile*>(element);
        const auto* effect = dynamic_cast<const MWElementFX*>(element);
        const bool movingMobile = mobile != nullptr && mobile->moving != 0;
        const bool onMovingMobile = effect != nullptr && effect->masked != 0 &&
                                    effect->linkedMobile != nullptr &&
                                    effect->linkedMobile->moving != 0;
        if (!movingMobile && !onMovingMobile) element->sprite->ComputeDisplayLayer(0);
    }
    shadowPools->Initialize(profile->shadowOption, profile->graphicConfig.resolution.x,
                            profile->graphicConfig.resolution.y);
    for (MWElement* element : elementList) element->ApplyGraphicOption(profile->graphicConfig);
    frameHolder.FinishLevel();
    if (fenwu != nullptr && MWMinimap::Instance() != nullptr)
        MWMinimap::Instance()->companion = fenwu->companion;
    if (brannock != nullptr) CenterOnMember(kBitBrannock);
    focusElement = nullptr;
    loadedElementCount = static_cast<uint32_t>(elementList.size());
    LoadScriptStrings(base + ".stf");
    MWLoadingScreen::Finish();
    if (settings.scriptOptions == 1) {
        RaiseInitialize(0);
        RaiseBriefing();
    }
    grid.RegisterActorsInScriptSectors();
    return true;
}

uint32_t MWEngine::PayloadLeft(VCFile& file) const
{
    const uint32_t end = hunkEnd != 0 ? hunkEnd : file.GetSize();
    const uint32_t at = file.Tell();
    return end > at ? end - at : 0;
}

bool MWEngine::ReadVersion(VCFile& file, uint32_t expected, const char* hunkName)
{
    if (!ReadU32(file, file.version)) return false;
    if (file.version != expected)
        Report(__LINE__, "Version Check Failed on %s (file version %u, expected version %u).",
               hunkName, file.version, expected);
    return true;
}

uint32_t MWEngine::LoadBackgroundHunk(VCFile& file)
{
    const uint32_t start = file.Tell();
    const uint32_t payloadEnd = start + PayloadLeft(file);
    uint16_t nameLength;
    if (!ReadVersion(file, kBackgroundVersion, "Hunk Bgnd") || !ReadU16(file, nameLength))
        return kHunkFailed;
    if (nameLength > kMaxBackgroundName || nameLength > PayloadLeft(file)) return kHunkFailed;
    std::string name(nameLength, '\0');
    if (nameLength != 0 && file.Serialize(name.data(), nameLength) != 0) return kHunkFailed;

    VCPictureSixteen background;
    if (!background.Load(GameSettings::Current().levelsFolder + "\\" + name + ".mwm"))
        return kHunkFailed;
    const uint16_t width = background.GetWidth();
    const uint16_t height = background.GetHeight();
    levelSize = VCGeoVector2D(width, height);
    if (!grid.SetSize(static_cast<uint16_t>(width * kCellsPerPixel),
                      static_cast<uint16_t>(height * kCellsPerPixel)))
        return kHunkFailed;
    if (drawManager != nullptr) {
        backgroundSurface = drawManager->CreateSurface(width, height, 0);
        background.ConvertTo(VCPicture::kFormatRGB565);
        background.CopyToSurface(*drawManager, backgroundSurface);
    }

    VCPictureSixteen minimap;
    if (!minimap.ReadFrom(file) || file.Tell() > payloadEnd) return kHunkFailed;
    if (drawManager != nullptr) {
        minimapSurface = drawManager->CreateSurface(minimap.GetWidth(), minimap.GetHeight(), 0);
        minimap.CopyToSurface(*drawManager, minimapSurface);
    }
    return file.Tell() - start;
}

uint32_t MWEngine::LoadElementHunk(VCFile& file)
{
    uint16_t count;
    if (!ReadVersion(file, kElementVersion, "Hunk Elem") || !ReadU16(file, count))
        return kHunkFailed;
    // Every element brings at least its type code: a count the payload cannot hold is a lie.
    if (uint32_t(count) * 2 > PayloadLeft(file)) return kHunkFailed;
    const size_t hunkBase = elementList.size();
    elementList.reserve(elementList.size() + count);
    const uint32_t payloadEnd = file.Tell() + PayloadLeft(file);

    uint32_t consumed = 6;
    for (uint16_t index = 0; index < count; ++index) {
        uint16_t code;
        if (!ReadU16(file, code)) return kHunkFailed;
        MWElement* element = elementFactory->Create(code);
        if (element == nullptr) {
            if (!elementFactory->Knows(code) && !IsObjectlessCode(code))
                Report(__LINE__, "Unknow object in hunk elem index=%d", index);
            return kHunkFailed;
        }
        switch (code) {
        case 0x0001: brannock = dynamic_cast<MWBrannock*>(element); break;
        case 0x0002: parson = dynamic_cast<MWParson*>(element); break;
        case 0x0003:
            hollis = dynamic_cast<MWHollis*>(element);
            if (hollis != nullptr) hollis->powderMarks = &powderMarks;
            break;
        case 0x0004: opal = dynamic_cast<MWOpal*>(element); break;
        case 0x0005: olmedo = dynamic_cast<MWOlmedo*>(element); break;
        case 0x0006: fenwu = dynamic_cast<MWFenwu*>(element); break;
        default: break;
        }
        const uint32_t length = element->LoadFromLevel(file);
        if (file.Tell() > payloadEnd) {
            // Kept, so that the member pointer set above stays valid until the world ends.
            elementList.push_back(element);
            return kHunkFailed;
        }
        consumed += 2 + length;
        MWLoadingScreen::progress += 10.0f / count;
        MWLoadingScreen::Refresh();
        RegisterScriptActor(element);
        element->typeCode = code;
        if (LinkElement(element, code, hunkBase)) {
            carriedItems.push_back(element);
            carriedItemsChanged = 1;
        } else {
            elementList.push_back(element);
            elementListChanged = 1;
        }
    }
    RebuildPosseList();
    resourceManager = VCResourceManager::gInstance;
    return consumed;
}

// Links an item to the member that carries or holds it; true when it goes to the carried-item
// list. A link to an absent member is not made and the item stays in the element list.
bool MWEngine::LinkElement(MWElement* element, uint16_t code, size_t hunkBase)
{
    auto* object = dynamic_cast<MWElementObject*>(element);
    const bool inactive = element->active == 0;
    const uint16_t quantity = object != nullptr ? object->quantity : 0;
    // A carried item: the member's slot and count.
    auto carry = [&](MWElementActorPC* member, size_t slot, size_t countSlot) {
        if (member == nullptr || object == nullptr) return false;
        member->items[slot] = element;
        member->itemCounts[countSlot] = quantity;
        return true;
    };
    // A held item: the member's slot and its holds flag.
    auto hold = [&](MWElementActorPC* member, size_t slot, bool holds) {
        if (member == nullptr) return false;
        member->items[slot] = element;
        member->holdsItem[slot] = holds ? 1 : 0;
        return false;
    };
    switch (code) {
    case 0x0004:
        if (opal != nullptr) opal->MarkAreaChanged();
        return false;
    case 0x0007:
        if (fenwu != nullptr) {
            fenwu->companion = element;
            fenwu->hasCompanion = 1;
            element->active = 0;
        }
        return false;
    case 0x1101: return carry(hollis, 0, 0);
    case 0x1102: return hold(parson, 0, inactive);
    case 0x1103: return carry(olmedo, 0, 0);
    case 0x1104: return hold(hollis, 1, inactive);
    case 0x1105: return hold(brannock, 0, inactive);
    case 0x1106: return carry(opal, 0, 0);
    case 0x1107: return hold(brannock, 1, inactive);
    case 0x1108:
        element->sprite->SetAnimation(123, true);
        return hold(hollis, 2, inactive && quantity != 0);
    case 0x1109: return carry(parson, 1, 0);
    case 0x110A: return carry(fenwu, 0, 0);
    case 0x110B:
        if (object != nullptr && element->active == 1 && object->ownerIndex != -1 &&
            object->ownerIndex >= 0 && hunkBase + object->ownerIndex < elementList.size()) {
            auto* holder =
                dynamic_cast<MWElementActor*>(elementList[hunkBase + object->ownerIndex]);
            if (holder != nullptr) {
                holder->heldObject = element;
                holder->holdsObject = 1;
            }
        }
        return false;
    case 0x110C:
        if (object != nullptr && object->preload != 0) {
            object->preload = 0;
            element->sprite->PreloadCurrentAnimation();
        }
        return false;
    case 0x110D: return inactive && carry(olmedo, 1, 1);
    case 0x110E: return carry(fenwu, 1, 1);
    case 0x1115:
        if (inactive && parson != nullptr) parson->itemCounts[1] = quantity;
        return false;
    default: return false;
    }
}

uint32_t MWEngine::LoadMiscHunk(VCFile& file)
{
    uint8_t cacheSetting, unused, mask, levelByte, ambient;
    int16_t vectorX, vectorY;
    uint32_t colours[3], tintColour;
    uint16_t alertTimeBase;
    float hearing;
    if (!ReadVersion(file, kMiscVersion, "Hunk Misc") || !ReadU8(file, cacheSetting) ||
        !ReadI16(file, vectorX) || !ReadI16(file, vectorY))
        return kHunkFailed;
    frameHolder.cacheSetting = cacheSetting;
    levelVector = VCGeoVector2D(vectorX / 10.0f, vectorY / 10.0f);
    spareProjectile->levelVector = levelVector;
    for (uint32_t& colour : colours)
        if (!ReadU32(file, colour)) return kHunkFailed;
    BuildViewConeColourTables(colours[0], colours[1], colours[2], 0xFFA0FF);
    BuildAlertColourRamps(0xAFFFAF, 0xA0F8FF, 0x618EFF);
    if (!ReadU8(file, unused) || !ReadU16(file, alertTimeBase) || !ReadF32(file, hearing) ||
        !ReadU8(file, mask) || !ReadU8(file, levelByte) || !ReadU32(file, tintColour) ||
        !ReadU8(file, ambient))
        return kHunkFailed;
    MWArtificialIntelligence::alertTimeBase = alertTimeBase;
    if (hearing == 0.0f) {
        Report(__LINE__, "Hearing coeff imported as 0, forced to 0.75");
        hearing = 0.75f;
    }
    MWArtificialIntelligence::hearingCoefficient = hearing;
    maskFlag = mask;
    miscLevelByte = levelByte;
    tint = static_cast<uint16_t>(((tintColour >> 3) & 0x1F) << 11 |
                                 ((tintColour >> 10) & 0x3F) << 5 | ((tintColour >> 19) & 0x1F));
    ambientSwitch = ambient;
    if (ambient != 1) return 35;
    if (!ReadU16(file, ambientStart) || !ReadU16(file, ambientEnd)) return kHunkFailed;
    return 39;
}

uint32_t MWEngine::LoadMobileHunk(VCFile& file)
{
    mainMobile = nullptr;
    uint16_t count;
    if (!ReadVersion(file, kMobileVersion, "Hunk mobile elements") || !ReadU16(file, count))
        return kHunkFailed;
    const uint32_t payloadEnd = file.Tell() + PayloadLeft(file);
    uint32_t consumed = 6;
    uint32_t moving = 0;
    for (uint16_t index = 0; index < count; ++index) {
        MWElementMobile* mobile = elementFactory->CreateMobile();
        if (mobile == nullptr) return kHunkFailed;
        elementList.push_back(mobile);
        elementListChanged = 1;
        mobileList.push_back(mobile);
        mobileListChanged = 1;
        consumed += mobile->LoadFromLevel(file);
        if (mobile->moving != 0) ++moving;
        for (MWElement* part : mobile->parts) {
            if (part->sprite->name == kMainMobileSprite) mainMobile = mobile;
            elementList.push_back(part);
        }
        if (file.Tell() > payloadEnd) return kHunkFailed;
    }
    MWSprite::movingMobileCount = moving;
    for (MWElementMobile* mobile : mobileList) {
        MWSector* railroad = nullptr;
        MWLine* lines[2] = {nullptr, nullptr};
        if (!mobile->BuildRailroadSectors(moving, railroad, lines[0], lines[1])) continue;
        const uint16_t layer = mobile->sprite->layer;
        if (!grid.RegisterSector(railroad, layer, true) ||
            !grid.AddSectorEdgeLines(railroad, layer, true) ||
            !grid.RegisterLine(lines[0], layer, true) || !grid.RegisterLine(lines[1], layer, true))
            return kHunkFailed;
    }
    return consumed;
}

uint32_t MWEngine::LoadPatchHunk(VCFile& file)
{
    const uint32_t start = file.Tell();
    uint16_t count = 0;
    if (!ReadVersion(file, kPatchVersion, "Hunk Patch") || !ReadU16(file, count))
        return kHunkFailed;
    for (uint16_t i = 0; i < count; ++i) {
        auto* patch = new MWPatch();
        if (patch->Load(file, grid) == MWPatch::kLoadFailed) {
            delete patch;
            return kHunkFailed;
        }
        if (!grid.RegisterPatch(patch, patch->layer, true)) {
            // Once in the patch table the layer list owns it.
            std::vector<MWPatch*>& table = grid.GetPatchTable();
            if (table.empty() || table.back() != patch) delete patch;
            return kHunkFailed;
        }
    }
    return file.Tell() - start;
}

bool MWEngine::LoadOverlayResources(VCResourceManager* resources)
{
    groundMarks.LoadResources(resources);
    selectionMark.LoadResources(resources);
    powderMarks.LoadResources(resources);
    beacon.LoadResources(resources);
    titBits.LoadResources(resources);
    return true;
}

void MWEngine::RebuildPosseList()
{
    posseList.RemoveAll();
    for (MWElementActorPC* member :
         std::initializer_list<MWElementActorPC*>{brannock, hollis, opal, olmedo, fenwu, parson})
        if (member != nullptr) posseList.AddTail(member);
}

// ---------------------------------------------------------------------------------------------
// Tick

uint8_t MWEngine::Tick()
{
    if (wonFlag == 1) return kMissionWon;

    if (dialogue.IsIdle() && dialoguePlayThrough == 1) {
        dialogue.Play(dialogueIndex);
        ++dialogueIndex;
        if (dialogueIndex >= dialogue.dialogueCount) {
            dialoguePlayThrough = 0;
            dialogueIndex = 0;
        }
    }

    const uint32_t now = static_cast<uint32_t>(TickCountMs());
    if (startTime != 0)
        playSeconds = (now - startTime) / 1000;
    else
        startTime = now;

    if (tickCounter % kHourGlassPeriod == 0) {
        frameHolder.WriteStatistics(statisticsFile);
        if (GameSettings::Current().scriptOptions == 1) {
            const int32_t period = static_cast<int32_t>(tickCounter / kHourGlassPeriod);
            RaiseHourGlass(period);
            if (period % kVictoryEvery == 0 || victoryCheckRequest == 1) {
                victoryCheckRequest = 0;
                const int32_t answer = RaiseCheckVictoryCondition(period);
                if (answer == IEngineScript::kMissionWon) {
                    HideScriptTextAndMinimap();
                    return kMissionWon;
                }
                if (answer == IEngineScript::kMissionFailed) {
                    HideScriptTextAndMinimap();
                    return kMissionFailed;
                }
            }
        }
    }

    ++tickCounter;
    if (viewState.zoomPending[0] == 1 || viewState.zoomPending[1] == 1 || holdByte == 1)
        return kGoOn;

    if (GameSettings::Current().skipFailureTests == 0) {
        for (MWElementActorPC* member : std::initializer_list<MWElementActorPC*>{
                 brannock, parson, hollis, opal, olmedo, fenwu}) {
            if (member == nullptr) continue;
            if (member->sprite->state == kDyingSpriteState) CenterCameraOnElement(member);
            if (member->IsDying()) {
                endText = static_cast<uint32_t>(dialogue.textIds.size()) + 1;
                HideScriptTextAndMinimap();
                return kMissionFailed;
            }
        }
        for (MWElementActorNPC* npc : npcList) {
            if (MWElementKind::IsCivilian(npc->kind) && npc->sprite->state == kDyingSpriteState &&
                npc->markedHit == 0) {
                endText = static_cast<uint32_t>(dialogue.textIds.size()) + 2;
                HideScriptTextAndMinimap();
                CenterCameraOnElement(npc);
                return kMissionFailed;
            }
        }
    }

    if ((tickCounter & 0xFF) == 0) sequenceManager.DeleteFinishedSequences();
    sequenceManager.RunQueuedCommands();
    RunPendingBriefingSave();

    const float scale = 1.0f / zoom;
    const VCGeoPoint2D viewEnd(cameraPosition.x + viewSize.x * scale,
                               cameraPosition.y + (viewSize.y - kHudHeight) * scale);
    DeliverPaths(VCGeoBoundingBox2D(cameraPosition, viewEnd));

    if (ambientSwitch == 1) RunAmbientEvents();
    ApplyMobileCollisions();
    powderMarks.UpdateBurning();
    for (size_t i = 0; i < elementList.size(); ++i) {
        MWElement* element = elementList[i];
        if (element->active == 0) continue;
        if (!element->Update()) element->active = 0;
    }
    titBits.UpdateAll();
    SortElementsForDrawing();

    for (int32_t i = static_cast<int32_t>(selection.GetCount()) - 1; i >= 0; --i) {
        MWElementActorPC* member = *selection.GetAt(i);
        if (member->health <= 0 || member->stunned != 0) {
            member->selected = 0;
            selection.RemoveAt(i);
        }
    }
    ReleaseWaitSteps();
    return kGoOn;
}

void MWEngine::HideScriptTextAndMinimap()
{
    scriptTextShown = 0;
    if (MWMinimap* minimap = MWMinimap::Instance()) minimap->SetExpanded(false, true);
}

void MWEngine::RunAmbientEvents()
{
    ++ambientCounter;
    if (ambientCounter < ambientStart) return;
    bool fires;
    if (ambientEnd <= ambientStart) {
        // No span to grow over: the event is certain once the counter reaches the start.
        fires = true;
    } else {
        const float q = static_cast<float>(ambientCounter - ambientStart) /
                        static_cast<float>(ambientEnd - ambientStart);
        fires = q * static_cast<float>(kShellRandMax) > static_cast<float>(ShellRand());
    }
    if (!fires) return;
    ambientCounter = 0;
    flashFlag = 1;
    firstFlashTick = tickCounter + 3 + (4 * ShellRand()) / kShellRandMax;
    secondFlashTick = firstFlashTick + 1 + (2 * ShellRand()) / kShellRandMax;
    auto* sequence = new MWSequence;
    auto* wait = new MWSequenceElement;
    wait->SetCodes(static_cast<uint16_t>(ScriptNativeGlobals::stepIndex), kCommandWait, nullptr,
                   kAmbientWait, 0, kActionEngine, 0);
    wait->AppendTo(*sequence);
    auto* ambientSound = new MWSequenceElement;
    ambientSound->SetCodes(static_cast<uint16_t>(ScriptNativeGlobals::stepIndex),
                           kCommandAmbientSound, nullptr, 0, 0, kActionEngine, 0);
    ambientSound->AppendTo(*sequence);
    sequenceManager.AddSequence(sequence);
}

void MWEngine::ReleaseWaitSteps()
{
    for (int32_t i = 0; i < static_cast<int32_t>(waitList.GetCount());) {
        MWSequenceElement* step = *waitList.GetAt(i);
        // A step whose sequence is gone is dropped, never touched.
        if (!sequenceManager.ContainsElement(step)) {
            waitList.RemoveAt(i);
            continue;
        }
        step->count = static_cast<int32_t>(static_cast<uint32_t>(step->count) - 1);
        if (step->count < 0) {
            step->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
            waitList.RemoveAt(i);
            continue;
        }
        ++i;
    }
}

void MWEngine::SortElementsForDrawing()
{
    std::stable_sort(elementList.begin(), elementList.end(), CompareDrawOrderCallback);
}

bool CompareDrawOrderCallback(const MWElement* a, const MWElement* b)
{
    return a->CompareDrawOrder(*b);
}

// ---------------------------------------------------------------------------------------------
// Events, paths and collisions

void MWEngine::AddAnimalAlert(MWElementActor* animal, MWElementActor* master, uint16_t value)
{
    animalAlerts.AddTail({animal, master, value});
    animalAlertsChanged = 1;
}

void MWEngine::AlertAnimalsByNoise(float x, float y, float z, uint16_t radius)
{
    const int64_t radiusSquared = int64_t(radius) * int64_t(radius);
    for (MWElementActor* actor : actorList) {
        if (!MWElementKind::IsAnimal(actor->kind)) continue;
        const double dx = double(actor->sprite->worldPoint.x) - x;
        const double dy = double(actor->sprite->worldPoint.y) - y;
        const double dz = double(actor->sprite->worldPoint.z) - z;
        if (!(double(radiusSquared) > dx * dx + dy * dy + dz * dz)) continue;
        for (uint32_t i = 0; i < animalAlerts.GetCount(); ++i) {
            const AnimalAlert& alert = *animalAlerts.GetAt(static_cast<int32_t>(i));
            if (alert.animal != actor) continue;
            auto* step = new MWSequenceElement;
            step->SetCodes(static_cast<uint16_t>(ScriptNativeGlobals::stepIndex),
                           kCommandAnimalAlert, alert.master, alert.value, 0, kActionEngine, 0);
            sequenceManager.AddSingleStep(step);
        }
    }
}

void MWEngine::LogBroadcastEvent(const MWBroadcastEvent& event)
{
    if (eventLogSwitch == 0) return;
    eventLog.AddTail(event);
    eventLogValues.AddTail(0);
    eventLogChanged = 1;
}

void MWEngine::ApplyMobileCollisions()
{
    if (mobileList.empty()) return;
    // One pass picks the candidates from the end; every human-mobile pair is then tested in
    // the order of a walk over all pairs from the last entries.
    struct Candidate {
        MWElement* element;
        MWElementMobile* mobile; // null for a human
    };
    std::vector<Candidate> candidates;
    for (size_t i = elementList.size(); i-- > 0;) {
        MWElement* element = elementList[i];
        if (element->active == 0) continue;
        if (MWElementKind::IsHuman(element->kind)) {
            candidates.push_back({element, nullptr});
            continue;
        }
        for (MWElementMobile* mobile : mobileList)
            if (mobile == element) {
                if (mobile->stopped == 0) candidates.push_back({element, mobile});
                break;
            }
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        for (size_t j = i + 1; j < candidates.size(); ++j) {
            const Candidate& a = candidates[i];
            const Candidate& b = candidates[j];
            if ((a.mobile == nullptr) == (b.mobile == nullptr)) continue;
            MWElementMobile* mobile = a.mobile != nullptr ? a.mobile : b.mobile;
            auto* human =
                dynamic_cast<MWElementActor*>(a.mobile != nullptr ? b.element : a.element);
            if (human == nullptr) continue;
            const VCGeoPoint2D at = human->sprite->groundPoint;
            if (!mobile->boundingBox.Contains(at) || !mobile->outline.Contains(at)) continue;
            if (human->sprite->state == kKnockedSpriteState) continue;

            const VCGeoPoint2D origin = mobile->GetDrawOrigin();
            const VCGeoVector2D travel(origin.x, origin.y);
            const VCGeoPoint2D from = mobile->sprite->groundPoint;
            const VCGeoVector2D toHuman(at.x - from.x, at.y - from.y);
            const int turn = travel.Cross(toHuman) > 0.0f ? 4 : -4;
            const int direction = ((travel.GetDirection16(1.0f) + turn) % 16 + 16) % 16;
            human->sprite->displayLayer = mobile->sprite->displayLayer - 1;
            const int32_t damage = from != mobile->previousPosition ? 50 : 10;
            auto* hit = new MWSequenceElement;
            hit->SetTargetParams3(1, kCommandHit, human, nullptr, static_cast<uint16_t>(damage),
                                  static_cast<uint16_t>(damage), static_cast<uint16_t>(direction));
            hit->flagA = 1;
            sequenceManager.AddSingleStep(hit);
        }
    }
}

void MWEngine::DeliverPaths(const VCGeoBoundingBox2D& viewBox)
{
    MWPathRequest* request = nullptr;
    std::vector<VCGeoPoint2D> points;
    if (pathFinder->Update(viewBox, request, points) && request != nullptr) {
        MWSequenceElement* step = request->step;
        if (step == nullptr || !sequenceManager.ContainsElement(step)) {
            delete request;
        } else if (!points.empty()) {
            step->command = kCommandRouteReady;
            if (request->actionCode >= 195 && request->actionCode <= 197 &&
                request->actor != nullptr) {
                request->actor->moveTarget = request->target;
                request->actor->moveState = kMovingTargetState;
            }
            const size_t first = request->startMoved != 0 ? 0 : 1;
            for (size_t i = first; i < points.size(); ++i) {
                MWOrder* order = i == first ? step->GetLastOrder() : nullptr;
                if (order != nullptr) {
                    order->Renumber();
                } else {
                    order = new MWOrder;
                    order->kind = request->actionCode;
                    step->AddOrder(order);
                }
                order->kind = request->actionCode;
                order->flagB = request->flag;
                order->point = points[i];
                if (i + 1 == points.size() && points.size() > 1) {
                    order->value = static_cast<float>(request->parameter);
                    order->target = request->target;
                }
            }
            if (request->actor != nullptr) request->actor->AdjustMoveSequence(step);
            delete request;
        } else {
            request->failureTick = tickCounter;
            failedPathRequests.AddTail(request);
        }
    }
    GiveUpFailedPathRequests();
}

void MWEngine::GiveUpFailedPathRequests()
{
    for (int32_t i = 0; i < static_cast<int32_t>(failedPathRequests.GetCount());) {
        MWPathRequest* request = *failedPathRequests.GetAt(i);
        if (uint64_t(request->failureTick) + kFailedPathLifetime >= tickCounter) {
            ++i;
            continue;
        }
        MWSequenceElement* step = request->step;
        if (step != nullptr && sequenceManager.ContainsElement(step)) {
            if (request->actor != nullptr && MWElementKind::IsPlayerCharacter(request->actor->kind))
                if (auto* human = dynamic_cast<MWElementActorHuman*>(request->actor))
                    human->SayVoiceLine(5, 0, 255);
            step->command = kCommandRouteReady;
            if (step->state == MWSequenceElement::kRunning)
                step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
        }
        delete request;
        failedPathRequests.RemoveAt(i);
    }
}

void MWEngine::DropFailedPathRequests(const MWElementActor* actor)
{
    for (int32_t i = 0; i < static_cast<int32_t>(failedPathRequests.GetCount());) {
        MWPathRequest* request = *failedPathRequests.GetAt(i);
        if (request->actor != actor) {
            ++i;
            continue;
        }
        delete request;
        failedPathRequests.RemoveAt(i);
    }
}

bool MWEngine::DeactivateElement(MWElement* element)
{
    element->active = 0;
    return true;
}

void MWEngine::BuildRectangleOutline(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    auto* outline = new OutlineRecord;
    const VCGeoPoint2D corners[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
    for (int i = 0; i < 4; ++i) {
        outline->segments.emplace_back(corners[i], corners[(i + 1) % 4]);
        outline->colours.push_back(kOutlineColour);
    }
    outline->segmentsChanged = 1;
    outlines.AddTail(outline);
}

void MWEngine::BuildPathOutline(const std::vector<MWWaypoint*>& range, uint16_t segment)
{
    for (uint32_t i = 0; i < outlines.GetCount(); ++i)
        if ((*outlines.GetAt(static_cast<int32_t>(i)))->range == &range) return;
    auto* outline = new OutlineRecord;
    outline->range = &range;
    for (size_t i = 0; i + 1 < range.size(); ++i) {
        const VCGeoPoint2D from(range[i]->x, range[i]->y);
        const VCGeoPoint2D to(range[i + 1]->x, range[i + 1]->y);
        outline->segments.emplace_back(from, to);
        outline->colours.push_back(i == size_t(segment) + 1 ? kOutlineColour : 0);
    }
    outline->segmentsChanged = 1;
    outlines.AddTail(outline);
}

void MWEngine::DeleteDebugPathList() { outlines.DeleteAll(); }

void MWEngine::DeletePointerList() { pointerList.DeleteAll(); }

void MWEngine::DrawEffectsInViewCone(const MWShadowPolygon* cone)
{
    for (MWElement* element : elementList) {
        if (element->typeCode != 0x1001 || element->sprite->blend != 0) continue;
        if (auto* effect = dynamic_cast<MWElementFX*>(element))
            effect->DrawInShadowPolygon(backgroundSurface, cone, zoom);
    }
}

bool MWEngine::ApplyProfileSettings()
{
    const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    shadowPools->SetShadowOption(profile->shadowOption);
    for (MWElement* element : elementList) element->ApplyGraphicOption(profile->graphicConfig);
    return true;
}

void MWEngine::CreateMobileSoundSources()
{
    for (MWElementMobile* mobile : mobileList) mobile->CreateSoundSources();
}

// ---------------------------------------------------------------------------------------------
// Camera and posse

MWElementActorPC* MWEngine::GetMember(uint16_t bit) const
{
    switch (bit) {
    case kBitBrannock: return brannock;
    case kBitParson: return parson;
    case kBitHollis: return hollis;
    case kBitOpal: return opal;
    case kBitOlmedo: return olmedo;
    case kBitFenwu: return fenwu;
    default: return nullptr;
    }
}

void MWEngine::CenterCameraOnPoint(const VCGeoPoint2D& point)
{
    scrollCounter = 0;
    backgroundValid = 0;
    VCGeoPoint2D at(point.x - viewSize.x / (2.0f * zoom), point.y - viewSize.y / (2.0f * zoom));
    at.Floor();
    // The upper bounds first, so that a level smaller than the view still starts at 0.
    at.x = std::min(at.x, levelSize.x - viewSize.x / zoom);
    at.y = std::min(at.y, levelSize.y - (viewSize.y - kHudHeight) / zoom);
    at.x = std::max(at.x, 0.0f);
    at.y = std::max(at.y, 0.0f);
    cameraPosition = at;
}

void MWEngine::CenterCameraOnElement(const MWElement* element)
{
    if (element != nullptr) CenterCameraOnPoint(ScreenPointOf(*element));
}

void MWEngine::PlaceCamera(const VCGeoPoint2D& point)
{
    cameraPosition = point;
    if (zoom != 0.5f) return;
    for (float* coordinate : {&cameraPosition.x, &cameraPosition.y})
        if (static_cast<int64_t>(*coordinate) % 2 != 0) *coordinate -= 1.0f;
}

bool MWEngine::CenterOnMember(uint16_t bit)
{
    if (shadowPools->holdsView != 0) return true;
    if (MWElementActorPC* member = GetMember(bit)) {
        CenterCameraOnElement(member);
        member->RestartHighlight();
    } else if (bit == kBitBeacon) {
        if (beacon.active == 0) return false;
        CenterCameraOnPoint(beacon.position);
    } else if (bit == kBitViewCone) {
        if (viewConeElement == nullptr) return false;
        CenterCameraOnElement(viewConeElement);
    } else if (bit == kBitBrannock || bit == kBitParson || bit == kBitHollis || bit == kBitOpal ||
               bit == kBitOlmedo || bit == kBitFenwu) {
        // An absent member has no position to centre on.
        return false;
    } else {
        backgroundValid = 1;
    }
    PlaceCamera(cameraPosition);
    return true;
}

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

} // namespace

bool MWEngine::SaveOrLoadGame(const std::string& fileName, GameInput* input, bool write)
{
    // A name found on the search paths or under the data folder is used as it is; anything else
    // is a save of the active profile.
    std::string name = fileName;
    bool profileSave = false;
    if (!FileExists(name) && name.rfind(kSaveDataPrefix, 0) != 0) {
        name = MWPlayerProfileManager::GetActiveProfile()->folderPrefix + name;
        profileSave = true;
    }
    const bool finderRunning = pathFinder->running;
    pathFinder->Stop();

    VCFile file;
    MWSaveGame rows(*this, file, input);
    bool ok = false;
    if (write) {
        viewList.clear();
        viewListChanged = 1;
        savedNotice = loadedNotice = 0;
        sequenceManager.DeleteFinishedSequences();
        // Written aside and renamed over the old save only once every byte went out.
        const std::string temporary = name + kSaveTemporarySuffix;
        const int32_t error = file.Open(temporary, VCFile::MODE_WRITE);
        if (error != VCFILE_NO_ERROR) {
            Report(__LINE__, kUnableToOpenSave, error);
            if (finderRunning) pathFinder->Start();
            return false;
        }
        std::u16string title = kQuickSaveTitle;
        if (MWMenu* menu = MWMenu::Current();
            menu != nullptr && menu->saveRequest == MWMenu::kNamedSave) {
            title = menu->saveName;
            menu->saveRequest = 0;
        }
        ok = rows.WriteHeader(title);
        if (ok) FinishPendingZoom(*this);
        ok = ok && rows.TransferBody();
        ok = file.Close() == VCFILE_NO_ERROR && ok;
        const std::string from = PlatformPath(temporary), to = PlatformPath(name);
        ok = ok && !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
        if (!ok) RwRemove(temporary.c_str());
    } else {
        const int32_t error = file.Open(name, VCFile::MODE_READ);
        if (error != VCFILE_NO_ERROR) {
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
            viewList.clear();
            viewListChanged = 1;
            savedNotice = loadedNotice = 0;
            scriptTextId = 0;
            sequenceManager.ClearPendingRefs();
            FinishPendingZoom(*this);
            ok = rows.TransferBody();
        }
        sequenceManager.ClearPendingRefs();
        file.Close();
    }
    if (!ok) {
        // A failed load may have changed part of the world; the game flow restarts the mission,
        // and the path finder stays stopped until then.
        if (write && finderRunning) pathFinder->Start();
        return false;
    }

    SortElementsForDrawing();
    backgroundValid = 0;
    DeletePointerList();
    DeleteDebugPathList();
    if (!write) {
        if (input != nullptr) input->auxiliaryFlag = 0;
        orderResyncByte = 1;
        orderByte = 0;
        // Re-centred for this screen: the saved origin belongs to the writer's screen size.
        const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        const VCGeoPoint2D centre(
            cameraPosition.x + profile->graphicConfig.resolution.x * 0.5f / zoom,
            cameraPosition.y + profile->graphicConfig.resolution.y * 0.5f / zoom);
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
        if (scriptTextId != 0 && scriptTextId <= dialogue.textIds.size() &&
            resourceManager != nullptr)
            resourceManager->GetText(dialogue.textGroup, dialogue.textIds[scriptTextId - 1],
                                     scriptText);
    }
    if (finderRunning) pathFinder->Start();
    return true;
}

bool MWEngine::SaveBriefingGame()
{
    return SaveOrLoadGame(MakeBriefingPrefix() + "Current", nullptr, true);
}

bool MWEngine::CaptureThumbnail()
{
    if (drawManager != nullptr && thumbnail.GrabSurface(*drawManager, VCScreenSurfaceId))
        thumbnail.Scale(VCGeoPoint2D(MWSaveGame::kThumbnailWidth, MWSaveGame::kThumbnailHeight), 1);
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
        if (file.Serialize(&count, 2) != VCFILE_NO_ERROR ||
            file.Serialize(const_cast<char*>(text.c_str()), count) != VCFILE_NO_ERROR)
            return failed();
        return true;
    }
    uint16_t count;
    if (file.Serialize(&count, 2) != VCFILE_NO_ERROR) return failed();
    std::string bytes(count, '\0');
    if (count != 0 && file.Serialize(bytes.data(), count) != VCFILE_NO_ERROR) return failed();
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
        if (file.Serialize(&count, 2) != VCFILE_NO_ERROR ||
            (count != 0 && file.Serialize(text.data(), uint32_t(count) * 2) != VCFILE_NO_ERROR))
            return failed();
        return true;
    }
    uint16_t count;
    if (file.Serialize(&count, 2) != VCFILE_NO_ERROR) return failed();
    std::u16string characters(count, u'\0');
    if (count != 0 && file.Serialize(characters.data(), uint32_t(count) * 2) != VCFILE_NO_ERROR)
        return failed();
    text.assign(characters.c_str());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Posse, selection and display queries

namespace {

// The tit-bits shown over a member whose posture request changes.
constexpr uint16_t kTitBitSneak = 35;
constexpr uint16_t kTitBitWalk = 36;
// Sprite states and area flags that block a member's action.
constexpr int32_t kBlockedSpriteState = 4;
constexpr int32_t kBrannockBlockedState = 9;
constexpr uint32_t kBlockingAreaFlag = 0x2000;
// Action codes of the first selected member that display query 13 reports.
constexpr uint16_t kReportedActionFirst = 136;
constexpr uint16_t kReportedActionLast = 138;
// A struck element's marker, hit step and sound.
constexpr uint16_t kStruckMarkerKind = 4;
constexpr int32_t kCommandStrike = MWStepCommand::kHitWithoutBlow;
constexpr int32_t kStrikeValue = 1000;
constexpr uint16_t kStrikeSound = 112;
constexpr int32_t kStruckSpriteState = 14;
// Overlay steps of the view's tuning keys.
constexpr float kOverlayTurn = 0.01f;
constexpr float kOverlayFloatStep = 0.01f;

// Sequence commands.
constexpr int32_t kCommandCutSceneOn = MWStepCommand::kLockSelection;
constexpr int32_t kCommandCutSceneOff = MWStepCommand::kUnlockSelection;
constexpr int32_t kCommandTravel = MWStepCommand::kCameraScroll;
constexpr int32_t kCommandJump = MWStepCommand::kCameraJump;
constexpr int32_t kCommandZoom = MWStepCommand::kZoom;
constexpr int32_t kCommandDialogue = MWStepCommand::kDialogue;
constexpr int32_t kCommandCutSceneStart = MWStepCommand::kCutSceneStart;
constexpr int32_t kCommandCutSceneEnd = MWStepCommand::kCutSceneEnd;
constexpr int32_t kCommandFocus = MWStepCommand::kCameraFocus;
constexpr int32_t kCommandStopCamera = MWStepCommand::kCameraStop;
constexpr int32_t kCommandActionAvailability = MWStepCommand::kActionAvailability;
constexpr int32_t kCommandActivation = MWStepCommand::kActivation;
constexpr float kTravelSpeed = 2.0f;
constexpr uint8_t kAmbientEventType = 19;
constexpr uint16_t kAmbientSound = 112;

bool HasWithCount(const MWElementActorPC* member, size_t slot, size_t countSlot)
{
    return member->items[slot] != nullptr && member->itemCounts[countSlot] > 0;
}

bool Holds(const MWElementActorPC* member, size_t slot)
{
    return member->items[slot] != nullptr && member->holdsItem[slot] != 0;
}

// The stash bits of cut-scene mode, by the members' type codes 1 to 6.
struct StashBit {
    uint16_t posseBit;
    uint8_t stashBit;
};
constexpr StashBit kStashOrder[6] = {{MWEngine::kBitBrannock, 1}, {MWEngine::kBitParson, 4},
                                     {MWEngine::kBitHollis, 2},   {MWEngine::kBitOpal, 8},
                                     {MWEngine::kBitOlmedo, 16},  {MWEngine::kBitFenwu, 32}};

} // namespace

bool MWEngine::IsSelectable(const MWElementActorPC* member) const
{
    return member != nullptr && member->health > 0 && member->stunned == 0 &&
           member->actorActive == 1;
}

MWElementActorPC* MWEngine::FirstSelected()
{
    return selection.IsEmpty() ? nullptr : *selection.GetAt(0);
}

bool MWEngine::IsMemberPresent(uint16_t bit) const { return GetMember(bit) != nullptr; }

bool MWEngine::IsMemberReady(uint16_t bit) const { return IsSelectable(GetMember(bit)); }

bool MWEngine::HasPendingAction(uint16_t bit) const
{
    const MWElementActorPC* member = GetMember(bit);
    return member != nullptr &&
           (member->preparedActions[0] != nullptr || member->preparedActions[1] != nullptr);
}

bool MWEngine::MemberHasAlternateAction(uint16_t bit) const
{
    if (bit != kBitHollis && bit != kBitOlmedo) return false;
    const MWElementActorPC* member = GetMember(bit);
    return member != nullptr && member->alternateAction != nullptr;
}

bool MWEngine::HasAlternateActionChanged(uint16_t bit)
{
    if (bit != kBitHollis && bit != kBitOlmedo) return false;
    uint8_t& remembered = rememberedAlternate[bit == kBitHollis ? 0 : 1];
    const uint8_t now = MemberHasAlternateAction(bit) ? 1 : 0;
    const bool changed = now != remembered;
    remembered = now;
    return changed;
}

bool MWEngine::IsActionBlockedFor(const MWElementActor* actor) const
{
    if (actor == nullptr) return false;
    const int32_t state = actor->sprite->state;
    const MWSector* area = actor->sprite->motionArea;
    return state == kBrannockBlockedState || state == kBlockedSpriteState ||
           (area != nullptr && (area->kindBits & kBlockingAreaFlag) != 0);
}

bool MWEngine::IsMemberBlocked(uint16_t bit) const
{
    const MWElementActorPC* member = GetMember(bit);
    if (member == nullptr) return false;
    const int32_t state = member->sprite->state;
    const MWSector* area = member->sprite->motionArea;
    if (state == kBlockedSpriteState) return true;
    if (bit == kBitBrannock && state == kBrannockBlockedState) return true;
    return area != nullptr && (area->kindBits & kBlockingAreaFlag) != 0;
}

uint16_t MWEngine::GetMemberActionCode(uint16_t bit) const
{
    const MWElementActorPC* member = GetMember(bit);
    return member != nullptr ? member->GetActionCode() : 0;
}

bool MWEngine::CanReloadSelected()
{
    const MWElementActorPC* first = FirstSelected();
    return first != nullptr && first->loadedRounds < first->weaponCapacity;
}

bool MWEngine::AnySelectedHasAbility0()
{
    for (uint32_t i = 0; i < selection.GetCount(); ++i)
        if ((*selection.GetAt(int32_t(i)))->abilities[0] == 1) return true;
    return false;
}

uint16_t MWEngine::GetItemCount(uint16_t index)
{
    MWElementActorPC* first = FirstSelected();
    switch (index) {
    case 0: return hollis != nullptr ? hollis->itemCounts[0] : 0;
    case 1: return first != nullptr ? first->loadedRounds : 0;
    case 2: return parson != nullptr ? parson->itemCounts[1] : 0;
    case 3: {
        if (first == nullptr) return 0;
        const auto* object = dynamic_cast<const MWElementObject*>(first->heldObject);
        return object != nullptr ? object->quantity : 0;
    }
    case 4: return parson != nullptr ? parson->thirdCount : 0;
    case 5: return parson != nullptr ? parson->itemCounts[0] : 0;
    case 6: return opal != nullptr ? opal->itemCounts[0] : 0;
    case 7: return fenwu != nullptr ? fenwu->GetLuminaDoseCount() : 0;
    case 8: return fenwu != nullptr ? fenwu->GetPeanutCount() : 0;
    case 9: return olmedo != nullptr ? olmedo->itemCounts[1] : 0;
    case 10: return olmedo != nullptr ? olmedo->itemCounts[0] : 0;
    default: return 0;
    }
}

bool MWEngine::IsActionAvailable(uint16_t type)
{
    MWElementActorPC* first = FirstSelected();
    if (first == nullptr) return false;
    // Ability n of a member that must be present.
    auto ability = [](const MWElementActorPC* member, size_t n) {
        return member != nullptr && member->abilities[n] != 0;
    };
    switch (type) {
    case 1: return ability(first, 1);
    case 3: return ability(brannock, 2);
    case 5: return brannock != nullptr && Holds(brannock, 0) && ability(brannock, 5);
    case 6: return hollis != nullptr && HasWithCount(hollis, 0, 0) && ability(hollis, 2);
    case 7: return brannock != nullptr && brannock->HasThrowingWeapon() && ability(brannock, 3);
    case 8: return ability(olmedo, 3);
    case 9: return parson != nullptr && parson->thirdCount > 0 && ability(parson, 4);
    case 10:
        return parson != nullptr && parson->itemCounts[1] > 0 && ability(parson, 2) &&
               ability(parson, 1);
    case 11: return parson != nullptr && Holds(parson, 0) && ability(parson, 5);
    case 12: return olmedo != nullptr && olmedo->itemCounts[0] > 0 && ability(olmedo, 2);
    case 13: return hollis != nullptr && Holds(hollis, 1) && ability(hollis, 4);
    case 14: return hollis != nullptr && Holds(hollis, 2) && ability(hollis, 5);
    case 15: return parson != nullptr && HasWithCount(parson, 1, 0) && ability(parson, 3);
    case 16: return brannock != nullptr && brannock->HasThrowingWeapon() && ability(brannock, 4);
    case 17: return ability(hollis, 3);
    case 18:
        return parson != nullptr && HasWithCount(parson, 1, 0) && ability(parson, 3) &&
               ability(parson, 2);
    case 19: return ability(opal, 4) && maskFlag == 0;
    case 20: return opal != nullptr && HasWithCount(opal, 0, 0) && ability(opal, 2);
    case 21: return ability(opal, 3);
    case 22: return ability(opal, 5);
    case 23: return ability(olmedo, 4);
    case 24: return olmedo != nullptr && HasWithCount(olmedo, 1, 1) && ability(olmedo, 5);
    case 25: return ability(fenwu, 2);
    case 26: return fenwu != nullptr && fenwu->GetLuminaDoseCount() > 0 && ability(fenwu, 3);
    case 27: return fenwu != nullptr && fenwu->GetPeanutCount() > 0 && ability(fenwu, 4);
    case 28: return fenwu != nullptr && fenwu->hasCompanion != 0 && ability(fenwu, 5);
    default: return false;
    }
}

uint32_t MWEngine::QueryState(uint16_t index)
{
    switch (index) {
    case 0: return beacon.active == 0 ? 1 : 0;
    case 3: {
        uint32_t humans = 0;
        for (const MWElement* element : beacon.humans)
            if (element != nullptr && (element->kind & 0xF) == 0x7) ++humans;
        return humans;
    }
    case 4: return beacon.GetCycleNumber();
    case 5: return trackedElement != nullptr && followFlag != 0 ? 1 : 0;
    case 11: return viewState.zoomPending[0] != 0 ? 1 : 0;
    case 12: return viewState.zoomPending[1] != 0 ? 1 : 0;
    case 13: {
        const MWElementActorPC* first = FirstSelected();
        if (first == nullptr) return 0;
        const uint16_t code = first->GetActionCode();
        return code >= kReportedActionFirst && code <= kReportedActionLast ? 1 : 0;
    }
    case 14: return miscLevelByte;
    case 15: return tint;
    case 16: return orderByte != 0 ? 1 : 0;
    default: return 0;
    }
}

MWElementActorPC* MWEngine::GetPlayerCharacter(uint32_t index)
{
    if (index >= posseList.GetCount()) return nullptr;
    return *posseList.GetAt(static_cast<int32_t>(index));
}

void MWEngine::HandBackActionMode(MWElementActorPC* member)
{
    member->selectedAction = actionMode;
    if (IsActionBlockedFor(member)) member->DisableAbilities();
}

uint16_t MWEngine::SelectByMask(uint16_t flags)
{
    if (flags == 0) {
        ApplyActionModeToSelection();
        selection.RemoveAll();
        actionMode = 0;
    }
    for (uint16_t bit : {kBitBrannock, kBitParson, kBitHollis, kBitOpal, kBitOlmedo, kBitFenwu}) {
        if ((flags & bit) == 0) continue;
        MWElementActorPC* member = GetMember(bit);
        if (!IsSelectable(member)) continue;
        if (selection.IndexOf(member, true) < 0) selection.AddHead(member);
        if ((flags & kAcknowledgeFlag) != 0) member->SayVoiceLine(0, 0, 255);
    }
    if (selection.GetCount() >= 2) {
        multiSelect = 1;
        ++groupActionRecomputes;
        orderPending = 0;
        return actionMode;
    }
    if (selection.GetCount() == 1) {
        actionMode = FirstSelected()->selectedAction;
        PrepareSpareProjectile();
    }
    multiSelect = 0;
    orderPending = 0;
    return actionMode;
}

void MWEngine::ApplyActionModeToSelection()
{
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        MWElementActorPC* member = *selection.GetAt(int32_t(i));
        member->selectedAction = orderGroupByte != 0 ? 0 : actionMode;
        if (IsActionBlockedFor(member)) member->DisableAbilities();
    }
}

void MWEngine::DeselectByMask(uint16_t flags)
{
    for (uint16_t bit : {kBitBrannock, kBitParson, kBitHollis, kBitOpal, kBitOlmedo, kBitFenwu}) {
        if ((flags & bit) == 0) continue;
        MWElementActorPC* member = GetMember(bit);
        const int32_t at = member != nullptr ? selection.IndexOf(member, true) : -1;
        if (at < 0) continue;
        HandBackActionMode(member);
        selection.RemoveAt(at);
    }
    multiSelect = selection.GetCount() > 1 ? 1 : 0;
}

bool MWEngine::DeselectMember(MWElementActorPC* member)
{
    const int32_t at = member != nullptr ? selection.IndexOf(member, true) : -1;
    if (at >= 0) {
        HandBackActionMode(member);
        selection.RemoveAt(at);
    }
    multiSelect = selection.GetCount() > 1 ? 1 : 0;
    orderByte = 0;
    return selection.GetCount() > 1;
}

bool MWEngine::CancelPendingActions(uint16_t mask)
{
    for (uint16_t bit : kPosseBits)
        if ((mask & bit) != 0 && HasPendingAction(bit)) GetMember(bit)->ClearPlannedAction();
    return true;
}

bool MWEngine::HighlightMembers(uint16_t mask)
{
    for (uint16_t bit : kPosseBits) {
        MWElementActorPC* member = GetMember(bit);
        if ((mask & bit) == 0 || member == nullptr) continue;
        member->RestartHighlight();
        CenterOnMember(bit);
    }
    multiSelect = selection.GetCount() > 1 ? 1 : 0;
    return true;
}

bool MWEngine::ExecutePreparedActions(uint16_t mask, GameInput& record)
{
    for (uint16_t bit : kPosseBits) {
        if ((mask & bit) == 0 || !HasPendingAction(bit)) continue;
        MWElementActorPC* member = GetMember(bit);
        if (record.confirm != 0 && IsActionBlockedFor(member)) member->DisableAbilities();
        member->ExecutePlannedAction(record);
        if (bit == kBitBrannock) {
            record.auxiliaryFlag = 0;
            orderByte = 0;
        }
    }
    record.planMode = 0;
    orderPending = 0;
    return true;
}

void MWEngine::SetSelectionPosture(GameInput& record, bool sneak)
{
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        MWElementActorPC* member = *selection.GetAt(int32_t(i));
        if (record.planMode == 0) {
            if (sneak && actionMode == 10) {
                member->CancelSequence(8);
                actionMode = 0;
            }
            const bool on = actionMode == 1;
            if (sneak)
                member->SwitchToSneaking(on);
            else
                member->SwitchToWalking(on);
        } else {
            member->postureRequest = sneak ? 1 : 2;
            member->CheckActionLock();
            titBits.Add(sneak ? kTitBitSneak : kTitBitWalk, member);
        }
    }
    record.planMode = 0;
}

bool MWEngine::PrepareSpareProjectile()
{
    orderTargets[0] = nullptr;
    orderTargets[1] = nullptr;
    orderPending = 0;
    spareProjectile->ClearFlightPath();
    struct ModeSubtype {
        uint16_t mode;
        uint16_t subtype;
    };
    constexpr ModeSubtype kSubtypes[] = {{5, 2},  {6, 6},   {15, 9},  {16, 8}, {18, 10},
                                         {20, 4}, {24, 15}, {26, 14}, {27, 13}};
    for (const ModeSubtype& entry : kSubtypes) {
        if (entry.mode != actionMode) continue;
        spareProjectile->SetSubtype(entry.subtype);
        if (actionMode == 5) {
            orderByte = 0;
            throwCount = 1;
        }
        break;
    }
    return true;
}

void MWEngine::RunSpecialActionsOfSelection()
{
    for (uint32_t i = 0; i < posseList.GetCount(); ++i)
        (*posseList.GetAt(int32_t(i)))->RunSpecialAction();
}

bool MWEngine::ExecuteViewCommand(uint16_t command)
{
    switch (command) {
    case 0: beacon.SetActive(false); return true;
    case 1: viewConeElement = beacon.NextElement(); return true;
    case 2: viewConeElement = beacon.PreviousElement(); return true;
    case 5: FocusOnElement(focusElement); return true;
    case 6: followFlag = 0; return true;
    case 7: return true;
    case 8:
        viewConeElement = nullptr;
        followFlag = 0;
        return true;
    case 17: orderByte = 0; return true;
    default: return false;
    }
}

void MWEngine::ShowScriptText(uint32_t entry)
{
    if (entry == 0) {
        scriptTextShown = 0;
        return;
    }
    // An entry past the dialogue window's list shows nothing.
    if (entry > dialogue.textIds.size()) return;
    scriptText.clear();
    if (resourceManager != nullptr)
        resourceManager->GetText(dialogue.textGroup, dialogue.textIds[entry - 1], scriptText);
    scriptTextShown = 1;
    scriptTextId = entry;
}

void MWEngine::StrikeElement(MWElement* element)
{
    if (element == nullptr || element->sprite->state == kStruckSpriteState ||
        MWElementKind::IsCivilian(element->kind) || element == lastStruck)
        return;
    lastStruck = element;
    pointerList.AddTail(new PointerRecord{kStruckMarkerKind, element->sprite->groundPoint});
    auto* hit = new MWSequenceElement;
    hit->SetTargetParams3(0, kCommandStrike, nullptr, element, kStrikeValue, kStrikeValue, 0);
    sequenceManager.AddSingleStep(hit);
    auto* source = new MWSoundSource(kStrikeSound, MWSoundSource::kPlayOnce);
    source->on = 1;
    source->position = element->sprite->groundPoint;
    if (sound != nullptr) {
        sound->AddSoundSource(source);
        source->RequestPlay();
    } else {
        delete source;
    }
}

void MWEngine::TuneViewOverlay(const GameInput& record)
{
    if (shadowPools->holdsView != 0) return;
    if (record.cameraUpdate != 0) {
        GameInput input = record;
        UpdateCamera(input);
        return;
    }
    auto turn = [&](float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        overlayDirection = VCGeoVector2D(overlayDirection.x * c - overlayDirection.y * s,
                                         overlayDirection.x * s + overlayDirection.y * c);
    };
    if (record.scrollLeft != 0) {
        if (record.modifierTurn != 0)
            turn(-kOverlayTurn);
        else if (record.modifierSetting != 0)
            overlayFloatSetting -= kOverlayFloatStep;
        else
            overlayEye.x -= 1.0f;
    }
    if (record.scrollRight != 0) {
        if (record.modifierTurn != 0)
            turn(kOverlayTurn);
        else if (record.modifierSetting != 0)
            overlayFloatSetting += kOverlayFloatStep;
        else
            overlayEye.x += 1.0f;
    }
    if (record.scrollUp != 0) {
        if (record.modifierTurn != 0)
            overlayEye.z += 1.0f;
        else if (record.modifierSetting != 0)
            ++overlaySetting;
        else
            overlayEye.y -= 1.0f;
    }
    if (record.scrollDown != 0) {
        if (record.modifierTurn != 0)
            overlayEye.z -= 1.0f;
        else if (record.modifierSetting != 0)
            --overlaySetting;
        else
            overlayEye.y += 1.0f;
    }
}

void MWEngine::StartPathFinder() { pathFinder->StartThread(); }

void MWEngine::StopPathFinder() { pathFinder->StopThread(); }

// ---------------------------------------------------------------------------------------------
// Sequence commands

void MWEngine::ReleaseTravelStep()
{
    if (cameraTravelStep == nullptr) return;
    cameraTravelStep->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
    cameraTravelStep = nullptr;
}

void MWEngine::ExecuteSequenceCommand(MWSequenceElement* step)
{
    if (step == nullptr) return;
    auto release = [step]() {
        step->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
    };
    switch (step->command) {
    case kCommandCutSceneOn:
        SetCutSceneMode(true);
        release();
        break;
    case kCommandCutSceneOff:
        SetCutSceneMode(false);
        release();
        break;
    case kCommandTravel:
        ReleaseTravelStep();
        cameraTravelStep = step;
        followFlag = 0;
        travelEnd = step->point;
        cameraTarget = ComputeCameraOrigin(step->point);
        travelDuration = step->valueA;
        cameraSpeed = kTravelSpeed;
        break;
    case kCommandJump:
        ReleaseTravelStep();
        followFlag = 0;
        cameraPosition = ComputeCameraOrigin(step->point);
        backgroundValid = 0;
        release();
        break;
    case kCommandZoom:
        ReleaseTravelStep();
        targetZoom = step->amount;
        release();
        break;
    case kCommandWait: waitList.AddTail(step); break;
    case kCommandDialogue:
        dialogue.Play(static_cast<uint16_t>(step->count));
        dialogue.SetWaitingElement(step);
        break;
    case kCommandCutSceneStart:
        cutSceneFlag = 1;
        savedCutSceneByte = 1;
        normalPlay = 0;
        release();
        // The thumbnail and the briefing save follow once the sequence manager's loop is over.
        briefingSavePending = 1;
        break;
    case kCommandCutSceneEnd:
        backgroundValid = 0;
        savedCutSceneByte = 0;
        cutSceneFlag = 0;
        normalPlay = 1;
        release();
        break;
    case kCommandFocus:
        ReleaseTravelStep();
        FocusOnElement(step->target);
        titBits.RemoveFocusMarks();
        release();
        break;
    case kCommandStopCamera:
        ReleaseTravelStep();
        followFlag = 0;
        release();
        break;
    case kCommandActionAvailability: {
        auto* member = dynamic_cast<MWElementActorPC*>(step->actor);
        if (member != nullptr && step->valueA < member->actionAvailability.size())
            member->actionAvailability[step->valueA] = step->flagB;
        release();
        break;
    }
    case kCommandActivation:
        if (auto* actor = dynamic_cast<MWElementActor*>(step->actor))
            actor->actorActive = step->flagB;
        release();
        break;
    case kCommandAmbientSound: {
        auto* source = new MWSoundSource(kAmbientSound, MWSoundSource::kPlayOnce);
        source->on = 1;
        if (sound != nullptr) {
            sound->AddSoundSource(source);
            source->RequestPlay();
        } else {
            delete source;
        }
        BroadcastEventToNPCs(kAmbientEventType, VCGeoPoint2D(0.0f, 0.0f), 0, nullptr);
        release();
        break;
    }
    default: break;
    }
}

void MWEngine::SetCutSceneMode(bool on)
{
    if ((cutSceneFlag != 0) == on) return;
    if (on) {
        stashedSelection = 0;
        while (!selection.IsEmpty()) {
            const MWElementActorPC* member = *selection.GetAt(0);
            for (const StashBit& entry : kStashOrder)
                if (GetMember(entry.posseBit) == member) stashedSelection |= entry.stashBit;
            selection.RemoveHead();
        }
        cutSceneFlag = 1;
        return;
    }
    selection.RemoveAll();
    for (const StashBit& entry : kStashOrder)
        if ((stashedSelection & entry.stashBit) != 0)
            if (MWElementActorPC* member = GetMember(entry.posseBit)) selection.AddTail(member);
    cutSceneFlag = 0;
}

void MWEngine::RunPendingBriefingSave()
{
    if (briefingSavePending == 0) return;
    briefingSavePending = 0;
    ++briefingSaves;
    CaptureThumbnail();
    SaveBriefingGame();
}

// ---------------------------------------------------------------------------------------------
// Step lifetimes

void MWEngine::ForgetSequenceSteps(const std::function<bool(const MWSequenceElement*)>& gone)
{
    for (int32_t i = 0; i < static_cast<int32_t>(waitList.GetCount());) {
        if (gone(*waitList.GetAt(i)))
            waitList.RemoveAt(i);
        else
            ++i;
    }
    if (gone(cameraTravelStep)) cameraTravelStep = nullptr;
    if (gone(dialogue.waitingStep)) dialogue.waitingStep = nullptr;
    for (uint32_t i = 0; i < failedPathRequests.GetCount(); ++i) {
        MWPathRequest* request = *failedPathRequests.GetAt(static_cast<int32_t>(i));
        if (gone(request->step)) request->step = nullptr;
    }
    if (pathFinder != nullptr) pathFinder->ForgetSteps(gone);
}

// ---------------------------------------------------------------------------------------------
// Element event chains

uint32_t MWEngine::DispatchElementEvents(const MWElementEvent* chain)
{
    uint32_t count = 0;
    for (const MWElementEvent* record = chain; record != nullptr; record = record->GetNext()) {
        ++count;
        switch (record->type) {
        case MWElementEvent::kCursor: cursorId = record->cursorId; break;
        case MWElementEvent::kSound:
            if (sound == nullptr) break;
            if (record->playFlag != 0) {
                sound->PlayFx(record->soundId, record->point, record->soundParameter);
            } else if (record->soundSource != nullptr) {
                sound->AddSoundSource(record->soundSource);
                record->soundSource->RequestPlay();
            }
            break;
        case MWElementEvent::kRemoveSoundSource:
            if (sound != nullptr && record->playFlag == 0 && record->soundSource != nullptr)
                sound->RemoveSoundSource(record->soundSource);
            break;
        default: break;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Camera.

namespace {

constexpr uint32_t kHorizontal = 0;
constexpr uint32_t kVertical = 1;
constexpr uint32_t kZoomIn = 0;
constexpr uint32_t kZoomOut = 1;
constexpr float kNoZoom = -1.0f;
constexpr float kRampStart = 1.0f;
constexpr float kRampBonus = 0.1f;
constexpr uint16_t kLastZoomIndex = 2;
constexpr uint16_t kViewSurfaceFlags = 0x10;

bool IsDeadOrStunned(const MWElement& element)
{
    if (element.sprite->posture == MWPositionInterface::kPostureDead) return true;
    const auto* actor = dynamic_cast<const MWElementActor*>(&element);
    return actor != nullptr && actor->stunned != 0;
}

// One step of a browse index over `count` entries, wrapping at both ends to `wrapTo` going
// forwards and to the last entry going backwards, never resting on `skip`.
uint16_t BrowseStep(uint16_t index, int32_t count, bool forwards, uint16_t wrapTo, int32_t skip)
{
    if (count <= 0) return index;
    const int32_t last = count - 1;
    auto step = [&](int32_t at) {
        if (forwards) return at + 1 > last ? int32_t(wrapTo) : at + 1;
        return at <= 0 ? last : at - 1;
    };
    int32_t next = step(index);
    if (next == skip) next = step(next);
    return static_cast<uint16_t>(next);
}

} // namespace

float MWEngine::ScrollSpeed(uint32_t axis, uint16_t index) const
{
    if (index == 0 || axis > kVertical) return 0.0f;
    const auto& table = viewState.scrollSpeeds[axis];
    return static_cast<float>(table[std::min<size_t>(index, table.size()) - 1]);
}

bool MWEngine::CanZoomIn() const { return zoom < 2.0f; }

bool MWEngine::CanZoomOut() const
{
    return zoom > 0.5f && viewSize.x * 2.0f / zoom <= levelSize.x &&
           (viewSize.y - kHudHeight) * 2.0f / zoom <= levelSize.y;
}

bool MWEngine::ClampCameraToLevel()
{
    bool trimmed = false;
    const auto width = static_cast<uint16_t>(static_cast<int32_t>(viewSize.x / zoom));
    if (width + (cameraMove.x + cameraPosition.x) > levelSize.x) {
        cameraMove.x = levelSize.x - cameraPosition.x - width;
        viewState.scrollIndex[kHorizontal] = 0;
        trimmed = true;
    }
    if (cameraMove.x + cameraPosition.x < 0.0f) {
        cameraMove.x = -cameraPosition.x;
        viewState.scrollIndex[kHorizontal] = 0;
        trimmed = true;
    }
    const auto height = static_cast<int32_t>((viewSize.y - kHudHeight) / zoom);
    const auto originY = static_cast<int32_t>(cameraPosition.y);
    if (float(height + originY + static_cast<int32_t>(cameraMove.y)) > levelSize.y) {
        cameraMove.y = levelSize.y - float(height) - float(originY);
        viewState.scrollIndex[kVertical] = 0;
        trimmed = true;
    }
    if (cameraMove.y + cameraPosition.y < 0.0f) {
        cameraMove.y = -cameraPosition.y;
        viewState.scrollIndex[kVertical] = 0;
        trimmed = true;
    }
    if (zoom == 0.5f)
        for (float* coordinate : {&cameraPosition.x, &cameraPosition.y})
            if (static_cast<int64_t>(*coordinate) % 2 != 0) *coordinate -= 1.0f;
    return !trimmed;
}

bool MWEngine::ClampCamera(VCGeoPoint2D& origin) const
{
    const bool belowX = origin.x < 0.0f, belowY = origin.y < 0.0f;
    if (belowX) origin.x = 0.0f;
    if (belowY) origin.y = 0.0f;
    const float visibleX = viewSize.x / zoom, visibleY = (viewSize.y - kHudHeight) / zoom;
    if (origin.x + visibleX > levelSize.x) {
        if (belowX) {
            origin = VCGeoPoint2D(0.0f, 0.0f);
            return true;
        }
        origin.x = levelSize.x - visibleX;
    }
    if (origin.y + visibleY > levelSize.y) {
        if (belowY) {
            origin = VCGeoPoint2D(0.0f, 0.0f);
            return true;
        }
        origin.y = levelSize.y - visibleY;
    }
    return belowX || belowY;
}

void MWEngine::FocusOnElement(MWElement* element)
{
    if (element == nullptr) {
        followFlag = 0;
        return;
    }
    if (IsDeadOrStunned(*element)) return;
    trackedElement = element;
    focusElement = element;
    titBits.Add(MWTitBit::kFocusMark, element);
    const VCGeoPoint2D at = element->GetPosition();
    const VCGeoPoint2D end(cameraPosition.x + viewSize.x / zoom,
                           cameraPosition.y + (viewSize.y - kHudHeight) / zoom);
    if (at.x < cameraPosition.x || at.y < cameraPosition.y || at.x > end.x || at.y > end.y)
        CenterCameraOnElement(element);
    followAnchor = VCGeoPoint2D((at.x - cameraPosition.x) * zoom, (at.y - cameraPosition.y) * zoom);
    followFlag = 1;
    followCountdown = 0;
}

void MWEngine::EndZoomTransition()
{
    if (transitionRunning == 0) return;
    const bool zoomingIn = viewState.zoomPending[kZoomIn] != 0;
    // B holds the finished background; the transition's own surface is A when zooming in and
    // B when zooming out (the other one is the view surface).
    const VCSurfaceId finished = viewState.fadeSurfaces[1];
    const VCSurfaceId own = viewState.fadeSurfaces[zoomingIn ? 0 : 1];
    if (drawManager != nullptr) {
        if (finished != 0) drawManager->Blit(finished, nullptr, VCScreenSurfaceId, nullptr, 0);
        if (own != 0 && own != viewSurface) drawManager->DeleteSurface(own);
    }
    viewState.fadeSurfaces = {};
    viewState.zoomPending = {};
    transitionRunning = 0;
    // After a zoom out the view surface has the world drawn on it.
    if (!zoomingIn) backgroundValid = 0;
    previousCamera = cameraPosition;
    savedZoom = zoom;
}

bool MWEngine::RebuildViewSurfaces()
{
    // The finished picture of a running transition may be the old view surface: shown first.
    EndZoomTransition();
    const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    const VCGeoVector2D screen = profile->graphicConfig.resolution;
    viewSize = screen;
    if (drawManager != nullptr) {
        if (viewSurface != 0) drawManager->DeleteSurface(viewSurface);
        viewSurface = drawManager->CreateSurface(
            static_cast<uint16_t>(screen.x), static_cast<uint16_t>(screen.y), kViewSurfaceFlags);
    }
    if (cameraTarget.x != -1.0f) cameraTarget = ComputeCameraOrigin(travelEnd);
    // The new surface holds no background yet: the next frame draws it.
    backgroundValid = 0;
    cameraPosition = ComputeCameraOrigin(VCGeoPoint2D(cameraPosition.x + screen.x * 0.5f / zoom,
                                                      cameraPosition.y + screen.y * 0.5f / zoom));
    shadowPools->Initialize(profile->shadowOption, screen.x, screen.y);
    return true;
}

void MWEngine::UpdateCamera(GameInput& input)
{
    // A dialogue on screen or about to open holds the camera.
    if (!dialogue.IsIdle()) return;

    if (textBrowseMode[0] != 0) {
        uint16_t& index = textBrowseIndex[0];
        const int32_t count = dialogue.firstTextCount;
        if (input.scrollLeft != 0) index = BrowseStep(index, count, false, 0, -1);
        if (input.scrollRight != 0) index = BrowseStep(index, count, true, 0, -1);
        return;
    }
    if (textBrowseMode[1] != 0) {
        uint16_t& index = textBrowseIndex[1];
        const auto count = static_cast<int32_t>(dialogue.secondTextIds.size());
        const int32_t skip = dialogue.currentEntry;
        if (input.scrollLeft != 0) index = BrowseStep(index, count, false, 1, skip);
        if (input.scrollRight != 0) index = BrowseStep(index, count, true, 1, skip);
        return;
    }

    if (!beacon.humans.empty() && input.cycleBeacon != 0) {
        input.cycleBeacon = 0;
        viewConeElement = input.modifierHeld != 0 ? beacon.PreviousElement() : beacon.NextElement();
        CenterCameraOnElement(viewConeElement);
        FocusOnElement(viewConeElement);
    }

    if (followFlag != 0 && trackedElement != nullptr &&
        MWElementKind::IsNPC(trackedElement->kind) && IsDeadOrStunned(*trackedElement)) {
        followFlag = 0;
        trackedElement = nullptr;
    }

    const bool scrolling = input.scrollUp != 0 || input.scrollDown != 0 || input.scrollRight != 0 ||
                           input.scrollLeft != 0;
    const bool zooming = input.zoomIn != 0 || input.zoomOut != 0;
    if (trackedElement != nullptr && followFlag != 0 && !scrolling && !zooming) {
        const MWSprite& sprite = *trackedElement->sprite;
        const VCGeoPoint2D at = trackedElement->GetPosition();
        auto screenOf = [&](float x, float y) {
            return VCGeoPoint2D((x - cameraPosition.x) * zoom, (y - cameraPosition.y) * zoom);
        };
        if (followCountdown == 0) {
            VCGeoPoint2D offset = screenOf(at.x, at.y);
            offset = VCGeoPoint2D(offset.x - followAnchor.x, offset.y - followAnchor.y);
            // A sprite that does not move has no velocity.
            const VCGeoVector2D v(sprite.velocity.x, sprite.velocity.y);
            VCGeoPoint2D next = screenOf(at.x + v.x, at.y + v.y);
            next = VCGeoPoint2D(next.x - followAnchor.x, next.y - followAnchor.y);
            if (v.x != 0.0f || v.y != 0.0f) {
                // An axis on which the element walks towards its anchor by itself needs no help.
                if (std::fabs(offset.x) > std::fabs(next.x)) offset.x = 0.0f;
                if (std::fabs(offset.y) > std::fabs(next.y)) offset.y = 0.0f;
                if (std::fabs(offset.x) >= 1.0f || std::fabs(offset.y) >= 1.0f) {
                    followCountdown = kFollowPeriod;
                    const float step = trackedElement->GetFrameStep();
                    for (float* axis : {&offset.x, &offset.y})
                        if (std::fabs(*axis) > 1.0f) *axis = std::copysign(step, *axis);
                }
            } else {
                offset = VCGeoPoint2D(offset.x / 30.0f, offset.y / 30.0f);
                followCountdown = kFollowPeriod;
            }
            followStep = VCGeoPoint2D(std::floor(offset.x), std::floor(offset.y));
            if (followCountdown == 0) {
                viewRequest = kViewUnchanged;
                return;
            }
        }
        --followCountdown;
        cameraMove = followStep;
        const VCGeoPoint2D shown = screenOf(at.x, at.y);
        if (std::floor(followAnchor.x) == std::floor(shown.x)) cameraMove.x = 0.0f;
        if (std::floor(followAnchor.y) == std::floor(shown.y)) cameraMove.y = 0.0f;
        if (ClampCameraToLevel() || cameraMove.x != 0.0f || cameraMove.y != 0.0f) {
            viewRequest = kViewScroll;
            return;
        }
    }

    // The player took over.
    if (followFlag != 0 && (scrolling || zooming)) followFlag = 0;

    // The last request has not been drawn yet.
    if (viewRequest != kViewUnchanged) return;

    if (targetZoom != kNoZoom && targetZoom != zoom) {
        input.zoomIn = input.zoomOut = 0;
        if (transitionRunning == 0) (targetZoom > zoom ? input.zoomIn : input.zoomOut) = 1;
    } else if (targetZoom == zoom) {
        targetZoom = kNoZoom;
    }

    if (cameraTarget.x != -1.0f) {
        bool clampOk = true;
        if (cameraTarget != cameraPosition) {
            const VCGeoVector2D d(cameraTarget.x - cameraPosition.x,
                                  cameraTarget.y - cameraPosition.y);
            const float distance = std::sqrt(d.x * d.x + d.y * d.y);
            const float speed = travelDuration != 0 ? float(travelDuration) : cameraSpeed;
            VCGeoVector2D move(d.x / distance * speed, d.y / distance * speed);
            if (std::sqrt(move.x * move.x + move.y * move.y) > distance) move = d;
            cameraMove = VCGeoPoint2D(std::trunc(move.x), std::trunc(move.y));
            // A fixed speed too slow for a whole pixel on either axis still creeps on, one
            // pixel per axis, never past the target.
            if (travelDuration != 0 && cameraMove.x == 0.0f && cameraMove.y == 0.0f) {
                cameraMove.x = std::clamp(d.x, -1.0f, 1.0f);
                cameraMove.y = std::clamp(d.y, -1.0f, 1.0f);
            }
            clampOk = ClampCameraToLevel();
            if (clampOk) {
                travelRampIndex = cameraSpeed == kRampStart
                                      ? 0
                                      : std::min<uint16_t>(travelRampIndex + 1, kLastScrollIndex);
                cameraSpeed = ScrollSpeed(kVertical, travelRampIndex) + kRampBonus;
                if (cameraMove.x != 0.0f || cameraMove.y != 0.0f) {
                    viewRequest = kViewScroll;
                    return;
                }
            }
        }
        if (cameraTarget == cameraPosition || !clampOk) {
            cameraTarget = VCGeoPoint2D(-1.0f, -1.0f);
            backgroundValid = 0;
            cameraSpeed = kRampStart;
            ReleaseTravelStep();
        }
    }

    if (viewState.zoomPending[kZoomIn] != 0 || viewState.zoomPending[kZoomOut] != 0) {
        viewRequest = transitionRunning != 0 ? kViewZoomStep : kViewZoomStart;
        return;
    }
    const bool standing =
        viewState.scrollIndex[kHorizontal] == 0 && viewState.scrollIndex[kVertical] == 0;
    if (input.zoomIn != 0 || deferredZoom[kZoomIn] != 0) {
        deferredZoom[kZoomIn] = 0;
        if (standing) {
            if (viewState.zoomStep < kLastZoomIndex) {
                viewState.zoomPending[kZoomIn] = 1;
                ++viewState.zoomStep;
                viewRequest = kViewZoomStart;
            } else {
                viewRequest = kViewUnchanged;
            }
            return;
        }
        deferredZoom[kZoomIn] = 1;
    }
    if (input.zoomOut != 0 || deferredZoom[kZoomOut] != 0) {
        deferredZoom[kZoomOut] = 0;
        if (standing) {
            if (viewState.zoomStep > 0) {
                viewState.zoomPending[kZoomOut] = 1;
                --viewState.zoomStep;
                viewRequest = kViewZoomStart;
            } else {
                viewRequest = kViewUnchanged;
            }
            return;
        }
        deferredZoom[kZoomOut] = 1;
    }

    if (!scrolling && standing) {
        viewRequest = kViewUnchanged;
        return;
    }
    uint16_t& across = viewState.scrollIndex[kHorizontal];
    uint16_t& down = viewState.scrollIndex[kVertical];
    if (input.scrollLeft == 0 && input.scrollRight == 0 && across > 0) --across;
    if (input.scrollUp == 0 && input.scrollDown == 0 && down > 0) --down;
    // Pressing towards the other side first turns the scroll round: one still frame.
    auto press = [&](uint32_t axis, bool backwards) {
        uint16_t& index = viewState.scrollIndex[axis];
        uint8_t& direction = viewState.scrollBackwards[axis];
        if ((direction != 0) != backwards) {
            index = 0;
            direction = backwards ? 1 : 0;
        } else {
            index = std::min<uint16_t>(index + 1, kLastScrollIndex);
        }
    };
    if (input.scrollLeft != 0) press(kHorizontal, true);
    if (input.scrollRight != 0) press(kHorizontal, false);
    if (input.scrollUp != 0) press(kVertical, true);
    if (input.scrollDown != 0) press(kVertical, false);
    if (across == 0 && down == 0) {
        viewRequest = kViewUnchanged;
        return;
    }
    cameraMove =
        VCGeoPoint2D(ScrollSpeed(kHorizontal, across) / zoom, ScrollSpeed(kVertical, down) / zoom);
    if (viewState.scrollBackwards[kHorizontal] != 0) cameraMove.x = -cameraMove.x;
    if (viewState.scrollBackwards[kVertical] != 0) cameraMove.y = -cameraMove.y;
    if (std::fabs(cameraMove.x) > viewSize.x / zoom ||
        std::fabs(cameraMove.y) > viewSize.y / zoom) {
        across = down = 0;
        ClampCameraToLevel();
        viewRequest = kViewRedraw;
        return;
    }
    ClampCameraToLevel();
    viewRequest = kViewScroll;
}

// ---------------------------------------------------------------------------------------------
// Frame drawing.

namespace {

// Type code of effect elements; those at height 0 lie on the ground under everything.
constexpr uint16_t kEffectTypeCode = 0x1001;
// Draw flag of a highlighted player character.
constexpr uint32_t kHighlightDrawFlag = 0x80000000u;
// Tooltip icons still to draw after the last element.
constexpr float kLastIconDepth = 1000000.0f;
constexpr int32_t kLastIconLayer = 1000;
// The interface texts of the saved and loaded messages.
constexpr uint32_t kInterfaceTexts = 202;
constexpr uint32_t kSavedText = 151;
constexpr uint32_t kLoadedText = 152;
// A text-id list entry that does not exist.
constexpr uint32_t kNoText = 0xFFFFFFFFu;

bool IsBuilding(const MWSector* sector)
{
    return sector != nullptr && (sector->kindBits & MWSector::KindBuilding) != 0;
}

bool IsPlayerCharacter(const MWElement& element) { return (element.kind & 0xF) == 0xF; }

bool IsGroundEffect(const MWElement& element)
{
    return element.typeCode == kEffectTypeCode && element.sprite != nullptr &&
           element.sprite->worldPoint.z == 0.0f;
}

// The part of an axis-aligned segment from a to b (a <= b) inside [low, high]; false when none.
bool ClipSpan(float& a, float& b, float low, float high)
{
    if (a > b) std::swap(a, b);
    a = std::max(a, low);
    b = std::min(b, high);
    return a <= b;
}

} // namespace

VCGeoBoundingBox2D MWEngine::VisibleBox() const
{
    const VCGeoVector2D map = MapArea();
    return VCGeoBoundingBox2D(cameraPosition.x, cameraPosition.y, cameraPosition.x + map.x / zoom,
                              cameraPosition.y + map.y / zoom);
}

bool MWEngine::FrameBlitTo(VCSurfaceId source, const VCGeoBoundingBox2D* sourceBox,
                           VCSurfaceId destination, const VCGeoBoundingBox2D* destinationBox)
{
    const bool done = drawManager != nullptr &&
                      drawManager->Blit(source, sourceBox, destination, destinationBox, 0);
    if (frameBlitLog != nullptr) {
        FrameBlit blit;
        blit.source = source;
        if (sourceBox != nullptr) blit.sourceBox = *sourceBox;
        blit.destination = destination;
        if (destinationBox != nullptr) blit.destinationBox = *destinationBox;
        blit.done = done;
        frameBlitLog->push_back(blit);
    }
    return done;
}

bool MWEngine::DrawBackground(VCSurfaceId surface)
{
    const VCGeoVector2D map = MapArea();
    const VCGeoBoundingBox2D from = VisibleBox();
    const VCGeoBoundingBox2D to(0.0f, 0.0f, map.x, map.y);
    FrameBlitTo(backgroundSurface, &from, surface, &to);
    return true;
}

void MWEngine::DrawFrame(GameInput& input)
{
    ++framesDrawn;
    if (backgroundValid == 0) viewRequest = kViewRedraw;
    // A lightning frame replaces the whole frame and leaves the request to the next one.
    if (stormOn != 0 && viewRequest != kViewZoomStart && viewRequest != kViewZoomStep &&
        IsFlashFrame()) {
        DrawLightningFrame(input);
        return;
    }

    bool drawn = true;
    switch (viewRequest) {
    case kViewScroll:
        cameraMove.x = std::floor(cameraMove.x);
        cameraMove.y = std::floor(cameraMove.y);
        PlaceCamera(VCGeoPoint2D(cameraPosition.x + cameraMove.x, cameraPosition.y + cameraMove.y));
        [[fallthrough]];
    case kViewRedraw:
        DrawBackground(viewSurface);
        backgroundValid = FrameBlitTo(viewSurface, nullptr, VCScreenSurfaceId, nullptr) ? 1 : 0;
        break;
    case kViewUnchanged:
        FrameBlitTo(viewSurface, nullptr, VCScreenSurfaceId, nullptr);
        backgroundValid = 1;
        break;
    case kViewZoomStart:
        StartZoom(input);
        StepZoom(input);
        drawn = false;
        break;
    case kViewZoomStep:
        StepZoom(input);
        drawn = false;
        break;
    default:
        backgroundValid = 0;
        drawn = false;
        break;
    }
    if (drawn) {
        previousCamera = cameraPosition;
        savedZoom = zoom;
        DrawWorld(VCScreenSurfaceId, input);
    }

    if (sound != nullptr) {
        const VCGeoVector2D map = MapArea();
        sound->SetListener(VCGeoPoint2D(cameraPosition.x + map.x * 0.5f / zoom,
                                        cameraPosition.y + map.y * 0.5f / zoom),
                           zoom);
    }
    DrawMarkedBox();
    if (stormOn != 0 && !IsFlashFrame()) DrawRain();
    DrawTextLayer();
    viewRequest = kViewUnchanged;
}

void MWEngine::StartZoom(GameInput& input)
{
    const VCGeoVector2D map = MapArea();
    const float oldZoom = zoom;
    const float newZoom = viewState.zoomLevels[std::min<size_t>(viewState.zoomStep, 2)];
    // The pointer may lie on the strip under the head-up display: the zoom point is taken
    // inside the map area, else a zoom in would show rows below the level.
    const float mouseX = std::clamp(input.mousePoint.x, 0.0f, map.x);
    const float mouseY = std::clamp(input.mousePoint.y, 0.0f, map.y);
    const VCGeoVector2D s((map.x * 0.5f - mouseX) / oldZoom, (map.y * 0.5f - mouseY) / oldZoom);
    const uint16_t width = static_cast<uint16_t>(viewSize.x);
    const uint16_t height = static_cast<uint16_t>(viewSize.y);
    VCSurfaceId& surfaceA = viewState.fadeSurfaces[kSurfaceA];
    VCSurfaceId& surfaceB = viewState.fadeSurfaces[kSurfaceB];

    if (viewState.zoomPending[0] != 0) {
        // A: the picture as it stands; B: the view surface, with the new background.
        surfaceA = drawManager != nullptr
                       ? drawManager->CreateSurface(width, height, kViewSurfaceFlags)
                       : VCInvalidSurfaceId;
        surfaceB = viewSurface;
        DrawBackground(surfaceA);
        DrawWorld(surfaceA, input);
        PlaceCamera(VCGeoPoint2D(cameraPosition.x + map.x / (2.0f * oldZoom),
                                 cameraPosition.y + map.y / (2.0f * oldZoom)));
        zoom = newZoom;
        cameraPosition.x = std::floor(cameraPosition.x - map.x / (2.0f * newZoom) - s.x * 0.5f);
        cameraPosition.y = std::floor(cameraPosition.y - map.y / (2.0f * newZoom) - s.y * 0.5f);
        zoomPointOffset = VCGeoVector2D(s.x * 0.5f, s.y * 0.5f);
        DrawBackground(viewSurface);
    } else {
        VCGeoPoint2D f(cameraPosition.x + map.x / (2.0f * oldZoom) - map.x / (2.0f * newZoom) + s.x,
                       cameraPosition.y + map.y / (2.0f * oldZoom) - map.y / (2.0f * newZoom) +
                           s.y);
        zoom = newZoom;
        zoomPointOffset = s;
        clampRemainder = VCGeoVector2D(0.0f, 0.0f);
        const float extentX = map.x / newZoom;
        const float extentY = map.y / newZoom;
        if (f.x < 0.0f) {
            clampRemainder.x = f.x;
            f.x = 0.0f;
        }
        if (f.y < 0.0f) {
            clampRemainder.y = f.y;
            f.y = 0.0f;
        }
        if (f.x + extentX >= levelSize.x) {
            clampRemainder.x = f.x + extentX - levelSize.x;
            f.x = levelSize.x - extentX;
        }
        if (f.y + extentY >= levelSize.y) {
            clampRemainder.y = f.y + extentY - levelSize.y;
            f.y = levelSize.y - extentY;
        }
        f.Floor();
        PlaceCamera(f);
        // A: the view surface, which gets the world; B: a clean copy of the new background.
        surfaceA = viewSurface;
        surfaceB = drawManager != nullptr
                       ? drawManager->CreateSurface(width, height, kViewSurfaceFlags)
                       : VCInvalidSurfaceId;
        DrawBackground(viewSurface);
        FrameBlitTo(viewSurface, nullptr, surfaceB, nullptr);
        DrawWorld(viewSurface, input);
    }
    if (zoom == targetZoom) targetZoom = -1.0f;
    transitionStep = 0;
    transitionStepCount = kZoomSteps;
    transitionRunning = 1;
}

void MWEngine::StepZoom(GameInput& input)
{
    const bool zoomingIn = viewState.zoomPending[0] != 0;
    if (!zoomingIn && viewState.zoomPending[1] == 0) {
        // Nothing to carry on: the transition was ended elsewhere.
        transitionRunning = 0;
        backgroundValid = 0;
        return;
    }
    const VCGeoVector2D map = MapArea();
    const float k = static_cast<float>(transitionStep);
    const VCSurfaceId surfaceA = viewState.fadeSurfaces[kSurfaceA];
    const VCSurfaceId surfaceB = viewState.fadeSurfaces[kSurfaceB];
    float t = 0.0f;
    VCGeoPoint2D corner;
    if (zoomingIn) {
        const float oldZoom = zoom * 0.5f;
        const VCGeoVector2D s(zoomPointOffset.x * 2.0f, zoomPointOffset.y * 2.0f);
        t = ((8.0f - k) + k * 0.5f) / 8.0f;
        corner = VCGeoPoint2D(map.x * (1.0f - t) * 0.5f - s.x * (1.0f - t) * oldZoom,
                              map.y * (1.0f - t) * 0.5f - s.y * (1.0f - t) * oldZoom);
    } else {
        const float oldZoom = zoom * 2.0f;
        const VCGeoVector2D& s = zoomPointOffset;
        t = ((8.0f - k) * 0.5f + k) / 8.0f;
        corner = VCGeoPoint2D(
            map.x * (1.0f - t) * 0.5f + (clampRemainder.x - s.x) * (1.0f - t) * oldZoom,
            map.y * (1.0f - t) * 0.5f + (clampRemainder.y - s.y) * (1.0f - t) * oldZoom);
    }
    const VCGeoBoundingBox2D from(corner.x, corner.y, corner.x + map.x * t, corner.y + map.y * t);
    const VCGeoBoundingBox2D to(0.0f, 0.0f, map.x, map.y);
    FrameBlitTo(surfaceA, &from, VCScreenSurfaceId, &to);

    ++transitionStep;
    if (transitionStep != transitionStepCount) return;

    transitionRunning = 0;
    FrameBlitTo(surfaceB, nullptr, VCScreenSurfaceId, nullptr);
    if (zoomingIn) {
        if (drawManager != nullptr) drawManager->DeleteSurface(surfaceA);
        viewState.zoomPending[0] = 0;
        backgroundValid = 1;
    } else {
        if (drawManager != nullptr) drawManager->DeleteSurface(surfaceB);
        viewState.zoomPending[1] = 0;
        backgroundValid = 0;
    }
    viewState.fadeSurfaces = {};
    DrawWorld(VCScreenSurfaceId, input);
    previousCamera = cameraPosition;
    savedZoom = zoom;
}

void MWEngine::DrawWorld(VCSurfaceId target, GameInput& input)
{
    const VCGeoBoundingBox2D box = VisibleBox();
    const int32_t surface = static_cast<int32_t>(target);

    if (grid.PollMaskChanges() && !elementList.empty())
        for (MWElement* element : elementList) element->RefreshMaskSector();

    if (MWDrawManager* shapes = MWDrawManager::Instance())
        shapes->SetUp(target, zoom,
                      VCGeoBoundingBox2D(cameraPosition.x, cameraPosition.y,
                                         cameraPosition.x + (viewSize.x - 1.0f) / zoom,
                                         cameraPosition.y + (viewSize.y - 39.0f) / zoom));
    titBits.PrepareDrawOrder();

    for (MWElement* element : elementList)
        if (IsGroundEffect(*element))
            DispatchElementEvents(element->Draw(surface, zoom, box, 0, 0));

    if (auto* npc = dynamic_cast<MWElementActorNPC*>(viewConeElement))
        npc->DrawViewCone(box, zoom, target);

    bool ridesHorse = false;
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        MWElementActorPC* member = *selection.GetAt(static_cast<int32_t>(i));
        if (member == nullptr || member->sprite == nullptr) continue;
        const MWSprite& sprite = *member->sprite;
        if (sprite.posture == MWPositionInterface::kPostureMounted) ridesHorse = true;
        // Inside a building the mark would be hidden: its doors light up instead.
        auto* area = dynamic_cast<MWSectorMotionArea*>(sprite.motionArea);
        if (area != nullptr && (area->kindBits & MWSector::KindBuilding) != 0)
            area->DrawOpenDoors();
        else if (sprite.posture != MWPositionInterface::kPostureLyingNoPathBox)
            selectionMark.Draw(target, zoom, box, sprite.GetPosition(), sprite.displayLayer, 0);
    }

    if (input.modifierHeld != 0)
        DrawZoneHighlight(box, zoom);
    else
        DrawHoverHighlight();

    if (input.actionMode == 0 && ridesHorse && cursorId == kDefaultCursor)
        parkingAttendant.DrawPlaceAt(target, zoom, box,
                                     VCGeoPoint2D(cameraPosition.x + input.mousePoint.x / zoom,
                                                  cameraPosition.y + input.mousePoint.y / zoom));

    groundMarks.UpdateAndDraw(target, zoom, box);
    powderMarks.Draw(target, zoom, box);

    bool beaconDrawn = false;
    for (MWElement* element : elementList) {
        if (IsGroundEffect(*element)) continue;
        const MWSprite& sprite = *element->sprite;
        titBits.DrawUpTo(sprite.depth, sprite.displayLayer);
        if (!beaconDrawn && beacon.GetDepth() < sprite.depth) {
            beaconDrawn = true;
            if (MWElement* next = beacon.UpdateAndDraw(target, zoom, box, elementList))
                viewConeElement = next;
        }
        uint32_t flags = 0;
        if (IsPlayerCharacter(*element)) {
            if (sprite.highlightRequest != 0) flags = kHighlightDrawFlag;
            for (uint32_t i = 0; i < selection.GetCount() && flags == 0; ++i)
                if (*selection.GetAt(static_cast<int32_t>(i)) == element)
                    flags = kHighlightDrawFlag;
        }
        DispatchElementEvents(element->Draw(surface, zoom, box, 0, flags));
    }

    for (MWElementMobile* mobile : mobileList) mobile->RefreshWaggonBuildings();
    titBits.DrawUpTo(kLastIconDepth, kLastIconLayer);
    if (!beaconDrawn) beacon.UpdateAndDraw(target, zoom, box, elementList);
    for (uint32_t i = 0; i < selection.GetCount(); ++i)
        if (MWElementActorPC* member = *selection.GetAt(static_cast<int32_t>(i)))
            member->DrawVisibilityHighlight(box, zoom);
    if (plannedPreviewOn != 0) DrawPlannedAction(target, box, zoom);
    if (npcDebug != 0) DrawNpcLinks(box, zoom);
    if (eventLogSwitch != 0) DrawEventLog(box, zoom);
    for (MWPatch* patch : grid.GetPatchTable())
        if (patch != nullptr) patch->highlight = 0;

    // Shot traces: a short black dash on the screen at each point of this frame.
    for (const MWVector3D& point : shotTraces) {
        const VCGeoPoint2D ground(point.x, point.y - point.z);
        if (!box.Contains(ground) || drawManager == nullptr) continue;
        const float x = zoom * (point.x - cameraPosition.x);
        const float y = zoom * (point.y - point.z - cameraPosition.y);
        drawManager->DrawLine(VCScreenSurfaceId, VCGeoPoint2D(x - 1.0f, y),
                              VCGeoPoint2D(x + 1.0f, y), 0);
    }
    shotTraces = std::move(nextShotTraces);
    nextShotTraces.clear();

    if (npcDebug != 0) DrawNpcBoxes(box, zoom);
    if (obstacleDisplay != 0) DrawObstacleOutlines(target, box, zoom, 2, 0xFFFF);
    DrawPathErrors(target, box, zoom);
    if (debugTraceSwitch != 0) DrawDebugTraces(target, box, zoom);
}

void MWEngine::DrawHoverHighlight()
{
    MWSector* hovered = hoveredSector >= 0 && hoveredSector <= 0xFFFF
                            ? grid.GetSector(static_cast<uint16_t>(hoveredSector))
                            : nullptr;
    if (hovered != nullptr && (hovered->kindBits & MWSector::KindDoor) != 0) {
        auto* door = dynamic_cast<MWSectorDoor*>(hovered);
        MWConnection* connection = door != nullptr ? door->connection : nullptr;
        if (connection != nullptr && (connection->kind == MWConnection::KindBuilding ||
                                      connection->kind == MWConnection::KindBuildingNoCivilians)) {
            // A building door: the doors of the building it leads into or out of.
            if (IsBuilding(connection->sideB))
                connection->sideB->DrawOpenDoors();
            else if (IsBuilding(connection->sideA))
                connection->sideA->DrawOpenDoors();
        } else {
            hovered->DrawFilled(MWSector::kDoorColour, MWSector::kDoorValue, 0);
        }
    }
    if (hoveredPatch == nullptr) return;
    hoveredPatch->highlight = 1;
    if (MWConnection* connection = hoveredPatch->door) {
        MWSectorMotionArea* other =
            connection->sideB == hovered ? connection->sideA : connection->sideB;
        if (other != nullptr) other->DrawOpenDoors();
    }
}

void MWEngine::AddShotTrace(const MWVector3D& point, bool nextFrame)
{
    (nextFrame ? nextShotTraces : shotTraces).push_back(point);
}

void MWEngine::SetMarkedBox(const VCGeoPoint2D& first, const VCGeoPoint2D& second, uint16_t colour)
{
    markedBox =
        VCGeoBoundingBox2D(VCGeoPoint2D(std::min(first.x, second.x), std::min(first.y, second.y)),
                           VCGeoPoint2D(std::max(first.x, second.x), std::max(first.y, second.y)));
    markedBoxValue = colour;
    markedBoxShown = 1;
}

void MWEngine::DrawMarkedBox()
{
    if (markedBoxShown == 0 || drawManager == nullptr) return;
    const float x0 = markedBox.min.x, y0 = markedBox.min.y;
    const float x1 = markedBox.max.x, y1 = markedBox.max.y;
    // Top, right, bottom, left; each edge clipped to the view.
    const VCGeoPoint2D edges[4][2] = {
        {{x0, y0}, {x1, y0}}, {{x1, y0}, {x1, y1}}, {{x1, y1}, {x0, y1}}, {{x0, y1}, {x0, y0}}};
    for (const auto& edge : edges) {
        VCGeoPoint2D a = edge[0], b = edge[1];
        bool inside = true;
        if (a.y == b.y) {
            inside = a.y >= 0.0f && a.y <= viewSize.y && ClipSpan(a.x, b.x, 0.0f, viewSize.x);
        } else {
            inside = a.x >= 0.0f && a.x <= viewSize.x && ClipSpan(a.y, b.y, 0.0f, viewSize.y);
        }
        if (inside) drawManager->DrawLine(VCScreenSurfaceId, a, b, markedBoxValue);
    }
}

void MWEngine::DrawTextLayer()
{
    VCFontRenderer* renderer = titBits.GetFontRenderer();
    VCResourceManager* resources =
        resourceManager != nullptr ? resourceManager : VCResourceManager::gInstance;
    const float lineHeight = static_cast<float>(titBits.GetLineHeight());
    auto note = [&](uint32_t textId, const std::u16string& text, uint32_t resource) {
        if (frameTextLog != nullptr) frameTextLog->push_back({textId, text, resource});
    };
    auto show = [&](uint32_t textId, const std::u16string& text, const VCGeoBoundingBox2D& box,
                    uint32_t resource = 0) {
        note(textId, text, resource);
        if (renderer != nullptr && !text.empty())
            renderer->DrawTextInBox(text, VCScreenSurfaceId, box, 1, 0);
    };
    // A box above the head-up display, as many lines high as the text needs.
    auto showInTextBox = [&](uint32_t textId, const std::u16string& text, uint32_t resource) {
        const float inner = viewSize.x - 160.0f;
        const int32_t width = renderer != nullptr ? renderer->MeasureText(text) : 0;
        const float lines =
            inner > 0.0f ? std::ceil(static_cast<float>(width) * 1.2f / inner) : 1.0f;
        show(textId, text,
             VCGeoBoundingBox2D(80.0f, viewSize.y - 82.0f - lines * lineHeight, viewSize.x - 80.0f,
                                viewSize.y - 82.0f),
             resource);
    };
    // The browsers' page number at the top of the screen.
    auto showItem = [&](uint16_t index) {
        char narrow[12];
        std::snprintf(narrow, sizeof narrow, "Item %d", static_cast<int>(index));
        const std::u16string text(narrow, narrow + std::strlen(narrow));
        note(0, text, 0);
        if (renderer != nullptr)
            renderer->DrawText(text, VCScreenSurfaceId, VCGeoPoint2D(viewSize.x * 0.5f, 0.0f));
    };
    auto fetch = [&](uint32_t resource, uint32_t textId) {
        std::u16string text;
        if (resources != nullptr) resources->GetText(resource, textId, text);
        return text;
    };

    if (textBrowseMode[1] != 0) {
        // A page of the second list under its title entry; the entries the list lacks are -1
        // and show nothing.
        const uint16_t index = textBrowseIndex[1];
        const std::vector<uint32_t>& ids = dialogue.secondTextIds;
        const uint32_t resource = dialogue.secondTextResource;
        auto entry = [&](size_t at) { return at < ids.size() ? ids[at] : kNoText; };
        showItem(index);
        const uint32_t titleId = entry(index < dialogue.currentEntry ? 0 : dialogue.currentEntry);
        if (titleId != kNoText) {
            const std::u16string title = fetch(resource, titleId);
            note(titleId, title, resource);
            if (renderer != nullptr && !title.empty()) {
                const float width = static_cast<float>(renderer->MeasureText(title));
                renderer->DrawText(title, VCScreenSurfaceId,
                                   VCGeoPoint2D((viewSize.x - width) * 0.5f, 240.0f));
            }
        }
        const uint32_t pageId = entry(index);
        if (pageId != kNoText)
            show(pageId, fetch(resource, pageId),
                 VCGeoBoundingBox2D(160.0f, 280.0f, viewSize.x - 160.0f, 440.0f), resource);
    }
    if (textBrowseMode[0] != 0) {
        const uint16_t index = textBrowseIndex[0];
        showInTextBox(index, fetch(dialogue.firstTextResource, index), dialogue.firstTextResource);
        showItem(index);
    } else if (scriptTextShown != 0) {
        showInTextBox(0, scriptText, 0);
    }

    if (savedNotice != 0 || loadedNotice != 0) {
        const uint32_t textId = savedNotice != 0 ? kSavedText : kLoadedText;
        std::u16string text;
        if (resources != nullptr) resources->GetText(kInterfaceTexts, textId, text);
        show(textId, text,
             VCGeoBoundingBox2D(80.0f, viewSize.y - 82.0f, viewSize.x - 80.0f,
                                viewSize.y - 82.0f + lineHeight));
        if (noticeCountdown > 0) --noticeCountdown;
        if (noticeCountdown == 0) savedNotice = loadedNotice = 0;
    }
}

bool MWEngine::RenderWholeLevel(VCPicture& picture, GameInput& input)
{
    if (drawManager == nullptr) return true;
    const VCGeoVector2D map = MapArea();
    const VCSurfaceId level = drawManager->CreateSurface(static_cast<uint16_t>(levelSize.x),
                                                         static_cast<uint16_t>(levelSize.y), 0);
    const VCGeoPoint2D savedOrigin = cameraPosition;
    const float zoomBefore = zoom;
    zoom = 1.0f;
    const VCGeoBoundingBox2D mapArea(0.0f, 0.0f, map.x, map.y);
    for (float y = 0.0f; y < levelSize.y; y += map.y) {
        for (float x = 0.0f; x < levelSize.x; x += viewSize.x) {
            VCGeoPoint2D origin(x, y);
            ClampCamera(origin);
            cameraPosition = origin;
            backgroundValid = 0;
            DrawFrame(input);
            const VCGeoBoundingBox2D at(origin.x, origin.y, origin.x + map.x, origin.y + map.y);
            FrameBlitTo(VCScreenSurfaceId, &mapArea, level, &at);
        }
    }
    cameraPosition = savedOrigin;
    zoom = zoomBefore;
    backgroundValid = 0;
    picture.GrabSurface(*drawManager, level);
    drawManager->DeleteSurface(level);
    return true;
}
