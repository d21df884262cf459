// The scratch folder of one fuzzing process, where each input is written as a file for readers
// that take a file name (through VCFile and the search paths, the preferences folder, or a path
// as given). Each fuzz target enters it once at start; it is removed when the process exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzScratch {
public:
    // Creates the folder and makes it the only search path. It lies in /dev/shm when there is
    // one, else in /tmp: the file layer lower-cases paths, so the folder's own path must be
    // lower case, which a $TMPDIR need not be.
    static void Enter();
    // The folder's path for a name in it, ending the folder with "/" for an empty name.
    static std::string Path(const char* name);
    // Writes the bytes as the named file in the folder; false when that fails.
    static bool Put(const char* name, const uint8_t* data, size_t size);
};
