// The script API's part of every script machine (second base of VMCoreCustom). Its only
// virtual operation is its destructor.
#pragma once

class MWScript {
public:
    MWScript() = default;
    MWScript(const MWScript&) = delete;
    MWScript& operator=(const MWScript&) = delete;
    virtual ~MWScript() = default;
};
