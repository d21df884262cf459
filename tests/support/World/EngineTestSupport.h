// Shared by the world object's tests: a fixture with a fresh world, levels written by our hunk
// writer into a scratch folder, elements that read small records of their own, and a level
// script whose events report to the test through natives.
#pragma once

#include <gtest/gtest.h>

#include "CatalogueBuilder/CatalogueWriter.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementFactory.h"
#include "Elements/MWElementObject.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "ScriptAPI/ScriptStringTable.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "Sound/MWSound.h"
#include "UI/MWLoadingScreen.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "View/MWShadowPolygon.h"
#include "World/MWEngine.h"
#include "support/ScriptTestSupport.h"
#include "support/TestElement.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace enginetest {

inline constexpr const char* kLevelsFolder = "levels";

// An object whose level record is: active byte, 16-bit quantity, signed 16-bit owner index,
// preload byte (6 bytes).
class RecordObject : public MWElementObject {
public:
    static constexpr uint32_t kRecordBytes = 6;
    uint32_t LoadFromLevel(VCFile& file) override
    {
        uint8_t record[kRecordBytes];
        if (file.Serialize(record, kRecordBytes) != 0) return 0;
        active = record[0];
        quantity = static_cast<uint16_t>(record[1] | record[2] << 8);
        ownerIndex = static_cast<uint16_t>(record[3] | record[4] << 8);
        preload = record[5];
        return kRecordBytes;
    }
};

inline LevelBytes ObjectRecord(uint8_t active, uint16_t quantity, int16_t owner = -1,
                               uint8_t preload = 0)
{
    LevelBytes b;
    b.U8(active).U16(quantity).I16(owner).U8(preload);
    return b;
}

// An element whose record is: a byte n, n further bytes read, and a signed byte added to the
// length it reports (a lying reader when not 0).
class LyingElement : public TestElement {
public:
    uint32_t LoadFromLevel(VCFile& file) override
    {
        uint8_t head[2];
        if (file.Serialize(head, 2) != 0) return 0;
        std::vector<uint8_t> rest(head[0]);
        if (!rest.empty() && file.Serialize(rest.data(), head[0]) != 0) return 0;
        return static_cast<uint32_t>(2 + head[0] + static_cast<int8_t>(head[1]));
    }
};

inline constexpr uint16_t kLiarCode = 0x0800;

// The default table, with every object and projectile code reading a RecordObject and the
// target code a LyingElement.
inline MWElementFactory TestFactory()
{
    MWElementFactory f = MWElementFactory::Default();
    for (uint16_t code = 0x1101; code <= 0x1117; ++code)
        if (f.Knows(code))
            f.Set(code, [code] {
                auto* object = new RecordObject;
                object->SetSubtype(code & 0xFF);
                return object;
            });
    f.Set(0x0301, [] { return new RecordObject; });
    f.Set(kLiarCode, [] { return new LyingElement; });
    return f;
}

// An ELEM payload: version 28, the count, then each element's code and record.
inline LevelBytes ElementPayload(const std::vector<std::pair<uint16_t, LevelBytes>>& elements,
                                 int32_t count = -1)
{
    LevelBytes b;
    b.U32(28).U16(static_cast<uint16_t>(count < 0 ? elements.size() : count));
    for (const auto& [code, record] : elements) b.U16(code).Append(record);
    return b;
}

struct MiscFields {
    uint8_t cache = 40;
    int16_t vectorX = -20, vectorY = 10;
    uint32_t colours[3] = {0x102030, 0x405060, 0x708090};
    uint16_t alertBase = 300;
    float hearing = 1.0f;
    uint8_t mask = 0, levelByte = 0;
    uint32_t tint = 0;
    uint8_t ambient = 0;
    uint16_t start = 0, end = 0;
};

inline LevelBytes MiscPayload(const MiscFields& m)
{
    LevelBytes b;
    b.U32(6).U8(m.cache).I16(m.vectorX).I16(m.vectorY);
    for (uint32_t c : m.colours) b.U32(c);
    b.U8(0).U16(m.alertBase).F32(m.hearing).U8(m.mask).U8(m.levelByte).U32(m.tint).U8(m.ambient);
    if (m.ambient == 1) b.U16(m.start).U16(m.end);
    return b;
}

// Reports of the world, in order.
inline std::vector<std::string>& Reports()
{
    static std::vector<std::string> reports;
    return reports;
}

inline bool Reported(const std::string& text)
{
    for (const std::string& r : Reports())
        if (r == text) return true;
    return false;
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSearchPaths();
        AddSearchPath("");
        std::filesystem::create_directories(kLevelsFolder);
        // Every level load reads the weapon and character catalogues first.
        ASSERT_TRUE(CatalogueWriter::WriteSampleCatalogueFiles("."));
        GameSettings::Current() = GameSettings{};
        GameSettings::Current().levelsFolder = kLevelsFolder;
        Reports().clear();
        MWEngine::SetReportObserver([](const std::string& text) { Reports().push_back(text); });
        ScriptStringTable::Clear();
    }
    void TearDown() override
    {
        engine.reset();
        VCSimpleVirtualMachine::Shutdown();
        VMCoreCustom::SetNativeBinder(nullptr);
        MWEngine::SetReportObserver(nullptr);
        GameSettings::Current() = GameSettings{};
        ClearSearchPaths();
    }

    MWEngine& MakeEngine()
    {
        engine.reset();
        engine = std::make_unique<MWEngine>(nullptr, &sound);
        engine->elementFactory = &factory;
        return *engine;
    }

    // Writes levels/<name>.mwd (the file layer finds names in lower case).
    static void WriteLevel(const std::string& name, const HunkFile& level)
    {
        ASSERT_TRUE(level.Save(std::string(kLevelsFolder) + "/" + name + ".mwd"));
    }

    // Loads the bytes as the only hunk payload of a file and hands it to a reader.
    template <class Reader>
    uint32_t ReadPayload(const LevelBytes& payload, Reader reader)
    {
        const std::string path = std::string(kLevelsFolder) + "/payload.bin";
        EXPECT_TRUE(payload.WriteFile(path));
        VCFile file;
        EXPECT_EQ(file.Open(path, VCFile::ModeRead), 0);
        const uint32_t consumed = (engine.get()->*reader)(file);
        lastPosition = file.Tell();
        return consumed;
    }

    MWSound sound;
    MWElementFactory factory = TestFactory();
    std::unique_ptr<MWEngine> engine;
    uint32_t lastPosition = 0;
};

// Natives of the level script: each records its event and argument; "CheckVictoryCondition"
// answers what the test asks.
struct ScriptCall {
    std::string event;
    int32_t argument;
    bool operator==(const ScriptCall&) const = default;
};

inline std::vector<ScriptCall>& ScriptCalls()
{
    static std::vector<ScriptCall> calls;
    return calls;
}

inline int32_t& VictoryAnswer()
{
    static int32_t answer = 0;
    return answer;
}

// Called by the natives with the event's name, so that a test can look at the world then.
inline std::function<void(const std::string&)>& OnScriptEvent()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

inline int32_t Record(const char* event, int32_t argument)
{
    ScriptCalls().push_back({event, argument});
    if (OnScriptEvent()) OnScriptEvent()(event);
    return 0;
}

// Writes and loads a level script whose "StartUp" class hands each event to a native; without
// that class when asked.
inline void LoadLevelScript(bool withStartUp)
{
    using namespace scripttest;
    ScriptCalls().clear();
    VictoryAnswer() = 0;
    VMCoreCustom::SetNativeBinder([](ScriptNative* table, int32_t) {
        table[0] = [](const NativeArgumentBlock& a) { return Record("Initialize", a.Cell(0)); };
        table[1] = [](const NativeArgumentBlock&) { return Record("Briefing", 0); };
        table[2] = [](const NativeArgumentBlock& a) { return Record("HourGlass", a.Cell(0)); };
        table[3] = [](const NativeArgumentBlock& a) {
            Record("CheckVictoryCondition", a.Cell(0));
            return VictoryAnswer();
        };
    });
    ProgramBuilder p;
    ClassBuilder& c = p.Class(withStartUp ? "StartUp" : "SomethingElse", 4);
    const char* events[] = {"Initialize", "Briefing", "HourGlass", "CheckVictoryCondition"};
    for (uint32_t native = 0; native < 4; ++native) {
        c.Function(events[native], 4);
        // "Briefing" takes no argument.
        if (native != 1) c.Op(Q_GETPARAM, Vol(0), 0, 0).Op(Q_NATIVEPARAM, Vol(0));
        c.Op(Q_NATIVECALL, native).Op(Q_NATIVEGETRETURN, Vol(0)).Op(Q_RETURNVALUE, Vol(0));
    }
    ASSERT_TRUE(SCBWriter::SaveFile("engine_level.scb", p.Write()));
    ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("engine_level"));
}

} // namespace enginetest
