/*
 * Compiles the radio button template here for the text renderer.
 */
#include "UI/MWWidgetRadioButton.h"

#include "VCLIBNG/UI/VCUIRendererText.h"

template class MWWidgetRadioButton<VCUIRendererText>;
