#include "Sound/MWSoundCache.h"

MWSoundCache::~MWSoundCache() = default;
