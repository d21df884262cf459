/*
 * Keeps one folder per process, named after its process id, and turns byte buffers into files
 * there. Enter must run first: until it sets the shared folder string, Path returns the bare name
 * and Put writes into the working directory.
 */
#include "FuzzScratch.h"

#include "VCLIBNG/File/VCSearchPath.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

std::string& Folder()
{
    static std::string folder;
    return folder;
}

void RemoveFolder()
{
    std::error_code error;
    std::filesystem::remove_all(Folder(), error);
}

// A run that crashed never removed its folder: remove those of processes that are gone.
void RemoveStaleFolders(const char* base)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("mw-fuzz-", 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + 8, nullptr, 10);
        // Signal 0 only probes: ESRCH means no such process, while EPERM means it lives under
        // another user, so its folder stays. A name without digits parses as 0 and is skipped.
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), error);
    }
}

} // namespace

void FuzzScratch::Enter()
{
    std::error_code error;
    const char* base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
    RemoveStaleFolders(base);
    Folder() = std::string(base) + "/mw-fuzz-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(Folder(), error);
    if (error) {
        std::fprintf(stderr, "fuzz: no scratch folder at %s\n", Folder().c_str());
        std::abort();
    }
    // Registered after Folder() built its static string, so the handler runs before that string is
    // destroyed.
    std::atexit(RemoveFolder);
    ClearSearchPaths();
    AddSearchPath(Folder());
}

std::string FuzzScratch::Path(const char* name) { return Folder() + name; }

bool FuzzScratch::Put(const char* name, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(Path(name).c_str(), "wb");
    if (!file) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose comes first so the file is closed even after a short write, and a failed final flush
    // also returns false.
    return std::fclose(file) == 0 && written;
}
