// Writes the weapons and characters files field by field, as the catalogues read them. Tests
// build their fixtures with it, hostile ones too (another version, a count that is not the
// records', cut copies through LevelBytes::Prefix); the sample data and the command write
// whole catalogues through it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "LevelWriter/LevelBytes.h"

namespace CatalogueWriter {

inline constexpr uint16_t kVersion = 4;
inline constexpr uint32_t kHeaderBytes = 4;
inline constexpr uint32_t kWeaponRecordBytes = 51;
inline constexpr uint32_t kCharacterRecordBytes = 41;
// Where both files lie under a data folder, as the file layer finds them.
inline constexpr const char* kWeaponsPath = "data/configuration/weapons.dat";
inline constexpr const char* kCharactersPath = "data/configuration/characters.dat";

// One weapon record with the file's values (the reader multiplies the two load values by 5).
struct WeaponRecord {
    int32_t id = 0;
    uint16_t range = 100;
    int16_t lethalPercent = 10;
    uint16_t roundsPerLoad = 6;
    uint16_t pelletsPerShot = 1;
    int16_t spreadFactor = 0;
    uint16_t loadThreshold = 0;
    uint16_t shotLoad = 0;
    int16_t loadRecovery = 0;
    // Per distance point (0, 25, 50, 75, 100 percent of the range): lowest, highest, mean.
    std::array<std::array<uint8_t, 3>, 5> damage{};
};

struct CharacterRecord {
    int32_t id = 0;
    std::array<uint8_t, 7> attributes{};
    uint16_t reserved = 0;
    int32_t weaponId = -1;
    std::array<uint8_t, 8> traits{};
};

struct Catalogue {
    std::vector<WeaponRecord> weapons;
    std::vector<CharacterRecord> characters;
};

LevelBytes WeaponRecordBytes(const WeaponRecord& record);
LevelBytes CharacterRecordBytes(const CharacterRecord& record);
// A whole file: version, count, records. Without a count the records' own is written.
LevelBytes WeaponsFileBytes(const std::vector<WeaponRecord>& records, uint16_t version = kVersion,
                            std::optional<uint16_t> count = {});
LevelBytes CharactersFileBytes(const std::vector<CharacterRecord>& records,
                               uint16_t version = kVersion, std::optional<uint16_t> count = {});

// Writes FOLDER/data/configuration/weapons.dat and characters.dat (folders made as needed);
// false when either cannot be written whole.
bool WriteCatalogueFiles(const std::string& folder, const Catalogue& catalogue);

// Our text table, one record a line ('#' starts a comment):
//   weapon ID RANGE LETHAL ROUNDS PELLETS SPREAD THRESHOLD SHOTLOAD RECOVERY then five
//          triples MIN MAX MEAN, one per distance point
//   character ID WEAPON then seven attributes and eight traits
// False with a message naming the line on anything else.
bool ParseCatalogueTable(const std::string& text, Catalogue& catalogue, std::string& error);
// The sample mission's table: a fallback first weapon, the special weapons -2, -3 and -4, the
// posse's and the villains' weapons; the six posse profiles -2 to -7 and two villains.
const char* SampleCatalogueTable();
Catalogue SampleCatalogue();

} // namespace CatalogueWriter
