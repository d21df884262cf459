// Runs the fuzz script on a scratch copy of the project whose install and build steps do nothing
// and whose targets are stand-ins that answer as libFuzzer does: one with a dictionary, one
// without (which must not be handed one) and, in the second run, one that does not start. The
// script must fuzz the first two and fail for the third, naming it.
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// A stand-in target: refuses a dictionary that is missing or empty as libFuzzer does, else
// reports a short run.
constexpr const char* kTarget = R"(#!/usr/bin/env bash
for argument in "$@"; do
  case $argument in
    -dict=*)
      if [ ! -s "${argument#-dict=}" ]; then
        echo "ParseDictionaryFile: file does not exist or is empty" >&2
        exit 1
      fi ;;
  esac
done
echo "#2	INITED cov: 5 ft: 6 corp: 1/1b exec/s: 0 rss: 30Mb"
echo "stat::number_of_executed_units: 10"
)";

// A target that stops before it runs anything.
constexpr const char* kBroken = "#!/usr/bin/env bash\nexit 1\n";

struct ScriptRun {
    int status;
    std::string output;
};

class FuzzScriptTest : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        const fs::path source = std::getenv("MW_SOURCE_DIR") ? std::getenv("MW_SOURCE_DIR") : ".";
        fs::create_directories(folder / "scripts");
        for (const char* script : {"fuzz.sh", "fuzz-env.sh"})
            fs::copy_file(source / "scripts" / script, folder / "scripts" / script);
        for (const char* step : {"install-deps.sh", "fuzz-build.sh"})
            std::ofstream(folder / "scripts" / step) << "#!/usr/bin/env bash\n";
        fs::create_directories(folder / "fuzz/dict");
        std::ofstream(folder / "fuzz/dict/tagged.dict") << "tag=\"TAG\"\n";
        Target("tagged", kTarget);
        Target("plain", kTarget);
    }

    void Target(const std::string& name, const char* text)
    {
        const fs::path bin = folder / "build-asan/fuzz/bin";
        fs::create_directories(bin);
        std::ofstream(bin / name) << text;
        fs::permissions(bin / name, fs::perms::owner_all, fs::perm_options::add);
    }

    ScriptRun Run()
    {
        const std::string command = "bash '" + (folder / "scripts/fuzz.sh").string() + "' 1 2 2>&1";
        ScriptRun run{-1, {}};
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe)) run.output += buffer;
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
};

TEST_F(FuzzScriptTest, ATargetWithoutADictionaryFuzzesWithoutOne)
{
    const ScriptRun run = Run();
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* target : {"tagged", "plain"})
        EXPECT_NE(run.output.find(std::string(target) + " "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("?"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("did not fuzz"), std::string::npos) << run.output;
}

TEST_F(FuzzScriptTest, ATargetThatDoesNotStartFailsTheScript)
{
    Target("broken", kBroken);
    const ScriptRun run = Run();
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("did not fuzz (see their logs in build-asan/fuzz/logs/): broken"),
              std::string::npos)
        << run.output;
}

} // namespace
