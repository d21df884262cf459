// A picture with several frames, one shown at a time; while its renderer shows nothing (faded
// out) it cannot be hit.
#pragma once

#include "VCLIBNG/UI/VCWidgetPicture.h"

template <typename R>
class VCWidgetMultiPicture : public VCWidgetPicture<R> {
public:
    virtual void SetPictureIndex(uint32_t index) { m_pictureIndex = index; }
    virtual uint32_t GetPictureIndex() { return m_pictureIndex; }

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        const bool hit = this->box.ContainsHalfOpen(state->point) &&
                         this->renderer.HitTestIfShown(state->point.Minus(this->box.min));
        return this->ProcessPictureInput(state, hit);
    }

    uint32_t GetVisualState() override { return this->enabled ? m_pictureIndex : kPictureNone; }

protected:
    uint32_t m_pictureIndex = 0;
};
