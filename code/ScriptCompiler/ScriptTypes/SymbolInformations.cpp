#include "ScriptCompiler/ScriptTypes/SymbolInformations.h"
