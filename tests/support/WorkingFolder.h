// WorkingFolder: a fresh scratch folder that is also the only search path, for tests of readers
// that find their files through the search paths (campaigns, key sets, levels, saves).
#pragma once

#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ScratchFolder.h"

class WorkingFolder : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        ClearSearchPaths();
        AddSearchPath("");
    }
    void TearDown() override
    {
        ClearSearchPaths();
        ScratchFolder::TearDown();
    }
};
