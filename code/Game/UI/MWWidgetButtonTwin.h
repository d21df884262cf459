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

    MWWidgetButtonTwin() : group(std::make_shared<Group>()) { group->insert(this); }
    MWWidgetButtonTwin(const MWWidgetButtonTwin&) = delete;
    MWWidgetButtonTwin& operator=(const MWWidgetButtonTwin&) = delete;
    ~MWWidgetButtonTwin() override { group->erase(this); }

    // The button's own input; a change of its own look is passed to every twin.
    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        VCUIEvent* chain = VCWidgetButton<R>::ProcessInput(state);
        if (this->visualState != lastPassed) {
            for (MWWidgetButtonTwin* twin : *group) twin->sharedState = this->visualState;
            lastPassed = this->visualState;
        }
        return chain;
    }

    // The button's look, from the state the group shares.
    uint32_t GetVisualState() override
    {
        if (!this->enabled) return 0;
        switch (sharedState) {
        case VCWidgetButton<R>::kIdle: return this->shownWhenIdle ? 1 : kPictureNone;
        case VCWidgetButton<R>::kHover: return 2;
        default: return 3;
        }
    }

    // Brings the other twin's whole group into this one.
    void JoinTwin(MWWidgetButtonTwin& other)
    {
        if (other.group == group) return;
        const std::shared_ptr<Group> theirs = other.group;
        for (MWWidgetButtonTwin* twin : *theirs) {
            group->insert(twin);
            twin->group = group;
        }
    }

    // Leaves the group for one of its own.
    void LeaveTwins()
    {
        if (group->size() < 2) return;
        group->erase(this);
        group = std::make_shared<Group>();
        group->insert(this);
    }

    const Group& GetGroup() const { return *group; }
    uint32_t GetSharedState() const { return sharedState; }

private:
    std::shared_ptr<Group> group;
    // The own state last passed to the group.
    uint32_t lastPassed = 0;
    uint32_t sharedState = 0;
};
