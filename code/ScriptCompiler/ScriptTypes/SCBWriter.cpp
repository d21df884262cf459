/*
 * Turns the in-memory classes into the bytes of a compiled script file and saves them. Write
 * appends text headers and raw instructions to one string in the exact order in which the loader
 * reads them back. The blanks, commas and '~' marks are part of the format, so a change here needs
 * the same change in the reader.
 */
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/RwFile.h"
#include "ScriptCompiler/ScriptTypes/ClassInformations.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"

namespace {

// Formats in two passes, the first only measuring, so the text may have any length; an empty or
// failed result adds nothing.
void Append(std::string& out, const char* format, ...)
{
    va_list args, copy;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it gets a copy and the second pass the
    // original.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        const std::size_t at = out.size();
        // One byte more than the text, because vsnprintf also writes a terminator; the last resize
        // removes it again.
        out.resize(at + n + 1);
        std::vsnprintf(out.data() + at, n + 1, format, args);
        out.resize(at + n);
    }
    va_end(args);
}

void AppendVariables(std::string& out, CursorList<SymbolInformations*>& list)
{
    for (int32_t i = 0; i < static_cast<int32_t>(list.GetCount()); ++i) {
        const SymbolInformations* v = *list.GetAt(i);
        Append(out, "type ");
        Append(out, "%d", v->typeCode);
        // The blank before each comma is needed: the reader takes the type and the name up to
        // white space, so "x," would be read as the name. For the same reason names must contain
        // no white space.
        Append(out, " , name %s , address %d\n", v->name.c_str(), v->address);
    }
}

void AppendLE32(std::string& out, uint32_t v)
{
    // Lowest byte first whatever the host's byte order: 258 becomes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::string DescribeQuad(int32_t index, const VMQuad& q)
{
    std::string text;
    Append(text, "%d : %s %u %u %u", index, VMInstructionSet::NameOf(q.opcode), q.A(), q.B(),
           q.C());
    return text;
}

} // namespace

std::string SCBWriter::Write(std::span<ClassInformations* const> classes, bool debug, float version)
{
    std::string out;
    Append(out, "version %2.2f, debug %d\n", version, debug ? 1 : 0);
    Append(out, "nbOfClasses %d\n", static_cast<int>(classes.size()));
    for (ClassInformations* c : classes) {
        // Debug files list the variables, so the count must come from the list itself; release
        // files carry only the stored number.
        const int32_t variableCount =
            debug ? static_cast<int32_t>(c->variables.GetCount()) : c->nbOfVariables;
        Append(out, "fileName %s , className %s\nnbOfVariables %d, sizeOfVariables %d\n",
               c->fileName.c_str(), c->className.c_str(), variableCount, c->sizeOfVariables);
        if (debug) AppendVariables(out, c->variables);
        Append(out, "nbOfFunctions %d\n", static_cast<int>(c->functions.GetCount()));
        for (int32_t i = 0; i < static_cast<int32_t>(c->functions.GetCount()); ++i) {
            FunctionInformations* f = *c->functions.GetAt(i);
            const int32_t paramCount =
                debug ? static_cast<int32_t>(f->parameters.GetCount()) : f->nbOfParams;
            Append(out, "functionName %s , address %d, ", f->name.c_str(), f->address);
            Append(out, "nbOfParams %d, sizeOfRetVal %d, sizeOfParams %d\nfunctionParameters\n",
                   paramCount, f->sizeOfRetVal, f->sizeOfParams);
            if (debug) {
                for (int32_t p = 0; p < paramCount; ++p) {
                    const SymbolInformations* s = *f->parameters.GetAt(p);
                    Append(out, "%d", s->typeCode);
                    // An unnamed parameter is written as its type alone, and the reader then
                    // expects no name.
                    if (s->typeCode != SymbolInformations::kUnnamedParameterType)
                        Append(out, " %s\n", s->name.c_str());
                    Append(out, "\n");
                }
            }
            Append(out, "\n sizeOfVolatile %d, sizeOfTempor %d\n", f->sizeOfVolatile,
                   f->sizeOfTempor);
            if (debug) {
                Append(out, "nbOfVariables %d\n", static_cast<int>(f->localVariables.GetCount()));
                AppendVariables(out, f->localVariables);
            }
        }
        Append(out, "nbOfQuads %d\n", c->NbOfQuads());
        for (int32_t i = 0; i < c->NbOfQuads(); ++i) {
            const VMQuad& q = c->quads[i];
            if (debug) {
                const bool hasText =
                    i < static_cast<int32_t>(c->quadTexts.size()) && !c->quadTexts[i].empty();
                // An empty text would be refused on loading, so one is made up, such as "3 : NAME
                // 1 2 0". A supplied text must not contain '~', which ends it.
                out += hasText ? c->quadTexts[i] : DescribeQuad(i, q);
                out += '~';
                AppendLE32(out,
                           i < static_cast<int32_t>(c->quadLines.size()) ? c->quadLines[i] : 0);
            }
            out.push_back(static_cast<char>(q.opcode));
            // The operands go out as they lie in memory; their fixed length lets them contain the
            // '~' byte.
            out.append(reinterpret_cast<const char*>(q.operands), sizeof q.operands);
            out += '~';
        }
    }
    return out;
}

bool SCBWriter::SaveFile(const std::string& path, const std::string& bytes)
{
    RwFile* file = RwOpen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const int32_t written = bytes.empty() ? 0 : RwWrite(bytes.data(), 1, bytes.size(), file);
    // The close result counts too, since buffered data may fail to reach the disk only then.
    const int closed = RwClose(file);
    return written == static_cast<int32_t>(bytes.size()) && closed == 0;
}
