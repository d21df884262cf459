// Writes compiled script files (.scb) from the in-memory program model, in release form or
// with the debug parts. Used by the tests and by our own sample-data builder; the game only reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class ClassInformations;

class SCBWriter {
public:
    static constexpr float kCurrentVersion = 1.0f;

    // The whole file as bytes. Debug files take the classes' variable, parameter and local
    // lists, quad texts and line numbers; a missing quad text is made from the instruction.
    static std::string Write(std::span<ClassInformations* const> classes, bool debug,
                             float version = kCurrentVersion);
    // Writes the bytes to a file named exactly as given; false when it cannot be written whole.
    static bool SaveFile(const std::string& path, const std::string& bytes);
};
