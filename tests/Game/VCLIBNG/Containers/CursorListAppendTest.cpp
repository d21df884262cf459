// Appending every item of one list to another: order kept, the source untouched, and a list
// appended to itself doubled exactly once.
#include <gtest/gtest.h>

#include <vector>

#include "Containers/CursorList.h"

namespace {

std::vector<int> Items(CursorList<int>& list)
{
    std::vector<int> out;
    for (uint32_t i = 0; i < list.GetCount(); ++i) out.push_back(*list.GetAt(int32_t(i)));
    return out;
}

TEST(CursorListAppendTest, AppendsCopiesInOrder)
{
    CursorList<int> target, source, empty;
    target.AddTail(1);
    source.AddTail(2);
    source.AddTail(3);
    target.AppendAllFrom(source);
    target.AppendAllFrom(empty);
    EXPECT_EQ(Items(target), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Items(source), (std::vector<int>{2, 3}));
    target.AppendAllFrom(target);
    EXPECT_EQ(Items(target), (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

} // namespace
