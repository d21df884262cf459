// A button that shares its look with the other buttons of its group: pointing at any of them
// lights all of them up, and they return to idle together (the head-up display's two beacon
// buttons). A new twin is a group of its own; the group's set is owned jointly by its members
// and goes with the last of them.
#pragma once

#include "VCLIBNG/UI/VCWidgetButton.h"

#include <cstdint>
#include <memory>
#include <set>

template <typename R>
class MWWidgetButtonTwin : public VCWidgetButton<R> {
public:
    using Group = std::set<MWWidgetButtonTwin*>;

    MWWidgetButtonTwin() : m_group(std::make_shared<Group>()) { m_group->insert(this); }
    MWWidgetButtonTwin(const MWWidgetButtonTwin&) = delete;
    MWWidgetButtonTwin& operator=(const MWWidgetButtonTwin&) = delete;
    ~MWWidgetButtonTwin() override { m_group->erase(this); }

    // The button's own input; a change of its own look is passed to every twin.
    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        VCUIEvent* chain = VCWidgetButton<R>::ProcessInput(state);
        if (this->visualState != m_lastPassed) {
            for (MWWidgetButtonTwin* twin : *m_group) twin->m_sharedState = this->visualState;
            m_lastPassed = this->visualState;
        }
        return chain;
    }

    // The button's look, from the state the group shares.
    uint32_t GetVisualState() override
    {
        if (!this->enabled) return 0;
        switch (m_sharedState) {
        case VCWidgetButton<R>::kIdle: return this->shownWhenIdle ? 1 : kPictureNone;
        case VCWidgetButton<R>::kHover: return 2;
        default: return 3;
        }
    }

    // Shows a state without input (a blink), on every twin of the group until the next input.
    void ShowState(uint32_t state)
    {
        this->visualState = state;
        for (MWWidgetButtonTwin* twin : *m_group) twin->m_sharedState = state;
        m_lastPassed = state;
    }

    // Brings the other twin's whole group into this one.
    void JoinTwin(MWWidgetButtonTwin& other)
    {
        if (other.m_group == m_group) return;
        const std::shared_ptr<Group> theirs = other.m_group;
        for (MWWidgetButtonTwin* twin : *theirs) {
            m_group->insert(twin);
            twin->m_group = m_group;
        }
    }

    // Leaves the group for one of its own.
    void LeaveTwins()
    {
        if (m_group->size() < 2) return;
        m_group->erase(this);
        m_group = std::make_shared<Group>();
        m_group->insert(this);
    }

    const Group& GetGroup() const { return *m_group; }
    uint32_t GetSharedState() const { return m_sharedState; }

private:
    std::shared_ptr<Group> m_group;
    // The own state last passed to the group.
    uint32_t m_lastPassed = 0;
    uint32_t m_sharedState = 0;
};
