// A window of the widget framework: a box on the screen with the widgets added to it, which it
// passes input to, collects draw events from and draws. Widgets are not owned; hidden widgets get
// no input and draw nothing. Windows are members or stack objects of their page or mission.
#pragma once

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/UI/VCUIDrawEvent.h"
#include "VCLIBNG/UI/VCUIEvent.h"

#include <cstdint>
#include <string>
#include <vector>

class VCDrawManager;
class VCResourceManager;
class VCWidget;
struct VCUIInputState;

class VCFrameWnd {
public:
    VCFrameWnd();
    VCFrameWnd(const VCFrameWnd&) = delete;
    VCFrameWnd& operator=(const VCFrameWnd&) = delete;
    virtual ~VCFrameWnd();

    virtual void Create(const std::u16string& windowTitle, const VCGeoBoundingBox2D& windowBox,
                        uint32_t windowId, uint32_t windowResourceId, VCResourceManager* resources);
    // Takes the global draw manager and passes the surface to every widget.
    virtual void SetDrawTarget(VCSurfaceId surface);
    // The window event (when the pointer is in the box) followed by every shown widget's
    // events, in widget order; null when none. Nothing while not shown or not created.
    virtual VCUIEvent* ProcessInput(VCUIInputState* state);
    // Every shown widget's draw event, chained in widget order; null when none.
    virtual VCUIDrawEvent* CollectDrawEvents(uint32_t frameCounter);
    virtual void Draw();
    virtual void Invalidate();
    // Widgets keep their places.
    virtual void SetBox(const VCGeoBoundingBox2D& windowBox);
    virtual VCGeoBoundingBox2D GetBox();
    // Appends it and moves it from window-relative to screen pixels.
    virtual void AddWidget(VCWidget* widget);
    // Null removes every widget; otherwise the last widget takes the removed one's place.
    virtual bool RemoveWidget(VCWidget* widget);
    virtual bool HideWidget(VCWidget* widget);
    virtual bool ShowWidget(VCWidget* widget);
    virtual bool IsShown();
    virtual void SetShown(bool on);

    bool IsCreated() const { return m_created != 0; }
    const std::vector<VCWidget*>& GetWidgets() const { return m_widgets; }
    bool IsHidden(VCWidget* widget) const;

    // Links chain after the last record of head (head may be null); returns the new head. A
    // record already in head is not linked again, so a reused record cannot close a loop.
    static VCUIEvent* AppendChain(VCUIEvent* head, VCUIEvent* chain);

protected:
    std::vector<VCWidget*> m_widgets;
    std::u16string m_title;
    uint32_t m_id = 0;
    VCGeoBoundingBox2D m_box;
    VCDrawManager* m_drawManager = nullptr;
    VCSurfaceId m_targetSurface = 0;
    VCResourceManager* m_resourceManager = nullptr;
    uint32_t m_resourceId = 0;
    VCUIEvent m_windowEvent{};
    uint8_t m_shown = 1;
    uint8_t m_created = 0;
    CursorList<VCWidget*> m_hiddenWidgets;
};
