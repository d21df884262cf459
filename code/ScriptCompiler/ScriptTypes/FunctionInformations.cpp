#include "FunctionInformations.h"

FunctionInformations::~FunctionInformations()
{
    parameters.DeleteAll();
    localVariables.DeleteAll();
}
