// Test support for a posse member's own tick: a Brannock whose line cooldown the tests can
// recognise, armed with a firearm, and the single steps the tick queued for it.
#pragma once

#include <cstdint>
#include <vector>

#include "AI/MWSequenceElement.h"
#include "Elements/MWFirearm.h"
#include "Posse/MWBrannock.h"
#include "support/Elements/ActorTestSupport.h"

namespace possetest {

// Brannock with an own line cooldown the test can recognise.
class CooldownMember : public MWBrannock {
public:
    uint16_t GetVoiceCooldown(uint16_t type) override { return static_cast<uint16_t>(type + 1000); }
};

class PosseMemberFixture : public actortest::ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        pc = NewActor<CooldownMember>();
        pc->posseNumber = 2;
        firearm.shotLoad = 100;
        firearm.loadRecovery = 50;
        firearm.loadThreshold = 1200;
        pc->weapon = &firearm;
        // Off the stun recovery's tick.
        engine->tickCounter = 1;
    }
    // The single steps the tick queued for the character: their commands.
    std::vector<int32_t> QueuedCommands() const
    {
        std::vector<int32_t> commands;
        for (const auto& sequence : engine->sequenceManager.sequences)
            for (const auto& step : sequence->elements)
                if (step->actor == pc) commands.push_back(step->command);
        return commands;
    }
    const MWSequenceElement* QueuedStep(int32_t command) const
    {
        for (const auto& sequence : engine->sequenceManager.sequences)
            for (const auto& step : sequence->elements)
                if (step->actor == pc && step->command == command) return step.get();
        return nullptr;
    }

    MWFirearm firearm;
    CooldownMember* pc = nullptr;
};

} // namespace possetest
