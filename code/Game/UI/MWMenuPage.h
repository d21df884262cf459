// What every full-screen menu page shares while it runs: its user-interface root and window,
// the fonts it loaded, its input record and key snapshot, the texts of the interface text
// group, the layout's placement on the screen and the passes of its modal loop. A page makes
// one on its stack; everything it loaded goes with it.
#pragma once

#include "Common/MWScreenWaits.h"
#include "UI/MWFrameWnd.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "VCLIBNG/Input/VCMouseInput.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/UI/VCUI.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MWMenu;
class VCDrawManager;
class VCFont;
class VCFontRenderer;
class VCResourceManager;
struct VCUIEvent;

class MWMenuPage {
public:
    static constexpr uint16_t kMenuCursor = ::kMenuCursor;
    static constexpr uint32_t kTextGroup = 202;
    // The layout every page is designed in, centred on the screen by the menu offset.
    static constexpr float kLayoutWidth = 640.0f;
    static constexpr float kLayoutHeight = 480.0f;
    // The four looks of a menu text button: disabled, normal, hover, pressed.
    static constexpr const char* kButtonFonts[4] = {
        "Data\\Interface\\Fonts\\buttons_0.fnt", "Data\\Interface\\Fonts\\buttons_1.fnt",
        "Data\\Interface\\Fonts\\buttons_2.fnt", "Data\\Interface\\Fonts\\buttons_3.fnt"};
    static constexpr const char* kEntriesFont = "Data\\Interface\\Fonts\\entries_1.fnt";
    static constexpr const char* kListFonts[3] = {"Data\\interface\\Fonts\\list_0.fnt",
                                                  "Data\\interface\\Fonts\\list_1.fnt",
                                                  "Data\\interface\\Fonts\\list_2.fnt"};
    static constexpr const char* kTitleFont = "Data\\interface\\Fonts\\title.fnt";

    // Told at the start of every pass of every page (tests script their input through it).
    using Observer = void (*)(const char* page, uint32_t pass);
    static void SetObserver(Observer observer);
    // Told after it, with the page itself (tests read what a page lists).
    using PageObserver = void (*)(MWMenuPage& page);
    static void SetPageObserver(PageObserver observer);

    // The window lays buttons out in a row when horizontal, in a column otherwise.
    MWMenuPage(MWMenu& menu, const char* name, bool horizontal = false);
    ~MWMenuPage();
    MWMenuPage(const MWMenuPage&) = delete;
    MWMenuPage& operator=(const MWMenuPage&) = delete;

    // A font file with one renderer; both live until ReleaseFonts or the page's end. A font
    // that cannot be read still gives a renderer, which draws nothing.
    VCFontRenderer* LoadFont(const char* file, uint32_t flags = 0);
    void ReleaseFonts();
    // A text of the interface group; empty when it is missing.
    std::u16string Text(uint32_t id) const;

    // The active profile's screen size and menu offset; 1024 x 768 while no profile is active.
    static VCGeoVector2D Resolution();
    static VCGeoVector2D MenuOffset();
    // A box of the layout, moved onto the screen by the menu offset.
    static VCGeoBoundingBox2D Place(float left, float top, float right, float bottom);
    static VCGeoBoundingBox2D ScreenBox();

    // The root draws on the screen, takes its first pass (the pointer and the key snapshot)
    // and gets this page's window, emptied and made again for the screen, as its only window.
    void PrepareRoot();
    // The background becomes the root's and is shown on both buffers of the screen.
    void ShowBackground(VCSurfaceId background);
    // The menu cursor, and the root's pointer where the input's cursor is.
    void PointAtCursor();
    // After a nested page returned: repaint, pointer at the cursor, the queue emptied; logs that
    // the page takes input again.
    void AfterNestedPage();
    // The page's end: its window leaves the root, its buttons and fonts go, and the background
    // (0 for none) is deleted.
    void Close(VCSurfaceId background);

    // The passes of the loop. A page runs while Running, and in each pass: Focused (false:
    // the window lost the focus and the pass slept), NextInput at least once and again while
    // MoreInput, then ReadyToDraw (false: a task switch, nothing drawn), Update and Present.
    // While away the page's last picture is presented again at each pass's sleep.
    bool Running() const;
    bool Focused();
    // Applies the oldest queued input and answers the root's events. A key already held when the
    // page takes input after anything else took it (its opening, a nested page, a movie) stays up
    // for the page until it is released: its repeated key-downs are no press of this page's.
    VCUIEvent* NextInput();
    bool MoreInput() const;
    bool ReadyToDraw();
    void Update();
    void Present();

    MWMenu& menu;
    VCThreadedInput* input;
    VCDrawManager* draw;
    VCResourceManager* resources;
    const char* name;
    VCUI ui;
    MWFrameWnd window;
    VCMouseInput record{};
    std::array<uint8_t, 256> keys{};
    uint32_t frame = 0;
    uint32_t pass = 0;
    // The screen must be painted again before the next drawing.
    bool lost = false;
    bool done = false;

private:
    struct LoadedFont {
        std::unique_ptr<VCFont> font;
        std::unique_ptr<VCFontRenderer> renderer;
    };
    std::vector<LoadedFont> m_fonts;
    // The keys held over from before this page took input.
    VCHeldOverKeys m_heldOver;
};
