// The indexed list: seeking, searching, unique adds, insertion, resizing, merging,
// owning deletes and the caller-error guards that keep the sentinel intact.
#include "VCLIBNG/Containers/CursorList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<int> Items(CursorList<int>& list)
{
    std::vector<int> out;
    for (int32_t i = 0; i < static_cast<int32_t>(list.GetCount()); ++i)
        out.push_back(*list.GetAt(i));
    return out;
}

void Fill(CursorList<int>& list, const std::vector<int>& values)
{
    for (int v : values) list.AddTail(v);
}

} // namespace

TEST(CursorListTest, NewListIsEmptyWithInvalidCursor)
{
    CursorList<int*> list;
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(list.CursorInvalid());
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.IndexOf(nullptr, true), -1);
}

// A seek on a list whose cursor is invalid walks from the nearer end.
TEST(CursorListTest, SeekWalksFromNearerEnd)
{
    struct Case {
        uint32_t count;
        int32_t index;
        uint32_t steps;
    };
    const Case cases[] = {
        {5, 2, 2}, // from the head
        {5, 3, 2}, // back from the sentinel
        {5, 4, 1}, // the last item is one step back
        {5, 0, 0}, {1, 0, 0}, {6, 3, 3},
    };
    for (const Case& c : cases) {
        CursorList<int> list;
        for (uint32_t i = 0; i < c.count; ++i) list.AddTail(static_cast<int>(i * 10));
        ASSERT_TRUE(list.CursorInvalid());
        list.SeekIndex(c.index);
        EXPECT_EQ(list.LastSeekSteps(), c.steps) << c.count << " items, index " << c.index;
        EXPECT_FALSE(list.CursorInvalid());
        EXPECT_EQ(list.CursorIndex(), c.index);
        EXPECT_EQ(*list.GetAt(c.index), c.index * 10);
    }
}

// Walking by ascending (or descending) index costs one step per item.
TEST(CursorListTest, OrderedWalkIsLinear)
{
    CursorList<int> list;
    const int n = 10000;
    for (int i = 0; i < n; ++i) list.AddTail(i);

    uint64_t steps = 0;
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(*list.GetAt(i), i);
        steps += list.LastSeekSteps();
    }
    EXPECT_EQ(steps, static_cast<uint64_t>(n - 1));

    steps = 0;
    for (int i = n - 1; i >= 0; --i) {
        ASSERT_EQ(*list.GetAt(i), i);
        steps += list.LastSeekSteps();
    }
    EXPECT_LE(steps, static_cast<uint64_t>(n - 1)); // index 0 is reached from the head
}

// Starting from the cursor must give the same node as a walk from either end, also after
// the list changed (the cursor is then stale and must not be used).
TEST(CursorListTest, SeekFromCursorMatchesReference)
{
    CursorList<int> list;
    std::vector<int> reference;
    for (int i = 0; i < 97; ++i) {
        list.AddTail(i);
        reference.push_back(i);
    }
    uint32_t jump = 1;
    for (int round = 0; round < 500; ++round) {
        jump = jump * 1103515245u + 12345u;
        const int32_t index = static_cast<int32_t>((jump >> 8) % reference.size());
        ASSERT_EQ(*list.GetAt(index), reference[index]) << "round " << round;
        if (round % 37 == 0) {
            // Change the list right in front of the cursor.
            list.InsertAt(1000 + round, index);
            reference.insert(reference.begin() + index, 1000 + round);
            EXPECT_TRUE(list.CursorInvalid());
        }
        if (round % 53 == 0) {
            list.RemoveAt(index);
            reference.erase(reference.begin() + index);
        }
    }
    EXPECT_EQ(Items(list), reference);
}

TEST(CursorListTest, IndexOfBothWays)
{
    int a = 1, p = 2, b = 3, absent = 4;
    CursorList<int*> list;
    list.AddTail(&a);
    list.AddTail(&p);
    list.AddTail(&b);
    list.AddTail(&p);

    struct Case {
        int* value;
        bool fromHead;
        int32_t expected;
    };
    const Case cases[] = {
        {&p, true, 1}, {&p, false, 3},      {&a, false, 0},
        {&b, true, 2}, {&absent, true, -1}, {&absent, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.IndexOf(c.value, c.fromHead), c.expected);
        EXPECT_EQ(list.FoundIndex(), c.expected);
        EXPECT_EQ(list.SearchForward(), c.fromHead);
        EXPECT_EQ(list.SearchValue(), c.value);
        EXPECT_EQ(list.CursorInvalid(), c.expected < 0);
        if (c.expected >= 0) {
            EXPECT_EQ(list.CursorIndex(), c.expected);
            // The cursor sits on the found node: seeking there costs nothing.
            list.SeekIndex(c.expected);
            EXPECT_EQ(list.LastSeekSteps(), 0u);
        }
    }
}

TEST(CursorListTest, UniqueAddsKeepOneNode)
{
    int p = 7, q = 8;
    CursorList<int*> list;
    list.AddTailUnique(&p);
    list.AddTailUnique(&p);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_FALSE(list.CursorInvalid());
    EXPECT_EQ(list.CursorIndex(), 0);

    list.AddHeadUnique(&q);
    list.AddHeadUnique(&q);
    list.AddHeadUnique(&p);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(*list.GetAt(0), &q);
    EXPECT_EQ(*list.GetAt(1), &p);
    // The last call found p at index 1 and left the cursor there.
    list.AddTailUnique(&p);
    EXPECT_EQ(list.CursorIndex(), 1);
}

TEST(CursorListTest, InsertionPositions)
{
    struct Case {
        std::vector<int> start;
        int value;
        int32_t index;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{}, 9, 0, {9}},           // at count on an empty list appends
        {{1, 2}, 9, 0, {9, 1, 2}}, // before the first
        {{1, 2}, 9, 1, {1, 9, 2}},
        {{1, 2}, 9, 2, {1, 2, 9}}, // at count appends
        {{1, 2, 3, 4, 5}, 9, 4, {1, 2, 3, 4, 9, 5}},
    };
    for (const Case& c : cases) {
        CursorList<int> a, b;
        Fill(a, c.start);
        Fill(b, c.start);
        a.InsertAt(c.value, c.index);
        b.InsertBefore(c.value, c.index);
        EXPECT_EQ(Items(a), c.expected);
        EXPECT_EQ(Items(b), c.expected);
    }

    CursorList<int> ends;
    ends.PushBack(2);
    ends.PushFront(1);
    ends.AddHead(0);
    ends.AddTail(3);
    EXPECT_EQ(Items(ends), (std::vector<int>{0, 1, 2, 3}));
}

TEST(CursorListTest, RemovalAndResize)
{
    CursorList<int> list;
    Fill(list, {1, 2, 3, 4, 5});
    list.RemoveAt(4);
    list.RemoveAt(0);
    list.RemoveHead();
    EXPECT_EQ(Items(list), (std::vector<int>{3, 4}));

    struct Case {
        std::vector<int> start;
        uint32_t size;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, 2, {1, 2}}, {{1, 2}, 4, {1, 2, 0, 0}},
        {{1, 2}, 2, {1, 2}},          {{1, 2}, 0, {}},
        {{}, 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CursorList<int> r;
        Fill(r, c.start);
        r.Resize(c.size);
        EXPECT_EQ(r.GetCount(), c.size);
        EXPECT_EQ(Items(r), c.expected);
    }
}

TEST(CursorListTest, MergeUniqueKeepsOrder)
{
    CursorList<int> into, from;
    Fill(into, {2, 4});    // B, D
    Fill(from, {1, 2, 3}); // A, B, C
    into.MergeUnique(from);
    EXPECT_TRUE(into.CursorInvalid());
    EXPECT_EQ(Items(into), (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(Items(from), (std::vector<int>{1, 2, 3}));

    // Duplicates inside the other list are appended once; merging a list into itself is a no-op.
    CursorList<int> dup;
    Fill(dup, {5, 5, 6});
    CursorList<int> target;
    target.MergeUnique(dup);
    EXPECT_EQ(Items(target), (std::vector<int>{5, 6}));
    target.MergeUnique(target);
    EXPECT_EQ(Items(target), (std::vector<int>{5, 6}));
}

// Records are copied whole into the nodes.
TEST(CursorListTest, RecordsAreCopied)
{
    struct Location16 {
        float x, y;
        uint32_t area;
        uint16_t layer, pad;
    };
    struct Event44 {
        uint8_t bytes[44];
    };
    static_assert(sizeof(Location16) == 16 && sizeof(Event44) == 44);

    CursorList<Location16> places;
    Location16 l{1.5f, -2.0f, 77, 3, 0};
    places.AddTail(l);
    l.x = 9.0f;
    places.AddTail(l);
    EXPECT_EQ(places.GetAt(0)->x, 1.5f);
    EXPECT_EQ(places.GetAt(0)->area, 77u);
    EXPECT_EQ(places.GetAt(1)->x, 9.0f);

    CursorList<Event44> events;
    Event44 e{};
    for (int i = 0; i < 44; ++i) e.bytes[i] = static_cast<uint8_t>(i + 1);
    events.AddTail(e);
    std::memset(&e, 0, sizeof e);
    EXPECT_EQ(events.GetAt(0)->bytes[0], 1);
    EXPECT_EQ(events.GetAt(0)->bytes[43], 44);
}

namespace {

struct Tracked {
    static std::vector<int>* log;
    explicit Tracked(int id) : id(id) {}
    virtual ~Tracked() { log->push_back(id); }
    int id;
};
std::vector<int>* Tracked::log = nullptr;

struct TrackedChild : Tracked {
    explicit TrackedChild(int id, int* extra) : Tracked(id), extra(extra) {}
    ~TrackedChild() override { ++*extra; }
    int* extra;
};

} // namespace

TEST(CursorListTest, OwningDeletesRunEachDestructorOnce)
{
    std::vector<int> log;
    Tracked::log = &log;
    int childDestroyed = 0;

    CursorList<Tracked*> owned;
    owned.AddTail(new Tracked(1));
    owned.AddTail(nullptr); // empty items are skipped
    owned.AddTail(new TrackedChild(2, &childDestroyed));
    owned.AddTail(new Tracked(3));
    owned.DeleteAll();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(childDestroyed, 1);
    EXPECT_EQ(owned.GetCount(), 0u);
    EXPECT_TRUE(owned.CursorInvalid());

    log.clear();
    CursorList<Tracked*> payloads;
    payloads.AddTail(new Tracked(4));
    payloads.AddTail(new Tracked(5));
    payloads.DeleteAllPayloads();
    EXPECT_EQ(log, (std::vector<int>{4, 5}));
    EXPECT_EQ(payloads.GetCount(), 0u);

    log.clear();
    {
        CursorList<Tracked*> doomed;
        doomed.AddTail(new Tracked(6));
        doomed.DestroyOwning();
        EXPECT_EQ(doomed.GetCount(), 0u);
    } // the real destructor then finds nothing left to free
    EXPECT_EQ(log, (std::vector<int>{6}));

    // A plain list of pointers never deletes its pointees.
    log.clear();
    Tracked kept(7);
    {
        CursorList<Tracked*> borrowed;
        borrowed.AddTail(&kept);
    }
    EXPECT_TRUE(log.empty());
}

// Out-of-range indexes and removal from an empty list are caller errors: debug builds stop
// on an assertion, release builds leave the list as it was.
TEST(CursorListDeathTest, CallerErrorsNeverCorruptTheList)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CursorList<int> list;
    Fill(list, {1, 2, 3});

    EXPECT_DEBUG_DEATH(list.SeekIndex(3), "out of range");
    EXPECT_DEBUG_DEATH(list.SeekIndex(-1), "out of range");
    EXPECT_DEBUG_DEATH(list.RemoveAt(3), "out of range");
    EXPECT_DEBUG_DEATH(list.InsertAt(9, 4), "out of range");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(list.GetAt(7), nullptr), "out of range");

    CursorList<int> empty;
    EXPECT_DEBUG_DEATH(empty.RemoveHead(), "empty");
    EXPECT_DEBUG_DEATH(empty.RemoveAt(0), "out of range");
    EXPECT_EQ(empty.GetCount(), 0u);
    empty.AddTail(5);
    EXPECT_EQ(Items(empty), (std::vector<int>{5}));

#ifdef NDEBUG
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 9}));
#else
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3}));
#endif
}

// Copies own their nodes; moves hand the nodes over and leave the source empty but usable.
TEST(CursorListTest, CopyAndMove)
{
    CursorList<int> source;
    Fill(source, {1, 2, 3});
    source.SeekIndex(2);

    CursorList<int> copy(source);
    EXPECT_TRUE(copy.CursorInvalid());
    *copy.GetAt(0) = 10;
    EXPECT_EQ(Items(copy), (std::vector<int>{10, 2, 3}));
    EXPECT_EQ(Items(source), (std::vector<int>{1, 2, 3}));

    CursorList<int> assigned;
    Fill(assigned, {7});
    assigned = copy;
    EXPECT_EQ(Items(assigned), (std::vector<int>{10, 2, 3}));
    assigned = assigned;
    EXPECT_EQ(assigned.GetCount(), 3u);

    CursorList<int> moved(std::move(source));
    EXPECT_EQ(Items(moved), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(source.GetCount(), 0u);
    EXPECT_TRUE(source.CursorInvalid());
    source.AddTail(4);
    EXPECT_EQ(Items(source), (std::vector<int>{4}));

    copy = std::move(moved);
    EXPECT_EQ(Items(copy), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(moved.GetCount(), 0u);
    copy.RemoveAt(1);
    copy.AddHead(0);
    EXPECT_EQ(Items(copy), (std::vector<int>{0, 1, 3}));

    CursorList<int> emptied;
    CursorList<int> fromEmpty(std::move(emptied));
    EXPECT_EQ(fromEmpty.GetCount(), 0u);
    fromEmpty.AddTail(1);
    EXPECT_EQ(Items(fromEmpty), (std::vector<int>{1}));
}

// Every insertion and removal sets the changed flag; reading, seeking, searching and removing
// from an empty list do not.
TEST(CursorListTest, ChangesSetTheChangedFlag)
{
    struct Case {
        const char* name;
        std::function<void(CursorList<int>&)> operation;
        bool changes;
    } cases[] = {
        {"add tail", [](CursorList<int>& l) { l.AddTail(9); }, true},
        {"add head", [](CursorList<int>& l) { l.AddHead(9); }, true},
        {"insert", [](CursorList<int>& l) { l.InsertAt(9, 1); }, true},
        {"unique add of a new item", [](CursorList<int>& l) { l.AddTailUnique(9); }, true},
        {"unique add of a listed item", [](CursorList<int>& l) { l.AddTailUnique(2); }, false},
        {"remove at", [](CursorList<int>& l) { l.RemoveAt(0); }, true},
        {"remove head", [](CursorList<int>& l) { l.RemoveHead(); }, true},
        {"remove all", [](CursorList<int>& l) { l.RemoveAll(); }, true},
        {"resize smaller", [](CursorList<int>& l) { l.Resize(1); }, true},
        {"resize to its count", [](CursorList<int>& l) { l.Resize(3); }, false},
        {"seek and search",
         [](CursorList<int>& l) {
             l.SeekIndex(2);
             l.IndexOf(3, false);
         },
         false},
        {"moved out", [](CursorList<int>& l) { CursorList<int> taken(std::move(l)); }, true},
    };
    for (const Case& c : cases) {
        CursorList<int> list;
        Fill(list, {1, 2, 3});
        EXPECT_TRUE(list.IsChanged());
        list.ClearChanged();
        c.operation(list);
        EXPECT_EQ(list.IsChanged(), c.changes) << c.name;
    }
    CursorList<int> empty;
    empty.RemoveAll();
    EXPECT_FALSE(empty.IsChanged()) << "nothing to remove";
}
