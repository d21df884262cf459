// The path search's open list: node indices of the searched area in list order, held in blocks
// of a few dozen so that an insertion passes whole blocks at once. Each block has a bound on the
// f of its live entries (f only drops while a node is listed), so a block whose bound is below
// the f inserted holds nothing the walk stops at. Seeds found on trust are listed before they
// are settled: their entries carry kSeedEntry and read the seed state the seeding keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class MWPathOpenList {
public:
    // Seed states, per node index.
    static constexpr uint8_t kSeedSettled = 0;
    static constexpr uint8_t kSeedPending = 1;
    static constexpr uint8_t kSeedWithdrawn = 2;
    static constexpr uint32_t kSeedEntry = 0x80000000u;
    // TakeOpen's answer for a list with nothing standing.
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // What the list asks of the seeding: settle the pending seed of a node index, leaving its
    // state settled (then counted by CountSettledSeed) or withdrawn.
    class Seeds {
    public:
        virtual void SettlePendingSeed(uint32_t index) = 0;

    protected:
        Seeds() = default;
        Seeds(const Seeds&) = default;
        Seeds& operator=(const Seeds&) = default;
        ~Seeds() = default;
    };

    struct OpenPlace {
        size_t block;
        uint32_t slot;
    };

    // The seed states are the seeding's table, read in place.
    MWPathOpenList(const std::vector<uint8_t>& seedState, Seeds& seeds)
        : m_seedState(seedState), m_seeds(seeds)
    {}

    void ClearOpen();
    // The per-node tables made anew for an area of nodeCount nodes.
    void ResetNodes(uint32_t nodeCount);
    // Lists the node at f: before the first entry (settling seeds on the way) whose f is as
    // large or larger, unless that is the node itself past the first entry.
    void InsertOpen(uint32_t self, float f);
    // Lists a pending seed at the end: seeds come in ascending f.
    void AppendSeed(uint32_t index, float f);
    // The first entry that stands (settling seeds on the way); false when none.
    bool FirstStanding(OpenPlace& place);
    // Takes the first entry that stands off the list: its node index, kNone when none stands.
    uint32_t TakeOpen();
    // Takes the entry FirstStanding has just found off the list: its node index.
    uint32_t TakeAt(const OpenPlace& head);
    // A seed settled as a true seed: its entry's block counts it among the standing.
    void CountSettledSeed(uint32_t index);

private:
    static constexpr uint32_t kBlockCapacity = 32;
    static constexpr uint32_t kNoBlock = 0xFFFFFFFFu;
    static constexpr float kNoTotal = 2e10f;
    struct OpenBlock {
        uint32_t begin;
        uint32_t end;
        // Entries that stand and are not pending seeds.
        uint32_t standing;
        uint32_t items[kBlockCapacity];
        // The f of each entry when it was listed: never below the f the list reads for it.
        float keys[kBlockCapacity];
    };

    uint32_t NewBlock();
    void AppendOpen(uint32_t item);
    void InsertOpenAt(OpenPlace place, uint32_t item);
    // Standing entries of block `number` counted anew from its entries, which it is then
    // known to hold.
    void RecountBlock(uint32_t number);
    // An entry that is the withdrawn seed entry of its node: as if not in the list.
    bool IsWithdrawn(uint32_t item) const
    {
        return (item & kSeedEntry) != 0 && m_seedState[item & ~kSeedEntry] == kSeedWithdrawn;
    }
    bool IsPending(uint32_t item) const
    {
        return (item & kSeedEntry) != 0 && m_seedState[item & ~kSeedEntry] == kSeedPending;
    }
    // True when the walk of an insertion ending at the pending seed entry in place (block,
    // slot) might end elsewhere once the seed is settled.
    bool MustSettleBefore(size_t block, uint32_t slot, uint32_t self, float f);

    const std::vector<uint8_t>& m_seedState;
    Seeds& m_seeds;
    std::vector<OpenBlock> m_openBlocks;
    size_t m_openBlocksUsed = 0;
    // Block numbers in list order; those before m_openFirst are used up. Their bounds beside
    // them, read in turn by every insertion.
    std::vector<uint32_t> m_openOrder;
    std::vector<float> m_openBounds;
    size_t m_openFirst = 0;
    // Per node index of the searched area: its f as the list reads it.
    std::vector<float> m_openF;
    // Per node index: the number of the block holding its seed entry (kept through splits),
    // kNoBlock for none.
    std::vector<uint32_t> m_seedBlock;
};
