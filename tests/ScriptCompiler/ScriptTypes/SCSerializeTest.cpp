// The compiled script loader and writer: valid files in release and debug form, the lookup
// rules, and the bytes of the instruction stream loading exactly.
#include <gtest/gtest.h>

#include <cstdio>

#include "Platform/RwFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ScriptTestSupport.h"

using namespace scripttest;

namespace {

// Gives each test a search path holding only the working folder and clears it afterwards, because
// the list is global and would otherwise carry over to other tests.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSearchPaths();
        AddSearchPath("");
    }
    void TearDown() override { ClearSearchPaths(); }

    // Writes the bytes as <name>.scb in the working folder.
    static void Save(const std::string& name, const std::string& bytes)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on to its own load and reports that failure too.
        ASSERT_TRUE(SCBWriter::SaveFile(name + ".scb", bytes));
    }
};

// Builds the two-class program shared by several tests. StartUp has five quads: Initialize covers
// 0 to 2 with its FUNCTION, LOADI and RETURNVALUE, and Briefing starts at 3. Tests that check
// addresses or supply one text per quad depend on this layout.
ProgramBuilder SampleProgram()
{
    ProgramBuilder p;
    ClassBuilder& start = p.Class("StartUp", 8);
    start.c->nbOfVariables = 2;
    start.c->variables.AddTail(new SymbolInformations(1, "counter", 0));
    start.c->variables.AddTail(new SymbolInformations(2, "speed", 4));
    FunctionInformations* init = start.Function("Initialize", 8, 4).LastFunction();
    // Counts and sizes are independent of the parameter list and have to be kept in step by hand:
    // two parameters of four bytes each give 8.
    init->nbOfParams = 2;
    init->sizeOfParams = 8;
    init->sizeOfRetVal = 4;
    init->parameters.AddTail(new SymbolInformations(1, "level", 0));
    // A parameter without a name carries a type code of its own and an empty name; the debug test
    // checks that both survive the trip through a file.
    init->parameters.AddTail(
        new SymbolInformations(SymbolInformations::kUnnamedParameterType, "", 4));
    init->localVariables.AddTail(new SymbolInformations(1, "i", 0));
    start.Op(Q_LOADI, Vol(0), 0, 41).Op(Q_RETURNVALUE, Vol(0));
    start.Function("Briefing").Op(Q_RETURN);
    ClassBuilder& guard = p.Class("Guard", 4);
    guard.Function("FilterEvent", 4).Op(Q_GETPARAM, Vol(0), 0, 4).Op(Q_RETURNVALUE, Vol(0));
    return p;
}

// The sizes are compared with ASSERT first, so the loop never indexes past the end of the loaded
// quads.
void ExpectSameQuads(const ClassInformations& expected, const ClassInformations& loaded)
{
    ASSERT_EQ(expected.NbOfQuads(), loaded.NbOfQuads());
    for (int32_t i = 0; i < expected.NbOfQuads(); ++i)
        EXPECT_EQ(expected.quads[i], loaded.quads[i]) << "quad " << i;
}

TEST_F(LoaderTest, ReleaseFileLoadsTheModelWithoutDebugParts)
{
    ProgramBuilder p = SampleProgram();
    Save("release_sample", p.Write(false));
    SCSerialize program;
    EXPECT_GT(program.LoadBytecode("release_sample"), 0);
    EXPECT_FALSE(program.DebugFlag());
    ASSERT_EQ(program.ClassCount(), 2);
    ClassInformations* start = program.FindClass("StartUp");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->fileName, "StartUp.src");
    // The release form keeps the counts and sizes, but the lists of symbols behind them are empty:
    // two variables are counted here and none is listed.
    EXPECT_EQ(start->nbOfVariables, 2);
    EXPECT_EQ(start->sizeOfVariables, 8);
    EXPECT_EQ(start->variables.GetCount(), 0u);
    ExpectSameQuads(*p.builders[0]->c, *start);
    // Per-quad debug vectors exist in every file, empty in release form.
    ASSERT_EQ(start->quadTexts.size(), start->quads.size());
    ASSERT_EQ(start->quadLines.size(), start->quads.size());
    for (const std::string& text : start->quadTexts) EXPECT_TRUE(text.empty());
    FunctionInformations* init = program.FindFunction(start, "Initialize");
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->address, 0);
    EXPECT_EQ(init->nbOfParams, 2);
    EXPECT_EQ(init->sizeOfParams, 8);
    EXPECT_EQ(init->sizeOfRetVal, 4);
    EXPECT_EQ(init->sizeOfVolatile, 8);
    EXPECT_EQ(init->sizeOfTempor, 4);
    EXPECT_EQ(init->parameters.GetCount(), 0u);
    EXPECT_EQ(init->localVariables.GetCount(), 0u);
    // Initialize takes quads 0 to 2, so the second function begins at 3.
    EXPECT_EQ(program.FindFunction(start, "Briefing")->address, 3);
}

TEST_F(LoaderTest, DebugFileLoadsVariablesParametersTextsAndSourceLines)
{
    ProgramBuilder p = SampleProgram();
    // Names a file that this test writes itself, since a debug load also opens the class's source
    // file to read its lines.
    p.builders[0]->c->fileName = "startup_source.txt";
    // One text for each of the five quads, in order; quadLines below is parallel to it.
    p.builders[0]->c->quadTexts = {"0 : FUNCTION 8 4", "1 : LOADI v0 41", "2 : RETURNVALUE v0",
                                   "3 : FUNCTION", "4 : RETURN"};
    p.builders[0]->c->quadLines = {1, 2, 2, 4, 5};
    {
        // Binary mode keeps the "\r\n" in the text as it stands, which the expected source lines
        // rely on.
        RwFile* source = RwOpen("startup_source.txt", "wb");
        ASSERT_NE(source, nullptr);
        const std::string text = "event Initialize(int level)\n{\n\n  return 41;\r\n}";
        RwWrite(text.data(), 1, text.size(), source);
        // Closed before the load, so the loader sees the whole text.
        RwClose(source);
    }
    Save("debug_sample", p.Write(true));
    SCSerialize program;
    EXPECT_GT(program.LoadBytecode("debug_sample"), 0);
    EXPECT_TRUE(program.DebugFlag());
    ClassInformations* start = program.FindClass("StartUp");
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->variables.GetCount(), 2u);
    // GetAt returns a pointer to the list's element, which is itself a pointer, hence the extra
    // dereference.
    EXPECT_EQ((*start->variables.GetAt(1))->name, "speed");
    EXPECT_EQ((*start->variables.GetAt(1))->typeCode, 2);
    EXPECT_EQ((*start->variables.GetAt(1))->address, 4);
    FunctionInformations* init = program.FindFunction(start, "Initialize");
    ASSERT_EQ(init->parameters.GetCount(), 2u);
    EXPECT_EQ((*init->parameters.GetAt(0))->name, "level");
    EXPECT_EQ((*init->parameters.GetAt(1))->typeCode, SymbolInformations::kUnnamedParameterType);
    EXPECT_TRUE((*init->parameters.GetAt(1))->name.empty());
    ASSERT_EQ(init->localVariables.GetCount(), 1u);
    EXPECT_EQ((*init->localVariables.GetAt(0))->name, "i");
    ExpectSameQuads(*p.builders[0]->c, *start);
    EXPECT_EQ(start->quadTexts, p.builders[0]->c->quadTexts);
    EXPECT_EQ(start->quadLines, p.builders[0]->c->quadLines);
    // Lines are split at the line feed alone: the empty line is kept, the carriage return stays at
    // the end of its line, and the last line counts although no line feed follows it.
    EXPECT_EQ(start->sourceLines, (std::vector<std::string>{"event Initialize(int level)", "{", "",
                                                            "  return 41;\r", "}"}));
    // The second class's source file does not exist: it loads without source lines.
    ClassInformations* guard = program.FindClass("Guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(guard->sourceLines.empty());
    // No texts were supplied for Guard, so the writer made them from the quad: index, opcode name
    // and three operands. Vol(0) is stored as 32768, which is 0x8000. Index 1 is used because quad
    // 0 is the FUNCTION.
    EXPECT_EQ(guard->quadTexts[1], "1 : GETPARAM 32768 0 4");
}

TEST_F(LoaderTest, WriterEmitsTheFormatByteForByte)
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("A", 4);
    c.c->fileName = "a.src";
    // Entry registers the function without emitting a FUNCTION quad, so the RETURN added next is
    // quad 0 and the count is 1.
    c.Entry("F", 8);
    c.Op(Q_RETURN);
    FunctionInformations* f = c.LastFunction();
    f->nbOfParams = 1;
    f->sizeOfRetVal = 4;
    f->sizeOfParams = 4;
    // A quad on file is one opcode byte, eight operand bytes and a closing '~', ten bytes in all.
    // The lengths are explicit because the operands are zero bytes.
    const std::string quad = std::string("\x06", 1) + std::string(8, '\0') + "~";
    EXPECT_EQ(p.Write(false),
              "version 1.00, debug 0\n"
              "nbOfClasses 1\n"
              "fileName a.src , className A\nnbOfVariables 0, sizeOfVariables 4\n"
              "nbOfFunctions 1\n"
              "functionName F , address 0, nbOfParams 1, sizeOfRetVal 4, sizeOfParams 4\n"
              "functionParameters\n"
              "\n sizeOfVolatile 8, sizeOfTempor 0\n"
              "nbOfQuads 1\n" +
                  quad);
    // The same program now gets symbols and a line number for the debug form. The class's own
    // variable count is not set here, yet the expected debug text says 1, the length of the list.
    c.c->variables.AddTail(new SymbolInformations(2, "v", 0));
    f->parameters.AddTail(new SymbolInformations(1, "p", 0));
    f->localVariables.AddTail(new SymbolInformations(3, "l", 4));
    c.c->quadLines = {3};
    EXPECT_EQ(p.Write(true),
              "version 1.00, debug 1\n"
              "nbOfClasses 1\n"
              "fileName a.src , className A\nnbOfVariables 1, sizeOfVariables 4\n"
              "type 2 , name v , address 0\n"
              "nbOfFunctions 1\n"
              "functionName F , address 0, nbOfParams 1, sizeOfRetVal 4, sizeOfParams 4\n"
              "functionParameters\n"
              "1 p\n\n"
              "\n sizeOfVolatile 8, sizeOfTempor 0\n"
              "nbOfVariables 1\n"
              "type 3 , name l , address 4\n"
              "nbOfQuads 1\n"
              "0 : RETURN 0 0 0~" +
                  std::string("\x03\0\0\0", 4) + quad);
}

TEST_F(LoaderTest, CountOfValuesReadFollowsTheFormat)
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("A");
    c.Function("F").Op(Q_RETURN);
    SCSerialize program;
    // Header 2, class count 1, class line 4, function count 1, function 7, quad count 1, 2 quads x 9.
    EXPECT_EQ(LoadBytes(program, p.Write(false)), 2 + 1 + 4 + 1 + 7 + 1 + 18);
    SCSerialize debugProgram;
    // Debug adds the locals count and, per quad, its text and 4 bytes of line number.
    EXPECT_EQ(LoadBytes(debugProgram, p.Write(true)), 2 + 1 + 4 + 1 + 7 + 1 + 1 + 2 * (9 + 1 + 4));
    // A source file that opens adds one value per line that is not empty.
    c.c->fileName = "count_source.txt";
    // Splits into five lines, of which only the empty second one adds nothing to the count. The
    // line of two blanks does count, so the result grows by 4 while sourceLines holds 5.
    ASSERT_TRUE(SCBWriter::SaveFile(c.c->fileName, "first\n\nthird\n  \nlast"));
    SCSerialize withSource;
    EXPECT_EQ(LoadBytes(withSource, p.Write(true)),
              2 + 1 + 4 + 1 + 7 + 1 + 1 + 2 * (9 + 1 + 4) + 4);
    EXPECT_EQ(withSource.ClassAt(0)->sourceLines.size(), 5u);
    RwRemove("count_source.txt");
}

TEST_F(LoaderTest, NoClassesLoadsAndEveryLookupFails)
{
    Save("empty_program", ProgramBuilder().Write());
    SCSerialize program;
    // The result is above zero because the header and the class count were read, so an empty
    // program differs from a refused one, which gives 0.
    EXPECT_GT(program.LoadBytecode("empty_program"), 0);
    EXPECT_EQ(program.ClassCount(), 0);
    EXPECT_EQ(program.FindClass("StartUp"), nullptr);
    // A null class is accepted and finds nothing, so the result of a failed FindClass can be
    // passed straight on.
    EXPECT_EQ(program.FindFunction(nullptr, "Initialize"), nullptr);
}

TEST_F(LoaderTest, WrongVersionLoadsNoClassButCountsTheHeader)
{
    // The values on either side of 1.00 show that the version must match exactly; older files are
    // turned away as well as newer ones.
    for (float version : {2.0f, 0.99f, 1.01f}) {
        ProgramBuilder p = SampleProgram();
        SCSerialize program;
        // The version and the debug flag were read, hence 2 and not 0. A result above zero
        // therefore does not prove that classes were loaded; ClassCount shows that.
        EXPECT_EQ(LoadBytes(program, p.Write(false, version)), 2) << version;
        EXPECT_EQ(program.ClassCount(), 0) << version;
    }
}

TEST_F(LoaderTest, MissingFileLoadsNothing)
{
    SCSerialize program;
    EXPECT_EQ(program.LoadBytecode("no_such_script"), 0);
    // Opening the file directly fails in the same way and leaves the program empty.
    EXPECT_FALSE(program.OpenSCB("no_such_script", true));
    EXPECT_EQ(program.ClassCount(), 0);
}

TEST_F(LoaderTest, FirstOfDuplicateClassesAndFunctionsWinsAndNamesAreExact)
{
    ProgramBuilder p;
    // The sizes 4, 8 and 12 tell the three classes apart, so the checks below can see which one a
    // lookup returned.
    ClassBuilder& first = p.Class("StartUp", 4);
    first.Function("Go").Op(Q_RETURN);
    // This second "Go" starts at quad 2, after the FUNCTION and RETURN of the first, so address 0
    // in the lookup identifies the first.
    first.Function("Go").Op(Q_NOP).Op(Q_RETURN);
    p.Class("StartUp", 8).Function("Go").Op(Q_RETURN);
    p.Class("startup", 12).Function("go").Op(Q_RETURN);
    SCSerialize program;
    ASSERT_GT(LoadBytes(program, p.Write()), 0);
    ClassInformations* found = program.FindClass("StartUp");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->sizeOfVariables, 4);
    EXPECT_EQ(program.FindFunction(found, "Go")->address, 0);
    EXPECT_EQ(program.FindFunction(found, "go"), nullptr);
    EXPECT_EQ(program.FindClass("startup")->sizeOfVariables, 12);
    EXPECT_EQ(program.FindClass("STARTUP"), nullptr);
    // A name that is longer or shorter than a stored one must not match it by its common
    // beginning.
    EXPECT_EQ(program.FindClass("StartUp2"), nullptr);
    EXPECT_EQ(program.FindClass("Start"), nullptr);
}

TEST_F(LoaderTest, OperandAndOpcodeBytesThatLookLikeTextLoadExactly)
{
    // '~', line feed, blank, NUL and tab, in every operand position and as opcodes after the first.
    const uint8_t awkward[] = {0x7E, 0x0A, 0x20, 0x00, 0x09, 0x0D};
    for (bool debug : {false, true}) {
        ProgramBuilder p;
        // Leaves room for a four-byte value at object offset 0x2020, the offset formed when both
        // bytes are blanks.
        ClassBuilder& c = p.Class("Bytes", 0x2020 + 4);
        // Entry adds no FUNCTION quad, so the NOP is the first one and each awkward quad comes
        // after it.
        c.Entry("F");
        c.Op(Q_NOP);
        for (uint8_t b : awkward) {
            VMQuad q;
            q.opcode = Q_LOADI;
            q.operands[0] = b;
            q.operands[1] = 0x40; // object area, offset b or 0x20..
            for (int i = 2; i < 8; ++i) q.operands[i] = b;
            c.c->quads.push_back(q);
        }
        // Opcodes 9 to 13 and 32 are white-space bytes; past the first quad they must survive.
        for (uint8_t op : {uint8_t(Q_SETPARAM), uint8_t(Q_GETRETURN), uint8_t(Q_NATIVEPARAM),
                           uint8_t(Q_NATIVEGETRETURN), uint8_t(Q_DIVF)}) {
            VMQuad q = VMQuad::Make(op, Obj(0), Obj(0), Obj(0));
            // Puts a line feed and a blank next to each other in the last operand.
            if (op == Q_SETPARAM) q.SetC(0x0A20);
            c.c->quads.push_back(q);
        }
        // Native 10 is within the permitted range, and its index byte is a line feed.
        c.Op(Q_NATIVECALL, 0x0A).Op(Q_RETURN);
        SCSerialize program;
        ASSERT_GT(LoadBytes(program, p.Write(debug)), 0) << debug;
        ClassInformations* loaded = program.FindClass("Bytes");
        ASSERT_NE(loaded, nullptr);
        ExpectSameQuads(*c.c, *loaded);
    }
}

TEST_F(LoaderTest, LongQuadTextIsKeptToItsLimitAndLongNamesToTheirs)
{
    ProgramBuilder p;
    // Names of exactly the permitted length still load. Longer names make the loader refuse the
    // file, whereas a quad text that is too long is only shortened.
    ClassBuilder& c = p.Class(std::string(SCSerialize::kMaxFileNameLength, 'C'));
    c.c->fileName = "long.src";
    c.Function(std::string(SCSerialize::kMaxSymbolNameLength, 'f')).Op(Q_RETURN);
    // The first text is longer than the limit. The loader has to skip the rest of it up to the
    // '~', or the line number, the quad and the second text would be read from the wrong place.
    c.c->quadTexts = {std::string(300, 'x'), "1 : RETURN"};
    SCSerialize program;
    ASSERT_GT(LoadBytes(program, p.Write(true)), 0);
    ClassInformations* loaded = program.ClassAt(0);
    EXPECT_EQ(loaded->className.size(), SCSerialize::kMaxFileNameLength);
    EXPECT_EQ(loaded->quadTexts[0], std::string(SCSerialize::kMaxQuadTextLength, 'x'));
    EXPECT_EQ(loaded->quadTexts[1], "1 : RETURN");
    ExpectSameQuads(*c.c, *loaded);
}

TEST_F(LoaderTest, ClearEmptiesTheProgramAndChangesItsGeneration)
{
    SCSerialize program;
    ASSERT_GT(LoadBytes(program, SampleProgram().Write()), 0);
    // The generation is read before Clear so the two values can be compared. The test asks only
    // that the number differs, not that it goes up.
    const uint32_t before = program.Generation();
    program.Clear();
    EXPECT_EQ(program.ClassCount(), 0);
    EXPECT_EQ(program.FindClass("StartUp"), nullptr);
    EXPECT_NE(program.Generation(), before);
}

} // namespace
