// Script runtime speed: instructions per second on an arithmetic loop, host-to-script event
// calls per second, and loading a 20,000-quad compiled file. Each figure is printed beside a
// baseline measured in the same run (plain C++ doing the same work, a bare file read).
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/RwFile.h"
#include "ScriptAPI/IEngineScript.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"
#include "ScriptCompiler/ScriptTypes/SCSerialize.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/BenchShort.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The area bits are ORed onto a byte offset, so the offset must stay below them. Variables are 4
// bytes wide: Vol(4) is the second one in the frame.
constexpr uint16_t Vol(int offset) { return uint16_t(VMInstructionSet::kAreaVolatile | offset); }
constexpr uint16_t Obj(int offset) { return uint16_t(VMInstructionSet::kAreaObject | offset); }

// For arithmetic, a names the result, b and cField the operands. Constants and the IFZERO target
// travel in cField, while GOTO takes its target in a.
void Emit(ClassInformations& c, uint8_t op, uint32_t a = 0, uint16_t b = 0, uint32_t cField = 0)
{
    c.quads.push_back(VMQuad::Make(op, a, b, cField));
}

// A class whose first function starts at quad 0 with its frame entry.
std::unique_ptr<ClassInformations> NewClass(const char* className, const char* fileName,
                                            int32_t sizeOfVariables, const char* firstFunction,
                                            uint16_t volatileSize)
{
    auto c = std::make_unique<ClassInformations>();
    c->className = className;
    c->fileName = fileName;
    c->sizeOfVariables = sizeOfVariables;
    // The frame size is given twice, here and in the Q_FUNCTION quad, and the two must agree.
    c->AddFunction(firstFunction, 0, volatileSize);
    Emit(*c, Q_FUNCTION, volatileSize);
    return c;
}

// Writes the class as a compiled file and loads it as the mission's program.
void LoadIntoProgram(ClassInformations& c)
{
    ClassInformations* list[] = {&c};
    const std::string bytes = SCBWriter::Write(list, false);
    VCSimpleVirtualMachine::Program().LoadFromMemory(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// "Loop": n from the parameter, then per iteration 6 quads of integer and float arithmetic.
// "Event": the shape of a typical event handler, a parameter read and a value returned.
std::unique_ptr<ClassInformations> BenchClass()
{
    auto c = NewClass("StartUp", "startup.src", 8, "Loop", 24);
    // Frame layout: Vol(0) counts down from n, Vol(4) holds 1, Vol(8) the sum, Vol(12) a float and
    // Vol(16) a product. That is 20 of the 24 bytes.
    Emit(*c, Q_GETPARAM, Vol(0), 0, 0);
    Emit(*c, Q_LOADI, Vol(4), 0, 1);
    Emit(*c, Q_LOADI, Vol(8), 0, 0);
    // The bit pattern of 1.0f.
    Emit(*c, Q_LOADF, Vol(12), 0, 0x3F800000);
    const uint32_t loop = c->NbOfQuads();
    // The loop spans quads 5 to 10, so loop + 6 is the Q_RETURNVALUE at 11. Adding or removing a
    // quad in the body means changing this offset.
    Emit(*c, Q_IFZERO, Vol(0), 0, loop + 6);
    Emit(*c, Q_ADDI, Vol(8), Vol(8), Vol(0));
    Emit(*c, Q_MULI, Vol(16), Vol(8), Vol(4));
    // Doubles on each pass, reaching infinity after 128 and staying there. The value is never
    // read; only the work counts.
    Emit(*c, Q_ADDF, Vol(12), Vol(12), Vol(12));
    Emit(*c, Q_SUBI, Vol(0), Vol(0), Vol(4));
    Emit(*c, Q_GOTO, loop);
    Emit(*c, Q_RETURNVALUE, Vol(8));
    // Registered before its first quad is emitted, so that NbOfQuads() is the index of that quad,
    // here 12.
    c->AddFunction("HourGlass", c->NbOfQuads(), 4);
    Emit(*c, Q_FUNCTION, 4);
    Emit(*c, Q_GETPARAM, Vol(0), 0, 0);
    // The object variable outlives the call, so the periods add up from event to event.
    Emit(*c, Q_ADDI, Obj(0), Obj(0), Vol(0));
    Emit(*c, Q_RETURNVALUE, Obj(0));
    return c;
}

void InstructionsPerSecond()
{
    auto c = BenchClass();
    LoadIntoProgram(*c);
    VMCoreCustom vm;
    vm.Bind("StartUp");
    // Stays inside one run's instruction limit.
    const int32_t n = BenchCount(8'000'000, 1'000);
    const auto start = Clock::now();
    // The parameter must be pushed before the call; Loop reads it at offset 0.
    vm.PushParam(&n, 4);
    vm.Call("Loop");
    const double scriptSeconds = Seconds(start);
    int32_t sum = 0;
    vm.GetResult(&sum);
    // The sum for 8,000,000 is 32,000,004,000,000, far beyond 32 bits. The script's total wraps,
    // so the expected value is worked out in 64 bits and then cut to 32.
    if (uint32_t(sum) != uint32_t(uint64_t(n) * (n + 1) / 2))
        std::printf("arithmetic loop did not finish\n");
    // Six quads per pass, plus seven run once: the frame entry, four loads, the last Q_IFZERO and
    // the return.
    const double instructions = double(n) * 6 + 7;

    // Baseline: the same arithmetic in C++, kept from being folded away.
    volatile int32_t count = n;
    int32_t remaining = count, total = 0, product = 0;
    float doubling = 1.0f;
    const auto baseStart = Clock::now();
    while (remaining != 0) {
        // Adding as unsigned makes the wrap well defined; signed overflow would not be.
        total = int32_t(uint32_t(total) + uint32_t(remaining));
        product = total * 1;
        doubling += doubling;
        remaining -= 1;
        // Tells the compiler that all four values are read and changed on each pass, so it cannot
        // reduce the loop to a formula. The "+x" constraint names an SSE register and ties this to
        // x86.
        asm volatile("" : "+r"(total), "+r"(product), "+x"(doubling), "+r"(remaining));
    }
    const double baseSeconds = Seconds(baseStart);
    std::printf("arithmetic loop: %.1f M instructions/s (target >= 30 M/s); baseline native loop "
                "%.1f M iterations/s "
                "(%.1f M ops/s)\n",
                instructions / scriptSeconds / 1e6, n / baseSeconds / 1e6,
                6.0 * n / baseSeconds / 1e6);
    // EventsPerSecond loads the same class again, so the shared program is emptied first.
    VCSimpleVirtualMachine::Program().Clear();
}

int32_t gSink = 0;
// noinline keeps a real call here, which is what the baseline measures.
__attribute__((noinline)) int32_t DirectHourGlass(int32_t period)
{
    // Wraps as the script's addition does.
    gSink = int32_t(uint32_t(gSink) + uint32_t(period));
    return gSink;
}

void EventsPerSecond()
{
    auto c = BenchClass();
    LoadIntoProgram(*c);

    // Event sender and virtual machine in one object. Since script points back at the object
    // itself, a copy would still refer to the original.
    struct World : IEngineScript, VMCoreCustom {
        World()
        {
            Bind("StartUp");
            script = this;
        }
    } world;
    const int calls = BenchCount(2'000'000, 10);
    const auto start = Clock::now();
    // The index serves as the period, so the running total passes 32 bits within the 2,000,000
    // calls.
    for (int i = 0; i < calls; ++i) world.RaiseHourGlass(i);
    const double scriptSeconds = Seconds(start);

    // The volatile pointer is read anew for each call, so the compiler cannot assume its target.
    int32_t (*volatile direct)(int32_t) = &DirectHourGlass;
    const auto baseStart = Clock::now();
    for (int i = 0; i < calls; ++i) direct(i);
    const double baseSeconds = Seconds(baseStart);
    std::printf(
        "event calls: %.2f M calls/s (target >= 1 M/s); baseline direct C++ call %.1f M calls/s\n",
        calls / scriptSeconds / 1e6, calls / baseSeconds / 1e6);
    VCSimpleVirtualMachine::Program().Clear();
}

void LoadLargeFile()
{
    auto c = NewClass("Big", "big.src", 64, "F", 64);
    while (c->NbOfQuads() < 19'999) Emit(*c, Q_ADDI, Vol(c->NbOfQuads() % 15 * 4), Obj(8), Vol(4));
    // Brings the count to exactly 20,000. The quads are only loaded, never run.
    Emit(*c, Q_RETURN);
    // Function1 starts at quad 200 and Function99 at 19,800; with "F" the table has 100 entries.
    for (int f = 1; f < 100; ++f) c->AddFunction("Function" + std::to_string(f), f * 200, 16);
    ClassInformations* list[] = {c.get()};
    ClearSearchPaths();
    AddSearchPath("");
    const std::string bytes = SCBWriter::Write(list, false);
    SCBWriter::SaveFile("bench_big.scb", bytes);

    const int rounds = BenchCount(20);
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        // A new object each round, made before the clock starts, so no load meets the results of
        // an earlier one.
        SCSerialize program;
        const auto start = Clock::now();
        // Takes the name without the .scb under which the file was saved, and 0 means failure.
        const int32_t count = program.LoadBytecode("bench_big");
        best = std::min(best, Seconds(start));
        if (count == 0) std::printf("load failed\n");
    }
    double bestRead = 1e9;
    // Allocated and filled before timing, so the baseline pays only for opening, reading and
    // closing.
    std::vector<char> buffer(bytes.size());
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        RwFile* file = RwOpen("bench_big.scb", "rb");
        RwRead(buffer.data(), 1, buffer.size(), file);
        RwClose(file);
        bestRead = std::min(bestRead, Seconds(start));
    }
    std::printf("load of a 20,000-quad file (%zu bytes): %.2f ms (target < 50 ms); baseline bare "
                "read of the file "
                "%.3f ms\n",
                bytes.size(), best * 1e3, bestRead * 1e3);
    RwRemove("bench_big.scb");
    ClearSearchPaths();
}

} // namespace

int main()
{
    // The order is free: the first two clear the shared program behind them, and the third loads
    // into objects of its own.
    InstructionsPerSecond();
    EventsPerSecond();
    LoadLargeFile();
    return 0;
}
