/*
 * Loads compiled script programs from a file or from memory, refuses those whose contents do not
 * fit together, and finds classes and functions by name. LoadBytecode opens the file, Load brings
 * it into memory whole, and LoadFromMemory reads the header and then each class through
 * ProgramReader. ValidateClass checks each class once it is complete, and debug files add their
 * source lines. New classes wait in a local list and join m_classes only when the whole file has
 * passed, so a refused file leaves the earlier classes untouched.
 */
#include "ScriptCompiler/ScriptTypes/SCSerialize.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/RwFile.h"
#include "Platform/Shell.h"
#include "ScriptCompiler/ScriptTypes/SCScanner.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"
#include "VCLIBNG/File/VCFile.h"

namespace {

constexpr const char* kReportPath = "..\\code\\ScriptCompiler\\ScriptTypes\\SCSerialize";
constexpr const char* kExtension = ".scb";
constexpr const char* kOpenFailed = "SCSerialize::OpenSCB: Could not open input file(.scb)\n";
constexpr const char* kBadVersion = "File version of .scb not good.\n";
constexpr const char* kNoSourceFile = " Unable to open script file : %s\n";
constexpr const char* kRefused = "SCSerialize::Load: Refused .scb file: %s.\n";

// Compared exactly, which works because 1.0 has an exact float form and "1.00" is read back as 1 +
// 0 / 100.
constexpr float kFileVersion = 1.0f;

// Why a file is refused.
constexpr const char* kUnreadable = "unreadable or truncated text";
constexpr const char* kTooLarge = "file too large";
constexpr const char* kCountTooLarge = "a count larger than the file can hold";
constexpr const char* kNameTooLong = "a name longer than its limit";
constexpr const char* kSizeOutOfRange = "a size out of range";
constexpr const char* kBadInstruction = "a truncated instruction";
constexpr const char* kBadTarget = "a jump, call or function address outside its class";
constexpr const char* kBadNative = "a native index outside the native table";
constexpr const char* kBadSymbol = "a symbol outside its area";

// Fewest bytes each record can take in a file: counts above remaining / size are refused
// before anything is allocated for them.
constexpr int64_t kMinClassBytes = 64;
constexpr int64_t kMinFunctionBytes = 96;
constexpr int64_t kMinVariableBytes = 16;
constexpr int64_t kMinParameterBytes = 1;
// The instruction and the '~' that closes it.
constexpr int64_t kMinQuadBytes = VMQuad::kEncodedSize + 1;
// At least one character of text, its '~', four bytes of line number, then the instruction and its
// '~'.
constexpr int64_t kMinDebugQuadBytes = 1 + 1 + 4 + VMQuad::kEncodedSize + 1;

// Reads whole records from the scanner, counting the values read as the format defines them.
class ProgramReader {
public:
    // Keeps a reference, so the scanner must outlive the reader; two readers on one scanner
    // continue from the same position.
    ProgramReader(SCScanner& in, bool debug) : m_in(in), m_debug(debug) {}

    // Grows with each value read and becomes the result of a successful load.
    int32_t count = 0;
    const char* failure = nullptr;

    // Returns false so that it can end an || chain, and keeps the first reason, which is the one
    // reported.
    bool Fail(const char* why)
    {
        if (failure == nullptr) failure = why;
        return false;
    }
    bool Literal(std::string_view text) { return m_in.Expect(text) || Fail(kUnreadable); }
    bool Int(int32_t& value, char separator = 0)
    {
        if (!m_in.ReadInt(value, separator)) return Fail(kUnreadable);
        ++count;
        return true;
    }
    // Only the upper limit needs a test, since ReadInt accepts no minus sign.
    bool Size(int32_t& value, char separator = 0)
    {
        return Int(value, separator) &&
               (value <= SCSerialize::kMaxAreaSize || Fail(kSizeOutOfRange));
    }
    // Refuses a count before memory is set aside for it. The product is taken in 64 bits:
    // 2,000,000,000 functions of 96 bytes would overflow 32 bits and could slip past the
    // comparison.
    bool Count(int32_t& value, int64_t minRecordBytes)
    {
        return Int(value) && (int64_t(value) * minRecordBytes <= int64_t(m_in.Remaining()) ||
                              Fail(kCountTooLarge));
    }
    bool Name(std::string& name, std::size_t maxLength)
    {
        // ReadWord fails either for want of characters or because the word is too long; being at
        // the end of the data tells the first case from the second.
        if (!m_in.ReadWord(name, maxLength)) return Fail(m_in.AtEnd() ? kUnreadable : kNameTooLong);
        ++count;
        return true;
    }

    bool Variable(CursorList<SymbolInformations*>& list)
    {
        // Held by a unique_ptr until all its fields are read, so a failure halfway frees it and
        // the list receives only complete symbols.
        auto symbol = std::make_unique<SymbolInformations>();
        int32_t type = 0;
        if (!Literal("type") || !Int(type) || !Literal(", name") ||
            !Name(symbol->name, SCSerialize::kMaxSymbolNameLength) || !Literal(", address") ||
            !Int(symbol->address))
            return false;
        symbol->typeCode = static_cast<uint8_t>(type);
        list.AddTail(symbol.release());
        return true;
    }

    bool Variables(CursorList<SymbolInformations*>& list, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            if (!Variable(list)) return false;
        return true;
    }

    // Reads one function in the order SCBWriter writes it. A number followed directly by a comma
    // is read with ',' as its separator, and the comma is left for the next literal; the last
    // number of a line ends at white space.
    bool Function(FunctionInformations& f)
    {
        if (!Literal("functionName") || !Name(f.name, SCSerialize::kMaxSymbolNameLength) ||
            !Literal(", address") || !Int(f.address, ',') || !Literal(", nbOfParams") ||
            !Int(f.nbOfParams, ',') || !Literal(", sizeOfRetVal") || !Size(f.sizeOfRetVal, ',') ||
            !Literal(", sizeOfParams") || !Size(f.sizeOfParams) || !Literal("functionParameters"))
            return false;
        if (m_debug) {
            // The count was read in the middle of the header and could not go through Count, so it
            // is checked here. Release files list no parameters, and there the number stands
            // alone.
            if (int64_t(f.nbOfParams) * kMinParameterBytes > int64_t(m_in.Remaining()))
                return Fail(kCountTooLarge);
            for (int32_t i = 0; i < f.nbOfParams; ++i) {
                auto symbol = std::make_unique<SymbolInformations>();
                int32_t type = 0;
                if (!Int(type)) return false;
                symbol->typeCode = static_cast<uint8_t>(type);
                // An unnamed parameter has no name in the file; asking for one would swallow the
                // next field.
                if (symbol->typeCode != SymbolInformations::kUnnamedParameterType &&
                    !Name(symbol->name, SCSerialize::kMaxSymbolNameLength))
                    return false;
                f.parameters.AddTail(symbol.release());
            }
        }
        if (!Literal("sizeOfVolatile") || !Size(f.sizeOfVolatile, ',') ||
            !Literal(", sizeOfTempor") || !Size(f.sizeOfTempor))
            return false;
        if (m_debug) {
            int32_t locals = 0;
            if (!Literal("nbOfVariables") || !Count(locals, kMinVariableBytes) ||
                !Variables(f.localVariables, locals))
                return false;
        }
        return true;
    }

    // Reads the instruction stream, where the format changes from text to raw bytes. From here on
    // a byte that looks like a blank can be data, so only the '~' marks are matched with Expect.
    bool Quads(ClassInformations& c)
    {
        int32_t n = 0;
        if (!Literal("nbOfQuads") || !Count(n, m_debug ? kMinDebugQuadBytes : kMinQuadBytes))
            return false;
        // The format's closing line feed lets the scan skip white space before the first quad.
        m_in.SkipSpace();
        c.quads.resize(n);
        c.quadTexts.resize(n);
        c.quadLines.resize(n);
        for (int32_t i = 0; i < n; ++i) {
            if (m_debug) {
                // ReadUntil stops in front of the '~', so Expect must consume it before the four
                // bytes of the line number. An empty text is refused.
                if (!m_in.ReadUntil('~', c.quadTexts[i], SCSerialize::kMaxQuadTextLength) ||
                    !m_in.Expect("~") || !m_in.ReadInt32LE(c.quadLines[i]))
                    return Fail(kBadInstruction);
                // The text counts as one value and each byte of the line number as one.
                count += 1 + 4;
            }
            VMQuad& q = c.quads[i];
            // The operands have a fixed length, so a '~' or a blank among their bytes does no
            // harm; the '~' after them confirms that the stream is still in step.
            if (!m_in.ReadBytes(&q.opcode, 1) || !m_in.ReadBytes(q.operands, sizeof q.operands) ||
                !m_in.Expect("~"))
                return Fail(kBadInstruction);
            count += VMQuad::kEncodedSize;
        }
        return true;
    }

    bool Class(ClassInformations& c)
    {
        if (!Literal("fileName") || !Name(c.fileName, SCSerialize::kMaxFileNameLength) ||
            !Literal(", className") || !Name(c.className, SCSerialize::kMaxFileNameLength) ||
            !Literal("nbOfVariables") || !Int(c.nbOfVariables, ',') ||
            !Literal(", sizeOfVariables") || !Size(c.sizeOfVariables))
            return false;
        if (m_debug) {
            // The same limit as in Count, applied late because nbOfVariables ends at a comma; in
            // release files no list follows it.
            if (int64_t(c.nbOfVariables) * kMinVariableBytes > int64_t(m_in.Remaining()))
                return Fail(kCountTooLarge);
            if (!Variables(c.variables, c.nbOfVariables)) return false;
        }
        int32_t functions = 0;
        if (!Literal("nbOfFunctions") || !Count(functions, kMinFunctionBytes)) return false;
        for (int32_t i = 0; i < functions; ++i) {
            auto* f = new FunctionInformations;
            // Added to the class before it is read, so that a function that fails halfway is
            // released together with its class.
            c.functions.AddTail(f);
            if (!Function(*f)) return false;
        }
        return Quads(c);
    }

private:
    SCScanner& m_in;
    bool m_debug;
};

// Tells whether the four bytes a symbol names lie inside its area. The high bits choose the area
// and the rest is the byte offset: offset 8 ends at 12, so it fits an area of 12 bytes but not one
// of 11.
bool SymbolFits(uint16_t symbol, int32_t objectSize, int32_t volatileSize, int32_t temporarySize)
{
    const int32_t end = (symbol & VMInstructionSet::kSymbolOffsetMask) + 4;
    switch (symbol & ~VMInstructionSet::kSymbolOffsetMask) {
    case VMInstructionSet::kAreaObject: return end <= objectSize;
    case VMInstructionSet::kAreaVolatile: return end <= volatileSize;
    case VMInstructionSet::kAreaTemporary: return end <= temporarySize;
    default: return false; // the globals block is never sized from the file
    }
}

// Every code address, native index and symbol of a class must lie inside its class, the
// native table and its area, so that nothing a machine runs can reach outside them.
const char* ValidateClass(ClassInformations& c)
{
    const int32_t quadCount = c.NbOfQuads();
    int32_t volatileSize = 0, temporarySize = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(c.functions.GetCount()); ++i) {
        const FunctionInformations* f = *c.functions.GetAt(i);
        // A class without quads can have no functions, since even address 0 is then refused.
        if (f->address < 0 || f->address >= quadCount) return kBadTarget;
        // The frame limits are the largest of the whole class, not those of the function a quad
        // belongs to. With frames of 8 and 20 bytes, a symbol at offset 16 passes anywhere in the
        // class, because it ends at 20.
        volatileSize = std::max(volatileSize, f->sizeOfVolatile);
        temporarySize = std::max(temporarySize, f->sizeOfTempor);
    }
    for (const VMQuad& q : c.quads)
        if (q.opcode == Q_FUNCTION) {
            volatileSize = std::max<int32_t>(volatileSize, q.ASymbol());
            temporarySize = std::max<int32_t>(temporarySize, q.B());
        }
    using Op = VMInstructionSet::Operand;
    for (const VMQuad& q : c.quads) {
        // The shape says what each operand means for this opcode; kinds not named in the switch
        // are accepted as they are.
        const VMInstructionSet::Shape shape = VMInstructionSet::ShapeOf(q.opcode);
        const uint32_t fields[3] = {q.A(), q.B(), q.C()};
        const Op kinds[3] = {shape.a, shape.b, shape.c};
        for (int k = 0; k < 3; ++k) {
            switch (kinds[k]) {
            case Op::CodeAddress:
                // The fields are unsigned, so one comparison is enough: a value with its top bit
                // set is simply too large.
                if (fields[k] >= uint32_t(quadCount)) return kBadTarget;
                break;
            case Op::NativeIndex:
                if (fields[k] >= uint32_t(VMInstructionSet::kNativeSlotCount)) return kBadNative;
                break;
            case Op::Symbol:
                if (!SymbolFits(static_cast<uint16_t>(fields[k]), c.sizeOfVariables, volatileSize,
                                temporarySize))
                    return kBadSymbol;
                break;
            default: break;
            }
        }
    }
    return nullptr;
}

// A debug class's source file, named as the compiler wrote it and opened without search paths.
// Each line that is not empty counts as one value read, as a line scanned as text does.
bool ReadSourceLines(ClassInformations& c, int32_t& count)
{
    RwFile* file = RwOpen(c.fileName.c_str(), "r");
    if (file == nullptr) return false;
    const int32_t size = RwSize(file);
    std::string text;
    // An empty or oversized file yields no lines but still returns true; false means only that the
    // file could not be opened.
    if (size > 0 && size <= SCSerialize::kMaxFileSize) {
        text.resize(size);
        const int32_t got = RwRead(text.data(), 1, text.size(), file);
        // A short read keeps the part that arrived, and a failed one leaves the text empty.
        text.resize(got > 0 ? got : 0);
    }
    RwClose(file);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // Empty lines are stored too, or the line numbers would shift: "a", an empty line and "b"
        // give three entries but add only 2 to the count. A final line feed adds no entry.
        c.sourceLines.push_back(
            text.substr(at, std::min(end - at, SCSerialize::kMaxSourceLineLength)));
        if (end > at) ++count;
        at = end + 1;
    }
    return true;
}

} // namespace

// The stream and the classes are separate, so both are given up here.
SCSerialize::~SCSerialize()
{
    CloseSCB();
    Clear();
}

bool SCSerialize::OpenSCB(const std::string& name, bool forReading)
{
    // The object holds one stream at a time, so an open one is closed first, even if the new file
    // then cannot be opened.
    CloseSCB();
    std::string path = name + kExtension;
    // Only reading looks the path up; writing uses the name as given plus the extension. A failed
    // lookup returns without the report below.
    if (forReading && ResolveFilePath(path) != 0) return false;
    m_stream = RwOpen(path.c_str(), forReading ? "rb" : "wb");
    if (m_stream == nullptr) ReportMessage(0, kReportPath, __LINE__, kOpenFailed);
    return m_stream != nullptr;
}

bool SCSerialize::CloseSCB()
{
    if (m_stream == nullptr) return false;
    const int result = RwClose(m_stream);
    // Cleared so that a second call, such as the one from the destructor, does not close the
    // stream twice.
    m_stream = nullptr;
    return result == 0;
}

int32_t SCSerialize::Load()
{
    const int32_t size = RwSize(m_stream);
    if (m_stream == nullptr || size <= 0) return 0;
    // Checked before the buffer is allocated, so the file's size cannot demand more than the
    // limit.
    if (size > kMaxFileSize) {
        ReportMessage(0, kReportPath, __LINE__, kRefused, kTooLarge);
        return 0;
    }
    std::vector<uint8_t> bytes(size);
    // Rewinds first, so the result does not depend on where the stream stood; a short read counts
    // as a refusal.
    if (RwSeek(m_stream, 0, 0) != 0 || RwRead(bytes.data(), 1, bytes.size(), m_stream) != size) {
        ReportMessage(0, kReportPath, __LINE__, kRefused, kUnreadable);
        return 0;
    }
    return LoadFromMemory(bytes);
}

int32_t SCSerialize::LoadBytecode(const std::string& name)
{
    if (!OpenSCB(name, true)) return 0;
    const int32_t count = Load();
    // Closed whether or not the load succeeded; the classes no longer need the file.
    CloseSCB();
    return count;
}

// Returns the number of values read, or 0 when the file is refused. Classes are added to those
// already loaded, not put in their place.
int32_t SCSerialize::LoadFromMemory(std::span<const uint8_t> bytes)
{
    SCScanner in(bytes);
    // The debug flag is not known yet; false does no harm because Literal and Int do not look at
    // it.
    ProgramReader header(in, false);
    float version = 0;
    // Data that does not begin with a version is turned down without a report.
    if (!header.Literal("version") || !in.ReadFloat(version)) return 0;
    ++header.count;
    if (version != kFileVersion) {
        // The value is read only for the count: "version 2.00, debug 1" returns 2 although no
        // class was added, so a result above 0 does not prove that there is a program.
        int32_t debugValue = 0;
        if (header.Literal(", debug")) header.Int(debugValue);
        ReportMessage(0, kReportPath, __LINE__, kBadVersion);
        return header.count;
    }
    int32_t debugValue = 0;
    if (!header.Literal(", debug") || !header.Int(debugValue)) {
        ReportMessage(0, kReportPath, __LINE__, kRefused, kUnreadable);
        return 0;
    }
    const bool debug = debugValue != 0;
    ProgramReader reader(in, debug);
    // Carries on from the header's count, which is 2 here for the version and the debug value.
    reader.count = header.count;
    // Owns the new classes until the end, so each early return frees them.
    std::vector<std::unique_ptr<ClassInformations>> loaded;
    int32_t classCount = 0;
    bool ok = reader.Literal("nbOfClasses") && reader.Count(classCount, kMinClassBytes);
    for (int32_t i = 0; ok && i < classCount; ++i) {
        loaded.push_back(std::make_unique<ClassInformations>());
        ClassInformations& c = *loaded.back();
        ok = reader.Class(c);
        if (ok) {
            // Runs after the whole class is read, because a jump may lead to a later quad and the
            // limits depend on all functions.
            if (const char* invalid = ValidateClass(c)) ok = reader.Fail(invalid);
        }
        // A missing source file is reported but does not refuse the program.
        if (ok && debug && !ReadSourceLines(c, reader.count))
            ReportMessage(0, kReportPath, __LINE__, kNoSourceFile, c.fileName.c_str());
    }
    if (!ok) {
        const char* why = reader.failure != nullptr ? reader.failure : kUnreadable;
        ReportMessage(0, kReportPath, __LINE__, kRefused, why);
        return 0;
    }
    m_debugFlag = debug ? 1 : 0;
    // Nothing can refuse the file any more, so ownership passes to m_classes here, in file order.
    for (auto& c : loaded) m_classes.AddTail(c.release());
    return reader.count;
}

void SCSerialize::Clear()
{
    m_classes.DeleteAll();
    // Pointers from FindClass and FindFunction are no longer valid after this; the changed number
    // lets a holder notice it.
    ++m_generation;
}

ClassInformations* SCSerialize::FindClass(std::string_view className)
{
    const int32_t n = static_cast<int32_t>(m_classes.GetCount());
    for (int32_t i = 0; i < n; ++i) {
        ClassInformations* c = *m_classes.GetAt(i);
        // The first match wins, so when a name has been loaded twice the earlier class is found.
        if (c->className == className) return c;
    }
    return nullptr;
}

FunctionInformations* SCSerialize::FindFunction(ClassInformations* owner,
                                                std::string_view functionName)
{
    // Accepts null so that the result of FindClass can be passed straight in.
    if (owner == nullptr) return nullptr;
    const int32_t n = static_cast<int32_t>(owner->functions.GetCount());
    for (int32_t i = 0; i < n; ++i) {
        FunctionInformations* f = *owner->functions.GetAt(i);
        if (f->name == functionName) return f;
    }
    return nullptr;
}
