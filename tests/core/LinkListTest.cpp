#include "reader/LinkList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

TEST(LinkList, KeepsEachExactValueOnceInFirstOccurrenceOrder)
{
    LinkList list;
    EXPECT_TRUE(list.IsEmpty());
    for (const char* value : {"b", "a", "b", "A", "a", "", ""}) {
        list.AddIfAbsent(value);
    }
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"b", "a", "A", ""}));
    EXPECT_EQ(list.Size(), 4u);
    EXPECT_EQ(list[2], "A");
    EXPECT_EQ(list.IndexOf("a"), 1);
    EXPECT_EQ(list.IndexOf(""), 3);
    EXPECT_EQ(list.IndexOf("c"), -1);
    EXPECT_FALSE(list.AddIfAbsent("A"));
    EXPECT_TRUE(list.AddIfAbsent("c"));
    std::vector<std::string> walked(list.begin(), list.end());
    EXPECT_EQ(walked, (std::vector<std::string>{"b", "a", "A", "", "c"}));
}

TEST(LinkList, ManyValuesStayUniqueAndFindable)
{
    LinkList list;
    for (int i = 0; i < 200'000; ++i) {
        // Every second value repeats one seen before.
        const int n = i % 2 == 0 ? i / 2 : (i * 7919) % (i / 2 + 1);
        list.AddIfAbsent("http://server/page" + std::to_string(n) + ".html");
    }
    ASSERT_EQ(list.Size(), 100'000u);
    for (int n : {0, 1, 4'242, 99'999}) {
        const std::string value = "http://server/page" + std::to_string(n) + ".html";
        ASSERT_NE(list.IndexOf(value), -1) << value;
        EXPECT_EQ(list[static_cast<std::size_t>(list.IndexOf(value))], value);
    }
    EXPECT_EQ(list.IndexOf("http://server/page100000.html"), -1);
}

TEST(LinkList, CopiesAreIndependent)
{
    LinkList list;
    list.AddIfAbsent("x");
    LinkList copy = list;
    copy.AddIfAbsent("y");
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(copy.IndexOf("y"), 1);
    EXPECT_EQ(list.IndexOf("y"), -1);
}

} // namespace
} // namespace quorvane
