#include "VMFrame.h"
