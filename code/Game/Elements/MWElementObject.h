// An item of the level that the player characters use, pick up, set, throw or hide in, or that
// they carry in their stock: one sprite on a position with a subtype (1 to 23) that decides what
// it does. Characters act on it through the cursor, can-perform and perform-action operations;
// the object answers with walk-and-act sequences and runs its own per-tick life (the watch's
// countdown, the snake's bites, the explosive's blast). Projectiles derive from it.
#pragma once

#include "Elements/MWElement.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWMaskSectorCache.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/MWVector3D.h"

#include <cstdint>
#include <memory>
#include <vector>

struct GameInput;
class MWElementActorPC;
class MWRepulsivePoint;

class MWElementObject : public MWElement {
public:
    static constexpr uint32_t kDefaultAnimation = 123;
    static constexpr uint16_t kNoOwner = 0xFFFF;
    // The inner radius and fall-off width of the point that steers walkers around the object.
    static constexpr float kRepulsiveInner = 3.0f;
    static constexpr float kRepulsiveWidth = 10.0f;

    MWElementObject();
    ~MWElementObject() override;

    // The element as an object (a projectile is one too); null for any other element.
    static MWElementObject* FromElement(MWElement* element)
    {
        return element != nullptr && MWElementKind::IsObject(element->kind)
                   ? dynamic_cast<MWElementObject*>(element)
                   : nullptr;
    }

    // ---------------------------------------------------------------------------------------
    // Appearance, level record and the actions the player characters take on the object.
public:
    // Stores the subtype and its default animation: 7 for the snake and the saddle, else 123.
    void SetSubtype(uint32_t value);
    // A changed animation lets the sprite release the working copies of its current row.
    void SetAnimationId(uint32_t animation);
    // Makes this subtype-less object a copy of the template (a thrown item made from a stock
    // item): its type code, subtype, surfaces and sprite profile, placed at (0, 0). False, and
    // nothing changes, when the object already has a subtype or there is no template.
    bool CopyAppearance(bool activeFlag, const MWElement* source);
    // True when the direction (0..15), or it plus 16, lies within the arc; otherwise false, and
    // the direction becomes the nearer end of the arc.
    bool IsDirectionAllowed(uint16_t& direction) const;
    // A saddle lying on the ground (animation 1, 7 or 21) is not on its horse.
    bool IsOnHorse() const;

    // One shared record: cursor 179 for subtype 8, 254 for the barrel, 116 for the rest.
    MWElementEvent* GetCursorEvent(MWElementActor* actor) override;
    // The sprite's object placement, the count and the machine gun's arc; 0 on a failed read.
    uint32_t LoadFromLevel(VCFile& file) override;
    // Whether the actor may act on the object with the action type, and the point hits it.
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor,
                          int actionType) override;
    // Without an input record the action is done now.
    void PerformAction(uint16_t orderCode, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor) override;
    // The selected player character's click on the object becomes a walk and the subtype's act
    // step; the input's plan-mode byte records it as a planned action instead (and is cleared
    // then). Flag 0x8 asks for running.
    void PerformAction(GameInput& input, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor);
    // Steps addressed to the object: 17 bites, 47 and 49 set off, kill or drop it.
    bool AcceptSequence(MWSequenceElement* step) override;

private:
    // The walk to the machine gun's firing point and the take-over step.
    void PerformOnMachineGun(GameInput& input, int32_t style, MWElementActorPC* character);
    // A dropped item falls to the floor below it.
    void Fall();

    // ---------------------------------------------------------------------------------------
    // The object's life: per-tick update, blast, scaring, drawing and saving.
public:
    bool Update() override;
    MWElementEvent* Draw(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox,
                         int32_t pass, uint32_t drawFlags) override;
    bool Serialize(VCFile& file) override;
    void AddRepulsivePoints(CursorList<MWRepulsivePoint*>& points,
                            CursorList<MWRepulsiveLine*>& lines,
                            const MWPositionInterface* asker) override;
    int32_t GetMaskSector() override;
    int32_t RefreshMaskSector() override;
    void Explode();
    void ScareAnimals();
    void ScareAffectedAnimals();
    bool IsWatchRinging() const;
    void AlertVillainsWhoSee();

private:
    // The parts of Update by subtype.
    void UpdateWatch();
    void UpdateExplosive();
    void UpdateSnake();
    // The first human within the snake's reach is bitten; false when none is.
    bool TryBite();
    // The blast switches the picture patches whose pictures lie under the object.
    void BreakPatchesAround();
    // How far above the sprite the mask test looks.
    float MaskRaise();
    MWMaskSectorCache m_maskCache;

    // ---------------------------------------------------------------------------------------
    // Fields, in record order.
public:
    // Kept and saved only; Update answers false while it is set.
    uint8_t spareByte = 0;
    // A saddle (subtype 11) that has come loose: the horse throws it and its rider off.
    uint8_t loosened = 0;
    // An explosive that a loud noise sets off.
    uint8_t armed = 0;
    // A machine gun's firing arc in 16-step directions, the maximum stored plus 16 when the arc
    // wraps.
    uint16_t directionMinimum = 0;
    uint16_t directionMaximum = 0;
    // A machine gun's sprite direction when the level was loaded.
    uint16_t homeDirection = 0;
    // The element of the level's list that owns or carries the object; kNoOwner for none.
    uint16_t ownerIndex = kNoOwner;
    // How many items the object stands for; a machine gun's ammunition.
    uint16_t quantity = 0;
    uint32_t subtype = 0;
    // Kept and saved only.
    uint32_t spareWord = 0;
    // The object's current animation.
    uint32_t animationId = kDefaultAnimation;
    // The element whose appearance this one copies; null for the level's own objects.
    const MWElement* appearanceSource = nullptr;
    // The human the snake bit last.
    MWElement* victim = nullptr;
    // The NPC that operates the object (a machine gun's gunner), and the one before it: a
    // take-over or a letting-go moves the user there.
    MWElement* user = nullptr;
    MWElement* previousUser = nullptr;
    // Ticks before the watch rings; 0 when it does not run.
    uint16_t watchCountdown = 0;
    // Set while the ringing watch feeds the level's covering noise.
    uint8_t coveringNoise = 0;
    // Animals this object scared; its blast scares them again.
    CursorList<MWElement*> affectedAnimals;
    // Kept and saved only.
    uint16_t spareCounter = 0;
    // A card's place in the behaviour's projectile chain; keys ascend along the chain.
    float chainKey = 0.0f;
    // Ticks before the snake may bite again.
    uint16_t biteCooldown = 0;
    // Steers walkers around the object when it stands in their way.
    std::unique_ptr<MWRepulsivePoint> repulsivePoint;
    // Kept and saved only.
    uint16_t spareHalfWord = 0;

    // The level loader's preload request for the object's sprite; cleared once served.
    uint8_t preload = 0;
};

// Makes the level's covering noise a type-13 noise at the location and height.
void SetCoveringNoise(const MWLocation& location, float height);
