// Hostile and broken compiled script files: each is refused through the loader's own error
// path (nothing of it is kept), without a crash, an overrun or a huge allocation.
#include <gtest/gtest.h>

#include <string>

#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ReportCollector.h"
#include "support/ScriptTestSupport.h"

using namespace scripttest;

namespace {

// Builds the small good program that the tests below damage. They search its written text for
// strings such as "nbOfClasses 2" and "nbOfQuads 5", so a change to the names, sizes or number of
// instructions here must be matched there.
ProgramBuilder ValidProgram()
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("StartUp", 8);
    c.c->variables.AddTail(new SymbolInformations(1, "n", 0));
    // The counts are set by hand beside the lists they describe; adding a symbol to a list does
    // not update them.
    c.c->nbOfVariables = 1;
    FunctionInformations* f = c.Function("Initialize", 8, 4).LastFunction();
    f->parameters.AddTail(new SymbolInformations(1, "p", 0));
    f->nbOfParams = 1;
    f->localVariables.AddTail(new SymbolInformations(1, "l", 0));
    // Function already emitted a FUNCTION instruction as quad 0, so these four make five. The
    // branch target 4 is the RETURN, the last valid index.
    c.Op(Q_LOADI, Vol(0), 0, 3).Op(Q_IFZERO, Vol(0), 0, 4).Op(Q_RETURNVALUE, Vol(0)).Op(Q_RETURN);
    // Native 199 is the highest index the loader takes; 200 is refused in a test below.
    p.Class("Other", 4).Function("Go").Op(Q_NATIVECALL, 199).Op(Q_RETURN);
    return p;
}

// Loads into a fresh program and checks both the zero result and the class count, since a loader
// that failed halfway could return 0 and still hold the classes it had read.
void ExpectRefused(const std::string& bytes, const std::string& what)
{
    SCSerialize program;
    EXPECT_EQ(LoadBytes(program, bytes), 0) << what;
    EXPECT_EQ(program.ClassCount(), 0) << what;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // Only the first match is changed, so a pattern found in both classes damages StartUp. A
    // pattern that is missing fails the test here; otherwise the undamaged text would be taken for
    // a damaged one. EXPECT is used because ASSERT cannot return from a function with a result.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(HostileScriptFile, EveryTruncationIsRefused)
{
    for (bool debug : {false, true}) {
        const std::string whole = ValidProgram().Write(debug);
        SCSerialize program;
        // The complete file has to load first, or the refusals of its prefixes would prove
        // nothing.
        ASSERT_GT(LoadBytes(program, whole), 0);
        // Runs from the empty string to the file without its last byte, so even a missing final
        // '~' must be noticed.
        for (std::size_t length = 0; length < whole.size(); ++length)
            ExpectRefused(whole.substr(0, length),
                          (debug ? "debug, " : "release, ") + std::to_string(length));
    }
}

TEST(HostileScriptFile, TruncatedFileOnDiskIsRefusedThroughTheLoader)
{
    ClearSearchPaths();
    // The empty entry lets LoadBytecode find cut.scb in the working folder; it is passed the name
    // without the extension.
    AddSearchPath("");
    const std::string whole = ValidProgram().Write(false);
    // The four cuts fall inside the word "version", before the first function count, right after
    // the line "nbOfQuads 5" (12 characters with its line feed) and before the last byte of the
    // file.
    for (std::size_t cut : {std::size_t(5), whole.find("nbOfFunctions"),
                            whole.find("nbOfQuads") + 12, whole.size() - 1}) {
        ASSERT_TRUE(SCBWriter::SaveFile("cut.scb", whole.substr(0, cut)));
        SCSerialize program;
        EXPECT_EQ(program.LoadBytecode("cut"), 0) << cut;
        EXPECT_EQ(program.ClassCount(), 0) << cut;
    }
    ClearSearchPaths();
}

TEST(HostileScriptFile, HugeOrBrokenCountsAndSizesAreRefused)
{
    const std::string release = ValidProgram().Write(false);
    const std::string debug = ValidProgram().Write(true);
    // One text replacement: debug picks the form of the file to damage, from is the text to find
    // and to is what takes its place.
    struct Case {
        bool debug;
        const char* from;
        const char* to;
    };
    // Small errors matter as much as huge ones. With "nbOfQuads 4" the fifth quad's bytes stand
    // where the next class should begin, and with 6 the text of that class would be read as a
    // quad. The debug rows hit counts whose entries are stored only in debug files; the "\ntype"
    // in the last one selects the locals' count, because the class's own count is followed by a
    // comma.
    const Case cases[] = {
        {false, "nbOfClasses 2", "nbOfClasses 2000000000"},
        {false, "nbOfClasses 2", "nbOfClasses 3"},
        {false, "nbOfClasses 2", "nbOfClasses 99999999999"},
        {false, "nbOfClasses 2", "nbOfClasses -1"},
        {false, "nbOfFunctions 1", "nbOfFunctions 2147483647"},
        {false, "nbOfQuads 5", "nbOfQuads 1000000000"},
        {false, "nbOfQuads 5", "nbOfQuads 6"},
        {false, "nbOfQuads 5", "nbOfQuads 4"},
        {false, "sizeOfVariables 8", "sizeOfVariables 2000000000"},
        {false, "sizeOfVolatile 8", "sizeOfVolatile 1000000"},
        {false, "sizeOfTempor 4", "sizeOfTempor 4x"},
        {false, "version 1.00, debug 0", "version 1.00, debug"},
        {true, "nbOfVariables 1, sizeOfVariables 8", "nbOfVariables 500000000, sizeOfVariables 8"},
        {true, "nbOfParams 1", "nbOfParams 400000000"},
        {true, "nbOfVariables 1\ntype", "nbOfVariables 300000000\ntype"},
    };
    for (const Case& c : cases)
        ExpectRefused(Replace(c.debug ? debug : release, c.from, c.to), c.to);
}

// A refused file is reported once, with the reason; a good one is not reported.
TEST(HostileScriptFile, RefusedFilesAreReported)
{
    const std::string release = ValidProgram().Write(false);
    const std::string refused = "SCSerialize::Load: Refused .scb file: ";
    struct Case {
        std::string bytes;
        std::string report; // empty: no report
    };
    // The first row cuts the text inside the word nbOfClasses. A wrong version has a message of
    // its own without the common prefix, and the untouched file must stay silent.
    const Case cases[] = {
        {release.substr(0, release.find("nbOfClasses") + 5),
         refused + "unreadable or truncated text.\n"},
        {Replace(release, "nbOfClasses 2", "nbOfClasses 2000000000"),
         refused + "a count larger than the file can hold.\n"},
        {Replace(release, "version 1.00", "version 2.00"), "File version of .scb not good.\n"},
        {release, ""},
    };
    for (const Case& c : cases) {
        // Created anew before each load, so it holds the reports of that load alone.
        ReportCollector reports;
        SCSerialize program;
        LoadBytes(program, c.bytes);
        const auto seen = reports.Reports();
        // Stops the test on a wrong count, which also protects the access to seen[0] below.
        ASSERT_EQ(seen.size(), c.report.empty() ? 0u : 1u) << reports.Texts();
        if (!c.report.empty()) {
            EXPECT_EQ(seen[0].text, c.report);
        }
    }
}

TEST(HostileScriptFile, NamesLongerThanTheirBuffersAreRefused)
{
    // Each kind of name is stretched on its own, so one refusal cannot hide another. The variable
    // name needs the debug form, as release files store no variable names.
    const std::string release = ValidProgram().Write(false);
    ExpectRefused(Replace(release, "className StartUp", "className " + std::string(256, 'S')),
                  "class name");
    ExpectRefused(Replace(release, "fileName StartUp.src", "fileName " + std::string(300, 'f')),
                  "file name");
    ExpectRefused(
        Replace(release, "functionName Initialize", "functionName " + std::string(260, 'i')),
        "function");
    const std::string debug = ValidProgram().Write(true);
    ExpectRefused(Replace(debug, "name n ,", "name " + std::string(4000, 'n') + " ,"), "variable");
}

TEST(HostileScriptFile, TargetsNativesAndSymbolsOutsideTheirRangeAreRefused)
{
    struct Case {
        const char* what;
        VMQuad quad;
    };
    // Every quad here is placed at index 1 of a three-quad class, between FUNCTION and RETURN, so
    // targets 0 to 2 are valid and 3 is the first bad one. The areas hold 8 object, 16 volatile
    // and 8 temporary bytes: Vol(16) and Tmp(8) start just past theirs, and a four-byte value at
    // Obj(5) would end at 9.
    const Case cases[] = {
        {"jump just past the last quad", VMQuad::Make(Q_GOTO, 3)},
        {"jump far away", VMQuad::Make(Q_GOTO, 0x7FFFFFFF)},
        {"negative jump", VMQuad::Make(Q_GOTO, 0xFFFFFFFF)},
        {"branch past the end", VMQuad::Make(Q_IFZERO, Obj(0), 0, 1000)},
        {"branch past the end", VMQuad::Make(Q_IFNOTZERO, Obj(0), 0, 3)},
        {"call past the end", VMQuad::Make(Q_CALL, 3)},
        {"native index 200", VMQuad::Make(Q_NATIVECALL, 200)},
        {"native index 250", VMQuad::Make(Q_NATIVECALL, 250)},
        {"object offset past its area", VMQuad::Make(Q_LOADI, Obj(5), 0, 1)},
        {"object offset far past its area", VMQuad::Make(Q_MOVE, Obj(0), Obj(0x3FFF))},
        {"globals are never sized", VMQuad::Make(Q_LOADI, Glob(0), 0, 1)},
        {"volatile past every frame", VMQuad::Make(Q_ADDI, Vol(0), Vol(16), Vol(0))},
        {"temporary past every frame", VMQuad::Make(Q_ADDF, Tmp(0), Tmp(0), Tmp(8))},
    };
    for (const Case& c : cases) {
        ProgramBuilder p;
        ClassBuilder& b = p.Class("Bad", 8);
        b.Function("F", 16, 8);
        // Appended directly because the quad is already built, where Op would assemble one from
        // its operands.
        b.c->quads.push_back(c.quad);
        b.Op(Q_RETURN);
        ExpectRefused(p.Write(false), c.what);
        ExpectRefused(p.Write(true), c.what);
    }
    // A function that starts past the last quad.
    ProgramBuilder p;
    ClassBuilder& b = p.Class("Bad");
    b.Function("F").Op(Q_RETURN);
    // AddFunction records a name and an address without emitting a quad. The class has quads 0 and
    // 1, so address 2 is one past the end.
    b.c->AddFunction("G", 2);
    ExpectRefused(p.Write(false), "function address");
}

TEST(HostileScriptFile, GarbageAndEmptyInputAreRefused)
{
    ExpectRefused("", "empty");
    ExpectRefused(std::string(1000, '\0'), "zeros");
    ExpectRefused(std::string(5000, '~'), "tildes");
    ExpectRefused("version 1.00, debug 0\nnbOfClasses 1\nfileName", "cut in a name");
    std::string noise;
    // A fixed seed gives the same noise on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, and the shift takes higher bits because the low bits of such
    // a generator repeat quickly.
    uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(state >> 16));
    }
    // The valid first line gets the loader past the version check, so the noise is read as the
    // body of the file.
    ExpectRefused("version 1.00, debug 1\n" + noise, "noise");
}

} // namespace

namespace {

// Damaged copies of a valid file, byte by byte: whatever loads must still pass the loader's
// checks, so every class's code addresses, natives and symbols stay in range.
TEST(HostileScriptFile, MutatedFilesLoadOnlyWhenTheyStayInRange)
{
    for (bool debug : {false, true}) {
        const std::string whole = ValidProgram().Write(debug);
        uint32_t state = debug ? 7u : 3u;
        // Captures state by reference so that each call advances the same sequence; the lowest
        // eight bits are dropped as the weakest.
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        int loaded = 0;
        for (int round = 0; round < 3000; ++round) {
            std::string bytes = whole;
            // Between one and four bytes are overwritten. A position may be drawn twice, or a byte
            // replaced by its own value, so some copies may equal the original.
            const int changes = 1 + int(next() % 4);
            for (int i = 0; i < changes; ++i)
                bytes[next() % bytes.size()] = static_cast<char>(next());
            SCSerialize program;
            if (LoadBytes(program, bytes) == 0) {
                EXPECT_EQ(program.ClassCount(), 0);
                continue;
            }
            // Counts the copies that got through, because the range checks below run only for
            // those; the final expectation makes sure there were some.
            ++loaded;
            for (int32_t k = 0; k < program.ClassCount(); ++k) {
                ClassInformations* c = program.ClassAt(k);
                // The text list must stay parallel to the quads in both forms, even where the
                // texts are empty.
                ASSERT_EQ(c->quadTexts.size(), c->quads.size());
                for (int32_t f = 0; f < int32_t(c->functions.GetCount()); ++f) {
                    const int32_t address = (*c->functions.GetAt(f))->address;
                    EXPECT_TRUE(address >= 0 && address < c->NbOfQuads());
                }
                for (const VMQuad& q : c->quads) {
                    if (q.opcode == Q_GOTO || q.opcode == Q_CALL) {
                        // A() is unsigned, so this one comparison also catches a target that would
                        // be negative as a signed number.
                        EXPECT_LT(q.A(), uint32_t(c->NbOfQuads()));
                    } else if (q.opcode == Q_NATIVECALL) {
                        EXPECT_LT(q.A(), 200u);
                    }
                }
            }
        }
        // Operand bytes and names can change without breaking the file.
        EXPECT_GT(loaded, 0) << debug;
    }
}

} // namespace
