/*
 * Sets and clears the root's captured widget; without a root, both calls leave everything
 * unchanged.
 */
#include "VCLIBNG/UI/VCWidget.h"

#include "VCLIBNG/UI/VCUI.h"
#include "VCLIBNG/UI/VCUIInputState.h"

void VCWidget::TakeCapture(VCUIInputState* state)
{
    if (state->root) state->root->capturedWidget = this;
}

void VCWidget::ReleaseCapture(VCUIInputState* state)
{
    if (state->root && state->root->capturedWidget == this) state->root->capturedWidget = nullptr;
}
