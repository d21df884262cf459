// MWEngine: engine events, path delivery, mobile collisions, debug outlines and element event
// chains.
#include "World/MWEngine.h"

#include "AI/MWPathFinder.h"
#include "AI/MWStepCommands.h"
#include "AI/MWWaypoint.h"
#include "Common/MWGraphicConfig.h"
#include "Common/MWProfileView.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementEvent.h"
#include "Elements/MWElementFX.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "ScriptAPI/ScriptSequenceRecording.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "View/MWShadowPolygon.h"
#include "World/MWEngineShared.h"
#include "World/MWSector.h"

using MWEngineShared::kActionEngine;

namespace {

// Sprite states and lifetimes.
constexpr int32_t kKnockedSpriteState = 7;
// Counted in world ticks: a request that failed at tick 500 is still kept at tick 600 and given up
// at 601.
constexpr uint32_t kFailedPathLifetime = 100;

// Sequence commands and codes the world queues.
constexpr int32_t kCommandHit = MWStepCommand::kHit;
constexpr int32_t kCommandRouteReady = MWStepCommand::kFollowPath;
constexpr int32_t kCommandAnimalAlert = MWStepCommand::kScriptEvent;
constexpr uint16_t kMovingTargetState = 25;
constexpr uint16_t kOutlineColour = 0xF000;

} // namespace

// ---------------------------------------------------------------------------------------------
// Events, paths and collisions

void MWEngine::AddAnimalAlert(MWElementActor* animal, MWElementActor* master, uint16_t value)
{
    // No search for an existing pair is made, so adding the same animal twice makes
    // AlertAnimalsByNoise queue two steps for it at one noise.
    m_animalAlerts.AddTail({animal, master, value});
    m_listChanged.animalAlerts = 1;
}

void MWEngine::AlertAnimalsByNoise(float x, float y, float z, uint16_t radius)
{
    // Widened before the multiplication: a radius of 65535 squares to 4294836225, more than a
    // 32-bit int holds.
    const int64_t radiusSquared = int64_t(radius) * int64_t(radius);
    for (MWElementActor* actor : actorList) {
        if (!MWElementKind::IsAnimal(actor->kind)) continue;
        const double dx = double(actor->sprite->worldPoint.x) - x;
        const double dy = double(actor->sprite->worldPoint.y) - y;
        const double dz = double(actor->sprite->worldPoint.z) - z;
        // The comparison is strict and works on squares, so no root is needed. An animal exactly
        // at the radius hears nothing, and a radius of 0 alerts none.
        if (!(double(radiusSquared) > dx * dx + dy * dy + dz * dz)) continue;
        // Each entry for this animal queues its own step, and the step goes to the entry's master,
        // not to the animal. An animal without an entry is passed over even when it is in range.
        for (uint32_t i = 0; i < m_animalAlerts.GetCount(); ++i) {
            const AnimalAlert& alert = *m_animalAlerts.GetAt(static_cast<int32_t>(i));
            if (alert.animal != actor) continue;
            auto* step = new MWSequenceElement;
            step->SetCodes(GetSequenceStepLevel(), kCommandAnimalAlert, alert.master, alert.value,
                           0, kActionEngine, 0);
            sequenceManager.AddSingleStep(step);
        }
    }
}

void MWEngine::LogBroadcastEvent(const MWBroadcastEvent& event)
{
    if (eventLogSwitch == 0) return;
    // The two lists are paired by index, so an event and its value must be added together.
    eventLog.AddTail(event);
    eventLogValues.AddTail(0);
    m_listChanged.eventLog = 1;
}

// Tests active humans against mobiles that are not stopped and queues a hit step for each human
// standing inside a mobile's outline. Nothing is hurt directly here: the damage and the push
// direction travel in the step.
void MWEngine::ApplyMobileCollisions()
{
    if (mobileList.empty()) return;
    // One pass picks the candidates from the end; every human-mobile pair is then tested in
    // the order of a walk over all pairs from the last entries.
    struct Candidate {
        MWElement* element;
        MWElementMobile* mobile; // null for a human
    };
    std::vector<Candidate> candidates;
    for (size_t i = elementList.size(); i-- > 0;) {
        MWElement* element = elementList[i];
        if (element->active == 0) continue;
        if (MWElementKind::IsHuman(element->kind)) {
            candidates.push_back({element, nullptr});
            continue;
        }
        // Membership is decided by pointer against mobileList. A stopped mobile is found but left
        // out, so it hits nobody.
        for (MWElementMobile* mobile : mobileList)
            if (mobile == element) {
                if (mobile->stopped == 0) candidates.push_back({element, mobile});
                break;
            }
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        for (size_t j = i + 1; j < candidates.size(); ++j) {
            const Candidate& a = candidates[i];
            const Candidate& b = candidates[j];
            // Two humans or two mobiles make no collision; only a mixed pair goes on.
            if ((a.mobile == nullptr) == (b.mobile == nullptr)) continue;
            MWElementMobile* mobile = a.mobile != nullptr ? a.mobile : b.mobile;
            auto* human =
                dynamic_cast<MWElementActor*>(a.mobile != nullptr ? b.element : a.element);
            if (human == nullptr) continue;
            const VCGeoPoint2D at = human->sprite->groundPoint;
            // The box is the cheap test and goes first; the exact outline is asked only when the
            // ground point lies inside the box.
            if (!mobile->boundingBox.Contains(at) || !mobile->outline.Contains(at)) continue;
            // Someone already knocked down is not hit again while the mobile is still over him.
            if (human->sprite->posture == kKnockedSpriteState) continue;

            // Pushed to the side of the mobile's last move (its heading while it stands).
            const bool moved = mobile->lastMove.x != 0.0f || mobile->lastMove.y != 0.0f;
            const VCGeoVector2D travel = moved ? mobile->lastMove : mobile->GetFacingVector();
            const VCGeoPoint2D from = mobile->sprite->groundPoint;
            const VCGeoVector2D toHuman(at.x - from.x, at.y - from.y);
            // Sixteen directions make a full turn, so 4 is a quarter turn. The sign of the cross
            // product tells on which side of the travel line the human stands; exactly on the line
            // counts as the -4 side.
            const int turn = travel.Cross(toHuman) > 0.0f ? 4 : -4;
            // The remainder can be negative in C++, hence the second addition: direction 2 with
            // turn -4 gives -2, then 14. Direction 14 with turn 4 gives 18, then 2.
            const int direction = ((travel.GetDirection16(1.0f) + turn) % 16 + 16) % 16;
            human->sprite->displayLayer = mobile->sprite->displayLayer - 1;
            const int32_t damage = moved ? 50 : 10;
            auto* hit = new MWSequenceElement;
            hit->SetTargetParams3(1, kCommandHit, human, nullptr, static_cast<uint16_t>(damage),
                                  static_cast<uint16_t>(damage), static_cast<uint16_t>(direction));
            hit->flagA = 1;
            sequenceManager.AddSingleStep(hit);
        }
    }
}

// Takes at most one request from the path finder per call and settles who owns it: it is deleted
// here, or, when no points were found, moved to failedPathRequests. Expired failures are swept on
// each call, even when no search has finished.
void MWEngine::DeliverPaths(const VCGeoBoundingBox2D& viewBox)
{
    MWPathRequest* request = nullptr;
    std::vector<VCGeoPoint2D> points;
    if (!pathFinder->Update(viewBox, request, points)) {
        // An aborted search hands its request back undelivered: it is ours to drop.
        delete request;
    } else if (request != nullptr) {
        MWSequenceElement* step = request->step;
        // The order may have been dropped while the search ran, so the step is written to only
        // after the manager confirms that it still holds it.
        if (step == nullptr || !sequenceManager.ContainsElement(step)) {
            delete request;
        } else if (!points.empty()) {
            step->command = kCommandRouteReady;
            if (request->actionCode >= 195 && request->actionCode <= 197 &&
                request->actor != nullptr) {
                request->actor->moveTarget = request->target;
                request->actor->moveState = kMovingTargetState;
            }
            // The first point is used only when the start was moved; otherwise the orders begin at
            // the second. Four points thus make four orders or three.
            const size_t first = request->startMoved != 0 ? 0 : 1;
            for (size_t i = first; i < points.size(); ++i) {
                // The first point used takes over the step's last order, if there is one, and
                // renumbers it; later points append new orders.
                MWOrder* order = i == first ? step->GetLastOrder() : nullptr;
                if (order != nullptr) {
                    order->Renumber();
                } else {
                    order = new MWOrder;
                    order->kind = request->actionCode;
                    step->AddOrder(order);
                }
                order->kind = request->actionCode;
                order->flagB = request->flag;
                order->point = points[i];
                // Only the last order of a route carries the parameter and the target. A route of
                // a single point carries neither.
                if (i + 1 == points.size() && points.size() > 1) {
                    order->value = static_cast<float>(request->parameter);
                    order->target = request->target;
                }
            }
            // Comes after the loop because the actor adjusts a step that must already hold its
            // whole route.
            if (request->actor != nullptr) request->actor->AdjustMoveSequence(step);
            delete request;
        } else {
            // A failure is not answered at once: the request is stamped and parked, and its step
            // stays unresolved until the lifetime runs out.
            request->failureTick = tickCounter;
            failedPathRequests.AddTail(request);
        }
    }
    GiveUpFailedPathRequests();
}

void MWEngine::GiveUpFailedPathRequests()
{
    // The index moves on only past an entry that is kept; after RemoveAt the next entry already
    // stands at i.
    for (int32_t i = 0; i < static_cast<int32_t>(failedPathRequests.GetCount());) {
        MWPathRequest* request = *failedPathRequests.GetAt(i);
        // The sum is made in 64 bits so that a late tick plus the lifetime cannot wrap round to a
        // small number.
        if (uint64_t(request->failureTick) + kFailedPathLifetime >= tickCounter) {
            ++i;
            continue;
        }
        MWSequenceElement* step = request->step;
        if (step != nullptr && sequenceManager.ContainsElement(step)) {
            // Only player characters speak up about a way not found; others give up silently.
            if (request->actor != nullptr && MWElementKind::IsPlayerCharacter(request->actor->kind))
                if (auto* human = dynamic_cast<MWElementActorHuman*>(request->actor))
                    human->SayVoiceLine(5, 0, 255);
            // The step gets the same command as a delivered route but no new orders. Only a
            // running step is ended here; one in another state keeps it.
            step->command = kCommandRouteReady;
            if (step->state == MWSequenceElement::kRunning)
                step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
        }
        delete request;
        failedPathRequests.RemoveAt(i);
    }
}

// Removes the actor's parked requests without a voice line and without touching their steps. The
// requests hold the actor as a bare pointer that GiveUpFailedPathRequests may read, so they must
// go before the actor does.
void MWEngine::DropFailedPathRequests(const MWElementActor* actor)
{
    for (int32_t i = 0; i < static_cast<int32_t>(failedPathRequests.GetCount());) {
        MWPathRequest* request = *failedPathRequests.GetAt(i);
        if (request->actor != actor) {
            ++i;
            continue;
        }
        delete request;
        failedPathRequests.RemoveAt(i);
    }
}

bool MWEngine::DeactivateElement(MWElement* element)
{
    // The element stays in its lists; loops such as ApplyMobileCollisions skip it by this flag.
    element->active = 0;
    return true;
}

void MWEngine::BuildRectangleOutline(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    auto* outline = new OutlineRecord;
    // Any two opposite corners will do. With a at (0,0) and b at (10,5) the corners run (0,0),
    // (10,0), (10,5), (0,5), and the modulo below closes the last side back to the first.
    const VCGeoPoint2D corners[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
    for (int i = 0; i < 4; ++i) {
        outline->segments.emplace_back(corners[i], corners[(i + 1) % 4]);
        outline->colours.push_back(kOutlineColour);
    }
    outline->segmentsChanged = 1;
    outlines.AddTail(outline);
}

// An outline is known by the address of its range, not by its contents: a second call with the
// same vector does nothing, even if its points or the segment have changed since.
void MWEngine::BuildPathOutline(const std::vector<MWWaypoint*>& range, uint16_t segment)
{
    for (uint32_t i = 0; i < outlines.GetCount(); ++i)
        if ((*outlines.GetAt(static_cast<int32_t>(i)))->range == &range) return;
    auto* outline = new OutlineRecord;
    outline->range = &range;
    // Adding to i instead of subtracting from size() keeps an empty range from wrapping. A range
    // of none or one point gives an outline without segments.
    for (size_t i = 0; i + 1 < range.size(); ++i) {
        const VCGeoPoint2D from(range[i]->x, range[i]->y);
        const VCGeoPoint2D to(range[i + 1]->x, range[i + 1]->y);
        outline->segments.emplace_back(from, to);
        // Colours run parallel to segments. With segment 2 the piece from range[3] to range[4] is
        // highlighted and the others get 0.
        outline->colours.push_back(i == size_t(segment) + 1 ? kOutlineColour : 0);
    }
    outline->segmentsChanged = 1;
    outlines.AddTail(outline);
}

// Rectangles and paths share this list, so both go. Afterwards BuildPathOutline accepts a range it
// had drawn before.
void MWEngine::DeleteDebugPathList() { outlines.DeleteAll(); }

void MWEngine::DeletePointerList() { pointerList.DeleteAll(); }

void MWEngine::DrawEffectsInViewCone(const MWShadowPolygon* cone)
{
    for (MWElement* element : elementList) {
        if (element->typeCode != 0x1001) continue;
        // The cone takes only the effects drawn plain.
        auto* effect = dynamic_cast<MWElementFX*>(element);
        if (effect != nullptr && effect->drawMode == 0)
            effect->DrawInShadowPolygon(backgroundSurface, cone, zoom);
    }
}

bool MWEngine::ApplyProfileSettings()
{
    // The profile and the shadow polygon are used untested and must exist by now; only the sound
    // may be absent.
    const MWProfileView* profile = GetActiveProfileView();
    shadowPolygon->SetDitherMode(profile->GetGraphicConfig().optionByte2 != 0);
    for (MWElement* element : elementList) element->ApplyGraphicOption(profile->GetGraphicConfig());
    if (sound != nullptr) sound->ApplyProfileSettings(false);
    return true;
}

void MWEngine::CreateMobileSoundSources()
{
    for (MWElementMobile* mobile : mobileList) mobile->CreateSoundSources();
}
// ---------------------------------------------------------------------------------------------
// Element event chains

uint32_t MWEngine::DispatchElementEvents(const MWElementEvent* chain)
{
    // Counts each record in the chain, including those of unhandled types and sounds skipped for
    // want of a sound system. A null chain gives 0. With several cursor records the last one wins.
    uint32_t count = 0;
    for (const MWElementEvent* record = chain; record != nullptr; record = record->GetNext()) {
        ++count;
        switch (record->type) {
        case MWElementEvent::kCursor: cursorId = record->cursorId; break;
        case MWElementEvent::kSound:
            if (sound == nullptr) break;
            // The flag chooses between a sound played by its id at a point and a lasting source,
            // which is registered before it is asked to play.
            if (record->playFlag != 0) {
                sound->PlayFx(record->soundId, record->point, record->soundParameter);
            } else if (record->soundSource != nullptr) {
                sound->AddSoundSource(record->soundSource);
                record->soundSource->RequestPlay();
            }
            break;
        case MWElementEvent::kRemoveSoundSource:
            if (sound != nullptr && record->playFlag == 0 && record->soundSource != nullptr)
                sound->RemoveSoundSource(record->soundSource);
            break;
        default: break;
        }
    }
    return count;
}
