// Runs the naming check on a scratch tree of one header and one source that uses it: the check
// must name each misnamed declaration, pass the well-named spelling, forget a clean result once
// a header changes, and its fix mode must rename a declaration together with its uses. Sources
// of one command are checked in groups: a group whose files clash must still be checked whole.
// The same grouping forms the unity builds of the -Werror tree, whose compile commands name a
// group's unity source: the check must read the sources it includes.
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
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

    // The compile commands of the given sources, all with the same options.
    void WriteCommands(std::initializer_list<const char*> names)
    {
        const std::string code = (folder / "code").string();
        std::ofstream commands(folder / "compile_commands.json");
        const char* separator = "[";
        for (const char* name : names) {
            commands << separator << R"({"directory": ")" << code << R"(", "file": ")" << code
                     << "/" << name << R"(", "command": "clang++ -std=c++20 -c )" << code << "/"
                     << name << R"( -o x.o"})";
            separator = ",";
        }
        commands << "]";
    }

    void WriteTree(const char* header, const char* use)
    {
        std::ofstream(folder / "code/Scratch.h") << header;
        std::ofstream(folder / "code/Scratch.cpp")
            << "#include \"Scratch.h\"\nint Scratch::Get() const { return " << use << "; }\n";
    }

    static std::string SourceDir()
    {
        const char* source = std::getenv("MW_SOURCE_DIR");
        return source ? source : ".";
    }

    CheckRun Run(const std::string& mode)
    {
        std::string command = "XDG_CACHE_HOME='" + (folder / "cache").string() + "' MW_JOBS=1 '" +
                              SourceDir() + "/scripts/check-naming.sh' " + mode + " --code '" +
                              (folder / "code").string() + "' '" + folder.string() + "' 2>&1";
        CheckRun run{-1, {}};
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe)) run.output += buffer;
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // The output of a shell command run in the scratch folder.
    std::string Shell(const std::string& command)
    {
        std::string output;
        FILE* pipe = popen(("cd '" + folder.string() + "' && " + command + " 2>&1").c_str(), "r");
        if (!pipe) return output;
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe)) output += buffer;
        pclose(pipe);
        return output;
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

TEST_F(NamingCheckTest, ChecksGroupedSourcesWholeEvenWhenTheirFileLocalNamesClash)
{
    // Two sources define the same file-local helper where the grouping cannot see it (inside a
    // namespace), so that their group does not compile; a third shares only its constant.
    const char* clash = "namespace {\n    int Twice(int value) { return 2 * value; }\n}\n";
    std::ofstream(folder / "code/One.cpp")
        << "constexpr int kShared = 1;\n"
        << clash << "int One() { int Bad_One = Twice(kShared); return Bad_One; }\n";
    std::ofstream(folder / "code/Two.cpp")
        << clash << "int Two() { int Bad_Two = Twice(2); return Bad_Two; }\n";
    std::ofstream(folder / "code/Three.cpp")
        << "constexpr int kShared = 3;\nint Three() { return kShared; }\n";
    WriteCommands({"One.cpp", "Two.cpp", "Three.cpp"});
    CheckRun run = Run("");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("One.cpp:5: invalid case style for local variable 'Bad_One'"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Two.cpp:4: invalid case style for local variable 'Bad_Two'"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("3 units (0 unchanged since a clean run), 2 findings"),
              std::string::npos)
        << run.output;

    // Once mended, every source of the groups is remembered clean.
    std::ofstream(folder / "code/One.cpp") << "constexpr int kShared = 1;\n"
                                           << clash << "int One() { return Twice(kShared); }\n";
    std::ofstream(folder / "code/Two.cpp") << clash << "int Two() { return Twice(2); }\n";
    run = Run("");
    EXPECT_EQ(run.status, 0) << run.output;
    run = Run("");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("3 units (3 unchanged"), std::string::npos) << run.output;
}

TEST_F(NamingCheckTest, ChecksEverySourceThatAUnitySourceIncludes)
{
    const std::string code = (folder / "code").string();
    std::ofstream(folder / "code/One.cpp") << "int One() { int Bad_One = 1; return Bad_One; }\n";
    std::ofstream(folder / "code/Two.cpp") << "int Two() { int Bad_Two = 2; return Bad_Two; }\n";
    // A group's file includes its members by paths relative to itself.
    std::filesystem::create_directories(folder / "build/mw_unity");
    std::ofstream(folder / "build/mw_unity/mw_scratch_0.cpp")
        << "// Sources of mw_scratch compiled as one.\n#include \"../../code/One.cpp\"\n"
        << "#include \"../../code/Two.cpp\"\n";
    const std::string unity = (folder / "build/mw_unity/mw_scratch_0.cpp").string();
    std::ofstream(folder / "compile_commands.json")
        << R"([{"directory": ")" << code << R"(", "file": ")" << unity
        << R"(", "command": "clang++ -std=c++20 -o unity.o -c )" << unity << R"("}])";
    const CheckRun run = Run("");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("One.cpp:1: invalid case style for local variable 'Bad_One'"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Two.cpp:1: invalid case style for local variable 'Bad_Two'"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("2 units (0 unchanged"), std::string::npos) << run.output;
}

TEST_F(NamingCheckTest, GroupsOnlySourcesThatShareNoFileLevelName)
{
    // Each shape of file-level name keeps two files apart (a qualified return type and a
    // using-declaration too, a member's definition not); a test suite is a name; a macro before
    // an include makes a file stand alone. Files with using-directives come last, share a group
    // only where they name the same namespaces, and not with a file that defines a name those
    // namespaces hold (read from the headers beside them); an unknown namespace stands alone.
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        {"A.cpp", "constexpr int kLimit = 1;\nint A() { return kLimit; }\n"},
        {"B.cpp", "static const int kLimit = 2;\n"},
        {"C.cpp", "namespace {\nclass Helper : public Base {\n};\n}\n"},
        {"D.cpp", "struct Helper;\n"},
        {"E.cpp", "#define SCRATCH_OPTION 1\n#include <vector>\n"},
        {"F.cpp", "using namespace first;\n"},
        {"G.cpp", "#define LOCAL_MACRO 1\n"},
        {"H.cpp", "#define LOCAL_MACRO 2\n"},
        {"I.cpp", "using namespace second;\n"},
        {"J.cpp", "TEST(Suite, One)\n"},
        {"K.cpp", "TEST_F(Suite, Two)\n"},
        {"L.cpp", "std::vector<int> Items();\nvoid Holder::Item();\n"},
        {"M.cpp", "static std::vector<int> Items();\nusing other::Bytes;\n"},
        {"N.cpp", "using namespace first;\nint N();\n"},
        {"O.cpp", "int Shared();\nint Bytes();\n"},
        {"P.cpp", "using namespace unknown;\n"},
    };
    std::ofstream(folder / "Spaces.h") << "namespace first {\nint Shared()\n{\n    return 1;\n}\n"
                                          "} // namespace first\nnamespace second {\nint Other();\n}\n";
    std::string command = "python3 '" + SourceDir() + "/scripts/source_groups.py' 8";
    for (const auto& file : files) {
        std::ofstream(folder / file.name) << file.text;
        command += std::string(" ") + file.name;
    }
    EXPECT_EQ(Shell(command), "0 A.cpp\n0 C.cpp\n0 G.cpp\n0 J.cpp\n0 L.cpp\n0 F.cpp\n0 N.cpp\n"
                              "1 B.cpp\n1 D.cpp\n1 H.cpp\n1 K.cpp\n1 M.cpp\n1 I.cpp\n"
                              "- E.cpp\n- P.cpp\n- O.cpp\n");
}

TEST_F(NamingCheckTest, GroupsTestProgramsWhole)
{
    // A program's files share one group; a program whose files name different namespaces in
    // using-directives, or that has a macro before an include, stands alone; programs of
    // different keys never meet.
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        {"One.cpp", "TEST(One, Case)\n"},
        {"OneMore.cpp", "using namespace fixtures;\nTEST(OneMore, Case)\n"},
        {"Two.cpp", "using namespace fixtures;\nTEST(Two, Case)\n"},
        {"Mixed.cpp", "using namespace fixtures;\n"},
        {"MixedMore.cpp", "using namespace other;\n"},
        {"Macro.cpp", "#define OPTION 1\n#include <vector>\n"},
        {"Apart.cpp", "TEST(Apart, Case)\n"},
    };
    for (const auto& file : files)
        std::ofstream(folder / file.name) << file.text;
    std::ofstream(folder / "Fixtures.h") << "namespace fixtures {\n}\nnamespace other {\n}\n";
    std::ofstream(folder / "programs.txt") << "k P1 One.cpp\nk P1 OneMore.cpp\nk P2 Two.cpp\n"
                                              "k P3 Mixed.cpp\nk P3 MixedMore.cpp\nk P4 Macro.cpp\n"
                                              "j P5 Apart.cpp\n";
    EXPECT_EQ(Shell("python3 '" + SourceDir() + "/scripts/source_groups.py' 8 --programs programs.txt"),
              "k 0 P1 One.cpp\nk 0 P1 OneMore.cpp\nk 0 P2 Two.cpp\nk - P3 Mixed.cpp\n"
              "k - P3 MixedMore.cpp\nk - P4 Macro.cpp\nj - P5 Apart.cpp\n");
}

} // namespace
