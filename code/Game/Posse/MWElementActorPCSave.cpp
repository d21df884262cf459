// The player character's save record: abilities, ghosts, the jump onto a horse, the stance, both
// planned sequences, the jump path, the noise record, the gauge and a marker, then the human's
// record.
#include "Posse/MWElementActorPC.h"

#include "Common/MWSaveRecord.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kPCSaveSource = "code/Game/Posse/MWElementActorPCSave.cpp";
constexpr const char* kBadJumpPath = "Read error: a jump path of %u legs.";
constexpr const char* kBadPlanFlag = "Read error: a plan flag of %u.";
constexpr const char* kNotFinite = "Read error: a player character's value is not a number.";
// Saves of these versions lack the ability lock byte.
bool LacksAbilityLock(uint32_t version) { return version >= 256 && version <= 263; }
// One leg of the jump path on file: its ticks and its point.
constexpr uint32_t kJumpLegBytes = 2 + 3 * 4;

bool Finite(const VCGeoPoint2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Finite(const MWVector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool ReportNotFinite()
{
    ReportMessage(0, kPCSaveSource, __LINE__, kNotFinite);
    return false;
}

// A planned sequence: a present byte, then its record. On load the old plan is deleted first
// and one that cannot be read leaves none.
bool SerializePlan(VCFile& file, std::unique_ptr<MWSequence>& plan)
{
    MWSaveRecord record(file, kPCSaveSource);
    uint8_t present = plan != nullptr ? 1 : 0;
    if (file.IsReading()) plan.reset();
    if (!record.Field(present).Ok()) return false;
    if (present > 1) {
        ReportMessage(0, kPCSaveSource, __LINE__, kBadPlanFlag, unsigned{present});
        return false;
    }
    if (present == 0) return true;
    if (file.IsReading()) plan = std::make_unique<MWSequence>();
    if (plan->Serialize(file, false)) return true;
    if (file.IsReading()) plan.reset();
    return false;
}

} // namespace

bool MWElementActorPC::Serialize(VCFile& file)
{
    const bool reading = file.IsReading();
    MWSaveRecord record(file, kPCSaveSource);
    for (uint8_t& ability : abilityAvailable) record.Field(ability);
    for (uint8_t& ability : savedAbilities) record.Field(ability);
    record.Field(rememberedActionMode).Field(fading).Field(visiblePart[1]);
    record.Field(plannedTargetPending).Field(visiblePart[2]).Field(visiblePart[0]);
    record.Field(healthRegeneration).Field(plannedTargetFlag).Field(aimVariant).Field(frozen);
    record.Field(posseNumber).Field(previewTicks).Field(mountPhase).Field(mountTick);
    for (uint16_t& frames : mountFrames) record.Field(frames);
    record.Field(stanceKind).Field(plannedSpecial);
    // The points are read into copies: one that is not a number leaves the character's own.
    VCGeoPoint2D points[] = {aimAnchor, plannedTargetPoint, previewPoint};
    for (VCGeoPoint2D& point : points) record.Field(point.x).Field(point.y);
    record.Field(plannedStepCount);
    if (!record.Ok()) return false;
    if (reading) {
        for (const VCGeoPoint2D& point : points)
            if (!Finite(point)) return ReportNotFinite();
        aimAnchor = points[0];
        plannedTargetPoint = points[1];
        previewPoint = points[2];
    }
    if (!SerializePlan(file, plannedAction) || !SerializePlan(file, plannedJointAction))
        return false;

    uint32_t legs = mountPath.GetCount();
    if (!record.Field(legs).Ok()) return false;
    if (reading) {
        // A count the rest of the file cannot hold, or longer than any jump, is a damaged save.
        mountPath.DestroyList();
        if (legs > kMaxJumpLegs || legs > file.GetBytesLeft() / kJumpLegBytes) {
            ReportMessage(0, kPCSaveSource, __LINE__, kBadJumpPath, unsigned{legs});
            return false;
        }
        for (uint32_t i = 0; i < legs; ++i) {
            JumpLeg leg;
            record.Field(leg.ticks).Field(leg.point.x).Field(leg.point.y).Field(leg.point.z);
            if (!record.Ok() || !Finite(leg.point)) {
                mountPath.DestroyList();
                return record.Ok() ? ReportNotFinite() : false;
            }
            mountPath.AddTail(leg);
        }
    } else {
        for (uint32_t i = 0; i < legs; ++i) {
            JumpLeg leg = *mountPath.GetAt(static_cast<int32_t>(i));
            record.Field(leg.ticks).Field(leg.point.x).Field(leg.point.y).Field(leg.point.z);
        }
    }

    // The noise record in its 28-byte layout: the area's slot and the padding as zeros. A load
    // keeps the type and the flag; the rest is recomputed from the restored character, whose
    // previous radius is the saved one (a ground the noise table lacks keeps it).
    MWBroadcastEvent noise = footstepNoise;
    uint32_t areaSlot = 0;
    uint16_t padding = 0;
    uint8_t tail = 0;
    record.Field(noise.place.x).Field(noise.place.y).Field(areaSlot).Field(noise.place.layer);
    record.Field(padding).Field(noise.type).Field(noise.range).Field(noise.height);
    record.Field(noise.posseIndex).Field(noise.sourceHidden).Field(tail);
    float savedGauge = gauge;
    record.Field(savedGauge).Field(gaugeFull);
    if (!LacksAbilityLock(file.version)) record.Field(abilitiesSaved);
    if (!record.Ok()) return false;
    if (reading) {
        if (!std::isfinite(savedGauge)) return ReportNotFinite();
        gauge = std::clamp(savedGauge, 0.0f, kGaugeLimit);
        footstepNoise.type = noise.type;
        footstepNoise.sourceHidden = noise.sourceHidden;
        footstepNoise.range = noise.range;
        // The ghost's length is not saved: a running ghost fades out over the usual length.
        previewTotal = kPreviewLength;
    }
    if (!record.EndWithMarker()) return false;
    if (!MWElementActorHuman::Serialize(file)) return false;
    if (reading) UpdateFootstepNoise();
    return true;
}
