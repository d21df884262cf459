// One key set: the key code bound to each of the 31 game actions and which set the codes show.
// A plain value owned by its player profile; the predefined sets come from "keyset1.cfg" and
// "keyset2.cfg", which hold the same record as the profile archive.
#pragma once

#include <array>
#include <cstdint>

class VCFile;

class MWKeyConfig {
public:
    static constexpr uint16_t kActionCount = 31;
    static constexpr uint16_t kMarker = 0x7777;
    static constexpr uint16_t kNotFound = 0xFFFF;
    // Set indexes.
    static constexpr uint16_t kUnnamedSet = 0;
    static constexpr uint16_t kCustomSet = 1;
    static constexpr uint16_t kFirstPredefinedSet = 2;

    // Holds the first predefined set (unbound when its file is missing).
    MWKeyConfig();

    void CopyFrom(const MWKeyConfig& other);
    // Code i is the key of action i; the index is taken as 16 bits and must be below 31.
    uint16_t& GetKey(uint32_t index);
    uint16_t FindKey(uint16_t key) const;
    // The record in the file's direction; always true.
    bool Serialize(VCFile& file);
    // Predefined set 0 ("keyset1.cfg") or 1 ("keyset2.cfg").
    void LoadKeySet(uint32_t set);

    std::array<uint16_t, kActionCount> codes{};
    uint16_t setIndex = 0;
};
