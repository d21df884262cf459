// Names read from data files: a plain name stays in its folder; a name with folder parts may go
// below it but never above it or onto another drive.
#include "VCLIBNG/File/VCFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    std::string name;
    bool plain;
    bool inside;
};

TEST(VCFileName, PlainNamesAndNamesInsideTheFolder)
{
    const NameCase cases[] = {
        {"quiet.wav", true, true},
        {"", true, true},
        {"a..b.wav", true, true},
        {"..wav", true, true},
        {"..", false, false},
        {".", false, false},
        {"../x.wav", false, false},
        {"..\\x.wav", false, false},
        {"../../x.wav", false, false},
        {"music/quiet.wav", false, true},
        {"\\posse\\yes.wav", false, true},
        {"/etc/passwd", false, true},
        {"posse\\..\\..\\x.wav", false, false},
        {"posse/./x.wav", false, false},
        {"posse/x/..", false, false},
        {"C:x.wav", false, false},
        {"C:\\x.wav", false, false},
        {"d:/x.wav", false, false},
        {std::string("x\0y.wav", 7), false, false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPlainFileName(c.name), c.plain);
        EXPECT_EQ(StaysInsideFolder(c.name), c.inside);
    }
}

} // namespace
