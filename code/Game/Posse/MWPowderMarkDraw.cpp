// The trails on screen and in orders: the dots' pictures, their drawing after the ground marks,
// and the order to walk to a dot and light it.
#include "Posse/MWPowderMark.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"

#include <vector>

namespace {

constexpr uint32_t kUnlitBlit = 0x2401;
constexpr uint32_t kBurningBlit = 0x101;
constexpr uint16_t kFrameWord = 2;
constexpr uint32_t kDoubleClick = 0x8;
constexpr uint32_t kStopAnimation = 65;
constexpr uint32_t kPlanIconKind = 2;
constexpr uint16_t kIconLight = 23;

bool WellFormed(const VCGeoBoundingBox2D& box) { return box.IsValid() && box.IsWellFormed(); }

} // namespace

// Each path returns 0, so the result tells nothing about success. When loading fails the sprite is
// left unbuilt, and Draw checks the sprite's rows before drawing pictures.
int32_t MWPowderMark::LoadResources(VCResourceManager* resources)
{
    if (resources == nullptr || frameHolder == nullptr) return 0;
    uint32_t count = 0;
    std::vector<VCGeoPoint2D> offsets;
    const int32_t first =
        frameHolder->LoadFramesFromResource(*resources, kPicturesResource, count, offsets);
    if (first < 0 || count == 0) return 0;
    sprite->frameHolder = frameHolder;
    sprite->drawManager = drawManager;
    sprite->BuildFromFrames(static_cast<uint32_t>(first), static_cast<uint16_t>(count), kFrameWord,
                            0, offsets);
    // Has to follow BuildFromFrames, since the surface takes its size from the sprite's frame. The
    // check for an existing surface lets a second load reuse it.
    if (drawManager != nullptr && scratchSurface == kVCInvalidSurfaceId)
        scratchSurface = drawManager->CreateSurface(sprite->frameWidth, sprite->frameHeight, 0);
    const VCGeoPoint2D half = HalfFrameSize();
    sprite->hotPoint = VCGeoVector2D(half.x, half.y);
    sprite->bounds = VCGeoBoundingBox2D(-half.x, -half.y, half.x, half.y);
    return 0;
}

// One sprite and one scratch surface serve all dots, so position, layer and frame are overwritten
// for each dot before the rectangles are computed. The dot's state doubles as the frame number: 0
// is unlit, 1 to 3 are the burning phases.
void MWPowderMark::DrawDot(const MWPowderDot& dot, VCSurfaceId target, float zoom,
                           const VCGeoBoundingBox2D& visibleBox)
{
    // The scratch surface still holds the picture of the dot drawn before when the frame stays;
    // rendering it again would only upload the same pixels.
    if (sprite->currentFrame != dot.state) sprite->rendered = 0;
    sprite->currentRow = 0;
    sprite->currentFrame = dot.state;
    sprite->groundPoint = dot.screenPoint;
    sprite->layer = dot.layer;
    sprite->validFlags = MWPositionInterface::kGroundValid;
    sprite->UpdateTopLeft();
    if (drawManager == nullptr || scratchSurface == kVCInvalidSurfaceId ||
        !sprite->UpdateFrameRect(visibleBox))
        return;
    MWSpriteRenderRequest request;
    request.surface = static_cast<int32_t>(scratchSurface);
    if (sprite->rendered == 0 && !sprite->RenderFrame(request)) return;
    VCGeoBoundingBox2D source, destination;
    if (!sprite->ComputeBlitRects(visibleBox, zoom, source, destination) || !WellFormed(source) ||
        !WellFormed(destination))
        return;
    drawManager->BlitWithAlphaSurface(scratchSurface, &source, target, &destination, scratchSurface,
                                      dot.state == MWPowderDot::kUnlit ? kUnlitBlit : kBurningBlit);
}

bool MWPowderMark::Draw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox)
{
    // Worked out afresh in each pass from live dots alone, for HasLiveTrail and
    // GetLastDotPosition. With dots 10 to 14 live, StampOut(14) spends 14, 13 and 12, and the next
    // pass arrives at 11.
    lastDot = 0;
    // Only pictures rendered in this pass are trusted in the scratch surface.
    sprite->rendered = 0;
    const bool pictures = !sprite->rows.Empty();
    for (uint32_t i = 0; i < dots.GetCount(); ++i) {
        const MWPowderDot& dot = **dots.GetAt(static_cast<int32_t>(i));
        if (!dot.IsLive()) continue;
        if (dot.index > lastDot) lastDot = dot.index;
        if (pictures) DrawDot(dot, target, zoom, visibleBox);
    }
    return true;
}

// Outside plan mode the order goes to the engine at once; in plan mode it is stored on the
// character as two separate actions. With no live dot in reach it returns false before allocating
// anything.
bool MWPowderMark::OrderIgnition(GameInput& record, const VCGeoPoint2D& point, uint16_t mouseEvents,
                                 MWElementActorPC* character)
{
    MWEngine* engine = MWEngine::Instance();
    if (character == nullptr || character->sprite == nullptr || engine == nullptr) return false;
    int32_t style = MWEngine::kWalkStyle;
    if ((mouseEvents & kDoubleClick) != 0) {
        // Outside plan mode a double click only switches the character to running and returns
        // before any dot is sought, so no second order is built. In plan mode it selects the run
        // style for the planned walk.
        if (record.planMode == 0) {
            character->SwitchToRunning();
            return true;
        }
        style = MWEngine::kRunStyle;
    }
    uint32_t index = 0;
    if (!FindDotNear(point, index)) return false;
    const MWPowderDot& dot = *GetDotAt(index);
    const MWSprite& body = *character->sprite;
    const float stop = body.DistanceToHotPoint(kStopAnimation);
    // Carries the dot's index besides the clicked point, so the step names a dot and not merely a
    // place.
    const auto lightStep = [&](uint16_t step) {
        auto* light = new MWSequenceElement;
        light->SetPointTargetParams4(step, kOrderLight, character, point, nullptr,
                                     static_cast<uint16_t>(index), 0, 0, 0);
        return light;
    };

    if (record.planMode == 0) {
        auto* sequence = new MWSequence;
        // BuildGoTo gets the address of this counter and the light step is numbered with whatever
        // value it leaves there, so the two calls cannot be swapped.
        uint16_t counter = 1;
        const bool route = sequence->BuildGoTo(&counter, character, style, body.groundPoint,
                                               body.motionArea, body.layer, dot.screenPoint,
                                               dot.area, dot.layer, nullptr, stop, 0, 0);
        // Without a route no light step is added, but the sequence is handed over all the same,
        // with the failure passed along in route.
        if (route) lightStep(counter)->AppendTo(*sequence);
        return engine->HandOverOrder(sequence, character, route);
    }
    auto* walk = new MWSequenceElement;
    walk->SetPointArea(1, MWStepCommand::kApproach, character, dot.screenPoint, dot.layer, dot.area,
                       style, stop);
    character->SetPlannedAction(MWSequence::WithStep(walk));
    character->SetPlannedJointAction(MWSequence::WithStep(lightStep(1)));
    engine->titBits.Add(dot.worldPosition, dot.layer, kPlanIconKind, nullptr, kIconLight, character,
                        style == MWEngine::kRunStyle, 0);
    // Ends plan mode after one planned order; the next click through this record acts at once
    // unless the mode is set again.
    record.planMode = 0;
    return true;
}
