// The floor the save-list benchmarks measure against: each save's header bytes read whole
// through the file layer, nothing parsed.
#pragma once

#include "VCLIBNG/File/VCFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

inline void ReadHeadersBare(const std::vector<std::string>& paths, std::vector<uint8_t>& bytes)
{
    for (const std::string& path : paths) {
        VCFile file;
        file.Open(path, VCFile::ModeRead);
        file.Serialize(bytes.data(), static_cast<uint32_t>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
}
