// Test support for the ways and their walkers: a level script whose waypoint class counts its
// "Initialize" runs through a native and keeps a value in its object variables, and a reader
// of way-hunk payloads written by our level writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AI/MWHikingGuide.h"
#include "Common/GameSettings.h"
#include "LevelWriter/WaysHunkWriter.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "support/ScriptTestSupport.h"
#include "support/World/LevelBytesFile.h"

namespace waystest {

// The waypoint class of the level script; its "Initialize" stores kPostValue in its first
// object variable and counts itself through native 0.
inline constexpr const char* kPostClass = "Sentinel";
inline constexpr int32_t kPostValue = 1234;

inline int32_t& InitializeRuns()
{
    static int32_t runs = 0;
    return runs;
}

// Writes and loads the level script and turns level scripts on.
inline void LoadWaypointScript()
{
    using namespace scripttest;
    InitializeRuns() = 0;
    VMCoreCustom::SetNativeBinder([](ScriptNative* table, int32_t) {
        table[0] = [](const NativeArgumentBlock&) { return ++InitializeRuns(); };
    });
    ProgramBuilder p;
    ClassBuilder& c = p.Class(kPostClass, 4);
    c.Function("Initialize", 4).Op(Q_LOADI, Obj(0), 0, kPostValue).Op(Q_NATIVECALL, 0).Op(Q_RETURN);
    ASSERT_TRUE(SCBWriter::SaveFile("ways_level.scb", p.Write()));
    ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("ways_level"));
    GameSettings::Current().scriptOptions = 1;
}

inline void UnloadWaypointScript()
{
    VCSimpleVirtualMachine::Shutdown();
    VMCoreCustom::SetNativeBinder(nullptr);
    GameSettings::Current() = GameSettings{};
}

// The first object variable of a waypoint's machine.
inline int32_t* PostVariable(VMCore& machine)
{
    return reinterpret_cast<int32_t*>(machine.GetSymbolValuePtr(scripttest::Obj(0)));
}

struct HunkRead {
    uint32_t consumed = 0;
    uint32_t position = 0;
};

// The payload as a file of its own, read by the guide.
inline HunkRead ReadHunk(MWHikingGuide& guide, const std::vector<uint8_t>& payload)
{
    LevelBytesFile in(payload);
    EXPECT_TRUE(in.opened);
    HunkRead read;
    read.consumed = guide.ReadWaysHunk(in.file);
    read.position = in.file.Tell();
    return read;
}

// A way of n command waypoints along x, 100 apart, with no sector.
inline WayRecord StraightWay(int n, int16_t y = 100)
{
    WayRecord way;
    for (int i = 0; i < n; ++i)
        way.waypoints.push_back(
            WaypointRecord::Commands(static_cast<int16_t>(100 + 100 * i), y, {}));
    return way;
}

} // namespace waystest
