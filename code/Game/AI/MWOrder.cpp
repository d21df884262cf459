#include "AI/MWOrder.h"

namespace {
uint32_t gOrderCounter = 0;
}

uint32_t MWOrder::Renumber() { return serial = ++gOrderCounter; }
