// Our sample data for a test, copied from the tree written once for the whole test run (the
// SampleDataWritten entry, which CTest runs before every test that links the sample writer).
// Writing it takes seconds, a minute under the sanitizers on a loaded machine, and most play
// tests need it in every case; the writer gives the same bytes every time, so a copy is the
// same data. Run outside CTest (no MW_SAMPLE_DATA_DIR), a test writes its own.
#pragma once

#include "SampleData/SampleData.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace sampledata {

// What SampleData::Write does under `root`: false, with the file that failed in `error`.
inline bool WriteForTest(const std::string& root, std::string& error)
{
    namespace fs = std::filesystem;
    const char* written = std::getenv("MW_SAMPLE_DATA_DIR");
    if (written == nullptr || *written == '\0') return SampleData::Write(root, error);
    const fs::path from(written);
    for (const std::string& file : SampleData::Files()) {
        std::error_code failed;
        const fs::path to = fs::path(root) / file;
        fs::create_directories(to.parent_path(), failed);
        if (!failed)
            fs::copy_file(from / file, to, fs::copy_options::overwrite_existing, failed);
        if (failed) {
            error = file + ": " + failed.message();
            return false;
        }
    }
    return true;
}

} // namespace sampledata
