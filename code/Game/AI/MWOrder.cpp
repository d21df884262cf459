#include "AI/MWOrder.h"

namespace {
uint32_t g_orderCounter = 0;
}

uint32_t MWOrder::Renumber() { return serial = ++g_orderCounter; }
