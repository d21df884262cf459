// The state a played mission ends in, as the bytes of a save written at its end screen, and
// plays of a recording in fresh processes: a run is one program from its start, so that nothing
// one mission leaves in the process (counters, caches) reaches the next. A test names the case
// that plays (it skips unless started as a play) and the file the play writes its bytes to.
// The one field of a save that depends on the run and not on the game, the play time (seconds
// of the wall clock since the mission started or was loaded), is saved as 0. A load leaves its
// marks in what is saved after it: the grid's obstacles-changed flag, and the serial numbers of
// the orders, steps and sequences made since (the load's own objects took numbers too); so
// beside the bytes a play writes its facts (the world's tick, every element's place, every
// person's health), which must agree exactly.
#pragma once

#include "Elements/MWElementActorHuman.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Posse/MWGameInputTranslator.h"
#include "SampleData/InputRecording.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace finalstate {

// The environment of a play: the file its final state goes to, the frame of its quick save
// (none when unset) and whether the quick save is loaded again.
inline constexpr const char* kOutVariable = "MW_FINAL_STATE_OUT";
inline constexpr const char* kQuickSaveVariable = "MW_FINAL_STATE_QUICK_SAVE";
inline constexpr const char* kQuickLoadVariable = "MW_FINAL_STATE_QUICK_LOAD";
// The frames between the quick save and the quick load: none, the load taken in the save's own
// frame, after it. A later load would take the world back by the frames between while the
// recording goes on by the frame, and its clicks would meet another world.
inline constexpr uint32_t kLoadAfter = 0;

// The file's bytes, read through the file layer that wrote it; empty when it cannot be read.
inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    VCFile file;
    if (file.Open(path, VCFile::ModeRead) != VCFileNoError) return {};
    std::vector<uint8_t> bytes(file.GetSize());
    if (!bytes.empty() && file.Serialize(bytes.data(), uint32_t(bytes.size())) != VCFileNoError)
        bytes.clear();
    file.Close();
    return bytes;
}

// Saves the running mission under `name` (the active profile's save folder, as a quick save
// goes, with the screen's picture of now) and answers the file's bytes (`path`); empty when the save failed.
inline std::vector<uint8_t> SaveNow(MWGame& game, const std::string& name, const std::string& path)
{
    if (game.engine == nullptr) return {};
    GameInput* record = game.translator != nullptr ? &game.translator->record : nullptr;
    // The picture of the screen a save holds, taken now as the quick save takes it.
    game.engine->CaptureThumbnail();
    const uint32_t playSeconds = game.engine->playSeconds;
    game.engine->playSeconds = 0;
    const bool saved = game.engine->SaveOrLoadGame(name, record, true);
    game.engine->playSeconds = playSeconds;
    return saved ? ReadBytes(path) : std::vector<uint8_t>{};
}

// In a play: where its final state goes (empty: not started as a play) and its quick save's
// frame (0: none).
inline std::string PlayOutput()
{
    const char* out = std::getenv(kOutVariable);
    return out != nullptr ? out : "";
}
inline uint32_t PlayQuickSaveFrame()
{
    const char* frame = std::getenv(kQuickSaveVariable);
    return frame != nullptr ? static_cast<uint32_t>(std::strtoul(frame, nullptr, 10)) : 0;
}
// Whether the play loads its quick save again.
inline bool PlayQuickLoads()
{
    const char* load = std::getenv(kQuickLoadVariable);
    return load != nullptr && load[0] == '1';
}

// The world's tick and every element's ground point and every person's health, as text: what
// two plays must agree on whatever their saves number.
inline std::string Facts(const MWEngine& world)
{
    std::string facts = "tick " + std::to_string(world.tickCounter) + "\n";
    char line[96];
    for (const MWElement* element : world.elementList) {
        if (element == nullptr || element->sprite == nullptr) continue;
        const auto* human = dynamic_cast<const MWElementActorHuman*>(element);
        std::snprintf(line, sizeof line, "%u %.3f %.3f %d\n", unsigned(element->typeCode),
                      double(element->sprite->groundPoint.x),
                      double(element->sprite->groundPoint.y),
                      human != nullptr ? int(human->health) : -1);
        facts += line;
    }
    return facts;
}

// Writes a play's final state and its facts where the starter asked for them.
inline bool WritePlayOutput(const std::vector<uint8_t>& bytes, const std::string& facts)
{
    std::ofstream out(PlayOutput(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream text(PlayOutput() + ".facts");
    text << facts;
    return bool(out) && bool(text);
}

// The facts a play beside `out` wrote.
inline std::string ReadFacts(const std::string& out)
{
    std::ifstream in(out + ".facts");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs this test program again with only `testCase` (Suite.Name), as a play, its quick save at
// `quickSaveFrame` (0: none) and loaded again when `quickLoad`, and answers the final state it
// wrote; empty when it failed (its output is left beside `out`).
inline std::vector<uint8_t> PlayInFreshProcess(const std::string& testCase, uint32_t quickSaveFrame,
                                               bool quickLoad, const std::string& out)
{
    std::filesystem::remove(out);
    const std::string command = std::string(kOutVariable) + "='" + out + "' " + kQuickSaveVariable +
                                "=" + std::to_string(quickSaveFrame) + " " + kQuickLoadVariable +
                                "=" + (quickLoad ? "1" : "0") + " '" +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter=" + testCase + " > '" + out + ".log' 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(out, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The offsets at which two saves differ; every offset past the shorter one's end when their
// lengths differ.
inline std::vector<size_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<size_t> differ;
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) differ.push_back(i);
    for (size_t i = common; i < a.size() || i < b.size(); ++i) differ.push_back(i);
    return differ;
}

// No event of the recording `text` lies between a quick save at `midway` and the load after it,
// so that none is lost to the load.
inline void ExpectNoEventBetweenSaveAndLoad(const std::string& text, uint32_t midway)
{
    InputRecording recording;
    std::string error;
    ASSERT_TRUE(recording.Read(text, error)) << error;
    for (const RecordedInput& event : recording.events)
        ASSERT_TRUE(event.tick < midway || event.tick > midway + kLoadAfter) << event.tick;
}

// Plays `testCase` four times, each in a program of its own: twice plain, once with a quick save
// at `quickSaveFrame` and once with that save loaded again. The two plain plays must end in the
// same bytes and facts; a save starts the random sequence afresh, so the loaded play is held
// against the one that only saved: the same facts, and bytes that differ only where the load
// numbered its objects. The plays' files go to a scratch folder named after `name`, kept when a
// check fails. Answers the size of the first play's final state and the bytes the load changed.
inline std::pair<size_t, size_t> ExpectTheSameEndOverFourPlays(const std::string& testCase,
                                                               uint32_t quickSaveFrame,
                                                               const std::string& name)
{
    const std::string folder = std::filesystem::temp_directory_path().string() + "/mw_" + name +
                               "_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const auto first = PlayInFreshProcess(testCase, 0, false, folder + "/first");
    const auto second = PlayInFreshProcess(testCase, 0, false, folder + "/second");
    const auto saved = PlayInFreshProcess(testCase, quickSaveFrame, false, folder + "/saved");
    const auto loaded = PlayInFreshProcess(testCase, quickSaveFrame, true, folder + "/loaded");
    EXPECT_FALSE(first.empty()) << folder;
    EXPECT_FALSE(second.empty()) << folder;
    EXPECT_FALSE(saved.empty()) << folder;
    EXPECT_FALSE(loaded.empty()) << folder;
    const std::vector<size_t> twice = Differences(first, second);
    EXPECT_TRUE(twice.empty()) << twice.size() << " bytes differ, the first at " << twice[0];
    EXPECT_EQ(ReadFacts(folder + "/first"), ReadFacts(folder + "/second"));
    EXPECT_FALSE(ReadFacts(folder + "/saved").empty());
    EXPECT_EQ(ReadFacts(folder + "/saved"), ReadFacts(folder + "/loaded"));
    EXPECT_EQ(saved.size(), loaded.size());
    const std::vector<size_t> afterLoad = Differences(saved, loaded);
    EXPECT_LT(afterLoad.size(), 64u) << folder;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
    return {first.size(), afterLoad.size()};
}

} // namespace finalstate
