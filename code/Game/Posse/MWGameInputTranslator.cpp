/*
 * Compares each keyboard snapshot with the one kept from the pass before, so that some flags of
 * the shared record follow a held key and others are raised by its release. TranslateKeys has to
 * run before TranslateMouse: it clears the scroll and zoom flags, and the mouse pass then adds to
 * them. Both return the same record by reference, so a later call changes what an earlier caller
 * sees. Latched flags outlive the passes and can also be changed through SetCommandState. During a
 * cut scene the menu, command line and pause keys still act.
 */
#include "Posse/MWGameInputTranslator.h"

#include "Common/MWGraphicConfig.h"
#include "Common/MWKeyConfig.h"
#include "Common/MWProfileView.h"
#include "World/MWEngine.h"

#include <cstring>

namespace {

MWGameInputTranslator* gCurrent = nullptr;

// Profile slot of each action key 0 to 17: slots 1 and 2 are crossed over.
constexpr uint8_t kActionSlots[18] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 14, 13, 15, 23, 28, 29, 30};

// Indexes into slots that TranslateKeys reads directly. Only 28 and 30 can also be looked up
// through GetActionKey, as actions 15 and 17.
enum Slot : uint8_t {
    SelectAll = 11,
    DeselectAll = 12,
    RunPlans = 16,
    CancelPlans = 17,
    Watch = 18,
    CycleBeacon = 19,
    HudToggle = 20,
    DefaultMode = 21,
    Modifier = 22,
    ZoomIn = 24,
    ZoomOut = 25,
    Menu = 26,
    QuickSave = 27,
    QuickLoad = 28,
    Pause = 30,
};

bool CutSceneRunning()
{
    const MWEngine* engine = MWEngine::Instance();
    return engine != nullptr && engine->cutSceneFlag != 0;
}

} // namespace

MWGameInputTranslator::MWGameInputTranslator()
{
    gCurrent = this;
    record = GameInput();
    const MWProfileView* profile = GetActiveProfileView();
    screenRect = VCGeoBoundingBox2D(0.0f, 0.0f, profile->GetGraphicConfig().resolution.x,
                                    profile->GetGraphicConfig().resolution.y);
    hudToggleLatch = 1;
    LoadKeyBindings();
    record = GameInput();
    previousKeys.fill(0);
    // Has to agree with hudToggleLatch. With the record at 0 and the latch at 1, the first release
    // of the key would write 0 again and show no change.
    record.hudToggle = 1;
}

MWGameInputTranslator::~MWGameInputTranslator()
{
    // If a second translator was built before this one is deleted, the newer one stays published.
    if (gCurrent == this) gCurrent = nullptr;
}

MWGameInputTranslator* MWGameInputTranslator::Current() { return gCurrent; }

// The slots are a copy, so a changed key set takes effect only after another call.
void MWGameInputTranslator::LoadKeyBindings()
{
    MWKeyConfig keys;
    keys.CopyFrom(GetActiveProfileView()->GetActiveKeys());
    for (int i = 0; i < kProfileSlots; ++i) slots[i] = keys.GetKey(static_cast<uint32_t>(i));
}

uint16_t MWGameInputTranslator::GetActionKey(uint16_t action) const
{
    return action < std::size(kActionSlots) ? slots[kActionSlots[action]] : 0;
}

void MWGameInputTranslator::ResetKeys()
{
    previousKeys.fill(0);
    record.watchMode = 0;
    zoomKeyDown = 0;
}

bool MWGameInputTranslator::SetCommandState(uint32_t command)
{
    switch (command) {
    case kSetWatchLatched: record.watchLatched = 1; break;
    case kClearWatchLatched: record.watchLatched = 0; break;
    case kSetPlanMode: record.planMode = 1; break;
    case kClearPlanMode: record.planMode = 0; break;
    // Latch and record move together, so the next release of the key toggles from the commanded
    // value.
    case kSetHudToggle: hudToggleLatch = record.hudToggle = 1; break;
    case kClearHudToggle: hudToggleLatch = record.hudToggle = 0; break;
    case kSetReloadRequested: record.reloadRequested = 1; break;
    case kClearReloadRequested: record.reloadRequested = 0; break;
    // There is no matching clear command; F11 with left Shift in TranslateKeys toggles the flag
    // back.
    case kOpenCommandLine: record.commandLineOpen = 1; break;
    case kSetMenuRequested: record.menuRequested = 1; break;
    case kClearMenuRequested: record.menuRequested = 0; break;
    case kSetExamineMode: record.examineMode = 1; break;
    case kClearExamineMode: record.examineMode = 0; break;
    default: break;
    }
    return true;
}

// Key codes from a key set index the snapshot only below 256; any other code is unbound.
bool MWGameInputTranslator::Down(const uint8_t* keys, uint16_t code) const
{
    return code != 0 && code < kKeyCount && keys[code] != 0;
}

bool MWGameInputTranslator::Released(const uint8_t* keys, uint16_t code) const
{
    return code != 0 && code < kKeyCount && previousKeys[code] != 0 && keys[code] == 0;
}

const GameInput& MWGameInputTranslator::TranslateKeys(uint8_t* keys)
{
    GameInput& r = record;
    r.scrollUp = r.scrollDown = r.scrollRight = r.scrollLeft = 0;
    r.zoomIn = r.zoomOut = 0;
    r.modifierHeld = r.watchMode = r.defaultModeHeld = 0;
    r.cycleBeacon = r.deselectAll = r.pauseToggle = 0;

    if (Down(keys, slots[Menu])) {
        r.menuKeyHeld = 1;
    } else {
        if (Released(keys, slots[Menu])) r.menuRequested ^= 1;
        r.menuKeyHeld = 0;
    }
    // Both bytes are zeroed in the caller's buffer, so a binding on either key reads as up for the
    // rest of this pass, and previousKeys stores them as up.
    if (keys[kKeyF11] != 0 && keys[kKeyLeftShift] != 0) {
        r.commandLineOpen ^= 1;
        keys[kKeyF11] = keys[kKeyLeftShift] = 0;
    }
    if (Released(keys, slots[Pause])) r.pauseToggle = 1;
    if (CutSceneRunning()) {
        // The snapshot is kept even though the other keys are skipped; otherwise a key let go
        // during the scene would count as released in the first pass after it.
        std::memcpy(previousKeys.data(), keys, kKeyCount);
        return r;
    }
    if (Released(keys, slots[HudToggle])) {
        hudToggleLatch ^= 1;
        r.hudToggle = hudToggleLatch;
    }
    if (Down(keys, slots[Modifier])) r.modifierHeld = 1;
    r.runPlans = Released(keys, slots[RunPlans]);
    r.quickSave = Released(keys, slots[QuickSave]);
    r.quickLoad = Released(keys, slots[QuickLoad]);
    r.cancelPlans = Released(keys, slots[CancelPlans]);
    r.screenshot = Released(keys, kKeySysRq);
    r.cycleBeacon = Released(keys, slots[CycleBeacon]);
    if (Released(keys, slots[DeselectAll])) r.deselectAll = 1;
    r.selectAll = Released(keys, slots[SelectAll]);
    r.watchMode = Down(keys, slots[Watch]) || r.watchLatched != 0;
    if (Down(keys, slots[DefaultMode])) r.defaultModeHeld = 1;
    if (Down(keys, kKeyLeft)) r.scrollLeft = 1;
    if (Down(keys, kKeyRight)) r.scrollRight = 1;
    if (Down(keys, kKeyUp)) r.scrollUp = 1;
    if (Down(keys, kKeyDown)) r.scrollDown = 1;
    zoomKeyDown = 0;
    if (Down(keys, slots[ZoomOut])) r.zoomOut = zoomKeyDown = 1;
    if (Down(keys, slots[ZoomIn])) r.zoomIn = zoomKeyDown = 1;
    std::memcpy(previousKeys.data(), keys, kKeyCount);
    return r;
}

const GameInput& MWGameInputTranslator::TranslateMouse(const VCGeoPoint2D& point, int16_t wheel)
{
    if (CutSceneRunning()) return record;
    GameInput& r = record;
    const bool excluded = IsOnNoScrollSegment(point);
    if (!excluded) {
        if (point.x == 0.0f) r.scrollLeft = 1;
        // The last pixel column counts as the border: with a width of 800, scrolling starts at x
        // 799.
        if (point.x >= screenRect.max.x - 1.0f) r.scrollRight = 1;
        if (point.y == 0.0f) r.scrollUp = 1;
        if (point.y >= screenRect.max.y - 1.0f) r.scrollDown = 1;
    }
    // An idle wheel clears a zoom flag only when no zoom key is held. A wheel of +1 while the
    // zoom-out key is down sets zoomIn and leaves zoomOut set.
    if (wheel > 0)
        r.zoomIn = 1;
    else if (zoomKeyDown == 0)
        r.zoomIn = 0;
    if (wheel < 0)
        r.zoomOut = 1;
    else if (zoomKeyDown == 0)
        r.zoomOut = 0;
    return r;
}

void MWGameInputTranslator::AddNoScrollSegment(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    noScrollSegments.emplace_back(a, b);
    segmentsChanged = 1;
}

void MWGameInputTranslator::ClearNoScrollSegments()
{
    noScrollSegments.clear();
    segmentsChanged = 1;
}

bool MWGameInputTranslator::IsOnNoScrollSegment(const VCGeoPoint2D& point) const
{
    for (const VCGeoSegment2D& segment : noScrollSegments)
        if (segment.Contains(point)) return true;
    return false;
}
