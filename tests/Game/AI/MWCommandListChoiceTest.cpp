// Choosing a command list from a waypoint's command bytes: the direction conditions of the
// entries, the weighted draw over a table's choices, and hostile bytes (counts, offsets and
// lengths past the end), each read from a buffer of exactly its size.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AI/MWCommandListChoice.h"
#include "AI/MWPath.h"
#include "Platform/ShellRandom.h"
#include "support/AI/BranchTableSupport.h"
#include "support/ReportCollector.h"

namespace {

using branchtable::Branch;
using branchtable::BranchTable;

// The bytes in a buffer of exactly their size, so that a read past them is caught.
class ExactBuffer {
public:
    explicit ExactBuffer(const std::vector<uint8_t>& bytes)
        : m_size(bytes.size()), m_bytes(std::make_unique<uint8_t[]>(bytes.size()))
    {
        if (!bytes.empty()) std::memcpy(m_bytes.get(), bytes.data(), bytes.size());
    }
    MWCommandListResult Choose(const MWPath& walker, MWCommandList& list) const
    {
        return ChooseCommandList(m_bytes.get(), m_size, walker, list);
    }
    // The first command of a chosen list, or -1 for none.
    int First(const MWCommandList& list) const
    {
        return list.commands != nullptr && list.length != 0 ? list.commands[0] : -1;
    }

private:
    size_t m_size;
    std::unique_ptr<uint8_t[]> m_bytes;
};

MWPath Walker(bool forward)
{
    MWPath walker;
    walker.forward = forward ? 1 : 0;
    return walker;
}

// The roll the chooser will draw next.
int32_t NextRoll(uint32_t seed)
{
    ShellSeedRandom(seed);
    const int32_t roll = ShellRand() % 100 + 1;
    ShellSeedRandom(seed);
    return roll;
}

} // namespace

TEST(CommandListChoiceTest, TheRollWalksTheWeightsAndRunsOutPastTheirSum)
{
    struct Case {
        uint8_t first, second;
    } cases[] = {{30, 70}, {30, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.first} << "/" << int{c.second});
        const ExactBuffer bytes(
            BranchTable({{0, {{c.first, {11, 1}}, {c.second, {22, 2, 2}}}}}));
        int picked[3] = {};
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            const int32_t roll = NextRoll(seed);
            MWCommandList list;
            const MWCommandListResult result = bytes.Choose(Walker(true), list);
            if (roll <= c.first) {
                ASSERT_EQ(result, MWCommandListResult::Chosen) << roll;
                EXPECT_EQ(bytes.First(list), 11);
                EXPECT_EQ(list.length, 2);
                ++picked[0];
            } else if (roll <= c.first + c.second) {
                ASSERT_EQ(result, MWCommandListResult::Chosen) << roll;
                EXPECT_EQ(bytes.First(list), 22);
                EXPECT_EQ(list.length, 3);
                ++picked[1];
            } else {
                EXPECT_EQ(result, MWCommandListResult::None) << roll;
                EXPECT_EQ(list.commands, nullptr);
                ++picked[2];
            }
        }
        // Over 300 draws every outcome the weights allow turns up.
        EXPECT_GT(picked[0], 0);
        EXPECT_GT(picked[1], 0);
        EXPECT_EQ(picked[2] > 0, c.first + c.second < 100);
    }
}

TEST(CommandListChoiceTest, TheFirstEntryMatchingTheWalkersDirectionGivesTheTable)
{
    // Each entry's table has one sure choice whose list starts with the entry's number.
    const auto entry = [](uint8_t condition, uint8_t mark) {
        return Branch{condition, {{100, {mark}}}};
    };
    struct Case {
        std::vector<Branch> entries;
        bool forward;
        int first;
    } cases[] = {
        {{entry(1, 1), entry(2, 2)}, true, 1},
        {{entry(1, 1), entry(2, 2)}, false, 2},
        {{entry(2, 1), entry(0, 2)}, true, 2},
        {{entry(0, 1), entry(2, 2)}, false, 1},
        {{entry(2, 1)}, true, -1},
        {{entry(1, 1)}, false, -1},
        {{}, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries.size() << " entries, forward " << c.forward);
        const ExactBuffer bytes(BranchTable(c.entries));
        MWCommandList list;
        const MWCommandListResult result = bytes.Choose(Walker(c.forward), list);
        EXPECT_EQ(result, c.first < 0 ? MWCommandListResult::None : MWCommandListResult::Chosen);
        EXPECT_EQ(bytes.First(list), c.first);
    }
}

TEST(CommandListChoiceTest, TablesRunningPastTheBytesOfferNoListAndAreReported)
{
    const std::vector<uint8_t> good = BranchTable({{0, {{100, {7, 1, 0}}}}});
    // good: count 1 | entry (0, table 5) | table: 1 choice (100, list 10) | list: length 3, 7 1 0
    ASSERT_EQ(good.size(), 15u);
    const auto patched = [&](size_t at, uint16_t word) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = static_cast<uint8_t>(word & 0xFF);
        bytes[at + 1] = static_cast<uint8_t>(word >> 8);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no bytes", {}},
        {"one byte", {1}},
        {"entries past the end", patched(0, 5)},
        {"65,535 entries", patched(0, 0xFFFF)},
        {"a table offset past the end", patched(3, 200)},
        {"a table offset at the last byte", patched(3, 14)},
        {"65,535 choices", patched(5, 0xFFFF)},
        {"a list offset past the end", patched(8, 0xFFFF)},
        {"a list length past the end", patched(10, 4)},
        {"the longest list length", patched(10, 0xFFFF)},
        {"cut inside the list", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCollector reports;
        const ExactBuffer bytes(c.bytes);
        MWCommandList list;
        ShellSeedRandom(1);
        EXPECT_EQ(bytes.Choose(Walker(true), list), MWCommandListResult::Malformed);
        EXPECT_EQ(list.commands, nullptr);
        EXPECT_EQ(list.length, 0);
        EXPECT_EQ(reports.Count("runs past"), 1) << reports.Texts();
    }

    // The same bytes whole give the list, and a list of no commands is a list.
    MWCommandList list;
    EXPECT_EQ(ExactBuffer(good).Choose(Walker(true), list), MWCommandListResult::Chosen);
    EXPECT_EQ(list.length, 3);
    const ExactBuffer empty(BranchTable({{0, {{100, {}}}}}));
    EXPECT_EQ(empty.Choose(Walker(false), list), MWCommandListResult::Chosen);
    EXPECT_EQ(list.length, 0);
}
