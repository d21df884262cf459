// Test support: a player character that records the blows it is dealt instead of reacting to
// them, for tests of who deals which blow.
#pragma once

#include <cstdint>
#include <vector>

class MWElement;

namespace possetest {

struct ReceivedBlow {
    int32_t strength;
    MWElement* source;
    int32_t flag;
};

template <class Base>
class BlowRecorder : public Base {
public:
    void ReceiveBlow(int32_t strength, MWElement* source, int32_t flag) override
    {
        receivedBlows.push_back({strength, source, flag});
    }
    std::vector<ReceivedBlow> receivedBlows;
};

} // namespace possetest
