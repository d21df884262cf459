#include "ScriptCompiler/VirtualMachineLIB/VMFrame.h"
