/*
 * Holds the single definition of the record list that the header declares.
 */
#include "AI/MWSpeechStimulus.h"

CursorList<MWSpeechStimulus> MWSpeechStimulus::gRecords;
