/*
 * Gives the vision state its starting ranges and passes it through a save record, field by field
 * in a fixed order.
 */
#include "Elements/MWVisionSettings.h"

#include "AI/MWArtificialIntelligence.h"
#include "Common/MWSaveRecord.h"

namespace {

const char* const kVisionSaveSource = "code/Game/Elements/MWVisionSettings.cpp";

} // namespace

// All three ranges start from the value gAlertTimeBase has when the object is built.
MWVisionSettings::MWVisionSettings()
    : baseRange(MWArtificialIntelligence::gAlertTimeBase),
      effectiveRange(MWArtificialIntelligence::gAlertTimeBase),
      finalRange(MWArtificialIntelligence::gAlertTimeBase)
{}

// One sequence serves both saving and loading, so the order and width of the fields, skipped ones
// included, are the save format. Changing either would shift what is read from existing saves.
bool MWVisionSettings::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kVisionSaveSource);
    // Padding and the tracked actor's slot: zeros written, whatever is read dropped.
    auto skip = [&record](auto zero) { record.Field(zero); };
    record.Field(alertCopy).Field(lookState).Field(reAim).Field(coneStrength);
    record.Field(sweepAmplitude).Field(sweepPhase).Field(sweepSpeed).Field(turnStep);
    record.Field(gazeOffset).Field(halfAngle).Field(targetHalfAngle).Field(halfAngleStep);
    record.Field(halfAngleMoving);
    skip(uint8_t{0});
    skip(uint16_t{0});
    record.Field(dazePhase).Field(dazePhaseStep).Field(spare);
    skip(uint8_t{0});
    skip(uint16_t{0});
    record.Field(dazeAmplitude);
    // The casts bring the points to one pointer type, so just x and y of each are recorded.
    for (VCGeoPoint2D* point :
         {static_cast<VCGeoPoint2D*>(&gaze), static_cast<VCGeoPoint2D*>(&firstSide),
          static_cast<VCGeoPoint2D*>(&secondSide), &lookPoint})
        record.Field(point->x).Field(point->y);
    skip(uint32_t{0});
    record.Field(baseRange).Field(effectiveRange).Field(wakeUpRamp).Field(fadeStep);
    record.Field(rangeFactor).Field(finalHalfAngle).Field(finalRange);
    skip(uint16_t{0});
    record.Field(halfAngleFactor);
    for (float& phase : alcoholPhases) record.Field(phase);
    record.Field(aimed);
    skip(uint8_t{0});
    skip(uint16_t{0});
    // Success is asked once, after the last field; on failure some fields may already have been
    // changed.
    return record.Ok();
}
