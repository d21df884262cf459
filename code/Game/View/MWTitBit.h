// Placeholder for the tooltip icons over elements, owned by the world: the tick ages them. The view subsystem replaces it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VCLIBNG/Geometry/MWVector3D.h"

class VCFile;
class MWElement;
class VCResourceManager;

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
};
