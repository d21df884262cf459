#include "UI/MWWidgetListBox.h"

#include "Profile/MWSaveGame.h"
#include "UI/MWUIRendererColumnListBox.h"
#include "VCLIBNG/UI/VCUIRendererListbox.h"

// The movies list, and the save lists of the load and save pages.
template class MWWidgetListBox<VCUIRendererListbox, int>;
template class MWWidgetListBox<MWUIRendererColumnListBox, MWSaveGame*>;
template class MWWidgetListBox<MWUIRendererColumnListBox, MWCustomSaveGame*>;
