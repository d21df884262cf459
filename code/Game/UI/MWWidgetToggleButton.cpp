/*
 * Compiles the toggle template here for the text renderer.
 */
#include "UI/MWWidgetToggleButton.h"

#include "VCLIBNG/UI/VCUIRendererText.h"

template class MWWidgetToggleButton<VCUIRendererText>;
