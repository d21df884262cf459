/*
 * Turns a text table of weapons and characters into the two binary catalogue files.
 * ParseCatalogueTable fills a Catalogue line by line, the record functions turn each record into
 * bytes, FileBytes puts a version and count in front, and WriteCatalogueFiles stores both results.
 * The sample functions send a built-in table down the same path. Field order in the record
 * functions is the file format, and it differs from the table's column order for characters.
 */
#include "CatalogueBuilder/CatalogueWriter.h"

#include <filesystem>
#include <limits>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace CatalogueWriter {

namespace {

// The bytes the catalogues skip in every record.
constexpr uint32_t kUnusedBytes = 16;

// Returns the same object it was given, so a caller can go on chaining fields after the gap.
LevelBytes& Unused(LevelBytes& bytes)
{
    for (uint32_t i = 0; i < kUnusedBytes; ++i) bytes.U8(0);
    return bytes;
}

// Shared by both catalogues; recordBytes supplies the part that differs. A given count replaces
// the real one in the header only: all the records are still written, so header and contents can
// be made to disagree.
template <typename Record, typename RecordBytes>
LevelBytes FileBytes(const std::vector<Record>& records, uint16_t version,
                     std::optional<uint16_t> count, RecordBytes recordBytes)
{
    LevelBytes bytes;
    bytes.U16(version).U16(count.value_or(static_cast<uint16_t>(records.size())));
    for (const Record& record : records) bytes.Append(recordBytes(record));
    return bytes;
}

// Test programs that share a folder may write the same pair while another reads it: the file
// appears whole, by a rename, or not at all.
bool WriteWhole(const std::filesystem::path& path, const LevelBytes& bytes)
{
    // The process id keeps programs writing at the same time from sharing a staging file. Staging
    // beside the target keeps the rename within one folder, where it can replace the old file in a
    // single step.
    const std::filesystem::path staged = path.string() + "." + std::to_string(::getpid()) + ".part";
    if (!bytes.WriteFile(staged.string())) return false;
    std::error_code error;
    std::filesystem::rename(staged, path, error);
    if (!error) return true;
    // Clears away the staged copy after a failed rename. Its own outcome is ignored, as the result
    // is false either way.
    std::filesystem::remove(staged, error);
    return false;
}

// Reads the next number of a table line into a field of type T, refusing values it cannot hold.
template <typename T>
bool Take(std::istringstream& line, T& field)
{
    // Reading through long long makes one-byte fields parse as numbers, not as single characters,
    // and lets the range be checked before narrowing: 256 for a uint8_t is refused rather than
    // stored as 0.
    long long value = 0;
    if (!(line >> value)) return false;
    if (value < static_cast<long long>(std::numeric_limits<T>::min()) ||
        value > static_cast<long long>(std::numeric_limits<T>::max()))
        return false;
    field = static_cast<T>(value);
    return true;
}

// Stops at the first missing or unfit number; the fields before it have already been changed.
template <typename T, size_t N>
bool TakeAll(std::istringstream& line, std::array<T, N>& fields)
{
    for (T& field : fields)
        if (!Take(line, field)) return false;
    return true;
}

// The order of the calls is the column order of a weapon line. On failure r is left half filled,
// and ParseCatalogueTable then drops it.
bool ParseWeapon(std::istringstream& line, WeaponRecord& r)
{
    if (!Take(line, r.id) || !Take(line, r.range) || !Take(line, r.lethalPercent) ||
        !Take(line, r.roundsPerLoad) || !Take(line, r.pelletsPerShot) ||
        !Take(line, r.spreadFactor) || !Take(line, r.loadThreshold) || !Take(line, r.shotLoad) ||
        !Take(line, r.loadRecovery))
        return false;
    // Each triple keeps the table's MIN MAX MEAN order, which WeaponRecordBytes writes out
    // unchanged.
    for (auto& triple : r.damage)
        if (!TakeAll(line, triple)) return false;
    return true;
}

// The weapon id comes second on the line, though it is stored after the attributes. r.reserved has
// no column and is left untouched.
bool ParseCharacter(std::istringstream& line, CharacterRecord& r)
{
    return Take(line, r.id) && Take(line, r.weaponId) && TakeAll(line, r.attributes) &&
           TakeAll(line, r.traits);
}

// Goes through ParseCatalogueTable like any other table, so its # lines are table comments and
// records are stored in the order listed. The parser does not check that a character's weapon
// exists, so keep the two lists in step: character -2 carries weapon 11, the rifle.
constexpr const char* kSampleTable = R"(# The sample mission's catalogues.
# weapon ID RANGE LETHAL ROUNDS PELLETS SPREAD THRESHOLD SHOTLOAD RECOVERY, then per distance
# point 0, 25, 50, 75 and 100 percent of the range: MIN MAX MEAN damage.
# The first weapon is the fallback of any weapon id the catalogue lacks.
weapon 1 200 10 6 1 0 0 0 0    20 40 30  15 30 22  10 20 15  5 12 8  1 4 2
# The precise weapon (its range is always 1,500), the machine gun, the big mounted gun.
weapon -2 1500 0 1 1 0 0 0 0   60 90 75  50 80 65  40 70 55  30 60 45  20 50 35
weapon -3 400 5 50 1 8 0 0 0   25 45 35  20 40 30  15 30 22  10 20 15  5 10 8
weapon -4 600 5 20 1 4 0 0 0   80 120 100  70 110 90  60 90 75  40 70 55  20 40 30
# The posse's weapons: revolver, rifle, shotgun, carbine, knife, derringer.
weapon 10 250 10 6 1 0 40 10 2   25 45 35  20 40 30  15 30 22  8 18 12  2 6 4
weapon 11 700 5 5 1 0 30 12 2    40 70 55  35 65 50  30 55 42  25 45 35  15 30 22
weapon 12 150 20 2 6 12 20 20 1  30 60 45  20 40 30  10 25 18  5 12 8  1 3 2
weapon 13 450 8 8 1 0 35 10 2    30 55 42  25 50 38  20 40 30  15 30 22  8 18 12
weapon 14 30 0 1 1 0 0 0 0       15 30 22  10 25 18  8 20 14  5 15 10  2 8 5
weapon 15 120 15 2 1 0 50 8 3    20 35 28  15 30 22  10 20 15  5 12 8  1 4 2
# The villains' weapons: a rifle and a revolver.
weapon 20 600 5 5 1 0 0 0 0      35 60 48  30 55 42  25 45 35  18 35 26  10 22 16
weapon 21 220 10 6 1 0 0 0 0     22 40 30  18 34 26  12 25 18  6 14 10  1 5 3
# character ID WEAPON, then attributes 0-6 (0 health, 6 accuracy) and traits 0-7.
character -2 11   100 60 50 40 70 50 85   50 50 50 50 50 50 50 50
character -3 10   100 55 60 50 60 55 75   50 50 50 50 50 50 50 50
character -4 12   110 70 40 45 50 60 60   50 50 50 50 50 50 50 50
character -5 15   90 45 70 75 65 50 65    50 50 50 50 50 50 50 50
character -6 13   100 60 55 50 60 55 70   50 50 50 50 50 50 50 50
character -7 14   95 50 80 70 75 60 55    50 50 50 50 50 50 50 50
# The villains: a rifleman and a gunman.
character 100 20  80 50 0 0 0 0 65  60 40 70 30 55 45 50 20
character 101 21  60 0 0 0 0 0 50   40 60 30 70 45 55 50 10
)";

} // namespace

LevelBytes WeaponRecordBytes(const WeaponRecord& r)
{
    LevelBytes bytes;
    bytes.I32(r.id);
    // The unused bytes sit between the id and the other fields; moving them would shift everything
    // after them.
    Unused(bytes)
        .U16(r.range)
        .I16(r.lethalPercent)
        .U16(r.roundsPerLoad)
        .U16(r.pelletsPerShot)
        .I16(r.spreadFactor)
        .U16(r.loadThreshold)
        .U16(r.shotLoad)
        .I16(r.loadRecovery);
    // One byte per value, unlike the fields above, so damage in the table has to fit in a byte.
    for (const auto& triple : r.damage) bytes.U8(triple[0]).U8(triple[1]).U8(triple[2]);
    return bytes;
}

// The stored order is id, unused bytes, attributes, reserved, weapon id, traits. A field added or
// moved here changes the file format, not just this function.
LevelBytes CharacterRecordBytes(const CharacterRecord& r)
{
    LevelBytes bytes;
    bytes.I32(r.id);
    Unused(bytes);
    for (uint8_t attribute : r.attributes) bytes.U8(attribute);
    bytes.U16(r.reserved).I32(r.weaponId);
    for (uint8_t trait : r.traits) bytes.U8(trait);
    return bytes;
}

LevelBytes WeaponsFileBytes(const std::vector<WeaponRecord>& records, uint16_t version,
                            std::optional<uint16_t> count)
{
    return FileBytes(records, version, count, WeaponRecordBytes);
}

LevelBytes CharactersFileBytes(const std::vector<CharacterRecord>& records, uint16_t version,
                               std::optional<uint16_t> count)
{
    return FileBytes(records, version, count, CharacterRecordBytes);
}

// An empty folder means the current one. Weapons are written first, and characters only if that
// worked, so a false result can still leave a new weapons file beside an old characters file.
bool WriteCatalogueFiles(const std::string& folder, const Catalogue& catalogue)
{
    const std::filesystem::path root = folder.empty() ? "." : folder;
    std::error_code error;
    // The error code form keeps a failure from throwing; the result rests on the writes below.
    std::filesystem::create_directories(root / "data" / "configuration", error);
    return WriteWhole(root / kWeaponsPath, WeaponsFileBytes(catalogue.weapons)) &&
           WriteWhole(root / kCharactersPath, CharactersFileBytes(catalogue.characters));
}

// Appends to catalogue without clearing it, and records read before a bad line stay in it, so a
// caller should discard it on false. error is set only on failure.
bool ParseCatalogueTable(const std::string& text, Catalogue& catalogue, std::string& error)
{
    std::istringstream lines(text);
    std::string content;
    for (int number = 1; std::getline(lines, content); ++number) {
        // Everything from # on is dropped, so a comment may also follow a record. Lines left blank
        // are skipped below but still counted, which keeps the number in the error message true to
        // the text.
        const size_t comment = content.find('#');
        if (comment != std::string::npos) content.resize(comment);
        std::istringstream line(content);
        std::string kind;
        if (!(line >> kind)) continue;
        bool parsed = false;
        if (kind == "weapon") {
            WeaponRecord record;
            parsed = ParseWeapon(line, record);
            if (parsed) catalogue.weapons.push_back(record);
        } else if (kind == "character") {
            CharacterRecord record;
            parsed = ParseCharacter(line, record);
            if (parsed) catalogue.characters.push_back(record);
        }
        std::string rest;
        // Refuses unknown kinds, since parsed stays false for them, and anything left over after
        // the last field, such as an extra column or the x of 12x.
        if (!parsed || line >> rest) {
            error = "line " + std::to_string(number) + ": not a weapon or character record";
            return false;
        }
    }
    return true;
}

const char* SampleCatalogueTable() { return kSampleTable; }

namespace {

// Ids from here up count as villains: 100 and 101 in the sample table, while the posse's ids are
// negative.
constexpr int32_t kFirstVillainProfile = 100;
constexpr uint16_t kVillainVoiceSet = 1;

} // namespace

// Parses the built-in table, then sets reserved on the villains' records. This has to follow
// parsing, because the table has no column for that field.
Catalogue SampleCatalogue()
{
    Catalogue catalogue;
    std::string error;
    ParseCatalogueTable(kSampleTable, catalogue, error);
    // The villains speak: their profiles name the soldiers' voice set.
    for (CharacterRecord& character : catalogue.characters)
        if (character.id >= kFirstVillainProfile) character.reserved = kVillainVoiceSet;
    return catalogue;
}

// Goes through SampleCatalogue rather than the bare table, so the villains' voice set reaches the
// file.
bool WriteSampleCatalogueFiles(const std::string& folder)
{
    return WriteCatalogueFiles(folder, SampleCatalogue());
}

} // namespace CatalogueWriter
