/*
 * Implements what all level entities share: links to the running engine, default answers for the
 * virtual operations, draw order, placement and the common part of the save record. Place, posture
 * and animation live in the sprite, which the element creates and deletes, so many methods here
 * only read or change that sprite. Ids come from a counter at construction, and Serialize compares
 * them with the saved ones, so a load must first create the elements in the same order as the
 * saved mission did.
 */
#include "Elements/MWElement.h"

#include "Common/MWGraphicConfig.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementCells.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "World/MWSectorRailroad.h"

#include <cmath>
#include <unordered_map>

namespace {

constexpr const char* kElementSource = "code/Game/Elements/MWElement.cpp";
constexpr const char* kCreationOrderError = "STRENG VERBOTEN ! Creation order error !";
// Stands in the 16-bit save field for kNoMaskSector, which is -1 in memory.
constexpr uint16_t kNoMaskSectorId = 0xFFFF;
// Deaths count only once the level runs: ticks 0 and 1 are the load.
constexpr uint32_t kFirstLiveTick = 2;

// Which part of the record a save of that data version holds.
enum class SavedFrom {
    // Listed from the fullest record to the shortest: a save that starts at one entry lacks the
    // fields of the entries above it.
    Id,
    Colour3,
    MinimapCode,
    Active
};

// Versions outside the listed ranges, such as 267 to 271 or 282 and later, hold the whole record.
// Version 260 starts at the minimap code, 280 at the colours.
SavedFrom FirstSavedField(uint32_t version)
{
    if (version >= 256 && version <= 258) return SavedFrom::Active;
    if ((version >= 259 && version <= 266) || (version >= 272 && version <= 277))
        return SavedFrom::MinimapCode;
    if (version >= 278 && version <= 281) return SavedFrom::Colour3;
    return SavedFrom::Id;
}

} // namespace

uint32_t MWElement::gElementCounter = 0;

// Without a running engine the links stay null, which is why the methods here test grid and
// drawManager before using them. The path finder is not linked here.
MWElement::MWElement() : id(gElementCounter++), sprite(new MWSprite)
{
    if (MWEngine* engine = MWEngine::Instance()) {
        sequenceManager = &engine->sequenceManager;
        drawManager = engine->drawManager;
        grid = &engine->grid;
        frameHolder = &engine->frameHolder;
        tintColour = static_cast<uint16_t>(engine->QueryState(MWEngine::kStateTintColour));
    }
}

MWElement::~MWElement()
{
    // Icons keep their element and key by pointer.
    if (MWTitBit* icons = MWTitBit::GetInstance()) icons->ForgetElement(this);
    // The cell filing keys by pointer too: another element may be given this address.
    MWElementCells::NoteGone(this);
    delete sprite;
    // The draw manager is borrowed, so it must outlive every element that points to it.
    if (drawManager != nullptr) {
        if (outlineSurface != kNoSurface)
            drawManager->DeleteSurface(static_cast<VCSurfaceId>(outlineSurface));
        if (pictureSurface != kNoSurface)
            drawManager->DeleteSurface(static_cast<VCSurfaceId>(pictureSurface));
    }
}

// ---------------------------------------------------------------------------------------------
// Base behaviours of the virtual operations

bool MWElement::IsSpecialVillain() { return false; }
bool MWElement::GetSettingFlag() { return false; }
bool MWElement::ReservedQuery3() { return false; }
bool MWElement::IsCarrying() { return false; }
bool MWElement::ReservedQuery5() { return false; }
int MWElement::GetSizeClass() { return kNoSizeClass; }
uint8_t MWElement::GetIndex() { return kNoIndex; }
VCGeoVector2D MWElement::GetReferencePoint() { return {}; }
float MWElement::GetFrameStep()
{
    // The step length of the current animation row: what the row moves per tick.
    const MWSpriteRow* row = sprite->GetRow(sprite->currentRow);
    return row != nullptr ? row->stepLength : 0.0f;
}

void MWElement::GetSightPoints(MWVector3D& first, MWVector3D& second, MWVector3D& third)
{
    // By default all three points fall together on the sprite's world point.
    first = second = third = sprite->worldPoint;
}

void MWElement::OnSequenceEnded(MWSequenceElement*) {}
bool MWElement::AcceptSequence(MWSequenceElement*) { return false; }
void MWElement::HandleSequenceCommand(MWSequenceElement*) {}
bool MWElement::IsElementInFront(MWElement*) { return false; }
void MWElement::OnDeath() {}
bool MWElement::IsInAlertingAction() { return false; }
void MWElement::AddRepulsivePoints(CursorList<MWRepulsivePoint*>&, CursorList<MWRepulsiveLine*>&,
                                   const MWPositionInterface*)
{}
// Serialize reads this field directly. The base GetMaskSector and RefreshMaskSector answer none
// whatever is stored here.
void MWElement::SetMaskSector(int32_t sectorId) { maskSector = sectorId; }
int32_t MWElement::GetMaskSector() { return kNoMaskSector; }
int32_t MWElement::RefreshMaskSector() { return kNoMaskSector; }

// ---------------------------------------------------------------------------------------------
// Draw order and lookup

bool MWElement::CompareDrawOrder(const MWElement& other) const
{
    const MWSprite& a = *sprite;
    const MWSprite& b = *other.sprite;
    if (a.displayLayer != b.displayLayer) return a.displayLayer < b.displayLayer;
    // A NaN depth goes after every number of its layer, so that the order stays strict and
    // total whatever the depths hold.
    const bool aNaN = std::isnan(a.depth);
    const bool bNaN = std::isnan(b.depth);
    // Exactly one depth is NaN: if it is the other's, this element is drawn first.
    if (aNaN != bNaN) return bNaN;
    if (!aNaN && a.depth != b.depth) return a.depth < b.depth;
    // Equal depths, or two NaN depths, are settled by id, so elements with different ids never tie
    // and the order does not depend on how the list was arranged before sorting.
    return id < other.id;
}

MWElement* FindElementById(uint32_t id, const std::vector<MWElement*>& mainList,
                           const std::vector<MWElement*>& itemList)
{
    for (MWElement* element : mainList)
        if (element != nullptr && element->id == id) return element;
    for (MWElement* element : itemList)
        if (element != nullptr && element->id == id) return element;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Placement, posture, areas and options

void MWElement::PlaceAtActor(MWElementActor* actor, bool atCarryPoint)
{
    MWSprite& own = *sprite;
    const MWSprite& theirs = *actor->sprite;
    own.SetViewArea(theirs.viewArea);
    own.layer = theirs.layer;
    own.motionArea = theirs.motionArea;
    own.direction = theirs.direction;
    // The target is the actor's present direction, not its target, so an element placed during a
    // turn does not take over the rest of that turn.
    own.targetDirection = theirs.direction;
    if (atCarryPoint) {
        own.SetPosition(actor->GetAttachPoint());
        // The attach point may lie away from the actor's ground point, so the display layer is
        // worked out after the position is set. At the ground point the actor's own layer is
        // copied instead.
        own.ComputeDisplayLayer(0);
    } else {
        own.SetPosition(theirs.groundPoint);
        own.displayLayer = theirs.displayLayer;
    }
    // Comes last, once area, layer, direction and position are all in place.
    own.Update();
}

const VCGeoBoundingBox2D& MWElement::GetSpriteBounds() const { return sprite->bounds; }

uint16_t MWElement::GetMotionAreaId() const
{
    return sprite->motionArea != nullptr ? sprite->motionArea->id : kNoMotionArea;
}

void MWElement::SetMotionAreaById(uint16_t sectorId)
{
    // Without a grid the area becomes null, and GetMotionAreaId then answers kNoMotionArea.
    sprite->motionArea = grid != nullptr ? grid->GetSector(sectorId) : nullptr;
}

void MWElement::ApplyGraphicOption(const MWGraphicConfig& options)
{
    tintOption = options.optionByte1;
}

void MWElement::SetPosture(int32_t posture)
{
    // Death is final: no later posture replaces it, and OnDeath is not called again for a sprite
    // that is already dead.
    if (sprite->posture == MWPositionInterface::kPostureDead) return;
    sprite->SetPosture(posture);
    if (posture != MWPositionInterface::kPostureDead) return;
    const MWEngine* engine = MWEngine::Instance();
    // An element set dead at tick 1 takes the posture without OnDeath; from tick 2 on the call is
    // made. Without an engine it is never made.
    if (engine != nullptr && engine->tickCounter >= kFirstLiveTick) OnDeath();
}

void MWElement::RegisterWithRailroadSectors()
{
    // Only elements on layer 0 are registered, and the cell below is looked up for that layer too.
    if (grid == nullptr || sprite->layer != 0) return;
    // The checked cell index: a point outside the level box has no cell.
    const int cell = grid->GetCellIndex(sprite->groundPoint, 0);
    if (cell < 0) return;
    CursorList<MWSector*> sectors;
    // The kind filter is what makes the downcast in the loop valid.
    grid->GatherCellSectors(sectors, cell, MWSector::kKindRailroad);
    for (int32_t i = 0; i < static_cast<int32_t>(sectors.GetCount()); ++i)
        static_cast<MWSectorRailroad*>(*sectors.GetAt(i))->AddElement(this);
}

// ---------------------------------------------------------------------------------------------
// Accessors

const VCGeoPoint2D& MWElement::GetPosition() const { return sprite->groundPoint; }

bool MWElement::IsOpalSpecialActive() const
{
    // The whole kind word must match, not single bits. Such an element also counts as human, since
    // 0x40F & 7 is 7.
    return kind == 0x40F && sprite->alternateProfile != 0;
}

void MWElement::SyncSpriteFrame(const MWSprite& other)
{
    // Frame and tick are copied together so that both sprites stand at the same moment of their
    // animation. The frame number is taken as it is, so this sprite's current row must have that
    // frame.
    sprite->currentFrame = other.currentFrame;
    sprite->tick = other.tick;
}

void MWElement::SyncAnimationFrame(uint32_t animation, const MWSprite& other)
{
    // The row depends on this sprite's own direction, so two sprites facing different ways can
    // still show the same frame. The test comes before any change, so a missing animation leaves
    // the sprite whole.
    const uint16_t row = sprite->GetAnimationRowIndex(animation, sprite->direction);
    if (row == MWSprite::kNoRow) return;
    sprite->currentRow = row;
    sprite->currentAnimation = static_cast<int32_t>(animation);
    sprite->currentFrame = other.currentFrame;
    sprite->tick = other.tick;
}

uint16_t MWElement::GetAnimationFrameCount(uint32_t animation) const
{
    return sprite->GetAnimationFrameCount(animation);
}

float MWElement::GetAvoidanceRadius() const { return sprite->radius; }

// ---------------------------------------------------------------------------------------------
// Saves

bool MWElement::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kElementSource);
    // One sequence of fields serves both writing and reading, so its order is the file layout.
    // Fields that an older save lacks keep their present values.
    const SavedFrom from = FirstSavedField(file.version);
    if (from == SavedFrom::Id) {
        // Goes through a copy so that a read never changes the element's own id. If the save holds
        // 13 where this element is 12, that is reported and the load goes on.
        uint32_t savedId = id;
        record.Field(savedId);
        if (!record.Ok()) return false;
        if (savedId != id) ReportMessage(0, kElementSource, __LINE__, kCreationOrderError);
    }
    if (from == SavedFrom::Id || from == SavedFrom::Colour3)
        record.Field(colour3).Field(colour1).Field(colour2);
    if (from != SavedFrom::Active) record.Field(minimapCode);
    record.Field(active).Field(relocationPending).Field(typeCode);
    record.Field(relocationPoint.x).Field(relocationPoint.y);
    record.Field(reservedFlag).Field(reservedWord);
    // An id that does not fit is written as none instead of being cut to 16 bits: 70000 would
    // otherwise come back as sector 4464.
    uint16_t maskId = maskSector < 0 || maskSector >= kNoMaskSectorId
                          ? kNoMaskSectorId
                          : static_cast<uint16_t>(maskSector);
    record.Field(maskId);
    if (!record.Ok()) return false;
    // Taken over only after every field has transferred, with 0xFFFF turned back into -1.
    if (file.IsReading()) maskSector = maskId == kNoMaskSectorId ? kNoMaskSector : maskId;
    // The marker closes the element's own part, and the sprite's data follows it.
    if (!record.EndWithMarker()) return false;
    return sprite->Serialize(file);
}

void MWElement::CreateFrameSurfaces(uint16_t outlineMargin)
{
    // Expects an element that holds no surfaces yet, as the ids stored below replace the earlier
    // ones.
    if (drawManager == nullptr || sprite->frameWidth == 0 || sprite->frameHeight == 0) return;
    const uint16_t width = sprite->frameWidth;
    const uint16_t height = sprite->frameHeight;
    const VCSurfaceId picture = drawManager->CreateSurface(width, height, 0);
    // A failed creation leaves kNoSurface, which the destructor skips. The two surfaces are
    // independent, so one may exist without the other.
    if (picture != kVCInvalidSurfaceId) pictureSurface = static_cast<int32_t>(picture);
    // The margin is added once to each side length: a 40 by 60 frame with margin 2 gets a 42 by 62
    // outline.
    const VCSurfaceId outline =
        drawManager->CreateSurface(static_cast<uint16_t>(width + outlineMargin),
                                   static_cast<uint16_t>(height + outlineMargin), 0);
    if (outline != kVCInvalidSurfaceId) outlineSurface = static_cast<int32_t>(outline);
}
