#include "Posse/MWGameInputTranslator.h"

namespace {
MWGameInputTranslator* g_current = nullptr;
}

MWGameInputTranslator::MWGameInputTranslator() { g_current = this; }

MWGameInputTranslator::~MWGameInputTranslator()
{
    if (g_current == this) g_current = nullptr;
}

MWGameInputTranslator* MWGameInputTranslator::Current() { return g_current; }

void MWGameInputTranslator::ResetKeys()
{
    previousKeys.fill(0);
    latchedCommands.fill(false);
}
