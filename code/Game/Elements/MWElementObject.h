// Placeholder for objects lying in the level or carried: subtype, quantity, preload flag and
// the owner index of the level file. The element subsystem replaces it.
// Replaced by: the object element that lies in the level or is carried, with its drawing, actions
//   and level record.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Elements/MWElement.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "VCLIBNG/Geometry/MWVector3D.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

class MWElementObject : public MWElement {
public:
    // Humans tell a machine gun and the things they look at by this kind.
    MWElementObject() { kind = MWElementKind::kObject; }

    // Until the class is built: draws nothing, reads no record.
    MWElementEvent* GetCursorEvent(MWElementActor*) override { return nullptr; }
    void PerformAction(uint16_t, const VCGeoPoint2D&, uint32_t, MWElementActor*) override {}
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
    {
        return nullptr;
    }
    bool Update() override { return true; }
    uint32_t LoadFromLevel(VCFile&) override { return 0; }

    // A changed animation lets the sprite release the working copies of its current row.
    void SetAnimationId(uint32_t animation)
    {
        if (animation == animationId) return;
        animationId = animation;
        sprite->ReleaseCurrentRow();
    }

    // Sets the subtype and its default animation.
    void SetSubtype(uint16_t value) { subtype = value; }

    uint16_t subtype = 0;
    // The object's current animation.
    uint32_t animationId = kDefaultAnimation;
    static constexpr uint32_t kDefaultAnimation = 123;
    // An explosive that a loud noise sets off.
    uint8_t armed = 0;
    uint16_t quantity = 0;
    // The element as an object (a projectile is one too); null for any other element.
    static MWElementObject* FromElement(MWElement* element)
    {
        return element != nullptr && MWElementKind::IsObject(element->kind)
                   ? dynamic_cast<MWElementObject*>(element)
                   : nullptr;
    }
    // A card's place in the behaviour's projectile chain; keys ascend along the chain.
    float chainKey = 0.0f;
    uint8_t preload = 0;
    int16_t ownerIndex = -1;
    // A saddle (subtype 11) that has come loose: the horse throws it and its rider off.
    uint8_t loosened = 0;
    // The NPC that operates the object (a machine gun's gunner), and the one before it: a
    // take-over or a letting-go moves the user there.
    MWElement* user = nullptr;
    MWElement* previousUser = nullptr;

    // Takes over the source's type code, subtype and sprite state (a copy made during play).
    void CopyAppearance(bool flag, const MWElement* source)
    {
        (void)flag;
        if (source == nullptr) return;
        typeCode = source->typeCode;
        if (const auto* object = dynamic_cast<const MWElementObject*>(source))
            subtype = object->subtype;
        sprite->state = source->sprite->state;
        appearanceSource = source;
    }
    // The element whose appearance this one copies; null for the level's own objects.
    const MWElement* appearanceSource = nullptr;

    // ---------------------------------------------------------------------------------------
    // A stone thrown by an NPC: launched from a point with a velocity, a speed and a gravity
    // factor. Smallest form until the projectile flies: the throw's arguments are recorded.
public:
    struct ThrowCall {
        MWVector3D from;
        MWVector3D velocity;
        float speed = 0.0f;
        float factor = 0.0f;
    };
    void Throw(const MWVector3D& from, const MWVector3D& velocity, float speed, float factor)
    {
        active = 1;
        throws.push_back({from, velocity, speed, factor});
    }
    std::vector<ThrowCall> throws;

    // ---------------------------------------------------------------------------------------
    // A machine gun's firing arc in 16-step directions, the maximum stored plus 16 when the arc
    // wraps; smallest form until the object's level record reads it.
public:
    uint16_t directionMinimum = 0;
    uint16_t directionMaximum = 15;
    // True when the direction (0..15), or it plus 16, lies within the arc; otherwise false, and
    // the direction becomes the nearer end of the arc.
    bool IsDirectionAllowed(uint16_t& direction) const
    {
        const int32_t d = direction;
        if ((d >= directionMinimum && d <= directionMaximum) ||
            (d + 16 >= directionMinimum && d + 16 <= directionMaximum))
            return true;
        const int32_t upper = directionMaximum % 16;
        direction = static_cast<uint16_t>(
            std::abs(upper - d) < std::abs(directionMinimum - d) ? upper : directionMinimum % 16);
        return false;
    }
};
