// MWEngine: the camera, its centring, scrolling, following, travel and zoom requests.
#include "World/MWEngine.h"

#include "Common/MWGraphicConfig.h"
#include "Common/MWProfileView.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "ScriptAPI/ComputeCameraOrigin.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "View/MWShadowPolygon.h"
#include "World/MWEngineShared.h"

#include <algorithm>
#include <cmath>

using MWEngineShared::kViewSurfaceFlags;

namespace {

VCGeoPoint2D ScreenPointOf(const MWElement& element) { return element.GetPosition(); }

// Steps of the test overlay's tuning: the cone's turn in radians and its float setting.
constexpr float kOverlayTurn = 0.01f;
constexpr float kOverlayFloatStep = 0.01f;

} // namespace

void MWEngine::CenterCameraOnPoint(const VCGeoPoint2D& point)
{
    m_scrollCounter = 0;
    backgroundValid = 0;
    VCGeoPoint2D at(point.x - viewSize.x / (2.0f * zoom), point.y - viewSize.y / (2.0f * zoom));
    at.Floor();
    // The upper bounds first, so that a level smaller than the view still starts at 0.
    at.x = std::min(at.x, levelSize.x - viewSize.x / zoom);
    at.y = std::min(at.y, levelSize.y - (viewSize.y - kHudHeight) / zoom);
    at.x = std::max(at.x, 0.0f);
    at.y = std::max(at.y, 0.0f);
    cameraPosition = at;
}

void MWEngine::CenterCameraOnElement(const MWElement* element)
{
    if (element != nullptr) CenterCameraOnPoint(ScreenPointOf(*element));
}

void MWEngine::PlaceCamera(const VCGeoPoint2D& point)
{
    cameraPosition = point;
    if (zoom != 0.5f) return;
    for (float* coordinate : {&cameraPosition.x, &cameraPosition.y})
        if (static_cast<int64_t>(*coordinate) % 2 != 0) *coordinate -= 1.0f;
}

bool MWEngine::CenterOnMember(uint16_t bit)
{
    if (MWElementActorPC* member = GetMember(bit)) {
        CenterCameraOnElement(member);
        member->RestartHighlight();
    } else if (bit == kBitBeacon) {
        if (beacon.active == 0) return false;
        CenterCameraOnPoint(beacon.GetPosition());
    } else if (bit == kBitViewCone) {
        if (viewConeElement == nullptr) return false;
        CenterCameraOnElement(viewConeElement);
    } else if (bit == kBitBrannock || bit == kBitParson || bit == kBitHollis || bit == kBitOpal ||
               bit == kBitOlmedo || bit == kBitFenwu) {
        // An absent member has no position to centre on.
        return false;
    } else {
        backgroundValid = 1;
    }
    PlaceCamera(cameraPosition);
    return true;
}
// ---------------------------------------------------------------------------------------------
// Camera.

namespace {

constexpr uint32_t kHorizontal = 0;
constexpr uint32_t kVertical = 1;
constexpr uint32_t kZoomIn = 0;
constexpr uint32_t kZoomOut = 1;
constexpr float kNoZoom = -1.0f;
constexpr float kRampStart = 1.0f;
constexpr float kRampBonus = 0.1f;
constexpr uint16_t kLastZoomIndex = 2;

bool IsDeadOrStunned(const MWElement& element)
{
    if (element.sprite->posture == MWPositionInterface::kPostureDead) return true;
    const auto* human = dynamic_cast<const MWElementActorHuman*>(&element);
    return human != nullptr && human->stunned != 0;
}

// One step of a browse index over `count` entries, wrapping at both ends to `wrapTo` going
// forwards and to the last entry going backwards, never resting on `skip`.
uint16_t BrowseStep(uint16_t index, int32_t count, bool forwards, uint16_t wrapTo, int32_t skip)
{
    if (count <= 0) return index;
    const int32_t last = count - 1;
    auto step = [&](int32_t at) {
        if (forwards) return at + 1 > last ? int32_t(wrapTo) : at + 1;
        return at <= 0 ? last : at - 1;
    };
    int32_t next = step(index);
    if (next == skip) next = step(next);
    return static_cast<uint16_t>(next);
}

} // namespace

float MWEngine::ScrollSpeed(uint32_t axis, uint16_t index) const
{
    if (index == 0 || axis > kVertical) return 0.0f;
    const auto& table = viewState.scrollSpeeds[axis];
    return static_cast<float>(table[std::min<size_t>(index, table.size()) - 1]);
}

bool MWEngine::CanZoomIn() const { return zoom < 2.0f; }

bool MWEngine::CanZoomOut() const
{
    return zoom > 0.5f && viewSize.x * 2.0f / zoom <= levelSize.x &&
           (viewSize.y - kHudHeight) * 2.0f / zoom <= levelSize.y;
}

bool MWEngine::ClampCameraToLevel()
{
    bool trimmed = false;
    const auto width = static_cast<uint16_t>(static_cast<int32_t>(viewSize.x / zoom));
    if (width + (cameraMove.x + cameraPosition.x) > levelSize.x) {
        cameraMove.x = levelSize.x - cameraPosition.x - width;
        viewState.scrollIndex[kHorizontal] = 0;
        trimmed = true;
    }
    if (cameraMove.x + cameraPosition.x < 0.0f) {
        cameraMove.x = -cameraPosition.x;
        viewState.scrollIndex[kHorizontal] = 0;
        trimmed = true;
    }
    const auto height = static_cast<int32_t>((viewSize.y - kHudHeight) / zoom);
    const auto originY = static_cast<int32_t>(cameraPosition.y);
    if (float(height + originY + static_cast<int32_t>(cameraMove.y)) > levelSize.y) {
        cameraMove.y = levelSize.y - float(height) - float(originY);
        viewState.scrollIndex[kVertical] = 0;
        trimmed = true;
    }
    if (cameraMove.y + cameraPosition.y < 0.0f) {
        cameraMove.y = -cameraPosition.y;
        viewState.scrollIndex[kVertical] = 0;
        trimmed = true;
    }
    if (zoom == 0.5f)
        for (float* coordinate : {&cameraPosition.x, &cameraPosition.y})
            if (static_cast<int64_t>(*coordinate) % 2 != 0) *coordinate -= 1.0f;
    return !trimmed;
}

bool MWEngine::ClampCamera(VCGeoPoint2D& origin) const
{
    const bool belowX = origin.x < 0.0f, belowY = origin.y < 0.0f;
    if (belowX) origin.x = 0.0f;
    if (belowY) origin.y = 0.0f;
    const float visibleX = viewSize.x / zoom, visibleY = (viewSize.y - kHudHeight) / zoom;
    if (origin.x + visibleX > levelSize.x) {
        if (belowX) {
            origin = VCGeoPoint2D(0.0f, 0.0f);
            return true;
        }
        origin.x = levelSize.x - visibleX;
    }
    if (origin.y + visibleY > levelSize.y) {
        if (belowY) {
            origin = VCGeoPoint2D(0.0f, 0.0f);
            return true;
        }
        origin.y = levelSize.y - visibleY;
    }
    return belowX || belowY;
}

void MWEngine::FocusOnElement(MWElement* element)
{
    if (element == nullptr) {
        followFlag = 0;
        return;
    }
    if (IsDeadOrStunned(*element)) return;
    trackedElement = element;
    focusElement = element;
    titBits.Add(element->sprite->worldPoint, element->sprite->layer, MWTitBit::kFocusMark, element,
                0, nullptr, false, 0);
    const VCGeoPoint2D at = element->GetPosition();
    const VCGeoPoint2D end(cameraPosition.x + viewSize.x / zoom,
                           cameraPosition.y + (viewSize.y - kHudHeight) / zoom);
    if (at.x < cameraPosition.x || at.y < cameraPosition.y || at.x > end.x || at.y > end.y)
        CenterCameraOnElement(element);
    followAnchor = VCGeoPoint2D((at.x - cameraPosition.x) * zoom, (at.y - cameraPosition.y) * zoom);
    followFlag = 1;
    followCountdown = 0;
}

void MWEngine::EndZoomTransition()
{
    if (transitionRunning == 0) return;
    const bool zoomingIn = viewState.zoomPending[kZoomIn] != 0;
    // B holds the finished background; the transition's own surface is A when zooming in and
    // B when zooming out (the other one is the view surface).
    const VCSurfaceId finished = viewState.fadeSurfaces[1];
    const VCSurfaceId own = viewState.fadeSurfaces[zoomingIn ? 0 : 1];
    if (drawManager != nullptr) {
        if (finished != 0) drawManager->Blit(finished, nullptr, kVCScreenSurfaceId, nullptr, 0);
        if (own != 0 && own != viewSurface) drawManager->DeleteSurface(own);
    }
    viewState.fadeSurfaces = {};
    viewState.zoomPending = {};
    transitionRunning = 0;
    // After a zoom out the view surface has the world drawn on it.
    if (!zoomingIn) backgroundValid = 0;
    previousCamera = cameraPosition;
    savedZoom = zoom;
}

bool MWEngine::RebuildViewSurfaces()
{
    // The finished picture of a running transition may be the old view surface: shown first.
    EndZoomTransition();
    const MWProfileView* profile = GetActiveProfileView();
    const VCGeoVector2D screen = profile->GetGraphicConfig().resolution;
    viewSize = screen;
    if (drawManager != nullptr) {
        if (viewSurface != 0) drawManager->DeleteSurface(viewSurface);
        viewSurface = drawManager->CreateSurface(
            static_cast<uint16_t>(screen.x), static_cast<uint16_t>(screen.y), kViewSurfaceFlags);
        drawManager->MakePixelStore(viewSurface);
    }
    if (cameraTarget.x != -1.0f) cameraTarget = ComputeCameraOrigin(travelEnd);
    // The new surface holds no background yet: the next frame draws it.
    backgroundValid = 0;
    cameraPosition = ComputeCameraOrigin(VCGeoPoint2D(cameraPosition.x + screen.x * 0.5f / zoom,
                                                      cameraPosition.y + screen.y * 0.5f / zoom));
    shadowPolygon->CreateRaster(MWShadowPolygon::ScreenSide(screen.x),
                                MWShadowPolygon::ScreenSide(screen.y));
    // The tiles were laid out for the old width.
    ForgetRainTiles();
    return true;
}

void MWEngine::UpdateCamera(GameInput& input)
{
    // A dialogue on screen or about to open holds the camera.
    if (!dialogue.IsIdle()) return;
    if (BrowseDebugTexts(input)) return;
    UpdateBeaconAndFollowing(input);

    const bool scrolling = input.scrollUp != 0 || input.scrollDown != 0 || input.scrollRight != 0 ||
                           input.scrollLeft != 0;
    const bool zooming = input.zoomIn != 0 || input.zoomOut != 0;
    if (trackedElement != nullptr && followFlag != 0 && !scrolling && !zooming &&
        FollowTrackedElement())
        return;

    // The player took over.
    if (followFlag != 0 && (scrolling || zooming)) followFlag = 0;

    // The last request has not been drawn yet.
    if (viewRequest != kViewUnchanged) return;

    ApplyRequestedZoom(input);
    if (TravelCamera()) return;
    const bool standing =
        viewState.scrollIndex[kHorizontal] == 0 && viewState.scrollIndex[kVertical] == 0;
    if (HandleZoomKeys(input, standing)) return;
    ScrollCamera(input, scrolling, standing);
}

// The scroll keys tune the test overlay in the order left, right, up, down: the held watch key
// turns the cone and lifts the eye, the beacon key's release changes the two settings, and
// otherwise the eye moves on the ground. The latched watch tool hands the record to the camera.
void MWEngine::TuneViewOverlay(const GameInput& record)
{
    if (record.watchLatched != 0) {
        GameInput input = record;
        UpdateCamera(input);
        return;
    }
    auto turn = [this](float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        const VCGeoVector2D d = viewOverlay.direction;
        viewOverlay.direction = VCGeoVector2D(d.x * c - d.y * s, d.x * s + d.y * c);
    };
    ViewOverlay& o = viewOverlay;
    if (record.scrollLeft != 0) {
        if (record.watchMode != 0)
            turn(-kOverlayTurn);
        else if (record.cycleBeacon != 0)
            o.floatSetting -= kOverlayFloatStep;
        else
            o.eye.x -= 1.0f;
    }
    if (record.scrollRight != 0) {
        if (record.watchMode != 0)
            turn(kOverlayTurn);
        else if (record.cycleBeacon != 0)
            o.floatSetting += kOverlayFloatStep;
        else
            o.eye.x += 1.0f;
    }
    if (record.scrollUp != 0) {
        if (record.watchMode != 0)
            o.eye.z += 1.0f;
        else if (record.cycleBeacon != 0)
            ++o.setting;
        else
            o.eye.y -= 1.0f;
    }
    if (record.scrollDown != 0) {
        if (record.watchMode != 0)
            o.eye.z -= 1.0f;
        else if (record.cycleBeacon != 0)
            --o.setting;
        else
            o.eye.y += 1.0f;
    }
}

// The debug text browsers take the left and right keys while one is open; true then.
bool MWEngine::BrowseDebugTexts(const GameInput& input)
{
    if (textBrowseMode[0] != 0) {
        uint16_t& index = textBrowseIndex[0];
        const auto count = static_cast<int32_t>(dialogue.scriptTextIds.size());
        if (input.scrollLeft != 0) index = BrowseStep(index, count, false, 0, -1);
        if (input.scrollRight != 0) index = BrowseStep(index, count, true, 0, -1);
        return true;
    }
    if (textBrowseMode[1] != 0) {
        uint16_t& index = textBrowseIndex[1];
        const auto count = static_cast<int32_t>(dialogue.inGameTextIds.size());
        const int32_t skip = dialogue.inGameFirstCount;
        if (input.scrollLeft != 0) index = BrowseStep(index, count, false, 1, skip);
        if (input.scrollRight != 0) index = BrowseStep(index, count, true, 1, skip);
        return true;
    }
    return false;
}

// The beacon key cycles through the humans in the beacon; a dead or stunned NPC is no longer
// followed.
void MWEngine::UpdateBeaconAndFollowing(GameInput& input)
{
    if (!beacon.humans.empty() && input.cycleBeacon != 0) {
        input.cycleBeacon = 0;
        viewConeElement = input.modifierHeld != 0 ? beacon.PreviousElement() : beacon.NextElement();
        CenterCameraOnElement(viewConeElement);
        FocusOnElement(viewConeElement);
    }

    if (followFlag != 0 && trackedElement != nullptr &&
        MWElementKind::IsNPC(trackedElement->kind) && IsDeadOrStunned(*trackedElement)) {
        followFlag = 0;
        trackedElement = nullptr;
    }
}

// One frame of following the tracked element; true when it decided the frame's view request.
bool MWEngine::FollowTrackedElement()
{
    const MWSprite& sprite = *trackedElement->sprite;
    const VCGeoPoint2D at = trackedElement->GetPosition();
    auto screenOf = [&](float x, float y) {
        return VCGeoPoint2D((x - cameraPosition.x) * zoom, (y - cameraPosition.y) * zoom);
    };
    if (followCountdown == 0) {
        VCGeoPoint2D offset = screenOf(at.x, at.y);
        offset = VCGeoPoint2D(offset.x - followAnchor.x, offset.y - followAnchor.y);
        // A sprite that does not move has no velocity.
        const VCGeoVector2D v(sprite.velocity.x, sprite.velocity.y);
        VCGeoPoint2D next = screenOf(at.x + v.x, at.y + v.y);
        next = VCGeoPoint2D(next.x - followAnchor.x, next.y - followAnchor.y);
        if (v.x != 0.0f || v.y != 0.0f) {
            // An axis on which the element walks towards its anchor by itself needs no help.
            if (std::fabs(offset.x) > std::fabs(next.x)) offset.x = 0.0f;
            if (std::fabs(offset.y) > std::fabs(next.y)) offset.y = 0.0f;
            if (std::fabs(offset.x) >= 1.0f || std::fabs(offset.y) >= 1.0f) {
                followCountdown = kFollowPeriod;
                const float step = trackedElement->GetFrameStep();
                for (float* axis : {&offset.x, &offset.y})
                    if (std::fabs(*axis) > 1.0f) *axis = std::copysign(step, *axis);
            }
        } else {
            offset = VCGeoPoint2D(offset.x / 30.0f, offset.y / 30.0f);
            followCountdown = kFollowPeriod;
        }
        m_cameraMotion.followStep = VCGeoPoint2D(std::floor(offset.x), std::floor(offset.y));
        if (followCountdown == 0) {
            viewRequest = kViewUnchanged;
            return true;
        }
    }
    --followCountdown;
    cameraMove = m_cameraMotion.followStep;
    const VCGeoPoint2D shown = screenOf(at.x, at.y);
    if (std::floor(followAnchor.x) == std::floor(shown.x)) cameraMove.x = 0.0f;
    if (std::floor(followAnchor.y) == std::floor(shown.y)) cameraMove.y = 0.0f;
    if (ClampCameraToLevel() || cameraMove.x != 0.0f || cameraMove.y != 0.0f) {
        viewRequest = kViewScroll;
        return true;
    }
    return false;
}

// A zoom that a sequence asked for becomes a zoom key press of this frame.
void MWEngine::ApplyRequestedZoom(GameInput& input)
{
    if (targetZoom != kNoZoom && targetZoom != zoom) {
        input.zoomIn = input.zoomOut = 0;
        if (transitionRunning == 0) (targetZoom > zoom ? input.zoomIn : input.zoomOut) = 1;
    } else if (targetZoom == zoom) {
        targetZoom = kNoZoom;
    }
}

// One frame of a camera travel; true when it scrolls the view this frame.
bool MWEngine::TravelCamera()
{
    if (cameraTarget.x != -1.0f) {
        bool clampOk = true;
        if (cameraTarget != cameraPosition) {
            const VCGeoVector2D d(cameraTarget.x - cameraPosition.x,
                                  cameraTarget.y - cameraPosition.y);
            const float distance = std::sqrt(d.x * d.x + d.y * d.y);
            const float speed = travelDuration != 0 ? float(travelDuration) : cameraSpeed;
            VCGeoVector2D move(d.x / distance * speed, d.y / distance * speed);
            if (std::sqrt(move.x * move.x + move.y * move.y) > distance) move = d;
            cameraMove = VCGeoPoint2D(std::trunc(move.x), std::trunc(move.y));
            // A fixed speed too slow for a whole pixel on either axis still creeps on, one
            // pixel per axis, never past the target.
            if (travelDuration != 0 && cameraMove.x == 0.0f && cameraMove.y == 0.0f) {
                cameraMove.x = std::clamp(d.x, -1.0f, 1.0f);
                cameraMove.y = std::clamp(d.y, -1.0f, 1.0f);
            }
            clampOk = ClampCameraToLevel();
            if (clampOk) {
                m_cameraMotion.travelRampIndex =
                    cameraSpeed == kRampStart
                        ? 0
                        : std::min<uint16_t>(m_cameraMotion.travelRampIndex + 1, kLastScrollIndex);
                cameraSpeed = ScrollSpeed(kVertical, m_cameraMotion.travelRampIndex) + kRampBonus;
                if (cameraMove.x != 0.0f || cameraMove.y != 0.0f) {
                    viewRequest = kViewScroll;
                    return true;
                }
            }
        }
        if (cameraTarget == cameraPosition || !clampOk) {
            cameraTarget = VCGeoPoint2D(-1.0f, -1.0f);
            backgroundValid = 0;
            cameraSpeed = kRampStart;
            ReleaseTravelStep();
        }
    }
    return false;
}

// A running zoom goes on; a zoom key starts one when the view stands still and waits for
// that otherwise. True when it decided the frame's view request.
bool MWEngine::HandleZoomKeys(GameInput& input, bool standing)
{
    if (viewState.zoomPending[kZoomIn] != 0 || viewState.zoomPending[kZoomOut] != 0) {
        viewRequest = transitionRunning != 0 ? kViewZoomStep : kViewZoomStart;
        return true;
    }
    if (input.zoomIn != 0 || deferredZoom[kZoomIn] != 0) {
        deferredZoom[kZoomIn] = 0;
        if (standing) {
            if (viewState.zoomStep < kLastZoomIndex) {
                viewState.zoomPending[kZoomIn] = 1;
                ++viewState.zoomStep;
                viewRequest = kViewZoomStart;
            } else {
                viewRequest = kViewUnchanged;
            }
            return true;
        }
        deferredZoom[kZoomIn] = 1;
    }
    if (input.zoomOut != 0 || deferredZoom[kZoomOut] != 0) {
        deferredZoom[kZoomOut] = 0;
        if (standing) {
            if (viewState.zoomStep > 0) {
                viewState.zoomPending[kZoomOut] = 1;
                --viewState.zoomStep;
                viewRequest = kViewZoomStart;
            } else {
                viewRequest = kViewUnchanged;
            }
            return true;
        }
        deferredZoom[kZoomOut] = 1;
    }
    return false;
}

// Key and edge scrolling: each axis speeds up while its key is held and slows down after.
void MWEngine::ScrollCamera(const GameInput& input, bool scrolling, bool standing)
{
    if (!scrolling && standing) {
        viewRequest = kViewUnchanged;
        return;
    }
    uint16_t& across = viewState.scrollIndex[kHorizontal];
    uint16_t& down = viewState.scrollIndex[kVertical];
    if (input.scrollLeft == 0 && input.scrollRight == 0 && across > 0) --across;
    if (input.scrollUp == 0 && input.scrollDown == 0 && down > 0) --down;
    // Pressing towards the other side first turns the scroll round: one still frame.
    auto press = [&](uint32_t axis, bool backwards) {
        uint16_t& index = viewState.scrollIndex[axis];
        uint8_t& direction = viewState.scrollBackwards[axis];
        if ((direction != 0) != backwards) {
            index = 0;
            direction = backwards ? 1 : 0;
        } else {
            index = std::min<uint16_t>(index + 1, kLastScrollIndex);
        }
    };
    if (input.scrollLeft != 0) press(kHorizontal, true);
    if (input.scrollRight != 0) press(kHorizontal, false);
    if (input.scrollUp != 0) press(kVertical, true);
    if (input.scrollDown != 0) press(kVertical, false);
    if (across == 0 && down == 0) {
        viewRequest = kViewUnchanged;
        return;
    }
    cameraMove =
        VCGeoPoint2D(ScrollSpeed(kHorizontal, across) / zoom, ScrollSpeed(kVertical, down) / zoom);
    if (viewState.scrollBackwards[kHorizontal] != 0) cameraMove.x = -cameraMove.x;
    if (viewState.scrollBackwards[kVertical] != 0) cameraMove.y = -cameraMove.y;
    if (std::fabs(cameraMove.x) > viewSize.x / zoom ||
        std::fabs(cameraMove.y) > viewSize.y / zoom) {
        across = down = 0;
        ClampCameraToLevel();
        viewRequest = kViewRedraw;
        return;
    }
    ClampCameraToLevel();
    viewRequest = kViewScroll;
}
