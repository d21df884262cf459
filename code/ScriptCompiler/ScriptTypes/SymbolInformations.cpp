#include "SymbolInformations.h"
