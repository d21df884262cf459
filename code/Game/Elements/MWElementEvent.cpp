/*
 * Refills a record in place: each setter writes just the fields its type uses, so the others keep
 * what an earlier use left, and type tells which ones count.
 */
#include "Elements/MWElementEvent.h"

bool MWElementEvent::SetCursor(uint16_t cursor, MWElement* about, MWElementEvent* nextRecord)
{
    const bool wasEmpty = type == kEmpty;
    type = kCursor;
    cursorId = cursor;
    element = about;
    next = nextRecord;
    return wasEmpty;
}

bool MWElementEvent::SetSound(uint16_t sound, const VCGeoPoint2D& at, int32_t parameter,
                              MWElementEvent* nextRecord)
{
    const bool wasEmpty = type == kEmpty;
    type = kSound;
    playFlag = 1;
    soundId = sound;
    soundParameter = parameter;
    point = at;
    next = nextRecord;
    return wasEmpty;
}
