#include "UI/MWWidgetMenuTextButton.h"

#include "VCLIBNG/UI/VCUIRendererText.h"

// Every page's buttons.
template class MWWidgetMenuTextButton<VCUIRendererText>;
