/*
 * Turns sound ids into loaded samples. Loading a level reads id lists from its file and looks them
 * up in bank files, which yields entries that have a name but no sample yet. Effects and
 * expressions go through groups of variants that hold indices into an entry array, while sources
 * and menu sounds are found by key in maps. Resolve picks the entry for a request and Use loads it
 * on first need. Each use adds to an entry's age, AgeEntries takes it away again, and an idle
 * entry that reaches zero is unloaded.
 */
#include "Sound/MWSoundCache.h"

#include "Common/GameSettings.h"
#include "Common/MWLoadProgress.h"
#include "Platform/Mixer.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "Sound/MWSoundRequest.h"
#include "Sound/MWSoundShared.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCFileName.h"
#include "VCLIBNG/Resource/VCResourceManager.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

// ReadU16 and ReadU32 stay qualified: the world's sources, which a unity build may compile with
// this one, bring in their own.
using MWSoundShared::JoinPath;

namespace {

constexpr const char* kSource = "MWSoundCache";
// The first letter sits in the lowest byte, so a little-endian read of the four characters at the
// start of the file compares directly.
constexpr uint32_t kBankMagic = 'F' | ('X' << 8) | ('B' << 16) | (static_cast<uint32_t>('K') << 24);
constexpr uint32_t kSoundBankMagic =
    'M' | ('S' << 8) | ('B' << 16) | (static_cast<uint32_t>('K') << 24);
constexpr uint32_t kTableMagic =
    'F' | ('U' << 8) | ('E' << 16) | (static_cast<uint32_t>('N') << 24);
// Sound bank names are shorter than this; a longer one is outside the format.
constexpr uint16_t kMaxSoundBankName = 64;

const std::string& SoundsFolder() { return GameSettings::Current().soundsFolder; }

// A level's list of requested ids: a count, then that many ids, both of the given widths; the
// reservation is bounded by the bytes left. False when the list is cut short.
bool ReadField(VCFile& file, uint16_t& out) { return MWSoundShared::ReadU16(file, out); }
// The overloads pick the width from the type, so one ReadIdList serves the 16-bit effect ids and
// the 32-bit source ids.
bool ReadField(VCFile& file, uint32_t& out) { return MWSoundShared::ReadU32(file, out); }

template <typename Id>
bool ReadIdList(VCFile& file, std::vector<Id>& requested)
{
    Id count = 0;
    if (!ReadField(file, count)) return false;
    // With 10 bytes left, a 16-bit count of 60000 reserves 5 places, and the loop then fails at
    // the sixth id.
    requested.reserve(std::min<uint32_t>(count, file.GetBytesLeft() / sizeof(Id)));
    for (Id i = 0; i < count; ++i) {
        Id id = 0;
        if (!ReadField(file, id)) return false;
        requested.push_back(id);
    }
    return true;
}

// Magic and the three header words of an effect bank; false when the file ends first.
bool ReadBankHeader(VCFile& file, uint32_t& count)
{
    uint32_t magic = 0;
    uint32_t unused = 0;
    if (!MWSoundShared::ReadU32(file, magic)) return false;
    // A wrong magic is only reported and the header is read on; false means a short file and
    // nothing else.
    if (magic != kBankMagic) ReportMessage(1, kSource, __LINE__, "Invalid FX ID bank file");
    return MWSoundShared::ReadU32(file, unused) && MWSoundShared::ReadU32(file, unused) &&
           MWSoundShared::ReadU32(file, count);
}

// A bank's sound name, joined to the sounds folder: false, with a report, when the file ends
// first or the name would lead out of the folder.
bool ReadName(VCFile& file, uint16_t length, std::string& name)
{
    if (!MWSoundShared::ReadName(file, length, name)) return false;
    // Variant records, single effects and the sound bank all get their names through here, so one
    // check covers them. Expression names come from the resource manager and do not pass it.
    if (IsPlainFileName(name)) return true;
    ReportMessage(1, kSource, __LINE__, "Invalid sound name in bank : %s", name.c_str());
    return false;
}

} // namespace

MWSoundCache::~MWSoundCache() { Clear(true); }

std::string MWSoundCache::WithWavExtension(const std::string& name)
{
    // Looks for a dot four places from the end: "shot.wav" stays as it is and "shots" becomes
    // "shots.wav". Names of four characters or fewer are returned unchanged.
    const size_t length = name.size();
    if (length > 4 && name[length - 4] != '.') return name + ".wav";
    return name;
}

// A variant record: two u32 and a u16 not used, then the name.
bool MWSoundCache::ReadVariant(VCFile& file, std::string& name)
{
    uint32_t unused32 = 0;
    uint16_t unused16 = 0;
    uint16_t length = 0;
    return MWSoundShared::ReadU32(file, unused32) && MWSoundShared::ReadU32(file, unused32) &&
           MWSoundShared::ReadU16(file, unused16) && MWSoundShared::ReadU16(file, length) &&
           ReadName(file, length, name);
}

// Answers an index and not a pointer, because growing the array moves its entries; groups
// therefore store indices. The array grows in steps, so the places from count onwards are blank
// spares.
int32_t MWSoundCache::RegisterArrayEntry(std::vector<MWSoundCacheEntry>& array, uint32_t& count,
                                         const std::string& name)
{
    if (count >= array.size()) array.resize(array.size() + kArrayStep);
    MWSoundCacheEntry& entry = array[count];
    entry.name = name;
    // The load only proves that the file is there, and the sample goes again at once. A missing
    // file still gets its index, so the variants after it keep their numbers.
    if (verify != 0) {
        if (!entry.Load(0))
            ReportMessage(0, kSource, __LINE__,
                          "FATAL: MISSING FILE \"%s\": Unable to load sample !.\n", name.c_str());
        entry.Unload();
    }
    return static_cast<int32_t>(count++);
}

// The first name given for a key stays, and a repeated key returns the existing entry. Each entry
// is allocated on its own, so its address holds while the map grows.
MWSoundCacheEntry*
MWSoundCache::RegisterEntry(std::map<uint32_t, std::unique_ptr<MWSoundCacheEntry>>& map,
                            uint32_t key, const std::string& name)
{
    auto found = map.find(key);
    if (found != map.end()) return found->second.get();
    auto entry = std::make_unique<MWSoundCacheEntry>();
    entry->name = name;
    if (verify != 0) {
        if (!entry->Load(0))
            ReportMessage(0, kSource, __LINE__,
                          "FATAL: MISSING FILE \"%s\": Unable to load sample !.\n", name.c_str());
        entry->Unload();
    }
    MWSoundCacheEntry* kept = entry.get();
    map.emplace(key, std::move(entry));
    return kept;
}

// ---------------------------------------------------------------------------------------------
// Banks.

bool MWSoundCache::LoadMenuFxBank()
{
    // A missing or short bank still answers true: the game runs on with the entries registered so
    // far.
    VCFile file;
    if (file.Open(JoinPath(SoundsFolder(), "\\menu\\menu.fxg"), VCFile::ModeRead) != 0) {
        ReportMessage(1, kSource, __LINE__, "Unable to open menu sound bank !");
        return true;
    }
    uint32_t total = 0;
    if (!ReadBankHeader(file, total)) return true;
    // Counted in 32 bits and ended by the file's end: a count beyond the records stops there.
    uint32_t counted = 0;
    while (counted < total) {
        uint32_t kind = 0;
        uint32_t bankId = 0;
        uint16_t unused16 = 0;
        if (!MWSoundShared::ReadU32(file, kind) || !MWSoundShared::ReadU32(file, bankId) ||
            !MWSoundShared::ReadU16(file, unused16))
            break;
        // For another kind only the ten bytes of the record head have been read, and it counts as
        // one.
        if (kind != 0) {
            ReportMessage(1, kSource, __LINE__, "Invalid menu sound bank file !");
            ++counted;
            continue;
        }
        uint32_t variants = 0;
        if (!MWSoundShared::ReadU16(file, unused16) || !MWSoundShared::ReadU32(file, variants))
            break;
        bool ok = true;
        for (uint32_t i = 0; i < variants && ok; ++i) {
            std::string name;
            ok = ReadVariant(file, name);
            // The key is the bank id above the variant number: bank 5, variant 1 gives 0x50001.
            // Only the first two variants are kept; the others are read just to move past them.
            if (ok && i < 2)
                RegisterEntry(menuEntries, (bankId << 16) | i, WithWavExtension("\\Menu\\" + name));
        }
        if (!ok) break;
        // The total counts a group and its variants, so a group of three adds 4. A sum that would
        // overflow stops at the largest value, which ends the loop instead of wrapping round.
        counted += variants >= UINT32_MAX - counted ? UINT32_MAX - counted : variants + 1;
    }
    return true;
}

bool MWSoundCache::CheckLevelFxIds(VCFile& file)
{
    std::vector<uint16_t> requested;
    // A list that is cut short is the only failure here, because LoadFxBank answers true even
    // without a bank.
    if (!ReadIdList(file, requested)) return false;
    return LoadFxBank(requested);
}

namespace {

// The first requests of an id were the ones found; what is left is missing, reported one by
// one in the level's order.
std::vector<uint16_t> MissingFxIds(const std::vector<uint16_t>& requested,
                                   std::unordered_map<uint16_t, uint32_t>& open)
{
    // Found is what was asked minus what is still open. If id 7 is asked three times and the bank
    // has it twice, open holds 1 and found becomes 2, so the first two requests pass and the third
    // is missing.
    std::unordered_map<uint16_t, uint32_t> found;
    for (uint16_t id : requested) ++found[id];
    for (auto& [id, count] : found) count -= open[id];
    std::vector<uint16_t> missing;
    for (uint16_t id : requested) {
        if (found[id] != 0) {
            --found[id];
            continue;
        }
        missing.push_back(id);
        ReportMessage(1, kSource, __LINE__, "ID %d requested by level doesn't exist in FX bank !",
                      id);
    }
    return missing;
}

} // namespace

// The list goes in as the ids wanted and comes back as the ids missing. If the bank does not open
// it comes back untouched, and the level loads without these effects.
bool MWSoundCache::LoadFxBank(std::vector<uint16_t>& requested)
{
    VCFile file;
    if (file.Open(JoinPath(SoundsFolder(), "\\marshwind.fxg"), VCFile::ModeRead) != 0) {
        ReportMessage(1, kSource, __LINE__, "Unable to open FX bank");
        return true;
    }
    // How often each id is still asked for: a bank record takes one request away.
    std::unordered_map<uint16_t, uint32_t> open;
    for (uint16_t id : requested) ++open[id];
    uint32_t total = 0;
    // A short header reads no records, so each id is then reported as missing.
    if (ReadBankHeader(file, total)) ReadFxRecords(file, total, open);
    std::vector<uint16_t> missing = MissingFxIds(requested, open);
    requested.swap(missing);
    if (verify != 0 && !requested.empty())
        ReportMessage(0, kSource, __LINE__, "FATAL: some FX IDs not available in FX bank !");
    return true;
}

// The bank's records, each counted against the total (a group by its variants too); the
// groups the level asks for are kept. Stops at the first record that cannot be read.
void MWSoundCache::ReadFxRecords(VCFile& file, uint32_t total,
                                 std::unordered_map<uint16_t, uint32_t>& open)
{
    // The bank is worth at most 5 units of progress. The bar moves once for each record while the
    // total also counts variants, so a bank with groups gives less.
    const float progressStep = total != 0 ? 5.0f / static_cast<float>(total) : 0.0f;
    uint32_t counted = 0;
    while (counted < total) {
        uint32_t kind = 0;
        uint32_t id = 0;
        uint16_t unused16 = 0;
        if (!MWSoundShared::ReadU32(file, kind) || !MWSoundShared::ReadU32(file, id) ||
            !MWSoundShared::ReadU16(file, unused16))
            return;
        if (id > 0xFFFF) ReportMessage(1, kSource, __LINE__, "Found an invalid FX ID : %x", id);
        auto wanted = open.find(static_cast<uint16_t>(id));
        // Null when the level does not ask for the id or its requests have all been served. The
        // record is read in either case, as the next one starts right behind it.
        uint32_t* asked = wanted != open.end() && wanted->second != 0 ? &wanted->second : nullptr;
        bool ok = true;
        if (kind == MWSoundFxGroup::kFixed || kind == MWSoundFxGroup::kRandom) {
            ok = ReadFxGroup(file, kind, id, asked, counted);
        } else if (kind == MWSoundFxGroup::kSingle) {
            ok = ReadFxSingle(file, kind, id, asked);
            ++counted;
        } else {
            // A kind not known here has only its head skipped.
            ++counted;
        }
        if (!ok) return;
        AdvanceLoadingScreen(progressStep);
    }
}

// A group of variants (fixed or random, with its weight of silence).
bool MWSoundCache::ReadFxGroup(VCFile& file, uint32_t kind, uint32_t id, uint32_t* asked,
                               uint32_t& counted)
{
    uint16_t silence = 0;
    uint32_t variants = 0;
    if (!MWSoundShared::ReadU16(file, silence) || !MWSoundShared::ReadU32(file, variants))
        return false;
    MWSoundFxGroup* group = nullptr;
    if (asked != nullptr) {
        // The request is taken off before the variants are read, so a group cut short counts as
        // found and keeps the variants that were complete.
        --*asked;
        group = &fxGroups[id];
        group->kind = kind;
        // A fixed group has the field in the file as well, but it has no meaning there.
        group->silenceWeight = kind == MWSoundFxGroup::kRandom ? silence : 0;
        // If an id is asked for twice and the bank has two groups for it, the later one replaces
        // the earlier.
        group->variants.clear();
    }
    bool ok = true;
    for (uint32_t i = 0; i < variants && ok; ++i) {
        std::string name;
        ok = ReadVariant(file, name);
        if (ok && group != nullptr)
            group->variants.push_back(
                RegisterArrayEntry(fxEntries, fxCount, WithWavExtension(name)));
    }
    // Advances the count in the same way as in the menu bank, stopping at the largest value.
    counted += variants >= UINT32_MAX - counted ? UINT32_MAX - counted : variants + 1;
    return ok;
}

bool MWSoundCache::ReadFxSingle(VCFile& file, uint32_t kind, uint32_t id, uint32_t* asked)
{
    // A single effect has its name right behind the record head, without the variant fields and
    // without a silence weight.
    uint16_t length = 0;
    std::string name;
    if (!MWSoundShared::ReadU16(file, length) || !ReadName(file, length, name)) return false;
    if (asked == nullptr) return true;
    --*asked;
    MWSoundFxGroup& group = fxGroups[id];
    group.kind = kind;
    group.silenceWeight = 0;
    // Stored as a group of one, so lookups treat it like the others; a repeated id replaces the
    // earlier choice.
    group.variants.assign(1, RegisterArrayEntry(fxEntries, fxCount, WithWavExtension(name)));
    return true;
}

bool MWSoundCache::LoadSoundBank(VCFile& hunk)
{
    // The level's list is consumed whether or not the bank opens, so the level goes on loading.
    std::vector<uint32_t> requested;
    if (!ReadIdList(hunk, requested)) return false;

    VCFile file;
    if (file.Open(JoinPath(SoundsFolder(), "\\marshwind.sbk"), VCFile::ModeRead) != 0) {
        ReportMessage(1, kSource, __LINE__, "Unable to open sound bank (\"marshwind.sbk\") !");
        return true;
    }
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t unused = 0;
    if (!MWSoundShared::ReadU32(file, magic) || !MWSoundShared::ReadU32(file, version) ||
        !MWSoundShared::ReadU32(file, unused))
        return true;
    if (magic != kSoundBankMagic)
        ReportMessage(1, kSource, __LINE__, "Invalid sound bank file (\"marshwind.sbk\") !");
    if (version != 1)
        ReportMessage(1, kSource, __LINE__,
                      "Invalid sound bank file version (\"marshwind.sbk\") !");
    const uint32_t size = file.GetSize();
    // Starts below the valid ids, so the first request always reads at least one record if its id
    // is not negative.
    int32_t current = -1;
    std::string name;
    bool haveEntry = false;
    // Walks the list and the bank side by side, reading the bank forward only, so both must be in
    // rising order of id. For requests 3 and 8 and a bank of 1, 3, 5 and 8, it reads 1 and 3 and
    // keeps 3, then reads 5 and 8 and keeps 8.
    for (uint32_t wantedId : requested) {
        const int32_t wanted = static_cast<int32_t>(wantedId);
        while (current < wanted && file.Tell() < size) {
            uint32_t id = 0;
            uint16_t length = 0;
            if (!MWSoundShared::ReadU32(file, id) || !MWSoundShared::ReadU16(file, length))
                return true;
            // Checked before the name is read, so a damaged length ends the bank here; what was
            // registered before stays.
            if (length >= kMaxSoundBankName) {
                ReportMessage(1, kSource, __LINE__,
                              "Invalid sound bank file (\"marshwind.sbk\") !");
                return true;
            }
            if (!ReadName(file, length, name)) return true;
            current = static_cast<int32_t>(id);
            haveEntry = true;
        }
        // The walk stops at the first id that is not lower. Asked for 4 with only 3 and 5 in the
        // bank, it reports 4 and registers 5 under its own id, not under the missing one.
        if (current != wanted)
            ReportMessage(1, kSource, __LINE__, "Unable to find ID %d in sound bank !", wanted);
        // The last name read is kept across requests: an id asked for twice reads nothing more,
        // and RegisterEntry returns the entry it already has.
        if (haveEntry)
            RegisterEntry(sourceEntries, static_cast<uint32_t>(current), WithWavExtension(name));
    }
    return true;
}

bool MWSoundCache::LoadExpressionTables(VCFile& file)
{
    // The level holds three lists in this order, and the speaker kinds below run parallel to them:
    // enemies, civilians, posse. Table 7 of the first list is read from XET07.dat.
    static const char* const kPatterns[3] = {"XET%02d.dat", "XCT%02d.dat", "XPT%02d.dat"};
    static const uint8_t kSpeakers[3] = {1, 2, 0};
    for (int list = 0; list < 3; ++list) {
        uint16_t count = 0;
        if (!MWSoundShared::ReadU16(file, count)) return false;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t table = 0;
            if (!MWSoundShared::ReadU16(file, table)) return false;
            // Number 0 means no table in the first two lists, but it is a real table in the
            // posse's.
            if (table == 0 && list < 2) continue;
            char name[32];
            std::snprintf(name, sizeof(name), kPatterns[list], table);
            // The answer is not used: a table that fails to load leaves its expressions out and
            // the level goes on. The number is cut to 8 bits because that is its room in the key.
            LoadExpressionTable(name, kSpeakers[list], static_cast<uint8_t>(table & 0xFF));
        }
    }
    return true;
}

// Builds one random group for each expression in the table file. The file gives only indices; the
// sound names come from the resource it refers to.
bool MWSoundCache::LoadExpressionTable(const std::string& name, uint8_t speakerKind, uint8_t table)
{
    const std::string path = JoinPath(JoinPath(SoundsFolder(), "\\Expressions\\"), name);
    VCFile file;
    if (file.Open(path, VCFile::ModeRead) != 0) {
        ReportMessage(1, kSource, __LINE__, "Missing exclamation file %s", path.c_str());
        return false;
    }
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t resource = 0;
    uint32_t expressions = 0;
    if (!MWSoundShared::ReadU32(file, magic)) return false;
    if (magic != kTableMagic) ReportMessage(1, kSource, __LINE__, "Invalid file %s", path.c_str());
    if (!MWSoundShared::ReadU32(file, version)) return false;
    if (version != 1)
        ReportMessage(1, kSource, __LINE__, "Invalid file version for %s", path.c_str());
    if (!MWSoundShared::ReadU32(file, resource) || !MWSoundShared::ReadU32(file, expressions))
        return false;
    VCResourceManager* resources = VCResourceManager::gInstance;
    // Without a resource manager there are no names, so each index below is reported as invalid.
    const uint32_t names = resources != nullptr ? resources->GetSoundCount(resource) : 0;
    // Speaker in the top byte, table in the next, expression in the low 16 bits: speaker 1, table
    // 7, expression 12 gives 0x0107000C. The keys of requests must be built in the same way.
    const uint32_t keyBase =
        (static_cast<uint32_t>(speakerKind) << 24) | (static_cast<uint32_t>(table) << 16);
    for (uint32_t b = 0; b < expressions; ++b) {
        uint32_t variants = 0;
        if (!MWSoundShared::ReadU32(file, variants)) return false;
        MWSoundFxGroup& group = expressionGroups[keyBase | (b & 0xFFFF)];
        group.kind = MWSoundFxGroup::kRandom;
        group.silenceWeight = 0;
        for (uint32_t v = 0; v < variants; ++v) {
            uint32_t index = 0;
            if (!MWSoundShared::ReadU32(file, index)) return false;
            std::string soundName;
            if (index >= names)
                ReportMessage(1, kSource, __LINE__,
                              "Invalid exclamation resource index ! (ID = %u, Exclamation = %u, "
                              "Variant = %u)",
                              resource, b, v);
            else if (resources != nullptr)
                resources->GetSound(resource, index, soundName);
            // An invalid index still gets an entry, without a sound name, so the variants behind
            // it keep the numbers that GetExpressionVariant uses.
            group.variants.push_back(
                RegisterArrayEntry(expressionEntries, expressionCount, "Expressions" + soundName));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lookups.

MWSoundCacheEntry* MWSoundCache::Use(MWSoundCacheEntry* entry)
{
    // Passes null on, so lookups can hand over a failed search or a draw of silence without a
    // check of their own.
    if (entry == nullptr) return nullptr;
    if (entry->IsLoaded()) {
        // Every use adds to the age, so a sound in frequent use outlasts more rounds of AgeEntries
        // than one played once.
        entry->age = static_cast<uint16_t>(entry->age + kUseAge);
        return entry;
    }
    if (!entry->Load(kLoadAge)) {
        if (verify != 0)
            ReportMessage(0, kSource, __LINE__, "FATAL: MISSING SOUND FILE \"%s\"",
                          entry->name.c_str());
        return nullptr;
    }
    return entry;
}

MWSoundCacheEntry* MWSoundCache::ArrayEntry(std::vector<MWSoundCacheEntry>& array, uint32_t count,
                                            int32_t index)
{
    // Catches the -1 that stands for silence, and the spare places between the count and the
    // array's size.
    if (index < 0 || static_cast<uint32_t>(index) >= count) return nullptr;
    if (static_cast<size_t>(index) >= array.size()) return nullptr;
    return &array[static_cast<size_t>(index)];
}

int32_t MWSoundCache::DrawRandom(const MWSoundFxGroup& group)
{
    // Silence takes part in the draw as extra outcomes behind the variants. With three variants
    // and a weight of 1 there are 4: a draw of 16384 gives 2, the third variant, and 30000 gives
    // 3, which is silence. An empty group answers -1.
    const float outcomes = static_cast<float>(group.variants.size() + group.silenceWeight);
    const int32_t r = static_cast<int32_t>(static_cast<float>(ShellRand()) * outcomes / 32767.0f);
    if (r < 0 || static_cast<size_t>(r) >= group.variants.size()) return -1;
    return group.variants[static_cast<size_t>(r)];
}

MWSoundCacheEntry* MWSoundCache::Resolve(const MWSoundRequest& request, bool loop)
{
    // The loop flag matters only to sources, and an unknown kind resolves to nothing. For
    // expressions a variant of -1 asks for a random one.
    switch (request.kind) {
    case MWSoundRequest::kSource: return GetSourceEntry(request.id, loop);
    case MWSoundRequest::kFx: return GetFxEntry(request.id, request.variantByte);
    case MWSoundRequest::kExpression:
        if (request.variant == -1) return GetExpressionEntry(request.id);
        return GetExpressionVariant(request.id, static_cast<uint16_t>(request.variant));
    default: return nullptr;
    }
}

MWSoundCacheEntry* MWSoundCache::GetSourceEntry(uint32_t id, bool loop)
{
    auto found = sourceEntries.find(id);
    if (found == sourceEntries.end()) {
        ReportMessage(1, kSource, __LINE__,
                      verify != 0 ? "FATAL: ID %d not found for sound source sample !"
                                  : "WARNING: ID %d not found for sound source sample !",
                      static_cast<int>(id));
        return nullptr;
    }
    // Set before Use, which may load the sample. It is not taken back here, so the entry stays
    // marked for later requests too.
    if (loop) found->second->loopFlag = 1;
    return Use(found->second.get());
}

MWSoundCacheEntry* MWSoundCache::GetFxEntry(uint32_t id, uint8_t variant)
{
    auto found = fxGroups.find(id);
    // No report here: ids missing from the bank were already reported when the level loaded.
    if (found == fxGroups.end()) return nullptr;
    const MWSoundFxGroup& group = found->second;
    int32_t index = -1;
    // Only a fixed group looks at the caller's variant, and one past its end leaves the index at
    // -1, which plays nothing. A random group draws, and the remaining kind takes its first entry.
    if (group.kind == MWSoundFxGroup::kFixed) {
        if (variant < group.variants.size()) index = group.variants[variant];
    } else if (group.kind == MWSoundFxGroup::kRandom) {
        index = DrawRandom(group);
    } else if (!group.variants.empty()) {
        index = group.variants.front();
    }
    return Use(ArrayEntry(fxEntries, fxCount, index));
}

MWSoundCacheEntry* MWSoundCache::GetExpressionEntry(uint32_t key)
{
    auto found = expressionGroups.find(key);
    if (found == expressionGroups.end()) {
        ReportMessage(1, kSource, __LINE__,
                      verify != 0
                          ? "FATAL: ID not found for speech sample (Type: %d, Profile %d, ID: %d )!"
                          : "WARNING: ID not found for speech sample (Type: %d, Profile %d, ID: %d "
                            ")!",
                      static_cast<int>(key >> 24), static_cast<int>((key >> 16) & 0xFF),
                      static_cast<int>(key & 0xFFFF));
        return nullptr;
    }
    // Only reported; the draw below works with the variants whatever the kind is.
    if (found->second.kind != MWSoundFxGroup::kRandom)
        ReportMessage(1, kSource, __LINE__, "Speech groups MUST be random ones !");
    return Use(ArrayEntry(expressionEntries, expressionCount, DrawRandom(found->second)));
}

MWSoundCacheEntry* MWSoundCache::GetExpressionVariant(uint32_t key, uint16_t variant)
{
    auto found = expressionGroups.find(key);
    if (found == expressionGroups.end()) {
        ReportMessage(1, kSource, __LINE__,
                      verify != 0
                          ? "FATAL: ID not found for speech sample (Type: %d, Profile %d, ID: %d )!"
                          : "WARNING: ID not found for speech sample (Type: %d, Profile %d, ID: %d "
                            ")!",
                      static_cast<int>(key >> 24), static_cast<int>((key >> 16) & 0xFF),
                      static_cast<int>(key & 0xFFFF));
        return nullptr;
    }
    const MWSoundFxGroup& group = found->second;
    if (group.kind != MWSoundFxGroup::kRandom)
        ReportMessage(1, kSource, __LINE__, "Speech groups MUST be random ones !");
    // The number is a position in the group, not an entry index, so it is checked before the group
    // is read.
    if (variant >= group.variants.size()) {
        ReportMessage(1, kSource, __LINE__, "Trying to get a speech variant that doesn't exists !");
        return nullptr;
    }
    return Use(ArrayEntry(expressionEntries, expressionCount, group.variants[variant]));
}

MWSoundCacheEntry* MWSoundCache::GetMenuEntry(uint32_t key)
{
    // Keys are built as in LoadMenuFxBank, so the low half can only be 0 or 1.
    auto found = menuEntries.find(key);
    if (found == menuEntries.end()) {
        ReportMessage(1, kSource, __LINE__,
                      verify != 0 ? "FATAL: ID %d not found for menu sample !"
                                  : "WARNING: ID %d not found for menu sample !",
                      static_cast<int>(key));
        return nullptr;
    }
    return Use(found->second.get());
}

MWSoundCacheEntry* MWSoundCache::FindSourceEntry(uint32_t id)
{
    // A plain look: unlike GetSourceEntry it loads nothing, adds no age and reports nothing.
    auto found = sourceEntries.find(id);
    return found == sourceEntries.end() ? nullptr : found->second.get();
}

uint32_t MWSoundCache::FindIdOfEntry(const MWSoundCacheEntry* entry)
{
    // Searches the map from the front, as entries do not know their id. The 0 returned for an
    // unknown entry could also be a real id, so only the report tells them apart.
    for (const auto& [id, owned] : sourceEntries)
        if (owned.get() == entry) return id;
    ReportMessage(1, kSource, __LINE__, "Unable to find ID for cache entry %p !",
                  static_cast<const void*>(entry));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Lifetime.

void MWSoundCache::UnloadAll()
{
    // Frees the samples but keeps entries and groups, so the next use loads them again. Use counts
    // are not looked at, so the voices must have been stopped before, as MWSound::StopAll does.
    for (MWSoundCacheEntry& entry : fxEntries) entry.Unload();
    for (auto& [id, entry] : sourceEntries) entry->Unload();
    for (MWSoundCacheEntry& entry : expressionEntries) entry.Unload();
    for (auto& [key, entry] : menuEntries) entry->Unload();
}

void MWSoundCache::Clear(bool withMenu)
{
    // Entry arrays, their counts and the groups must go together, because the groups hold indices
    // into the arrays.
    fxEntries.clear();
    fxCount = 0;
    fxGroups.clear();
    sourceEntries.clear();
    expressionEntries.clear();
    expressionCount = 0;
    expressionGroups.clear();
    for (MusicPool& pool : musicPools) pool = MusicPool();
    if (withMenu) menuEntries.clear();
}

namespace {

void Age(MWSoundCacheEntry& entry, uint16_t step)
{
    // An entry in use keeps both its sample and its age, however long it plays.
    if (entry.useCount != 0 || !entry.IsLoaded()) return;
    // Stops at zero instead of wrapping: with a step of 5, an age of 7 becomes 2, then 0, and the
    // sample is unloaded.
    entry.age = entry.age > step ? static_cast<uint16_t>(entry.age - step) : 0;
    if (entry.age == 0) entry.Unload();
}

} // namespace

void MWSoundCache::AgeEntries()
{
    // The step sets how long an idle sample stays: from an age of 100, effects and expressions
    // last 20 rounds, sources 50 and menu sounds 10. The arrays are walked only up to their
    // counts, since the places behind are blank.
    for (uint32_t i = 0; i < fxCount; ++i) Age(fxEntries[i], 5);
    for (auto& [id, entry] : sourceEntries) Age(*entry, 2);
    for (uint32_t i = 0; i < expressionCount; ++i) Age(expressionEntries[i], 5);
    for (auto& [key, entry] : menuEntries) Age(*entry, 10);
}
