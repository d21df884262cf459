// MWEngine: the level load, both passes over the level file, and the engine's own hunk readers.
#include "World/MWEngine.h"

#include <algorithm>

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "Common/GameSettings.h"
#include "Common/MWGraphicConfig.h"
#include "Common/MWProfileView.h"
#include "Common/MWRecordReader.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementCells.h"
#include "Elements/MWElementFXMasked.h"
#include "Elements/MWElementFactory.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWElementTypeCode.h"
#include "Elements/MWSprite.h"
#include "Elements/ViewConeColourTables.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptStringTable.h"
#include "Sound/MWSound.h"
#include "UI/MWLoadingScreen.h"
#include "UI/MWMinimap.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFileName.h"
#include "VCLIBNG/Picture/VCPicture.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "View/MWShadowPolygon.h"
#include "World/MWEngineShared.h"
#include "World/MWLine.h"
#include "World/MWPatch.h"
#include "World/MWSector.h"
#include "World/MWSectorRailroad.h"

#include <algorithm>
#include <cstring>

using MWEngineShared::ReadF32;
using MWEngineShared::ReadI16;
using MWEngineShared::ReadU16;
using MWEngineShared::ReadU32;
using MWEngineShared::ReadU8;
using MWEngineShared::Report;

namespace {

// The big gun's sprite, as a loaded sprite keeps its name: with the sprite files' extension.
constexpr const char* kMainMobileSprite = "Level10_Big Gattling.mwf";

// Versions of the engine's own hunks.
constexpr uint32_t kBackgroundVersion = 4;
// A file whose version differs is reported by ReadVersion and then read with the same layout all
// the same, so raising a number here does not by itself turn older files away.
constexpr uint32_t kElementVersion = 28;
constexpr uint32_t kMiscVersion = 6;
constexpr uint32_t kMobileVersion = 5;
constexpr uint32_t kPatchVersion = 10;
// The background name buffer holds 31 characters and a terminator.
constexpr uint16_t kMaxBackgroundName = 31;
// One grid cell covers 64 pixels. LoadBackgroundHunk cuts the product to a whole number, so a
// picture 1,000 pixels wide makes 15.625, thus 15 cells, and the last 40 pixels add none.
constexpr float kCellsPerPixel = 0.015625f;
// The animation Hollis's item shows from the start.
constexpr uint32_t kItemInHandAnimation = 123;

// Where each known hunk goes.
enum class HunkReader {
    // ReadGridHunk picks the grid's method for these by tag, and the count it returns goes through
    // the same length check as any other reader's.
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

// One row says how ReadHunks treats a tag: step goes to the loading screen as its hint text id,
// progress is added to the bar before the reader runs, and status may be null. The fifth character
// of tag is only the terminator, as the comparisons look at four.
struct HunkKind {
    char tag[5];
    uint16_t step;
    uint8_t progress;
    const char* status;
    HunkReader reader;
};

// The search is linear, so the order of the rows has no effect. ELEM adds no progress here because
// LoadElementHunk hands out its share element by element. A new row marked Grid also needs an
// entry in the table of ReadGridHunk.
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
    // The 10 must agree with the 10.0f that LoadElementHunk divides among its elements; otherwise
    // the bar runs ahead of the total or falls behind it.
    if (std::memcmp(tag, "ELEM", 4) == 0) return 10;
    if (std::memcmp(tag, "FXBK", 4) == 0) return 5;
    return 1;
}

// Tags shorter than four letters are padded with spaces, as in "MAT ", and the padding takes part
// in the comparison. A null result is no error: ReadHunks skips such a hunk.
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
    // These nine tags are the same nine that kHunkKinds sends to the Grid reader, and the two
    // tables have to be kept in step.
    static constexpr GridHunk kGridHunks[] = {
        {"AI  ", &MWFastFindGrid::LoadTacticalHunk}, {"BOND", &MWFastFindGrid::LoadBondHunk},
        {"BUIL", &MWFastFindGrid::LoadBuildingHunk}, {"JUMP", &MWFastFindGrid::LoadJumpHunk},
        {"LIFT", &MWFastFindGrid::LoadLiftHunk},     {"MASK", &MWFastFindGrid::LoadMaskHunk},
        {"MAT ", &MWFastFindGrid::LoadMaterialHunk}, {"SCRP", &MWFastFindGrid::LoadScriptHunk},
        {"SGHT", &MWFastFindGrid::LoadSightHunk},
    };
    for (const GridHunk& hunk : kGridHunks)
        if (std::memcmp(hunk.tag, tag, 4) == 0) return (grid.*hunk.reader)(file);
    // Reached only when a tag is marked Grid in kHunkKinds but has no entry above. The failure
    // value then stands in place of a byte count.
    return MWFastFindGrid::kHunkFailed;
}

// The status line of the load: a diagnostic print that shows nothing.
void ShowStatus(const char*) {}

// Codes the element table names but that create nothing.
bool IsObjectlessCode(uint16_t code) { return MWElementTypeCode::IsKnownWithoutElement(code); }

// The first pass over the level file: the loading screen's total, kept in 16 bits.
uint16_t WeighHunks(VCFile& file, uint64_t size)
{
    uint16_t total = 0;
    // Each hunk is a four-byte tag, a four-byte length and the payload. A hunk at offset 0 with a
    // length of 100 puts the next header at 108. Fewer than eight bytes at the end hold no header
    // and are left alone.
    for (uint64_t at = 0; at + 8 <= size;) {
        char tag[4];
        uint32_t length;
        // A broken header only ends the count. Reporting it is left to ReadHunks, which meets the
        // same bytes on the second pass.
        if (file.Serialize(tag, 4) != 0 || !ReadU32(file, length)) break;
        total = static_cast<uint16_t>(total + ProgressWeight(tag));
        at += 8 + uint64_t(length);
        // The offset is kept in 64 bits, so a huge length cannot wrap round to an earlier place in
        // the file and keep the loop going. The hunk has already been counted by the time its
        // length proves too long.
        if (at > size || file.Seek(static_cast<int32_t>(at), 0) != 0) break;
    }
    return total;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Level load

bool MWEngine::LoadLevel(const std::string& name)
{
    // Emptied before anything can fail, so even a load that returns false leaves no script globals
    // of the previous level behind.
    scriptGlobals.clear();
    scriptGlobalsChanged = 1;
    // Both catalogues are read, so that each reports its own fault; the level's elements take
    // their weapons and profiles from them, so a level without them does not load.
    const bool weaponsLoaded = m_armsTrader.LoadWeaponProfiles();
    const bool profilesLoaded = m_psychoanalyst.LoadProfiles();
    if (!weaponsLoaded || !profilesLoaded) return false;

    const GameSettings& settings = GameSettings::Current();
    levelName = name;
    // The common stem of the level's two files: the state file with .mwd, opened below, and the
    // strings with .stf, which RunPostLoadSteps reads.
    const std::string base = settings.levelsFolder + "\\" + name;
    // Only these two spellings set the flag. The comparison is exact, so a name in capitals such
    // as LEVEL_25 leaves it at 0.
    level25Flag = (name == "Level_25" || name == "level_25") ? 1 : 0;

    VCFile file;
    if (file.Open(base + ".mwd", VCFile::ModeRead) != 0) {
        Report(__LINE__, "Unable to locate state file");
        return false;
    }
    const uint64_t size = file.GetSize();

    MWLoadingScreen::gInstance.Open(WeighHunks(file, size));
    // Weighing leaves the file wherever its last seek or read ended, and ReadHunks starts from the
    // current position, so the rewind has to come between the two passes.
    file.Seek(0, 0);
    frameHolder.PrepareLevel(name, file);

    // The grid's gathers and zone registration read the world's mobiles and actors.
    grid.SetWorldLists(&mobileList, &actorList);

    // The walkers' cell filing is made anew from the loaded level.
    MWElementCells::Forget();
    // On failure the post-load steps are skipped, but what the earlier hunks put in the lists
    // stays there. No rollback is made here.
    if (!ReadHunks(file, size)) return false;
    RunPostLoadSteps(base);
    return true;
}

// The second pass: every hunk to its reader.
bool MWEngine::ReadHunks(VCFile& file, uint64_t size)
{
    while (file.Tell() < size) {
        char tag[5] = {};
        uint32_t length;
        // Stricter than the first pass: a header that cannot be read here fails the whole load
        // instead of ending the loop.
        if (file.Serialize(tag, 4) != 0 || !ReadU32(file, length)) {
            Report(__LINE__, "Inconsistent level file");
            return false;
        }
        const uint64_t payloadStart = file.Tell();
        // The sum is made in 64 bits. In 32 bits a length close to the maximum would wrap to a
        // small number and slip past the test against the file size.
        const uint64_t payloadEnd = payloadStart + length;
        if (payloadEnd > size) {
            Report(__LINE__, "Inconsistent level file");
            return false;
        }
        const HunkKind* kind = FindHunkKind(tag);
        // An unknown tag is reported and stepped over by its length, so a file with extra hunks
        // still loads. The step counted for it in WeighHunks is never added to the bar;
        // RunPostLoadSteps makes that up by setting the bar to its total.
        if (kind == nullptr) {
            Report(__LINE__, "Skipping unknow hunk %s\n", tag);
            file.Seek(static_cast<int32_t>(payloadEnd), 0);
            continue;
        }
        if (kind->reader != HunkReader::Mobiles && kind->status != nullptr)
            ShowStatus(kind->status);
        MWLoadingScreen::gInstance.hintTextId = kind->step;
        MWLoadingScreen::gInstance.done += kind->progress;
        MWLoadingScreen::gInstance.Refresh();
        if (kind->reader == HunkReader::Mobiles) ShowStatus(kind->status);

        // While this is set, PayloadLeft measures against the hunk instead of the whole file,
        // which is how the readers check counts and name lengths before using them.
        m_hunkEnd = static_cast<uint32_t>(payloadEnd);
        // No record of any reader passes the payload's end.
        const MWRecordReader::Limit payloadLimit(m_hunkEnd);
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
            // Checked before the graph's bytes are added, since the sum would no longer equal
            // kHunkFailed and the graph would be read from the wrong place. The break leaves the
            // switch, so the common length check below still runs.
            if (consumed == MWFastFindGrid::kHunkFailed) break;
            consumed += pathFinder->LoadGraph(file);
            pathFinder->SetDrawManager(drawManager);
            pathFinder->SetLog(this);
            break;
        }
        // Back to 0 before the result is judged, so that after a failed hunk, too, PayloadLeft
        // falls back to the end of the file.
        m_hunkEnd = 0;
        // A reader must both report the declared length and leave the file at the payload's
        // end: a count that matches while the file sits elsewhere would misread every later
        // hunk.
        if (consumed != length || file.Tell() != payloadEnd) {
            Report(__LINE__, "Processed and expected length are not matching in hunk %s.(%d != %d)",
                   tag, static_cast<int32_t>(length), static_cast<int32_t>(consumed));
            return false;
        }
    }
    return true;
}

// The steps after the last hunk: door checks, sprites, view-cone pools, the level's strings and
// the script's start.
void MWEngine::RunPostLoadSteps(const std::string& base)
{
    const GameSettings& settings = GameSettings::Current();
    // Closes the gap left by hunks that were skipped or whose share was not added in full.
    MWLoadingScreen::gInstance.done = MWLoadingScreen::gInstance.total;
    MWLoadingScreen::gInstance.Refresh();
    // Needs both the mask flag from the MISC hunk and the brannock pointer from the ELEM hunk, so
    // it cannot run until all hunks are read.
    grid.ValidateDoors(maskFlag != 0, brannock);
    // An actor standing in an obstacle is only reported with its ground point. It is neither moved
    // nor removed, and the load goes on.
    for (MWElementActor* actor : actorList)
        if (!grid.IsBoxFree(actor->sprite->GetBoundingBox(), actor->sprite->layer))
            Report(__LINE__, "VERBOTEN : Character lying in an obstacle (%f,%f) !",
                   double(actor->sprite->groundPoint.x), double(actor->sprite->groundPoint.y));
    const MWProfileView* profile = GetActiveProfileView();
    for (MWElement* element : elementList) {
        element->sprite->Update();
        element->sprite->SetDepthNear(nullptr, false);
        if (maskFlag != 0) element->RefreshMaskSector();
        const auto* mobile = dynamic_cast<const MWElementMobile*>(element);
        // The low three bits of kind tell the class of the element. The static_cast relies on them
        // alone, so a class that shares the kMaskedEffect value without deriving from
        // MWElementFXMasked would break it.
        const auto* part = (element->kind & 7) == MWElementKind::kMaskedEffect
                               ? static_cast<const MWElementFXMasked*>(element)
                               : nullptr;
        const bool movingMobile = mobile != nullptr && mobile->moving != 0;
        const bool onMovingMobile =
            part != nullptr && part->owner != nullptr && part->owner->moving != 0;
        // The display layer is not worked out here for a mobile that moves, nor for a masked
        // effect whose owner moves. An effect without an owner is treated like a standing element.
        if (!movingMobile && !onMovingMobile) element->sprite->ComputeDisplayLayer(0);
    }
    shadowPolygon->Initialize(
        profile->GetGraphicConfig().optionByte2 != 0,
        MWShadowPolygon::ScreenSide(profile->GetGraphicConfig().resolution.x),
        MWShadowPolygon::ScreenSide(profile->GetGraphicConfig().resolution.y));
    for (MWElement* element : elementList) element->ApplyGraphicOption(profile->GetGraphicConfig());
    frameHolder.FinishLevel();
    // Fenwu's companion was set by LinkCompanion during the ELEM hunk, so this hand-over has to
    // wait until the hunks are done.
    if (fenwu != nullptr && MWMinimap::Instance() != nullptr)
        MWMinimap::Instance()->companion = fenwu->companion;
    if (brannock != nullptr) CenterOnMember(kBitBrannock);
    // Cleared after the centring on Brannock, so play starts with no focus element whatever was
    // set before.
    focusElement = nullptr;
    // Taken before the script starts, so elements that its opening events may add are not
    // included. Stock templates are not counted either, since they are in carriedItems.
    loadedElementCount = static_cast<uint32_t>(elementList.size());
    // Comes before the initialize and briefing events, so the level's strings are there if the
    // script asks for them at its start.
    LoadScriptStrings(base + ".stf");
    MWLoadingScreen::gInstance.Finish();
    if (settings.scriptOptions == 1) {
        RaiseInitialize(0);
        RaiseBriefing();
    }
    // Runs after the script's start, and also when scripts are switched off, so actors are filed
    // by where they stand at the very end of the load.
    grid.RegisterActorsInScriptSectors();
}

uint32_t MWEngine::PayloadLeft(VCFile& file) const
{
    // Outside a hunk m_hunkEnd is 0 and the file's end is the limit. With an end of 500 and the
    // file at 480 the result is 20; at 510 it is 0, because the unsigned difference would
    // otherwise wrap to a huge number and let every size check pass.
    const uint32_t end = m_hunkEnd != 0 ? m_hunkEnd : file.GetSize();
    const uint32_t at = file.Tell();
    return end > at ? end - at : 0;
}

bool MWEngine::ReadVersion(VCFile& file, uint32_t expected, const char* hunkName)
{
    // The number is kept in the file object, so code that is handed the same file can look it up.
    // False means only that the four bytes could not be read.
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
    // Both limits are tested before the string is made: 31 characters pass and 32 fail, and a
    // shorter name still fails if the payload ends before it does.
    if (nameLength > kMaxBackgroundName || nameLength > PayloadLeft(file)) return kHunkFailed;
    std::string name(nameLength, '\0');
    if (nameLength != 0 && file.Serialize(name.data(), nameLength) != 0) return kHunkFailed;
    // The picture lies in the levels' folder: a name that leads out of it is refused.
    if (!IsPlainFileName(name)) {
        Report(__LINE__, "Background %s is not a plain name", name.c_str());
        return kHunkFailed;
    }

    VCPictureSixteen background;
    // The large picture is a file of its own, found by the name in the hunk, while the minimap
    // further down is stored in the hunk itself.
    if (!background.Load(GameSettings::Current().levelsFolder + "\\" + name + ".mwm"))
        return kHunkFailed;
    const uint16_t width = background.GetWidth();
    const uint16_t height = background.GetHeight();
    // The level's size is kept in pixels and the grid's in cells of 64 pixels. Both come from the
    // picture, so a level without a readable background cannot load.
    levelSize = VCGeoVector2D(width, height);
    if (!grid.SetSize(static_cast<uint16_t>(width * kCellsPerPixel),
                      static_cast<uint16_t>(height * kCellsPerPixel)))
        return kHunkFailed;
    // Without a draw manager no surfaces are made, but the sizes above are still set and the
    // minimap below is still read, so the byte count comes out the same.
    if (drawManager != nullptr) {
        backgroundSurface = drawManager->CreateSurface(width, height, 0);
        background.ConvertTo(VCPicture::kFormatRGB565);
        background.CopyToSurface(*drawManager, backgroundSurface);
    }

    VCPictureSixteen minimap;
    // Must be read even when nothing will draw it: its bytes belong to the payload, and ReadHunks
    // refuses a hunk that leaves the file short of its end.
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
    // Owner indexes in the hunk count from its own first entry, but the list may already hold
    // elements, such as mobiles from an earlier hunk. With 12 entries present, index 3 means slot
    // 15.
    const size_t hunkBase = elementList.size();
    elementList.reserve(elementList.size() + count);
    const uint32_t payloadEnd = file.Tell() + PayloadLeft(file);

    // Four bytes of version and two of count have been read so far.
    uint32_t consumed = 6;
    for (uint16_t index = 0; index < count; ++index) {
        uint16_t code;
        if (!ReadU16(file, code)) return kHunkFailed;
        // Null comes back both for codes nobody knows and for known codes that create nothing.
        // Either one fails the hunk, but only the unknown code is reported.
        MWElement* element = elementFactory->Create(code);
        if (element == nullptr) {
            if (!elementFactory->Knows(code) && !IsObjectlessCode(code))
                Report(__LINE__, "Unknow object in hunk elem index=%d", index);
            return kHunkFailed;
        }
        // The NPC index is a byte: a 257th NPC would share index 0 and drain the deferred
        // events a second time each tick.
        if (npcList.size() > MWElementActorNPC::kMaxNPCs) {
            // The element exists already, so it is put in the list before failing and is not left
            // without a holder.
            elementList.push_back(element);
            Report(__LINE__, "Too many NPCs in hunk elem index=%d, at most %d", index,
                   static_cast<int>(MWElementActorNPC::kMaxNPCs));
            return kHunkFailed;
        }
        // The member pointers are set before the element reads its data, and items later in the
        // hunk are linked through them. An element of another class than its code implies leaves
        // the pointer null.
        switch (code) {
        case 0x0001: brannock = dynamic_cast<MWBrannock*>(element); break;
        case 0x0002: parson = dynamic_cast<MWParson*>(element); break;
        case 0x0003:
            hollis = dynamic_cast<MWHollis*>(element);
            // Hollis gets the address of the engine's own powder marks, the same object in which
            // ExecuteChargeMode stores his charge.
            if (hollis != nullptr) hollis->powderTrails = &powderMarks;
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
        // The length returned by the element leaves out the two-byte type code read above, so it
        // is added here. A wrong sum makes ReadHunks refuse the whole level.
        consumed += 2 + length;
        // An equal share of the weight of 10 that ELEM has in the total: with 40 elements each
        // adds 0.25. The division is reached only when count is at least 1.
        MWLoadingScreen::gInstance.done += 10.0f / count;
        MWLoadingScreen::gInstance.Refresh();
        RegisterScriptActor(element);
        element->typeCode = code;
        // Linking comes after loading because it looks at the active flag and the quantity. It
        // also works only backwards: a member, or the horse of a saddle, must stand earlier in the
        // hunk than the item, or the link is not made.
        if (LinkElement(element, code, hunkBase)) {
            carriedItems.push_back(element);
            m_listChanged.carriedItems = 1;
        } else {
            elementList.push_back(element);
            elementListChanged = 1;
        }
    }
    // Waits until the loop is over, when the six member pointers have their final values.
    RebuildPosseList();
    m_resourceManager = VCResourceManager::gInstance;
    return consumed;
}

namespace {

// These seven codes are the same as the cases of LinkStock. A code added only there would never
// reach it, and one added only here would fall to its default and stay unlinked.
bool IsStockCode(uint16_t code)
{
    switch (code) {
    case 0x1101:
    case 0x1103:
    case 0x1106:
    case 0x1109:
    case 0x110A:
    case 0x110D:
    case 0x110E: return true;
    default: return false;
    }
}

// A stock a member throws or places from: the template goes to the carried items, undrawn
// (true). Without its member or an object nothing is linked.
bool LinkStock(MWEngine& e, MWElementObject* object, uint16_t code, bool inactive, int16_t stock)
{
    // False sends the element to the ordinary element list, so an item of the wrong class is kept
    // in the world instead of being lost.
    if (object == nullptr) return false;
    switch (code) {
    case 0x1101:
        if (e.hollis == nullptr) return false;
        e.hollis->throwTemplate = object;
        e.hollis->throwCount = stock;
        return true;
    case 0x1103:
        if (e.olmedo == nullptr) return false;
        e.olmedo->placeTemplate = object;
        e.olmedo->placeCount = stock;
        return true;
    case 0x1106:
        // Her cards.
        if (e.opal == nullptr) return false;
        e.opal->throwItem = object;
        e.opal->throwItemCount = stock;
        return true;
    case 0x1109:
        // The flask.
        if (e.parson == nullptr) return false;
        e.parson->throwTemplate = object;
        e.parson->throwCount = stock;
        return true;
    case 0x110A:
        if (e.fenwu == nullptr) return false;
        e.fenwu->peanutTemplate = object;
        e.fenwu->peanutCount = stock;
        return true;
    case 0x110D:
        // The one stock that depends on the active flag: an active element of this code stays in
        // the element list, and Olmedo's throwing stock is left as it was. His placing stock has
        // its own code and its own fields.
        if (!inactive || e.olmedo == nullptr) return false;
        e.olmedo->throwTemplate = object;
        e.olmedo->throwCount = stock;
        return true;
    case 0x110E:
        if (e.fenwu == nullptr) return false;
        e.fenwu->luminaDoseTemplate = object;
        e.fenwu->luminaDoseCount = stock;
        return true;
    default: return false;
    }
}

// Only an animal can be Fenwu's companion; anything else stays an ordinary element.
void LinkCompanion(MWEngine& e, MWElement* element)
{
    // Fenwu must have been read before the animal, or it is not linked and stays active.
    if (e.fenwu == nullptr) return;
    if (auto* animal = dynamic_cast<MWElementActorAnimal*>(element)) {
        e.fenwu->companion = animal;
        e.fenwu->companionPresent = 1;
        // Once linked, the animal is switched off as an element of its own, and companionPresent
        // records that Fenwu has it.
        element->active = 0;
    }
}

// A saddle names the horse that wears it; the horse stands held for a rider.
void LinkSaddle(MWEngine& e, MWElement* element, MWElementObject* saddle, size_t hunkBase)
{
    // The slot must already be filled, so the horse has to come before its saddle. The bounds test
    // also catches an index beyond the elements read so far. A saddle that is not active is left
    // unlinked.
    if (saddle == nullptr || element->active != 1 ||
        saddle->ownerIndex == MWElementObject::kNoOwner ||
        hunkBase + saddle->ownerIndex >= e.elementList.size())
        return;
    auto* horse = dynamic_cast<MWElementActorHorse*>(e.elementList[hunkBase + saddle->ownerIndex]);
    if (horse != nullptr) {
        horse->saddleElement = element;
        horse->parked = 1;
    }
}

// An item a member holds (or that belongs to another element): it stays in the element list.
void LinkHeldItem(MWEngine& e, MWElement* element, MWElementObject* object, uint16_t code,
                  size_t hunkBase)
{
    // For the items below, inactive means that the member has it on him from the start, while an
    // active one is linked but not counted as held.
    const bool inactive = element->active == 0;
    const uint16_t quantity = object != nullptr ? object->quantity : 0;
    switch (code) {
    // Characters pass through here too, since every element without a stock code does. By then the
    // opal pointer has been set by LoadElementHunk.
    case 0x0004:
        if (e.opal != nullptr) e.opal->MarkAreaChanged();
        break;
    case 0x0007: LinkCompanion(e, element); break;
    case 0x1102:
        if (e.parson != nullptr) {
            e.parson->personalObject = object;
            e.parson->holdsPersonalObject = inactive ? 1 : 0;
        }
        break;
    case 0x1104:
        if (e.hollis != nullptr) {
            e.hollis->personalObject = object;
            e.hollis->holdsPersonalObject = object != nullptr && inactive ? 1 : 0;
        }
        break;
    case 0x1105:
        if (e.brannock != nullptr) {
            e.brannock->watch = object;
            e.brannock->holdsWatch = inactive ? 1 : 0;
        }
        break;
    case 0x1107:
        if (e.brannock != nullptr) {
            // This field needs the projectile class, not the general object, so it gets its own
            // cast and is null for an element of another kind.
            e.brannock->dagger = dynamic_cast<MWElementProjectile*>(element);
            e.brannock->holdsDagger = inactive ? 1 : 0;
        }
        break;
    case 0x1108:
        // Done even when Hollis is absent, so the item shows the same animation when it merely
        // lies in the level.
        if (object != nullptr) object->SetAnimationId(kItemInHandAnimation);
        if (e.hollis != nullptr) {
            e.hollis->charge = object;
            // The charge is linked in any case, but he holds it only if it is inactive and its
            // quantity is not 0. An empty charge thus leaves a valid pointer and a cleared flag.
            e.hollis->holdsCharge = object != nullptr && inactive && quantity != 0 ? 1 : 0;
        }
        break;
    case 0x110B: LinkSaddle(e, element, object, hunkBase); break;
    case 0x110C:
        // The request is used up: the flag is cleared first, then the current animation is
        // preloaded once.
        if (object != nullptr && object->preload != 0) {
            object->preload = 0;
            element->sprite->PreloadCurrentAnimation();
        }
        break;
    case 0x1115:
        // Without the limit a quantity of 40,000 would turn into -25,536 in 16 signed bits; with
        // it, the member gets 32,767. An active item leaves his rounds unchanged.
        if (inactive && e.parson != nullptr)
            e.parson->secondFirearmRounds =
                static_cast<int16_t>(std::min<uint16_t>(quantity, INT16_MAX));
        break;
    default: break;
    }
}

} // namespace

// Links an item to the member that carries or holds it; true when it goes to the carried-item
// list. A link to an absent member is not made and the item stays in the element list.
bool MWEngine::LinkElement(MWElement* element, uint16_t code, size_t hunkBase)
{
    auto* object = dynamic_cast<MWElementObject*>(element);
    const uint16_t quantity = object != nullptr ? object->quantity : 0;
    // The characters' 16-bit stocks hold at most 32,767.
    const auto stock = static_cast<int16_t>(std::min<uint16_t>(quantity, INT16_MAX));
    // Stock codes leave by this branch and can end in the carried list. All others are linked in
    // place and return false, so they remain in the element list.
    if (IsStockCode(code)) return LinkStock(*this, object, code, element->active == 0, stock);
    LinkHeldItem(*this, element, object, code, hunkBase);
    return false;
}

uint32_t MWEngine::LoadMiscHunk(VCFile& file)
{
    uint8_t cacheSetting, unused, mask, levelByte, ambient;
    int16_t vectorX, vectorY;
    uint32_t colours[3], tintColour;
    uint16_t alertTimeBase;
    float hearing;
    // The reads follow the order of the fields in the file, and the first failure stops the chain.
    // Moving one would shift every value after it.
    if (!ReadVersion(file, kMiscVersion, "Hunk Misc") || !ReadU8(file, cacheSetting) ||
        !ReadI16(file, vectorX) || !ReadI16(file, vectorY))
        return kHunkFailed;
    frameHolder.cacheSetting = cacheSetting;
    // The file holds tenths: a stored 25 becomes 2.5. The preview projectile gets its own copy,
    // which has to be set again if the level's vector ever changes.
    levelVector = VCGeoVector2D(vectorX / 10.0f, vectorY / 10.0f);
    previewProjectile->levelVector = levelVector;
    for (uint32_t& colour : colours)
        if (!ReadU32(file, colour)) return kHunkFailed;
    BuildViewConeColourTables(colours[0], colours[1], colours[2], 0xFFA0FF);
    BuildAlertColourRamps(0xAFFFAF, 0xA0F8FF, 0x618EFF);
    // The unused byte is read only to step over it; without that, the alert time and all that
    // follows would be off by one byte.
    if (!ReadU8(file, unused) || !ReadU16(file, alertTimeBase) || !ReadF32(file, hearing) ||
        !ReadU8(file, mask) || !ReadU8(file, levelByte) || !ReadU32(file, tintColour) ||
        !ReadU8(file, ambient))
        return kHunkFailed;
    MWArtificialIntelligence::gAlertTimeBase = alertTimeBase;
    // Only an exact 0 is replaced. Any other value, a negative one included, is taken as it
    // stands.
    if (hearing == 0.0f) {
        Report(__LINE__, "Hearing coeff imported as 0, forced to 0.75");
        hearing = 0.75f;
    }
    MWArtificialIntelligence::gHearingCoefficient = hearing;
    maskFlag = mask;
    miscLevelByte = levelByte;
    // Packs a colour with red in its lowest byte into 16 bits: five of red, six of green, five of
    // blue, dropping the lower bits. For 0x204080, red 0x80 gives 16, green 0x40 gives 16 and blue
    // 0x20 gives 4, which makes 0x8204.
    tint = static_cast<uint16_t>(((tintColour >> 3) & 0x1F) << 11 |
                                 ((tintColour >> 10) & 0x3F) << 5 | ((tintColour >> 19) & 0x1F));
    ambientSwitch = ambient;
    // The ambient events are the storm's lightning: rain and flashes show with them.
    m_overlaySwitches.storm = ambient == 1 ? 1 : 0;
    // The fixed fields come to 35 bytes: 9 up to the vector, 12 for the three colours and 14 for
    // the rest. Only a switch of exactly 1 is followed by two more 16-bit times, hence 39 below.
    // With any other value the times keep what they held.
    if (ambient != 1) return 35;
    if (!ReadU16(file, ambientStart) || !ReadU16(file, ambientEnd)) return kHunkFailed;
    return 39;
}

uint32_t MWEngine::LoadMobileHunk(VCFile& file)
{
    // Reset first, so a level without the big gun's sprite ends with a null pointer and not with
    // one from before.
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
        // Listed before its record is read, so a mobile whose load fails is already held by the
        // lists and needs no clean-up here.
        elementList.push_back(mobile);
        elementListChanged = 1;
        mobileList.push_back(mobile);
        m_listChanged.mobileList = 1;
        const uint32_t bytes = mobile->LoadFromLevel(file);
        consumed += bytes;
        if (mobile->moving != 0) ++moving;
        // The parts read so far belong to the element list, whether the record was whole or not.
        for (MWElement* part : mobile->parts) {
            // If several parts carry this sprite, the mobile read last wins.
            if (part->sprite->fileName == kMainMobileSprite) mainMobile = mobile;
            elementList.push_back(part);
        }
        // Zero bytes is the sign of a failed record. It is tested only after the parts have been
        // listed, so those already created are kept.
        if (bytes == 0 || file.Tell() > payloadEnd) return kHunkFailed;
    }
    MWSprite::gMovingMobileCount = moving;
    // A second loop, because BuildRailroadSectors is given the number of moving mobiles, which is
    // known only when all of them have been read.
    for (MWElementMobile* mobile : mobileList) {
        MWSector* railroad = nullptr;
        MWLine* lines[2] = {nullptr, nullptr};
        const MWElementMobile::RailroadResult made =
            mobile->BuildRailroadSectors(moving, railroad, lines[0], lines[1]);
        // Mobiles that are no trains have made no sector or lines, so there is nothing to register
        // for them.
        if (made == MWElementMobile::RailroadResult::NotATrain) continue;
        if (made == MWElementMobile::RailroadResult::Failed) return kHunkFailed;
        const uint16_t layer = mobile->sprite->layer;
        // Once registered, the grid's layer lists own the sector and its lines.
        const bool sectorTaken = grid.RegisterSector(railroad, layer, true);
        if (!sectorTaken) delete railroad;
        // A registered railroad must not keep a line that is deleted here.
        MWSectorRailroad* rail = sectorTaken ? mobile->railroad : nullptr;
        // Both lines are offered to the grid even if the sector was refused, so that each of the
        // three pieces ends up either with the grid or deleted here.
        const bool firstTaken = grid.RegisterLine(lines[0], layer, true);
        if (!firstTaken) {
            if (rail != nullptr) rail->frontLine = nullptr;
            delete lines[0];
        }
        const bool secondTaken = grid.RegisterLine(lines[1], layer, true);
        if (!secondTaken) {
            if (rail != nullptr) rail->backLine = nullptr;
            delete lines[1];
        }
        if (!sectorTaken || !firstTaken || !secondTaken) {
            // Some of the pieces may just have been deleted, so the mobile must not keep pointers
            // to any of them.
            mobile->railroad = nullptr;
            mobile->frontLine = mobile->backLine = nullptr;
            return kHunkFailed;
        }
        // By now the grid owns the sector and both lines, so a failure here deletes nothing.
        if (!grid.AddSectorEdgeLines(railroad, layer, true)) return kHunkFailed;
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
        // A patch that failed to load has not been registered yet, so deleting it here is up to
        // this method.
        if (patch->Load(file, grid) == MWPatch::kLoadFailed) {
            delete patch;
            return kHunkFailed;
        }
        if (!grid.RegisterPatch(patch, patch->layer, true)) {
            // Once in the patch table the layer list owns it.
            std::vector<MWPatch*>& table = grid.GetPatchTable();
            // Registration can fail before or after the patch enters the table. If it is the last
            // entry, the grid will free it, and deleting it here as well would free it twice.
            if (table.empty() || table.back() != patch) delete patch;
            return kHunkFailed;
        }
    }
    // Taken from the file position, so it covers the version, the count and whatever each patch
    // has read.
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
    // Emptied first, so that a repeated call does not list anyone twice. The order is the fixed
    // one below, whatever order the level file used, and absent members leave no gap.
    posseList.RemoveAll();
    for (MWElementActorPC* member :
         std::initializer_list<MWElementActorPC*>{brannock, hollis, opal, olmedo, fenwu, parson})
        if (member != nullptr) posseList.AddTail(member);
}
