// A concrete element for tests that need any element at all: the element base with the pure
// operations answered plainly (no cursor, no action, nothing drawn, every tick survived, an
// empty level record), and the script flag that hosting tests set on their elements.
#pragma once

#include "Elements/MWElement.h"

class TestElement : public MWElement {
public:
    MWElementEvent* GetCursorEvent(MWElementActor*) override { return nullptr; }
    void PerformAction(uint16_t, const VCGeoPoint2D&, uint32_t, MWElementActor*) override {}
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
    {
        return nullptr;
    }
    bool Update() override { return true; }
    uint32_t LoadFromLevel(VCFile&) override { return 0; }

    // Set when the element's script class was bound: only then does it raise script events.
    bool HasScript() const { return scriptFlag != 0; }
    void SetScriptFlag(bool bound) { scriptFlag = bound ? 1 : 0; }

private:
    uint8_t scriptFlag = 0;
};

#include "Elements/MWSprite.h"

// Puts an element's position at a world point (z the height, included in y) and brings the
// other forms up to date: the ground point becomes (x, y − z).
inline void PlaceAtWorldPoint(MWElement& element, float x, float y, float z = 0.0f)
{
    element.sprite->worldPoint = MWVector3D(x, y, z);
    element.sprite->validFlags = MWPositionInterface::kWorldValid;
    element.sprite->Update();
}
