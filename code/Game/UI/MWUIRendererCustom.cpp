/*
 * Draws an opaque gauge by finding two pictures for the state and blitting them with a split
 * computed from value and maximum. Draw answers false only when the pictures can't be found.
 */
#include "UI/MWUIRendererCustom.h"

#include "Platform/Shell.h"
#include "UI/MWGaugePictures.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/UI/VCWidgetRendered.h"

namespace {

constexpr char kSource[] = "..\\code\\Game\\UI\\MWUIRendererCustom";

} // namespace

MWUIRendererCustom::~MWUIRendererCustom() = default;

bool MWUIRendererCustom::Draw(uint32_t pictureState)
{
    state = pictureState;
    if (pictureState == kPictureNone) return true;
    MWGaugePictures pictures;
    if (!pictures.Find(resourceManager, resourceId, secondResourceId, pictureState)) {
        ReportMessage(0, kSource, __LINE__, kGaugeNoPicture);
        return false;
    }
    // Having no draw manager counts as success, but only after the pictures were found.
    if (!drawManager) return true;
    // Disabled shows the first picture whole.
    const uint32_t split =
        pictureState == 0
            ? 0
            : MWGaugePictures::Split(pictures.Height(drawManager, box), value, maximum);
    pictures.Blit(drawManager, target, box, static_cast<float>(split));
    return true;
}
