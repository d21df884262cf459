// The state a played mission ends in, as the bytes of a save written at its last frame: two
// plays of one recording must end in the same bytes. A save holds a few bytes that depend on the
// run and not on the game: the play time (seconds of the clock the run read, which a quick load
// sets back), which the comparison leaves out by name.
#pragma once

#include "Flow/MWGame.h"
#include "Posse/MWGameInputTranslator.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace finalstate {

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
// goes) and answers the file's bytes; empty when the save failed.
inline std::vector<uint8_t> SaveNow(MWGame& game, const std::string& name, const std::string& path)
{
    if (game.engine == nullptr) return {};
    GameInput* record = game.translator != nullptr ? &game.translator->record : nullptr;
    if (!game.engine->SaveOrLoadGame(name, record, true)) return {};
    return ReadBytes(path);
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

} // namespace finalstate
