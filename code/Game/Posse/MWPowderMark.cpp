/*
 * Lays gunpowder dots, links them into a graph and burns fire along it. AddDot and LayStartDots
 * append dots; Ignite then rebuilds the links, so it has to come after laying, and puts the first
 * dot on the fronts list. Each UpdateBurning call spends the current fronts, queues their unlit
 * neighbours for the next call and sets off the charge when a front comes near it. HeatDotAt leads
 * to Ignite through repeated hits, while StampOut breaks a trail by marking dots spent.
 */
#include "Posse/MWPowderMark.h"

#include "Elements/MWElementActor.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kRandomRange = 32767.0f;
constexpr float kOffsetSpan = 2.0f;
constexpr float kHeatReachSquared = 25.0f;
constexpr float kFindReachSquared = 100.0f;
// The fuse sound's parameter words.
constexpr uint16_t kFuseInnerRadius = 80;
constexpr uint16_t kFuseOuterRadius = 240;
constexpr uint16_t kFuseInnerLevel = 255;

// The larger of the two axis gaps is tested, not the straight distance: points 9 apart on both
// axes are near, although about 12.7 apart, while a gap of exactly 10 on one axis is not.
bool Near(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) < MWPowderMark::kLinkReach;
}

std::vector<MWPowderDot*> InOrder(CursorList<MWPowderDot*>& list)
{
    std::vector<MWPowderDot*> out;
    out.reserve(list.GetCount());
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(*list.GetAt(static_cast<int32_t>(i)));
    return out;
}

} // namespace

MWPowderMark::MWPowderMark()
    : sprite(std::make_unique<MWSprite>()), drawManager(VCDrawManager::gInstance),
      frameHolder(MWFrameHolder::gInstance)
{
    gInstance = this;
}

MWPowderMark::~MWPowderMark()
{
    Clear();
    if (scratchSurface != kVCInvalidSurfaceId && drawManager != nullptr)
        drawManager->DeleteSurface(scratchSurface);
    // A later instance may already have registered itself, and its pointer has to survive this
    // destructor.
    if (gInstance == this) gInstance = nullptr;
}

MWPowderMark* MWPowderMark::GetInstance() { return gInstance; }

bool MWPowderMark::AddDot(const MWVector3D& position, MWSector* dotArea, uint16_t dotLayer,
                          bool visible)
{
    auto* dot = new MWPowderDot;
    dot->worldPosition = position;
    // The jitter goes in before screenPoint is derived, so both positions describe the same spot.
    // A random value of 16384 shifts the axis by about 1 unit.
    dot->worldPosition.x += static_cast<float>(ShellRand()) / kRandomRange * kOffsetSpan;
    dot->worldPosition.y += static_cast<float>(ShellRand()) / kRandomRange * kOffsetSpan;
    dot->screenPoint =
        VCGeoPoint2D(dot->worldPosition.x, dot->worldPosition.y - dot->worldPosition.z);
    dot->layer = dotLayer;
    dot->area = dotArea;
    dot->index = static_cast<uint16_t>(dots.GetCount());
    lastDot = dot->index;
    // Hidden dots start out spent, so they are neither drawn nor found, and cannot catch fire from
    // a neighbour.
    dot->state = visible ? MWPowderDot::kUnlit : MWPowderDot::kSpent;
    dots.AddTail(dot);
    return true;
}

void MWPowderMark::LayStartDots(const MWElementActor* character)
{
    if (charge == nullptr || charge->sprite == nullptr || character == nullptr ||
        character->sprite == nullptr)
        return;
    const MWSprite& own = *charge->sprite;
    VCGeoVector2D d(character->sprite->groundPoint.x - own.groundPoint.x,
                    character->sprite->groundPoint.y - own.groundPoint.y);
    // On one anchor there is no direction: the start dots lie on the charge.
    const float length = d.Length();
    d = length > 0.0f ? d.DividedBy(length) : VCGeoVector2D();
    MWVector3D p = own.worldPoint;
    for (uint32_t i = 0; i < kStartDots; ++i) {
        p.x += d.x;
        p.y += d.y;
        AddDot(p, own.motionArea, own.layer, false);
    }
}

// Links follow laying order first, then crossings. Old links are dropped so that a rebuild does
// not add them twice. Dots laid after a call have no links until the next one, so fire cannot pass
// to them.
void MWPowderMark::BuildNeighbourLinks()
{
    const std::vector<MWPowderDot*> all = InOrder(dots);
    for (MWPowderDot* dot : all) dot->neighbours.RemoveAll();
    const size_t count = all.size();
    // linked[i]: dots i-1 and i are linked.
    std::vector<uint8_t> linked(count, 0);
    for (size_t i = 1; i < count; ++i) {
        if (!Near(all[i - 1]->screenPoint, all[i]->screenPoint)) continue;
        linked[i] = 1;
        all[i - 1]->neighbours.AddTail(all[i]);
        all[i]->neighbours.AddTail(all[i - 1]);
    }
    // Each linked pair's box: pairs whose boxes do not meet cannot cross, which spares most of
    // the segment tests of a long trail.
    std::vector<VCGeoBoundingBox2D> boxes(count);
    for (size_t i = 1; i < count; ++i) {
        const VCGeoPoint2D& p = all[i - 1]->screenPoint;
        const VCGeoPoint2D& q = all[i]->screenPoint;
        boxes[i] = VCGeoBoundingBox2D(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                                      std::max(p.y, q.y));
    }
    for (size_t i = 1; i + 1 < count; ++i) {
        if (linked[i] == 0) continue;
        MWPowderDot* a = all[i - 1];
        MWPowderDot* b = all[i];
        const VCGeoSegment2D first(a->screenPoint, b->screenPoint);
        const VCGeoBoundingBox2D& box = boxes[i];
        // Pair i + 1 shares dot i with this pair and is already joined to it, so the search starts
        // at i + 2: with five dots, pair 1 is tested against pairs 3 and 4.
        for (size_t k = i + 2; k < count; ++k) {
            if (linked[k] == 0) continue;
            const VCGeoBoundingBox2D& other = boxes[k];
            if (other.min.x > box.max.x || other.max.x < box.min.x || other.min.y > box.max.y ||
                other.max.y < box.min.y)
                continue;
            MWPowderDot* c = all[k - 1];
            MWPowderDot* e = all[k];
            if (!first.Intersects(VCGeoSegment2D(c->screenPoint, e->screenPoint))) continue;
            // No dot is made at the crossing; each end of one segment is linked to both ends of
            // the other, in both directions. A dot may gain the same neighbour twice, which
            // BurnFront's state test absorbs.
            for (MWPowderDot* own : {a, b}) {
                own->neighbours.AddTail(c);
                own->neighbours.AddTail(e);
            }
            for (MWPowderDot* other : {c, e}) {
                other->neighbours.AddTail(a);
                other->neighbours.AddTail(b);
            }
        }
    }
}

bool MWPowderMark::IsChargeActive() const { return charge != nullptr && charge->active != 0; }

void MWPowderMark::Ignite(uint32_t index)
{
    MWPowderDot* dot = GetDotAt(index);
    if (dot == nullptr) return;
    BuildNeighbourLinks();
    burning = 1;
    heatCount = 0;
    ignitionDot = static_cast<uint16_t>(index);
    dot->state = 1;
    stampedOut = 0;
    fronts.AddTail(dot);
    // The lit fuse alarms the animals near the charge.
    if (IsChargeActive()) charge->ScareAnimals();
}

MWSound* MWPowderMark::EnabledSound()
{
    MWSound* sound = MWSound::Get();
    return sound != nullptr && sound->soundEnabled != 0 ? sound : nullptr;
}

// Keeps one source per front, matched by position in the list. Surplus sources are stopped, not
// removed, so a later rise in fronts can restart them: going from 3 fronts to 1 stops entries 1
// and 2.
void MWPowderMark::UpdateFuseSounds(MWSound* sound, uint32_t frontCount)
{
    while (fuseSounds.GetCount() < frontCount) {
        auto* source = new MWSoundSource(kFuseSound, MWSoundSource::kPlayWhileAudible);
        source->innerRadius = kFuseInnerRadius;
        source->outerRadius = kFuseOuterRadius;
        source->loudness = 0;
        source->innerLevel = kFuseInnerLevel;
        source->outerLevel = 0;
        source->SetPoint(VCGeoPoint2D());
        // A source the registry refuses is its own to delete.
        if (!sound->AddSoundSource(source)) {
            delete source;
            // The null entry keeps the positions aligned with the fronts and lets the count grow;
            // without it this loop could retry forever.
            fuseSounds.AddTail(nullptr);
            continue;
        }
        fuseSounds.AddTail(source);
    }
    for (uint32_t i = 0; i < fuseSounds.GetCount(); ++i) {
        MWSoundSource* source = *fuseSounds.GetAt(static_cast<int32_t>(i));
        if (source == nullptr) continue;
        if (i >= frontCount && source->active != 0) sound->StopSoundSource(source);
        if (i < frontCount && source->active == 0) source->RequestPlay();
    }
}

void MWPowderMark::BurnFront(MWPowderDot& front, MWSoundSource* source)
{
    const uint16_t old = front.state;
    front.state = MWPowderDot::kSpent;
    if (source != nullptr) {
        source->SetPoint(front.screenPoint);
        source->changed = 1;
    }
    // A front stamped out before its tick came neither sets the charge off nor passes the fire on.
    if (old > MWPowderDot::kLastPhase) return;
    if (IsChargeActive() && charge->sprite != nullptr &&
        Near(front.screenPoint, charge->sprite->groundPoint)) {
        MWElementObject* blown = charge;
        // Cleared before Explode, so other fronts near the charge in the same tick do not set it
        // off again.
        charge = nullptr;
        blown->Explode();
    }
    for (uint32_t n = 0; n < front.neighbours.GetCount(); ++n) {
        MWPowderDot* next = *front.neighbours.GetAt(static_cast<int32_t>(n));
        if (next->state != MWPowderDot::kUnlit) continue;
        // Phases cycle along the trail as 1, 2, 3, 1. Setting the state now also keeps a dot
        // reached by two fronts from being queued twice.
        next->state = old == MWPowderDot::kLastPhase ? 1 : static_cast<uint16_t>(old + 1);
        if (next->index < ignitionDot) ignitionDot = next->index;
        fronts.AddTail(next);
    }
}

bool MWPowderMark::UpdateBurning()
{
    if (burning != 1) return true;
    // BurnFront appends to this same list, so the count is fixed first. With 2 fronts that light 3
    // dots the list grows to 5, the 2 old heads are dropped and 3 remain for the next tick.
    const uint32_t frontCount = fronts.GetCount();
    MWSound* sound = EnabledSound();
    if (sound != nullptr) UpdateFuseSounds(sound, frontCount);
    for (uint32_t f = 0; f < frontCount; ++f) {
        MWSoundSource* source = nullptr;
        if (sound != nullptr && f < fuseSounds.GetCount())
            source = *fuseSounds.GetAt(static_cast<int32_t>(f));
        BurnFront(**fronts.GetAt(static_cast<int32_t>(f)), source);
    }
    for (uint32_t f = 0; f < frontCount; ++f) fronts.RemoveHead();
    if (fronts.IsEmpty()) {
        burning = 0;
        if (sound != nullptr) {
            for (uint32_t i = 0; i < fuseSounds.GetCount(); ++i)
                if (MWSoundSource* source = *fuseSounds.GetAt(static_cast<int32_t>(i)))
                    sound->RemoveSoundSource(source);
            fuseSounds.RemoveAll();
        }
    }
    return true;
}

VCGeoPoint2D MWPowderMark::HalfFrameSize() const
{
    return VCGeoPoint2D(sprite->frameWidth / 2.0f, sprite->frameHeight / 2.0f);
}

// Scans from the newest dot backwards and takes the first within reach, which need not be the
// nearest. Burning dots count as live too. The signed index lets an empty list start at -1 and
// fall through.
int32_t MWPowderMark::FindLiveDot(const VCGeoPoint2D& point, float reachSquared)
{
    const VCGeoPoint2D h = HalfFrameSize();
    for (int32_t i = static_cast<int32_t>(dots.GetCount()) - 1; i >= 0; --i) {
        const MWPowderDot* dot = *dots.GetAt(i);
        if (!dot->IsLive()) continue;
        const float dx = dot->screenPoint.x + h.x - point.x;
        const float dy = dot->screenPoint.y + h.y - point.y;
        if (dx * dx + dy * dy < reachSquared) return i;
    }
    return -1;
}

// The first hit on a dot only selects it with a count of 0; the following hits count from 1, and
// the 21st of them exceeds kHeatHits and lights it. Hitting another dot starts again, whereas a
// miss leaves the count as it is.
bool MWPowderMark::HeatDotAt(const VCGeoPoint2D& point)
{
    const int32_t hit = FindLiveDot(point, kHeatReachSquared);
    if (hit < 0) return false;
    if (static_cast<uint16_t>(hit) == heatDot) {
        ++heatCount;
        if (heatCount > kHeatHits) Ignite(static_cast<uint32_t>(hit));
    } else {
        heatDot = static_cast<uint16_t>(hit);
        heatCount = 0;
    }
    return true;
}

bool MWPowderMark::FindDotNear(const VCGeoPoint2D& point, uint32_t& index)
{
    if (dots.IsEmpty()) return false;
    const int32_t found = FindLiveDot(point, kFindReachSquared);
    if (found < 0) return false;
    index = static_cast<uint32_t>(found);
    return true;
}

void MWPowderMark::StampOut(uint32_t index)
{
    // An index the list does not hold stamps nothing.
    if (index >= dots.GetCount()) return;
    // Takes out the dot and up to two laid before it: index 7 spends 7, 6 and 5, index 1 just 1
    // and 0. The test against index keeps the unsigned subtraction from wrapping.
    for (uint32_t back = 0; back <= 2 && back <= index; ++back)
        (*dots.GetAt(static_cast<int32_t>(index - back)))->state = MWPowderDot::kSpent;
    stampedOut = 1;
}

void MWPowderMark::Clear()
{
    // Neighbours are bare pointers to other dots, so they are dropped before any dot is deleted.
    for (uint32_t i = 0; i < dots.GetCount(); ++i)
        (*dots.GetAt(static_cast<int32_t>(i)))->neighbours.RemoveAll();
    dots.DeleteAllPayloads();
    fronts.RemoveAll();
    fuseSounds.RemoveAll();
}

MWPowderDot* MWPowderMark::GetDotAt(uint32_t index)
{
    return index < dots.GetCount() ? *dots.GetAt(static_cast<int32_t>(index)) : nullptr;
}

const MWVector3D* MWPowderMark::GetLastDotPosition()
{
    const MWPowderDot* dot = GetDotAt(lastDot);
    return dot != nullptr ? &dot->worldPosition : nullptr;
}

const MWVector3D* MWPowderMark::GetIgnitionDotPosition()
{
    if (ignitionDot == kNone) return nullptr;
    const MWPowderDot* dot = GetDotAt(ignitionDot);
    return dot != nullptr ? &dot->worldPosition : nullptr;
}

// Rests on lastDot, which Draw resets to the highest live index: after a drawing pass, 0 means
// that no dot or just dot 0 is live.
bool MWPowderMark::HasLiveTrail() const
{
    return !dots.IsEmpty() && lastDot > 0 && IsChargeActive();
}
