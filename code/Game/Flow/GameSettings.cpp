/*
 * Holds the one settings record, built on the first call.
 */
#include "Flow/GameSettings.h"

GameSettings& GameSettings::Current()
{
    static GameSettings settings;
    return settings;
}
