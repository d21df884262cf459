// Speed of the catalogue loads: a 1,000-record weapons file and a 1,000-record characters file
// read by their catalogues (target: at most twice the baseline, or under 1 ms), beside a bare
// VCFile read of the same fields of the same loose files in the same run.
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWPsychoanalyst.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/BenchTimer.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 1000;
constexpr double kFloorSeconds = 0.001;

CatalogueWriter::Catalogue Thousand()
{
    CatalogueWriter::Catalogue catalogue;
    for (int i = 0; i < kRecords; ++i) {
        CatalogueWriter::WeaponRecord weapon;
        // Ids run from -5 to 994, so the file holds negative ids and zero as well as positive
        // ones.
        weapon.id = i - 5;
        weapon.range = static_cast<uint16_t>(100 + i);
        // The casts keep only the low byte: record 300 with p = 0 gets 44, 84 and 64.
        for (uint8_t p = 0; p < 5; ++p)
            weapon.damage[p] = {uint8_t(i + p), uint8_t(i + p + 40), uint8_t(i + p + 20)};
        catalogue.weapons.push_back(weapon);
        CatalogueWriter::CharacterRecord character;
        character.id = i - 7;
        // Weapon ids end at 994, so the last five characters name a weapon that has no record.
        character.weaponId = i;
        character.attributes[0] = static_cast<uint8_t>(i);
        catalogue.characters.push_back(character);
    }
    return catalogue;
}

template <typename T>
void Take(VCFile& file, T& value)
{
    // An array argument keeps its array type here, so sizeof covers all of it and one call reads
    // every element.
    file.Serialize(&value, sizeof value);
}

// The fields both records hold, read one by one as the catalogues do, into locals.
void BareRead()
{
    VCFile weapons;
    weapons.Open("Data\\Configuration\\Weapons.dat", VCFile::ModeRead);
    uint16_t header[2];
    Take(weapons, header);
    // The second header word is the record count; the reads below must follow the file's field
    // order, 51 bytes a record.
    for (uint16_t r = 0; r < header[1]; ++r) {
        int32_t id;
        uint8_t unused[16];
        uint16_t values[8];
        uint8_t triple[3];
        Take(weapons, id);
        Take(weapons, unused);
        for (uint16_t& value : values) Take(weapons, value);
        for (int p = 0; p < 5; ++p) Take(weapons, triple);
    }
    VCFile characters;
    characters.Open("Data\\Configuration\\Characters.dat", VCFile::ModeRead);
    Take(characters, header);
    // Each record takes 41 bytes; reading field by field keeps struct padding out of it.
    for (uint16_t r = 0; r < header[1]; ++r) {
        int32_t id, weaponId;
        uint8_t unused[16], attributes[7], traits[8];
        uint16_t reserved;
        Take(characters, id);
        Take(characters, unused);
        Take(characters, attributes);
        Take(characters, reserved);
        Take(characters, weaponId);
        Take(characters, traits);
    }
}

} // namespace

int main()
{
    // The process id keeps runs at the same time out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("mw_catalogue_bench_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path previous = fs::current_path();
    // This comes before the write and the loads, because both use relative paths.
    fs::current_path(folder);
    ClearSearchPaths();
    AddSearchPath("");
    if (!CatalogueWriter::WriteCatalogueFiles(".", Thousand())) {
        std::fprintf(stderr, "cannot write the catalogues\n");
        return 1;
    }

    MWArmsTrader weapons;
    MWPsychoanalyst profiles;
    bool loaded = true;
    // `loaded` stands last in the chain so that every run still loads, while one failure keeps it
    // false.
    const double load = BestSeconds(
        20, [&] { loaded = weapons.LoadWeaponProfiles() && profiles.LoadProfiles() && loaded; });
    const double bare = BestSeconds(20, BareRead);
    // Checked after 20 loads into the same objects, so records piling up across loads would fail
    // here too.
    const bool counted = weapons.GetProfiles().GetCount() == kRecords &&
                         profiles.GetProfiles().GetCount() == kRecords;
    PrintRatio("1,000 weapons and 1,000 characters", load, bare, "<= 2x baseline or < 1 ms");
    // Either limit is enough: 0.8 ms against a bare 0.2 ms is four times the baseline, yet meets
    // the target.
    const bool met = load <= 2.0 * bare || load < kFloorSeconds;
    std::printf("%s\n", loaded && counted ? (met ? "met" : "NOT MET") : "LOAD FAILED");

    fs::current_path(previous);
    fs::remove_all(folder);
    // A missed speed target is only printed; the exit code reports failed loads or wrong counts.
    return loaded && counted ? 0 : 1;
}
