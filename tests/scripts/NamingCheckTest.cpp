// Runs the naming check on a scratch tree of one header and one source that uses it: the check
// must name each misnamed declaration, pass the well-named spelling, forget a clean result once
// a header changes, and its fix mode must rename a declaration together with its uses.
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {

constexpr const char* kBadHeader = R"(#pragma once
class Scratch {
public:
    static constexpr int maxItems = 3;
    int Get() const;

private:
    int badName = 0;
};
)";

constexpr const char* kGoodHeader = R"(#pragma once
class Scratch {
public:
    static constexpr int kMaxItems = 3;
    int Get() const;

private:
    int m_goodName = 0;
};
)";

struct CheckRun {
    int status;
    std::string output;
};

class NamingCheckTest : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        std::filesystem::create_directory(folder / "code");
        // Absolute paths, as CMake writes them: the check only reports files below code/.
        const std::string code = (folder / "code").string();
        std::ofstream(folder / "compile_commands.json")
            << R"([{"directory": ")" << code << R"(", "file": ")" << code
            << R"(/Scratch.cpp", "command": "clang++ -std=c++20 -c )" << code
            << R"(/Scratch.cpp -o Scratch.o"}])";
    }

    void WriteTree(const char* header, const char* use)
    {
        std::ofstream(folder / "code/Scratch.h") << header;
        std::ofstream(folder / "code/Scratch.cpp")
            << "#include \"Scratch.h\"\nint Scratch::Get() const { return " << use << "; }\n";
    }

    CheckRun Run(const std::string& mode)
    {
        const char* source = std::getenv("MW_SOURCE_DIR");
        std::string command = "XDG_CACHE_HOME='" + (folder / "cache").string() + "' MW_JOBS=1 '" +
                              std::string(source ? source : ".") + "/scripts/check-naming.sh' " +
                              mode + " --code '" + (folder / "code").string() + "' '" +
                              folder.string() + "' 2>&1";
        CheckRun run{-1, {}};
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe)) run.output += buffer;
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    std::string Read(const char* name)
    {
        std::stringstream text;
        text << std::ifstream(folder / "code" / name).rdbuf();
        return text.str();
    }
};

TEST_F(NamingCheckTest, NamesEachMisnamedDeclarationAndFails)
{
    WriteTree(kBadHeader, "badName + maxItems");
    const CheckRun run = Run("");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Scratch.h:4: invalid case style for constexpr variable 'maxItems'"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Scratch.h:8: invalid case style for private member 'badName'"),
              std::string::npos)
        << run.output;
}

TEST_F(NamingCheckTest, PassesTheWellNamedTreeAndForgetsItOnceTheHeaderChanges)
{
    WriteTree(kGoodHeader, "0");
    CheckRun run = Run("");
    EXPECT_EQ(run.status, 0) << run.output;
    run = Run("");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("1 units (1 unchanged"), std::string::npos) << run.output;

    // Only the header changes: the clean result of the source must not be trusted.
    std::ofstream(folder / "code/Scratch.h") << kBadHeader;
    run = Run("");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("'badName'"), std::string::npos) << run.output;
}

TEST_F(NamingCheckTest, FixRenamesTheDeclarationAndEveryUse)
{
    WriteTree(kBadHeader, "badName + maxItems");
    const CheckRun fix = Run("--fix");
    EXPECT_EQ(fix.status, 0) << fix.output;
    EXPECT_NE(fix.output.find("badName -> m_badName"), std::string::npos) << fix.output;
    EXPECT_NE(Read("Scratch.h").find("int m_badName = 0;"), std::string::npos);
    EXPECT_NE(Read("Scratch.h").find("kMaxItems = 3;"), std::string::npos);
    EXPECT_NE(Read("Scratch.cpp").find("return m_badName + kMaxItems;"), std::string::npos)
        << Read("Scratch.cpp");
    const CheckRun check = Run("");
    EXPECT_EQ(check.status, 0) << check.output;
}

} // namespace
