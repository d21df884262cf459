// MWEngine: construction and destruction, the running world's pointer and its diagnostics,
// the draw order. The topics live beside it (MWEngineLoad, MWEngineTick, ...).
#include "World/MWEngine.h"

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWOrder.h"
#include "AI/MWPathFinder.h"
#include "AI/MWSpeechStimulus.h"
#include "Common/MWGraphicConfig.h"
#include "Common/MWProfileView.h"
#include "Common/MWSaveRecord.h"

#include "AI/BroadcastEventToNPCs.h"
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
#include "Elements/MWElementProjectile.h"
#include "Elements/MWElementTypeCode.h"
#include "Elements/MWSprite.h"
#include "Elements/ViewConeColourTables.h"
#include "Platform/RwFile.h"
#include "Platform/Shell.h"
#include "ScriptAPI/MWScriptActorState.h"
#include "ScriptAPI/MWScriptBehaviour.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptSequenceRecording.h"
#include "ScriptAPI/ScriptStringTable.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "View/MWShadowPolygon.h"
#include "World/MWConnection.h"
#include "World/MWEngineShared.h"
#include "World/MWLine.h"
#include "World/MWPatch.h"
#include "World/MWSaveGameRows.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using MWEngineShared::Report;

namespace {

MWEngine* gEngine = nullptr;
MWEngine::ReportObserver gReportObserver = nullptr;

// An element's place in the draw order as numbers: layer, then depth (NaN after every number,
// the two zeros alike), then id, ordered exactly as CompareDrawOrder orders the elements.
struct DrawOrderKey {
    uint64_t place;
    uint32_t id;
    MWElement* element;
    bool operator<(const DrawOrderKey& other) const
    {
        return place != other.place ? place < other.place : id < other.id;
    }
};

// The depth's bits turned so that unsigned order is numeric order.
uint32_t DepthOrderBits(float depth)
{
    if (std::isnan(depth)) return 0xFFFFFFFFu;
    if (depth == 0.0f) depth = 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &depth, sizeof bits);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

DrawOrderKey MakeDrawOrderKey(MWElement& element)
{
    const MWSprite& sprite = *element.sprite;
    const uint64_t layer = static_cast<uint32_t>(sprite.displayLayer) ^ 0x80000000u;
    return {layer << 32 | DepthOrderBits(sprite.depth), element.id, &element};
}

constexpr const char* kEngineSource = "..\\code\\Game\\MWEngine";
constexpr const char* kStartUpClass = "StartUp";
constexpr const char* kStatisticsFile = "cache.csv";
constexpr const char* kStatisticsHeader =
    "# Paged frames;Paged Memory;# Non Paged frames;Non Paged Memory\n";

} // namespace

void MWEngineShared::Report(int line, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ReportMessage(0, kEngineSource, line, "%s", text);
    if (gReportObserver != nullptr) gReportObserver(text);
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

MWEngine::MWEngine(VCDrawManager* drawManagerArgument, MWSound* soundArgument)
{
    script = nullptr;

    MWElement::gElementCounter = 0;
    MWSector::ResetIdCounter();
    MWSightObstacle::ResetNumberCounter();
    // Orders, sequences and steps are numbered from their first serials, as in a program that
    // made none yet: a new world's numbers do not run on from an earlier mission's.
    MWOrder::gCounter = 0;
    MWSequence::gCounter = 1;
    MWSequenceElement::gCounter = 1;

    drawManager = drawManagerArgument;
    sound = soundArgument;
    frameHolder.drawManager = drawManager;
    // The pointer the player moves: the hovers ask it whether it rests and show the door's
    // progress on it. Without an input (tools, tests) there is none.
    mouseCursor = VCThreadedInput::Current();

    const MWProfileView* profile = GetActiveProfileView();
    viewSize = VCGeoVector2D(profile->GetGraphicConfig().resolution.x,
                             profile->GetGraphicConfig().resolution.y);
    if (drawManager != nullptr) {
        viewSurface = drawManager->CreateSurface(
            static_cast<uint16_t>(profile->GetGraphicConfig().resolution.x),
            static_cast<uint16_t>(profile->GetGraphicConfig().resolution.y), 18);
        // The view is composed in memory: the background and the pictures are copied there.
        drawManager->MakePixelStore(viewSurface);
    }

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
    MWArtificialIntelligence::gTickCounter = &tickCounter;
    // Events of an earlier world name NPCs that are gone; what they said, the open vote and the
    // chained cards are forgotten too.
    MWArtificialIntelligence::ClearDeferredEvents();
    MWArtificialIntelligence::ClearVotesAndChain();
    MWSpeechStimulus::gRecords.RemoveAll();
    MWArtificialIntelligence::ClearCombatPoints();
    gEngineTickCounter = &tickCounter;
    script = this;

    const GameSettings& settings = GameSettings::Current();
    eventLogSwitch = settings.eventLog;
    shadowPolygon = std::make_unique<MWShadowPolygon>();
    // The world's own grid, whatever grid was made last.
    shadowPolygon->grid = &grid;
    pathFinder = std::make_unique<MWPathFinder>();
    previewProjectile = std::make_unique<MWElementProjectile>();

    if (settings.frameStatistics != 0) {
        RwRemove(kStatisticsFile);
        if (m_statisticsFile.Open(kStatisticsFile, VCFile::ModeWrite) == 0)
            m_statisticsFile.Serialize(const_cast<char*>(kStatisticsHeader),
                                       static_cast<uint32_t>(std::strlen(kStatisticsHeader)));
    }
    elementFactory = &MWElementFactory::Default();
}

MWEngine::~MWEngine()
{
    if (m_statisticsFile.IsOpen()) m_statisticsFile.Close();
    for (MWElement* element : elementList) delete element;
    elementList.clear();
    for (MWElement* element : carriedItems) delete element;
    carriedItems.clear();
    previewProjectile.reset();
    if (drawManager != nullptr) {
        // During a zoom transition one of the two pictures is the view surface, deleted below.
        for (VCSurfaceId fade : viewState.fadeSurfaces)
            if (fade != 0 && fade != viewSurface) drawManager->DeleteSurface(fade);
        for (VCSurfaceId surface : {backgroundSurface, minimapSurface, viewSurface})
            if (surface != 0) drawManager->DeleteSurface(surface);
    }
    // Nothing reaches the world through either pointer from here on.
    gEngine = nullptr;
    if (gEngineTickCounter == &tickCounter) gEngineTickCounter = nullptr;
    if (MWArtificialIntelligence::gTickCounter == &tickCounter)
        MWArtificialIntelligence::gTickCounter = nullptr;
    MWArtificialIntelligence::ClearDeferredEvents();
    MWArtificialIntelligence::ClearVotesAndChain();
    MWSpeechStimulus::gRecords.RemoveAll();
    MWArtificialIntelligence::ClearCombatPoints();
    ScriptStringTable::Clear();
    ScriptActorTable::Clear();
    ForgetRecentlySeenSoldiers();
    ForgetScriptMadePoints();
    // A recording left open would name this mission's elements in the next one.
    ResetSequenceRecording();
    pathFinder.reset();
    failedPathRequests.DeleteAll();
    DeletePointerList();
    DeleteDebugPathList();
}

MWEngine* MWEngine::Instance() { return gEngine; }

void MWEngine::SetReportObserver(ReportObserver observer) { gReportObserver = observer; }

void MWEngine::SortElementsForDrawing()
{
    // Each element's place in the order read once into a key, so that the sort compares plain
    // numbers instead of reading two sprites per comparison. The order is total (ids break
    // ties): a list already in order, as most ticks leave it, is left as it is.
    thread_local std::vector<DrawOrderKey> keys;
    keys.clear();
    keys.reserve(elementList.size());
    for (MWElement* element : elementList) keys.push_back(MakeDrawOrderKey(*element));
    if (std::is_sorted(keys.begin(), keys.end())) return;
    std::stable_sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i) elementList[i] = keys[i].element;
}

bool CompareDrawOrderCallback(const MWElement* a, const MWElement* b)
{
    return a->CompareDrawOrder(*b);
}
