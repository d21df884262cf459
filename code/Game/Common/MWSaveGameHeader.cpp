/*
 * Save dates come from LocalDateTime until another function is assigned.
 */
#include "Common/MWSaveGameHeader.h"

SaveGameDateSource gSaveGameDateSource = LocalDateTime;
