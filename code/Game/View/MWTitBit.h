// The small animated icons and numbers shown over elements and points of the level: the stars
// over a stunned human, the icons of what a selected character is about to do and to whom, the
// puffs of carts, horses and moving sprites, the ring round the followed element, rising numbers
// and short one-off marks. Owned by the world (which publishes it through GetInstance); icons age
// once per tick and are drawn once per frame interleaved with the elements in depth order. Its
// font also renders the engine's screen texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "View/MWOverlaySprite.h"

class VCFile;
class MWElement;
class VCResourceManager;
class VCFont;
class VCFontRenderer;
class VCGeoBoundingBox2D;

class MWTitBit {
public:
    // Icon kinds.
    static constexpr uint32_t kShotMark = 0;
    static constexpr uint32_t kStunStars = 1;
    static constexpr uint32_t kActionIcon = 2;
    static constexpr uint32_t kNumber = 3;
    static constexpr uint32_t kCartPuff = 4;
    static constexpr uint32_t kHorsePuff = 5;
    static constexpr uint32_t kSpritePuff = 6;
    static constexpr uint32_t kFocusMark = 7;
    static constexpr uint16_t kProfileCount = 11;
    // The action icons added beside the others of their key, and the mask of 26 to 29.
    static constexpr uint16_t kFirstMaskedIcon = 26;
    static constexpr uint16_t kLastMaskedIcon = 29;
    static constexpr uint16_t kIconMaskAnimation = 30;
    // The copy a raise flag appends.
    static constexpr uint16_t kRaisedIcon = 39;
    static constexpr uint32_t kShotFx = 1476;
    // Versions of the save block that lack fields.
    static constexpr uint32_t kFirstVersion = 256;
    static constexpr uint32_t kLastVersionWithoutDepth = 262;
    static constexpr uint32_t kLastVersionWithoutSortLayer = 273;

    struct Icon {
        uint32_t kind = 0;
        uint16_t subtype = 0;
        uint16_t profile = 0;
        uint16_t counter = 0;
        uint16_t frame = 0;
        MWElement* element = nullptr;
        MWElement* key = nullptr;
        uint16_t layer = 0;
        // Anchor in level coordinates; for a number with an element the screen offset and the
        // rise per tick.
        MWVector3D point;
        float sortDepth = 0.0f;
        float sortLayer = 0.0f;
    };

    MWTitBit();
    ~MWTitBit();
    MWTitBit(const MWTitBit&) = delete;
    MWTitBit& operator=(const MWTitBit&) = delete;

    // The running world's icons; null when none lives.
    static MWTitBit* GetInstance();

    // The eleven profiles, their frame counts, the work surfaces and the level's tint.
    bool LoadResources(VCResourceManager* resources);
    // An icon of a kind at a point (layer 0xFFFF counts as 0), over an element or not, with a
    // key that replaces older icons of that key; the raise flag appends a raised copy. False
    // only for a number 0.
    bool Add(const MWVector3D& point, uint16_t layer, uint32_t kind, MWElement* element,
             uint16_t subtype, MWElement* key, bool raise, int32_t sortLayer);
    // Removals; each answers whether an icon went.
    bool RemoveFor(const MWElement* key);
    bool RemoveForElement(const MWElement* element);
    bool RemoveFocusMarks();
    // An element that goes away takes its icons and the icons it keys with it.
    void ForgetElement(const MWElement* element);
    // Ages every icon by one tick.
    void UpdateAll();
    // Per frame: the sort keys from the elements, then the draw order; the cursor restarts.
    void PrepareDrawOrder();
    // Draws the icons from the cursor on while their layer and depth are not above these.
    void DrawUpTo(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox, float depth,
                  int32_t layer);
    // One icon.
    void Draw(Icon& icon, VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox);
    // Its part of a save: false on a failed transfer or a shifted block.
    bool Serialize(VCFile& file);

    // Null when the font file could not be read or no draw manager lives.
    VCFontRenderer* GetFontRenderer() const { return m_renderer.get(); }
    // The font's line height; 0 without a font.
    uint16_t GetLineHeight();
    uint16_t GetFrameCount(uint16_t profile) const { return m_sprite.GetFrameCount(profile); }
    // The index of the next icon DrawUpTo draws in this frame.
    size_t GetDrawCursor() const { return m_drawCursor; }

    // Every icon, in draw order after each sort.
    std::vector<Icon> icons;
    // Resource loads, ticks, sorts and draw calls so far (the frame pass's tests read them).
    uint32_t resourceLoads = 0;
    uint32_t ageCount = 0;
    uint32_t prepareCount = 0;
    uint32_t drawUpToCount = 0;

private:
    static void SetSortKeys(Icon& icon, int32_t sortLayer);
    // One tick of one icon; false when it ends.
    bool Age(Icon& icon);
    bool AgePuff(Icon& icon, uint16_t profile, float rise, bool everyTick);
    bool IsShown(const Icon& icon) const;
    // Profile, frame and anchor of a sprite icon; false when it has nothing to show.
    bool Pose(Icon& icon, MWVector3D& anchor);
    void Blit(const Icon& icon, VCSurfaceId target, float zoom,
              const VCGeoBoundingBox2D& visibleBox);
    // Blits A through a copy of itself in B, as the puffs and shot marks are drawn.
    void BlitThroughItself(VCSurfaceId target, const VCGeoBoundingBox2D& visibleBox, float zoom,
                           const VCGeoBoundingBox2D& source, const VCGeoBoundingBox2D& destination,
                           uint32_t flags);
    void DrawNumber(const Icon& icon, VCSurfaceId target, const VCGeoBoundingBox2D& visibleBox,
                    float zoom);
    bool SerializeIcon(VCFile& file, Icon& icon);

    size_t m_drawCursor = 0;
    MWOverlaySprite m_sprite;
    VCSurfaceId m_surfaceA = MWOverlaySprite::kNoSurface;
    VCSurfaceId m_surfaceB = MWOverlaySprite::kNoSurface;
    uint16_t m_tint = 0;
    std::unique_ptr<VCFont> m_font;
    std::unique_ptr<VCFontRenderer> m_renderer;
};
