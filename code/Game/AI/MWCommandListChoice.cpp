/*
 * Picks a command list from a waypoint's raw byte table. The first entry whose condition byte the
 * walker allows leads to a table of choices, and one weighted draw over these leads to the list.
 * Offsets count from the start of the bytes, and each is checked before anything is read through
 * it. The result points into the caller's bytes, which must outlive it.
 */
#include "AI/MWCommandListChoice.h"

#include "AI/MWPath.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"

namespace {

constexpr const char* kChoiceSource = "..\\code\\Game\\AI\\MWCommandListChoice";
constexpr const char* kRunsPast = "Waypoint command table runs past its %u bytes.";
// An entry: its condition byte and its table's offset; a choice: its weight and list offset.
constexpr size_t kEntryBytes = 3;
constexpr size_t kChoiceBytes = 3;

// Whether count records of the size fit after the offset, without overflow.
bool Fits(size_t size, size_t offset, size_t count, size_t recordBytes)
{
    // The first test keeps the subtraction from wrapping; dividing the room left avoids a product
    // that could.
    return offset <= size && count <= (size - offset) / recordBytes;
}

MWCommandListResult Malformed(size_t size)
{
    ReportMessage(0, kChoiceSource, __LINE__, kRunsPast, static_cast<unsigned>(size));
    return MWCommandListResult::Malformed;
}

} // namespace

// Low byte first, at any alignment.
uint16_t ReadWord(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

MWCommandListResult ChooseCommandList(const uint8_t* bytes, size_t size, const MWPath& walker,
                                      MWCommandList& list)
{
    // Reset first, so that no failure or empty result leaves an earlier choice behind.
    list = MWCommandList();
    if (bytes == nullptr || size < 2) return Malformed(size);
    const uint16_t entries = ReadWord(bytes);
    if (!Fits(size, 2, entries, kEntryBytes)) return Malformed(size);

    const uint8_t* table = nullptr;
    size_t tableOffset = 0;
    for (uint16_t i = 0; i < entries; ++i) {
        const uint8_t* entry = bytes + 2 + kEntryBytes * i;
        if (!walker.AllowsDirection(entry[0])) continue;
        tableOffset = ReadWord(entry + 1);
        table = bytes + tableOffset;
        break;
    }
    if (table == nullptr) return MWCommandListResult::None;

    if (!Fits(size, tableOffset, 1, 2)) return Malformed(size);
    const uint16_t choices = ReadWord(table);
    if (!Fits(size, tableOffset + 2, choices, kChoiceBytes)) return Malformed(size);

    // With weights 30 and 70, a draw of 45 passes the first, becomes 15 and takes the second. A
    // weight of 0 is never taken.
    int32_t r = ShellRand() % 100 + 1;
    for (uint16_t i = 0; i < choices; ++i) {
        const uint8_t* choice = table + 2 + kChoiceBytes * i;
        if (choice[0] < r) {
            r -= choice[0];
            continue;
        }
        const size_t listOffset = ReadWord(choice + 1);
        if (!Fits(size, listOffset, 1, 2)) return Malformed(size);
        const uint16_t length = ReadWord(bytes + listOffset);
        if (!Fits(size, listOffset + 2, length, 1)) return Malformed(size);
        list.commands = bytes + listOffset + 2;
        list.length = length;
        return MWCommandListResult::Chosen;
    }
    // Weights adding up to less than 100 leave the remainder as the chance of no list.
    return MWCommandListResult::None;
}
