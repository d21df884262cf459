/*
 * Empties a function's parameter and local lists when it is destroyed.
 */
#include "ScriptCompiler/ScriptTypes/FunctionInformations.h"

FunctionInformations::~FunctionInformations()
{
    parameters.DeleteAll();
    localVariables.DeleteAll();
}
