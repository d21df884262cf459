// Placeholder for the tooltip icons over elements, owned by the world: the tick ages them. The view subsystem replaces it.
// Replaced by: the tooltip icons drawn over the elements, which age with the tick.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/MWVector3D.h"

#include <memory>

class VCFile;
class MWElement;
class VCResourceManager;
class VCFont;
class VCFontRenderer;
class VCGeoBoundingBox2D;

class MWTitBit {
public:
    // Builds the sprites from interface resources after the level load.
    bool LoadResources(VCResourceManager*)
    {
        ++resourceLoads;
        return true;
    }
    void UpdateAll() { ++ageCount; }
    uint32_t ageCount = 0;
    uint32_t resourceLoads = 0;

    // Its part of a save.
    bool Serialize(VCFile& file);
    // Icon kind of the focus marker.
    static constexpr uint16_t kFocusMark = 7;
    struct Icon {
        uint16_t number;
        const MWElement* element;
    };
    // Shows an icon of a number over an element.
    void Add(uint16_t number, const MWElement* element) { icons.push_back({number, element}); }
    void RemoveFocusMarks()
    {
        std::erase_if(icons, [](const Icon& icon) { return icon.number == kFocusMark; });
    }
    std::vector<Icon> icons;
    // Takes away every icon shown over that element; the keys asked for are recorded.
    void RemoveFor(const MWElement* key)
    {
        removedFor.push_back(key);
        std::erase_if(icons, [key](const Icon& icon) { return icon.element == key; });
    }
    std::vector<const MWElement*> removedFor;

    // ---------------------------------------------------------------------------------------
    // Icons added by the elements (the moving sprite's footprints), recorded as given until
    // the tooltip icons are built.
    struct Added {
        MWVector3D point;
        uint16_t layer;
        uint32_t kind;
        const MWElement* element;
        uint16_t subtype;
        const MWElement* key;
        bool raise;
        int32_t sortLayer;
    };
    bool Add(const MWVector3D& point, uint16_t layer, uint32_t kind, const MWElement* element,
             uint16_t subtype, const MWElement* key, bool raise, int32_t sortLayer)
    {
        added.push_back({point, layer, kind, element, subtype, key, raise, sortLayer});
        return true;
    }
    std::vector<Added> added;

    // ---------------------------------------------------------------------------------------
    // The frame pass: the tooltip font (whose renderer the view's text layer borrows) and the
    // per-frame draw order. Icons are not drawn yet; the draw cursor only counts the calls.
    MWTitBit();
    ~MWTitBit();
    MWTitBit(const MWTitBit&) = delete;
    MWTitBit& operator=(const MWTitBit&) = delete;
    // Null when the font file could not be read or no draw manager lives.
    VCFontRenderer* GetFontRenderer() const { return m_renderer.get(); }
    // The font's line height; 0 without a font.
    uint16_t GetLineHeight();
    void PrepareDrawOrder() { ++prepareCount; }
    void DrawUpTo(float depth, int32_t layer)
    {
        (void)depth;
        (void)layer;
        ++drawUpToCount;
    }
    uint32_t prepareCount = 0;
    uint32_t drawUpToCount = 0;

private:
    std::unique_ptr<VCFont> m_font;
    std::unique_ptr<VCFontRenderer> m_renderer;
};
