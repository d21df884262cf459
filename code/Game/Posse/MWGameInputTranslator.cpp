#include "Posse/MWGameInputTranslator.h"

namespace {
MWGameInputTranslator* gCurrent = nullptr;
}

MWGameInputTranslator::MWGameInputTranslator() { gCurrent = this; }

MWGameInputTranslator::~MWGameInputTranslator()
{
    if (gCurrent == this) gCurrent = nullptr;
}

MWGameInputTranslator* MWGameInputTranslator::Current() { return gCurrent; }

void MWGameInputTranslator::ResetKeys()
{
    previousKeys.fill(0);
    latchedCommands.fill(false);
}
