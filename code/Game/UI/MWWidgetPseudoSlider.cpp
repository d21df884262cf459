/*
 * Compiles the slider template here for radio elements drawn as shadows.
 */
#include "UI/MWWidgetPseudoSlider.h"

#include "UI/MWWidgetRadioButtonEx.h"
#include "VCLIBNG/UI/VCUIRendererShadow.h"

template class MWWidgetPseudoSlider<MWWidgetRadioButtonEx<VCUIRendererShadow>>;
