// Fuzz target: the settings file. The system has no reader for it, so the target drives the
// store with any keys and values and checks the written file against the layout: one line per
// key in byte order, the key padded to the widest key (up to its first zero byte), " = ", the
// decimal value, a line feed.
#include "FuzzScratch.h"

#include "VCLIBNG/Settings/VCSettings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string path = FuzzScratch::Path("settings.txt");
    std::remove(path.c_str());
    VCSettings store;
    store.MarkLoaded(path);
    std::map<std::string, int32_t> expected;
    while (input.remaining_bytes() > 0 && expected.size() < 64) {
        const std::string key = input.ConsumeRandomLengthString(256);
        const int32_t value = input.ConsumeIntegral<int32_t>();
        if (!store.SetInt(key, value)) __builtin_trap();
        expected[key] = value;
    }
    store.Save();
    // A store that took values is unloaded and emptied by saving; an unchanged one writes nothing.
    if (!expected.empty() && (store.IsLoaded() || !store.GetPairs().empty())) __builtin_trap();

    size_t width = 0;
    for (const auto& pair : expected) width = std::max(width, std::strlen(pair.first.c_str()));
    std::string layout;
    for (const auto& [key, value] : expected) {
        const size_t length = std::strlen(key.c_str());
        layout.append(key.c_str(), length);
        layout.append(width - length, ' ');
        layout += " = " + std::to_string(value) + "\n";
    }
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (written != layout) __builtin_trap();
    return 0;
}
