/*
 * Instantiates the whole template here for the library's input field renderer.
 */
#include "UI/MWWidgetInputField.h"

#include "VCLIBNG/UI/VCUIRendererInputField.h"

template class MWWidgetInputField<VCUIRendererInputField>;
