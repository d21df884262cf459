// Stand-in windows and widgets for the tests of a UI root: they record what the root hands them
// and answer with the chains a test sets up.
#pragma once

#include "VCLIBNG/UI/VCFrameWnd.h"
#include "VCLIBNG/UI/VCUIDrawEvent.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCWidget.h"

#include <array>
#include <cstdint>
#include <vector>

// A widget that reports one event of the given kind per pass and counts its draws.
class TestWidget : public VCWidget {
public:
    explicit TestWidget(uint32_t eventKind = VCUIEvent::kActivated)
    {
        event.kind = eventKind;
        event.source = this;
    }
    void SetDrawTarget(VCSurfaceId) override {}
    void ReleaseResources() override {}
    void Draw() override { ++draws; }
    void Invalidate() override {}
    VCUIDrawEvent* CollectDrawEvent(uint32_t) override { return nullptr; }
    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        ++passes;
        seen = *state;
        if (releaseCapture) state->root->capturedWidget = nullptr;
        event.next = nullptr;
        return &event;
    }
    void MoveBy(const VCGeoPoint2D&) override {}

    VCUIEvent event;
    int passes = 0;
    int draws = 0;
    bool releaseCapture = false;
    VCUIInputState seen;
};

// A window whose pass answers a chain of `events` records (kinds 100 + window number * 10 + i)
// and whose frame answers the draw events a test gives it.
class TestWindow : public VCFrameWnd {
public:
    TestWindow(uint32_t number, int events) : count(events)
    {
        for (int i = 0; i < count; ++i) {
            records[i].kind = 100 + number * 10 + static_cast<uint32_t>(i);
            records[i].source = this;
        }
    }
    void SetDrawTarget(VCSurfaceId surface) override
    {
        VCFrameWnd::SetDrawTarget(surface);
        targets.push_back(surface);
    }
    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        ++passes;
        seen = *state;
        if (count == 0) return nullptr;
        // Records are reused: relink them on every pass, as a real window does.
        for (int i = 0; i < count; ++i) records[i].next = i + 1 < count ? &records[i + 1] : nullptr;
        return &records[0];
    }
    VCUIDrawEvent* CollectDrawEvents(uint32_t frame) override
    {
        frames.push_back(frame);
        for (size_t i = 0; i < drawEvents.size(); ++i)
            drawEvents[i].next = i + 1 < drawEvents.size() ? &drawEvents[i + 1] : nullptr;
        return drawEvents.empty() ? nullptr : &drawEvents[0];
    }
    void Draw() override { ++draws; }
    void Invalidate() override { ++invalidations; }

    int count;
    std::array<VCUIEvent, 4> records;
    std::vector<VCUIDrawEvent> drawEvents;
    std::vector<VCSurfaceId> targets;
    std::vector<uint32_t> frames;
    int passes = 0;
    int draws = 0;
    int invalidations = 0;
    VCUIInputState seen;
};
