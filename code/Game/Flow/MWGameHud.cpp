// The head-up display's construction and layout, its shortcut keys and its rebuild after a load.
#include "Flow/MWGame.h"

#include "Elements/MWElement.h"
#include "Flow/MWGameHudTables.h"
#include "Posse/MWGameInputTranslator.h"
#include "UI/MWDialogue.h"
#include "World/MWEngine.h"

using namespace hud;

namespace {

// Without a resource store (a mission object without a level) the widgets keep their places
// and pictures unsized, and nothing is reported.
template <typename W>
void SetupWidget(W& widget, const char* name, float x, float y, uint32_t resource,
                 VCResourceManager* resources)
{
    // Both corners are the same point, so the box carries a place but no size.
    // PlaceSelectionWidgets later reads the size back as max minus min.
    const VCGeoBoundingBox2D box(x, y, x, y);
    if (resources != nullptr) {
        widget.Setup(MWGame::MakeWidgetText(name), box, 0, resource, resources);
        return;
    }
    // The qualified call runs the base class's Setup and passes over the widget's own. The base
    // version is not given the picture, so the renderer's box and resource id are filled in by
    // hand on the next lines.
    widget.VCWidget::Setup(MWGame::MakeWidgetText(name), box, 0);
    widget.renderer.box = box;
    widget.renderer.resourceId = resource;
}

} // namespace

// Each window is created before its widgets are added, and the button rings, the draw targets and
// the hidden parts follow once everything has been set up. The reload window starts hidden.
void MWGame::BuildHUD()
{
    const float w = screenWidth;
    const float h = screenHeight;
    // The strip is created at kStripHeight and its widgets are added at that height; the last
    // statement of this method then changes the box to kStripHeightAtStart.
    selectionWindow.Create(u"Character Selection", VCGeoBoundingBox2D(0.0f, h - kStripHeight, w, h),
                           kStripId, 0, resources);
    AddSelectionWidgets(w);
    // The panel and the minimap are created only with a resource store, while the strip and the
    // reload window are created either way. All four are still handed to the UI below.
    if (resources != nullptr)
        panel.CreateEx(u"Upper Pannel", VCGeoBoundingBox2D(0.0f, 0.0f, kPanelWidth, kPanelHeight),
                       0, 1, resources);
    reloadWindow.Create(u"Reload Pannel",
                        VCGeoBoundingBox2D(kReloadLeft, 0.0f, kReloadRight, kReloadBottom), 0, 0,
                        resources);
    AddPanelWidgets();
    for (size_t i = 0; i < kMembers; ++i) {
        // The modulo closes the ring: with six members, button 0 leads to 1 and button 5 leads to
        // (5 + 1) % 6 = 0.
        selectionButtons[i].SetNext(&selectionButtons[(i + 1) % kMembers]);
        selectionButtons[i].SetHoverLook(false);
        // Without an engine nobody can be asked about presence, so no button is switched off here.
        if (engine != nullptr && !engine->IsMemberPresent(kPosseBits[i]))
            selectionButtons[i].SetEnabled(false);
    }
    for (size_t i = 0; i < kSlots; ++i) actionButtons[i].SetNext(&actionButtons[(i + 1) % kSlots]);
    const VCGeoPoint2D minimapCorner(w - kMinimapRight, h - kMinimapBottom);
    if (resources != nullptr)
        minimap.CreateEx(u"Minimap", VCGeoBoundingBox2D(minimapCorner, minimapCorner), 0,
                         resources);
    // The list names its element type because the windows have different classes. EnableHudWindows
    // later recognises these windows by the same addresses.
    for (VCFrameWnd* window :
         std::initializer_list<VCFrameWnd*>{&minimap, &panel, &selectionWindow, &reloadWindow}) {
        window->SetDrawTarget(kVCScreenSurfaceId);
        ui.AddWindow(window);
    }
    // The activator is hidden on its own as well as with its window: HandleActionButton shows it
    // when the selected member can reload, which is a separate question from showing the window.
    reloadWindow.HideWidget(&reloadActivator);
    reloadWindow.SetShown(false);
    selectionWindow.SetBox(VCGeoBoundingBox2D(0.0f, h - kStripHeightAtStart, w, h));
}

// Portraits and quick buttons are set up here and the rest of the strip by PlaceSelectionWidgets;
// only then do all of them go to the window, in the order of the list below.
void MWGame::AddSelectionWidgets(float width)
{
    for (size_t i = 0; i < kMembers; ++i) {
        const Member& m = kMemberTable[i];
        SetupWidget(selectionButtons[i], m.name, m.x, 0.0f, m.portrait, resources);
        // The same gaugeResource is what RestoreSelectionPortraits compares with to tell whether a
        // portrait's two pictures have been swapped, so both must come from this table entry.
        selectionButtons[i].renderer.secondResourceId = m.gaugeResource;
    }
    for (size_t i = 0; i < kMembers; ++i) {
        const Placed& q = kQuickButtons[i];
        SetupWidget(quickButtons[i], q.name, q.x, q.y, q.resource, resources);
        // Quick buttons and the quick start button begin disabled; after a load,
        // ApplyLoadedButtons enables those with something pending.
        Disable(quickButtons[i]);
    }
    // With move false the corner is not read, so an empty point will do.
    PlaceSelectionWidgets(width, VCGeoPoint2D(), false);
    Disable(quickStart);
    for (VCWidget* widget : std::initializer_list<VCWidget*>{&selectionButtons[0],
                                                             &selectionButtons[1],
                                                             &selectionButtons[2],
                                                             &selectionButtons[3],
                                                             &selectionButtons[4],
                                                             &selectionButtons[5],
                                                             &quickButtons[0],
                                                             &quickButtons[1],
                                                             &quickButtons[2],
                                                             &quickButtons[3],
                                                             &quickButtons[4],
                                                             &quickButtons[5],
                                                             &quickStart,
                                                             &gapFiller,
                                                             &clockFrame,
                                                             &clock,
                                                             &downArrow,
                                                             &upArrow,
                                                             &locker,
                                                             &view,
                                                             &zoomFrame,
                                                             &zoomInButton,
                                                             &zoomOutButton,
                                                             &triangle,
                                                             &beaconLeft,
                                                             &beaconRight})
        selectionWindow.AddWidget(widget);
}

// Serves both the first setup and a change of screen size, so that one table gives the places in
// both cases. With move false the table's coordinates are used as they stand; with move true they
// are offset by the corner.
void MWGame::PlaceSelectionWidgets(float width, const VCGeoPoint2D& corner, bool move)
{
    // The order must match kStrip and the index constants of the switch below. Entry i is paired
    // with kStrip[i] and cast by i, so a widget in the wrong place would be cast to a type it does
    // not have.
    const std::array<VCWidget*, kStripCount> widgets = {
        &quickStart,    &gapFiller, &clockFrame, &clock,      &downArrow,
        &upArrow,       &locker,    &view,       &zoomFrame,  &zoomInButton,
        &zoomOutButton, &triangle,  &beaconLeft, &beaconRight};
    // Generic because each widget class has its own renderer member, which a plain VCWidget
    // pointer does not reach. Name and resource matter only at setup, so the moving calls may pass
    // an empty name and 0.
    const auto place = [&](auto& widget, const char* name, float x, float y, uint32_t resource) {
        if (!move) {
            SetupWidget(widget, name, x, y, resource, resources);
            return;
        }
        // The widget keeps its size at its new place; the renderer's box follows it.
        const VCGeoPoint2D size = widget.box.max.Minus(widget.box.min);
        // For example, a widget of 40 by 20 with table place (10, 5) and corner (0, 500) gets the
        // box from (10, 505) to (50, 525).
        const VCGeoPoint2D at(corner.x + x, corner.y + y);
        widget.box = VCGeoBoundingBox2D(at, at.Plus(size));
        widget.renderer.box = widget.box;
    };
    for (size_t i = 0; i < kStripCount; ++i) {
        const StripWidget& s = kStrip[i];
        // Widgets marked fromRight keep their distance from the right edge: with s.x = 100 they
        // stand at 700 on a width of 800 and at 924 on 1024.
        const float x = s.fromRight ? width - s.x : s.x;
        VCWidget* widget = widgets[i];
        // Each widget's own renderer type: dispatch by the widget's place in the table.
        switch (i) {
        case kGapFiller:
        case kClockFrame:
        case kZoomFrame:
            place(*static_cast<HudPicture*>(widget), s.name, x, s.y, s.resource);
            break;
        case kDownArrow:
        case kUpArrow:
        case kLocker: place(*static_cast<HudToggle*>(widget), s.name, x, s.y, s.resource); break;
        case kBeaconLeft:
        case kBeaconRight:
            place(*static_cast<BeaconButton*>(widget), s.name, x, s.y, s.resource);
            break;
        // Quick start, clock, view, both zoom buttons and the triangle end here. A new strip
        // widget that is not a HudButton needs a case of its own, or this cast is wrong for it.
        default: place(*static_cast<HudButton*>(widget), s.name, x, s.y, s.resource); break;
        }
    }
    // At setup the work ends here, since AddSelectionWidgets has already set up the portraits and
    // quick buttons itself. A move has to carry them along too.
    if (!move) return;
    for (size_t i = 0; i < kMembers; ++i) {
        place(selectionButtons[i], "", kMemberTable[i].x, 0.0f, 0);
        place(quickButtons[i], "", kQuickButtons[i].x, kQuickButtons[i].y, 0);
    }
    gapFiller.renderer.SetResource(kStrip[kGapFiller].resource);
}

// The action buttons become items of the panel, while the gauges, the activator and the tenths go
// to the reload window, which is shown and hidden separately.
void MWGame::AddPanelWidgets()
{
    for (size_t i = 0; i < kSlots; ++i) {
        const Placed& a = kActionButtons[i];
        SetupWidget(actionButtons[i], a.name, a.x, a.y, a.resource, resources);
        // Added with an OR so that the renderer's other flags stay. RebuildHudAfterLoad ends these
        // fades itself after it has changed the pictures.
        actionButtons[i].renderer.flags |= VCUIRenderer::kFlagCrossFade;
        panel.AddItem(actionButtons[i]);
    }
    SetupWidget(reloadAction, "Reload Action", 0.0f, 0.0f, kReloadActionResource, resources);
    SetupWidget(reloadCounter, "Reload Counter", 32.0f, 0.0f, kReloadCounterResource, resources);
    // The gauges draw their part above the value from the second resource: with none of their
    // own they show their picture whole, so that the counter's number reads at any value.
    reloadAction.renderer.secondResourceId = kReloadActionResource;
    reloadCounter.renderer.secondResourceId = kReloadCounterResource;
    SetupWidget(reloadActivator, "Reload Activator", 0.0f, 0.0f, kReloadActivatorResource,
                resources);
    // This widget bears the same name as reloadCounter, so the name does not tell the two apart;
    // the event code compares addresses.
    SetupWidget(reloadCounterTenths, "Reload Counter", 46.0f, 0.0f, kReloadTenthsResource,
                resources);
    for (VCWidget* widget : std::initializer_list<VCWidget*>{
             &reloadAction, &reloadCounter, &reloadActivator, &reloadCounterTenths})
        reloadWindow.AddWidget(widget);
}

// Works from the size passed in, not from screenWidth and screenHeight. The panel and the reload
// window are left alone because their boxes are fixed from the top of the screen and do not depend
// on its size.
void MWGame::RelayoutHUD(uint16_t width, uint16_t height)
{
    const float w = width;
    const float h = height;
    ui.SetDrawTarget(kVCScreenSurfaceId);
    const VCGeoPoint2D minimapCorner(w - kMinimapRight, h - kMinimapBottom);
    minimap.SetBox(VCGeoBoundingBox2D(minimapCorner, minimapCorner));
    selectionWindow.SetBox(VCGeoBoundingBox2D(0.0f, h - kStripHeight, w, h));
    // The corner is the strip window's new top left, so it must use the same height as the box set
    // just above; otherwise the widgets would stand apart from their window.
    PlaceSelectionWidgets(w, VCGeoPoint2D(0.0f, h - kStripHeight), true);
    SetScrollExclusions();
}

// Can be run again whenever the key assignments change: every key is read afresh from the
// translator. Members and action slots use consecutive action numbers, counted up from their first
// one.
void MWGame::LoadShortcutKeys()
{
    if (translator == nullptr) return;
    for (size_t i = 0; i < kMembers; ++i)
        selectionButtons[i].SetShortcutKey(
            translator->GetActionKey(static_cast<uint16_t>(kFirstSelectionKey + i)));
    upArrow.SetShortcutKey(translator->GetActionKey(kUpArrowKey));
    downArrow.SetShortcutKey(translator->GetActionKey(kDownArrowKey));
    // The panel shares the key of the first action button, and HandleActivatedAgain likewise
    // treats the two as one source.
    panel.shortcutKey = translator->GetActionKey(kFirstActionKey);
    CopyActionSlotKeys();
    clock.SetShortcutKey(translator->GetActionKey(kClockKey));
    minimap.mapKey = translator->GetActionKey(kMapKey);
    if (engine != nullptr) engine->dialogue.skipKey = translator->GetActionKey(kSkipDialogueKey);
}

// Separate from LoadShortcutKeys because HandleActionButton sets these keys to 0 after one
// activation, and they must be restored without reloading the others.
void MWGame::CopyActionSlotKeys()
{
    if (translator == nullptr) return;
    for (size_t i = 0; i < kSlots; ++i)
        actionButtons[i].SetShortcutKey(
            translator->GetActionKey(static_cast<uint16_t>(kFirstActionKey + i)));
}

// activeFlags runs parallel to ui.windows, so the index found in one is used in the other. Windows
// other than these four keep their flag.
void MWGame::EnableHudWindows(bool on)
{
    for (size_t i = 0; i < ui.windows.size(); ++i) {
        const VCFrameWnd* window = ui.windows[i];
        if (window == &selectionWindow || window == &reloadWindow || window == &panel ||
            window == &minimap)
            ui.activeFlags[i] = on ? 1 : 0;
    }
}

// Undoes the picture swap of members who were down before the load. Absent members and those whose
// gauge is not at zero are passed over.
void MWGame::RestoreSelectionPortraits()
{
    for (size_t i = 0; i < kMembers; ++i) {
        // The gauge holds the member's last health word.
        MWUIRendererCustom& r = selectionButtons[i].renderer;
        if (engine == nullptr || !engine->IsMemberPresent(kPosseBits[i]) || r.value != 0.0f)
            continue;
        // Only a portrait that shows the fallen picture goes back: two loads in a row must
        // not turn a living one into a fallen one.
        if (r.resourceId != kMemberTable[i].gaugeResource) continue;
        // After the swap resourceId is the portrait again, so a second call fails the comparison
        // above and leaves it alone.
        std::swap(r.resourceId, r.secondResourceId);
        // Enabled again, so that the refresh turns it once more for a member still down.
        selectionButtons[i].SetEnabled(true);
    }
}

MWElement* MWGame::CursorElement() const { return MWElement::FromHandle(cursorElement); }

// MemberIndex counts from one and gives 0 for no member, hence the index - 1 into the table.
// Pictures are set first, then the enabled states.
void MWGame::ShowMemberActions(uint16_t bit)
{
    const uint16_t index = MemberIndex(bit);
    if (index == 0) return;
    const Member& m = kMemberTable[index - 1];
    for (size_t i = 0; i < kSlots; ++i) actionButtons[i].SetResource(m.resources[i]);
    SetActionFlags(bit);
}

// The table's first member has each slot follow its own action type; the others take the longer
// way below.
void MWGame::SetActionFlags(uint16_t bit)
{
    const uint16_t index = MemberIndex(bit);
    if (index == 0 || engine == nullptr) return;
    const Member& m = kMemberTable[index - 1];
    if (index == 1) {
        for (size_t i = 0; i < kSlots; ++i)
            actionButtons[i].SetEnabled(engine->IsActionAvailable(m.types[i]));
        return;
    }
    // The others: "Action 2" follows type 1 (Parson keeps that), "Action 1" only goes off.
    actionButtons[1].SetEnabled(false);
    if (engine->IsActionAvailable(1))
        actionButtons[1].SetEnabled(true);
    else
        actionButtons[0].SetEnabled(false);
    // Starting at 1 leaves slot 0 as decided above. For members other than Parson, slot 1 is
    // decided again here by its own type, so the answer for type 1 lasts only for him.
    for (size_t i = 1; i < kSlots; ++i) {
        if (index - 1 == kParson && i == 1) continue;
        actionButtons[i].SetEnabled(engine->IsActionAvailable(m.types[i]));
    }
}

// Chooses the panel by how many members are selected: none, exactly one, or several. Only a single
// member gets action pictures and a mode.
void MWGame::RebuildHudAfterLoad(MWEngine& world)
{
    world.SelectByMask(MWEngine::kSelectNone);
    int members = 0;
    // Adds up the low seven bits: a mask of 0x05 gives 1 + 0 + 1 = 2 and so takes the branch for
    // several members.
    for (int bit = 0; bit < 7; ++bit) members += (selectionMask >> bit) & 1;
    if (members == 0) {
        panel.ShowContent(0);
    } else if (members == 1) {
        world.SelectByMask(selectionMask);
        ShowMemberActions(selectionMask);
        // SetActionMode takes a slot, not an action type, so the loaded type is converted first.
        SetActionMode(selectionMask, ActionSlotOfType(actionType));
        for (ActionButton& button : actionButtons) button.renderer.EndCrossFade();
        panel.SetItemsShown(false, true);
    } else {
        panel.SetItemsShown(true, false);
    }
}

// The index is zero-based here, unlike MemberIndex's result. In contrast to SetActionFlags, slot 0
// also follows its own type and can be switched on again.
void MWGame::ApplyAvailableActions(size_t index)
{
    if (engine == nullptr || index >= kMembers) return;
    const Member& m = kMemberTable[index];
    for (size_t i = 0; i < kSlots; ++i) {
        // Parson's "Action 2" belongs to his modes, not to a type of its own.
        if (index == kParson && i == 1) continue;
        actionButtons[i].SetEnabled(engine->IsActionAvailable(m.types[i]));
    }
}

void MWGame::ApplyLoadedButtons(uint8_t quickStartOn, const std::array<uint8_t, 6>& pending)
{
    if (quickStartOn != 0)
        quickStart.SetEnabled(true);
    else
        Disable(quickStart);
    for (size_t i = 0; i < kMembers; ++i) {
        // pending is ordered like kPosseBits but the quick buttons are ordered by character, so
        // the place is translated; using i directly could light another member's button.
        QuickButton& button = quickButtons[CharacterIndex(kPosseBits[i])];
        if (pending[i] == 0) {
            Disable(button);
            continue;
        }
        button.SetEnabled(true);
        button.SetResource(kQuickPicture);
    }
}

void MWGame::HideOneFrame()
{
    panel.skipDraw = 1;
    if (engine != nullptr) engine->dialogue.skipOneFrame = 1;
}
