#include "UI/MWWidgetRadioButtonEx.h"

#include "VCLIBNG/UI/VCUIRendererShadow.h"

// The elements of the sound sliders.
template class MWWidgetRadioButtonEx<VCUIRendererShadow>;
