// The script API's part of every script machine (second base of VMCoreCustom). It holds no data;
// its constructor resets the sequence-recording state, its only virtual operation is its
// destructor.
#pragma once

class MWScript {
public:
    MWScript();
    MWScript(const MWScript&) = delete;
    MWScript& operator=(const MWScript&) = delete;
    virtual ~MWScript() = default;
};
