/*
 * Generates simple 16-bit sounds and lays out the game's sound files as byte vectors in memory.
 * The small writers at the top put every number low byte first, and the layout functions build on
 * them, so the result does not depend on the machine's byte order. Nothing is shared between
 * calls, and only WriteFile touches the disk. FxBank, MenuBank and ExpressionTable let the caller
 * replace the count in the header, which can then differ from the content that follows.
 */
#include "SoundBuilder/SoundBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace SoundBuilder {

namespace {

void U16(std::vector<uint8_t>& out, uint32_t value)
{
    // Only the low 16 bits are kept: 0x12345 is written as 45 23.
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void U32(std::vector<uint8_t>& out, uint32_t value)
{
    U16(out, value & 0xFFFF);
    U16(out, value >> 16);
}

void Tag(std::vector<uint8_t>& out, const char* tag)
{
    // Takes exactly four characters and writes no terminator, so the text must not be shorter than
    // that.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

void Name(std::vector<uint8_t>& out, const std::string& name)
{
    // The length goes first, in 16 bits, and no terminator follows, so a name has to stay below
    // 65536 bytes for the two to agree.
    U16(out, static_cast<uint32_t>(name.size()));
    for (char c : name) out.push_back(static_cast<uint8_t>(c));
}

} // namespace

std::vector<int16_t> Tone(uint32_t frames, float hertz, int16_t amplitude)
{
    // The wave starts at 0 and peaks at the amplitude: at a quarter of kRate the samples run 0, A,
    // 0, -A. It ends at whatever phase it has reached, so a loop without a jump needs a whole
    // number of cycles.
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(
            std::lround(amplitude * std::sin(6.2831853 * hertz * i / static_cast<double>(kRate))));
    return samples;
}

std::vector<int16_t> NoiseBurst(uint32_t frames, int16_t amplitude, uint32_t seed)
{
    std::vector<int16_t> samples(frames);
    // A xorshift state of 0 would stay 0 for good, so seed 0 is replaced by 1 and sounds the same
    // as seed 1.
    uint32_t state = seed != 0 ? seed : 1;
    for (uint32_t i = 0; i < frames; ++i) {
        // A 32-bit xorshift: the same bytes on every run and machine.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the low 16 bits onto -1 to 1: 0 gives -1 and 65535 gives 1.
        const float white = static_cast<float>(state & 0xFFFF) / 32767.5f - 1.0f;
        // Falls in a straight line without quite reaching 0: four frames are scaled by 1, 0.75,
        // 0.5 and 0.25.
        const float fade = 1.0f - static_cast<float>(i) / static_cast<float>(frames);
        samples[i] = static_cast<int16_t>(std::lround(white * amplitude * fade));
    }
    return samples;
}

std::vector<int16_t> Click(int16_t amplitude)
{
    std::vector<int16_t> samples(220);
    // The sign flips every four samples while the level decays to about 37% after 30. With
    // amplitude 10000, sample 0 is 10000, sample 4 is -8752 and the last is about 7, so the cut at
    // the end is hardly a step.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(
            amplitude * std::exp(-static_cast<double>(i) / 30.0) * ((i / 4) % 2 == 0 ? 1 : -1)));
    return samples;
}

std::vector<uint8_t> Wav(const std::vector<int16_t>& samples, uint32_t rate)
{
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    Tag(out, "RIFF");
    // This size leaves out the first eight bytes, the tag and the size itself: 100 samples make
    // 200 data bytes, 236 here and a file of 244.
    U32(out, 36 + bytes);
    Tag(out, "WAVE");
    Tag(out, "fmt ");
    U32(out, 16);
    U16(out, 1); // PCM
    U16(out, 1); // mono
    U32(out, rate);
    U32(out, rate * 2);
    U16(out, 2);
    U16(out, 16);
    Tag(out, "data");
    U32(out, bytes);
    for (int16_t sample : samples) U16(out, static_cast<uint16_t>(sample));
    return out;
}

std::vector<uint8_t> FxBank(const std::vector<FxGroup>& groups, int64_t recordCount)
{
    uint32_t records = 0;
    // A group of kind 2 is one record; any other kind counts itself and each of its names. One of
    // kind 2 and one of kind 0 with three names make 5.
    for (const FxGroup& group : groups)
        records += group.kind == 2 ? 1 : static_cast<uint32_t>(group.names.size()) + 1;
    std::vector<uint8_t> out;
    Tag(out, "FXBK");
    U32(out, 0);
    U32(out, 0);
    U32(out, recordCount < 0 ? records : static_cast<uint32_t>(recordCount));
    for (const FxGroup& group : groups) {
        U32(out, group.kind);
        U32(out, group.id);
        U16(out, 0);
        if (group.kind == 2) {
            // Kind 2 carries a single name and no silence or name count. Further names are
            // dropped, and a group without names gets a name of length 0.
            Name(out, group.names.empty() ? std::string() : group.names[0]);
            continue;
        }
        U16(out, group.silence);
        U32(out, static_cast<uint32_t>(group.names.size()));
        for (const std::string& name : group.names) {
            // Two words and a half-word the game does not use, then the name.
            U32(out, 0);
            U32(out, 0);
            U16(out, 0);
            Name(out, name);
        }
    }
    return out;
}

std::vector<uint8_t> MenuBank(const std::vector<MenuGroup>& groups, int64_t recordCount)
{
    std::vector<FxGroup> fixed;
    // Menu groups use the same layout with kind and silence fixed at 0, so they always take the
    // branch with a name list.
    for (const MenuGroup& group : groups) fixed.push_back(FxGroup{0, group.id, 0, group.names});
    return FxBank(fixed, recordCount);
}

std::vector<uint8_t> SoundBank(std::vector<SoundBankEntry> entries)
{
    // Sorts its own copy, so the caller's list keeps its order. Entries with equal ids may end up
    // in either order.
    std::sort(entries.begin(), entries.end(),
              [](const SoundBankEntry& a, const SoundBankEntry& b) { return a.id < b.id; });
    std::vector<uint8_t> out;
    Tag(out, "MSBK");
    U32(out, 1);
    U32(out, 0);
    // No entry count is written; the entries simply run to the end of the bytes.
    for (const SoundBankEntry& entry : entries) {
        U32(out, entry.id);
        Name(out, entry.name);
    }
    return out;
}

std::vector<uint8_t> ExpressionTable(uint32_t resource,
                                     const std::vector<std::vector<uint32_t>>& expressions,
                                     int64_t expressionCount, uint32_t version)
{
    std::vector<uint8_t> out;
    Tag(out, "FUEN");
    U32(out, version);
    U32(out, resource);
    U32(out, expressionCount < 0 ? static_cast<uint32_t>(expressions.size())
                                 : static_cast<uint32_t>(expressionCount));
    for (const std::vector<uint32_t>& variants : expressions) {
        // An expression without variants still writes its 0, which keeps the later ones at their
        // positions: {{5, 9}, {}} gives 2, 5, 9, 0 after the header.
        U32(out, static_cast<uint32_t>(variants.size()));
        for (uint32_t index : variants) U32(out, index);
    }
    return out;
}

std::string ExpressionTableName(uint8_t speakerKind, uint16_t table)
{
    static const char* const kPrefixes[3] = {"xpt", "xet", "xct"};
    // Keeps the index within the prefixes; an unknown kind gives an empty name. Kind 0 with table
    // 7 gives "xpt07.dat", and tables from 100 on simply take more digits.
    if (speakerKind > kCivilianSpeaker) return std::string();
    char name[32];
    std::snprintf(name, sizeof(name), "%s%02u.dat", kPrefixes[speakerKind],
                  static_cast<unsigned>(table));
    return name;
}

std::vector<uint8_t> LevelSoundHunk(const std::vector<uint16_t>& fxIds,
                                    const std::vector<uint32_t>& soundIds,
                                    const std::vector<uint16_t>& enemyTables,
                                    const std::vector<uint16_t>& civilianTables,
                                    const std::vector<uint16_t>& posseTables)
{
    std::vector<uint8_t> out;
    U32(out, 3);
    U16(out, static_cast<uint32_t>(fxIds.size()));
    for (uint16_t id : fxIds) U16(out, id);
    U32(out, static_cast<uint32_t>(soundIds.size()));
    for (uint32_t id : soundIds) U32(out, id);
    // The order of the three lists is part of the layout, as nothing marks which is which. An
    // empty list still writes its count, so five empty lists make 16 bytes.
    for (const std::vector<uint16_t>* tables : {&enemyTables, &civilianTables, &posseTables}) {
        U16(out, static_cast<uint32_t>(tables->size()));
        for (uint16_t table : *tables) U16(out, table);
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    const std::filesystem::path file(path);
    // A bare file name has no folder to create. A failure here does not throw; if the folder is
    // still missing, opening the file fails and the function returns false.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace SoundBuilder
