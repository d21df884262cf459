// The compiled script program of a mission: the classes read from its .scb file, and the
// loader that reads them. One shared instance, owned by the script hosting layer; every
// virtual machine points into it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ScriptCompiler/ScriptTypes/ClassInformations.h"
#include "VCLIBNG/Containers/CursorList.h"

struct RwFile;

class SCSerialize {
public:
    // Limits of the loader's buffers.
    static constexpr std::size_t kMaxFileNameLength = 255;   // file and class names
    static constexpr std::size_t kMaxSymbolNameLength = 259; // function, parameter, variable names
    static constexpr std::size_t kMaxQuadTextLength = 95;
    static constexpr std::size_t kMaxSourceLineLength = 1023;
    // Largest area, frame or parameter size a class may declare.
    static constexpr int32_t kMaxAreaSize = 0xFFFF;
    // Largest compiled script or source file read into memory.
    static constexpr int32_t kMaxFileSize = 64 * 1024 * 1024;

    SCSerialize() = default;
    SCSerialize(const SCSerialize&) = delete;
    SCSerialize& operator=(const SCSerialize&) = delete;
    ~SCSerialize();

    // Opens <name>.scb: for reading through the search paths, for writing as named.
    bool OpenSCB(const std::string& name, bool forReading);
    // Reads the open file into the program; the number of values read, 0 when the file was
    // refused (nothing of it is kept then).
    int32_t Load();
    bool CloseSCB();
    int32_t LoadBytecode(const std::string& name);
    // Reads a whole compiled script held in memory, as Load does.
    int32_t LoadFromMemory(std::span<const uint8_t> bytes);
    void Clear();

    ClassInformations* FindClass(std::string_view className);
    FunctionInformations* FindFunction(ClassInformations* owner, std::string_view functionName);

    bool DebugFlag() const { return m_debugFlag != 0; }
    int32_t ClassCount() const { return static_cast<int32_t>(m_classes.GetCount()); }
    ClassInformations* ClassAt(int32_t index) { return *m_classes.GetAt(index); }
    // Changes whenever classes are freed, so that machines bound before can tell.
    uint32_t Generation() const { return m_generation; }

private:
    uint8_t m_debugFlag = 0;
    RwFile* m_stream = nullptr;
    CursorList<ClassInformations*> m_classes;
    uint32_t m_generation = 0;
};
