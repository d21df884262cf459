/*
 * Builds up a script class's function list and empties its lists when the class ends.
 */
#include "ScriptCompiler/ScriptTypes/ClassInformations.h"

ClassInformations::~ClassInformations()
{
    variables.DeleteAll();
    functions.DeleteAll();
}

FunctionInformations* ClassInformations::AddFunction(const std::string& name, int32_t address,
                                                     int32_t sizeOfVolatile)
{
    // The parameter and local lists start empty, for the caller to fill in.
    auto* function = new FunctionInformations;
    function->name = name;
    function->address = address;
    function->sizeOfVolatile = sizeOfVolatile;
    functions.AddTail(function);
    return function;
}
