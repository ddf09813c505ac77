/*
 * Checks that LinkList keeps each distinct exact string once, in the order it was first added, and
 * can be searched, indexed, walked, copied and moved. It also checks that TextArena's stored
 * pointers keep reading back their text through later growth and a move of the arena.
 */
#include "reader/LinkList.h"

#include "reader/TextArena.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

TEST(LinkList, KeepsEachExactValueOnceInFirstOccurrenceOrder)
{
    LinkList list;
    EXPECT_TRUE(list.IsEmpty());
    // Repeats of "b", "a" and "" are dropped, while "A" stays because values are compared case by
    // case, and the empty string counts as a value.
    for (const char* value : {"b", "a", "b", "A", "a", "", ""}) {
        list.AddIfAbsent(value);
    }
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"b", "a", "A", ""}));
    EXPECT_EQ(list.Size(), 4u);
    EXPECT_EQ(list[2], "A");
    EXPECT_EQ(list.IndexOf("a"), 1);
    EXPECT_EQ(list.IndexOf(""), 3);
    EXPECT_EQ(list.IndexOf("c"), -1);
    // AddIfAbsent reports false when the value is already there and true when it appends it.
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
    // The largest n ever made is 99'999.
    EXPECT_EQ(list.IndexOf("http://server/page100000.html"), -1);
}

TEST(LinkList, CopiesAreIndependentAndMovesKeepTheEntries)
{
    LinkList list;
    list.AddIfAbsent("x");
    LinkList copy = list;
    copy.AddIfAbsent("y");
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(copy.IndexOf("y"), 1);
    EXPECT_EQ(list.IndexOf("y"), -1);

    LinkList assigned;
    assigned.AddIfAbsent("z");
    assigned = copy;
    // Emptying the source after assignment shows that assigned holds its own entries.
    copy = LinkList();
    EXPECT_EQ(assigned.Entries(), (std::vector<std::string>{"x", "y"}));

    LinkList moved = std::move(assigned);
    EXPECT_EQ(moved.Entries(), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(moved.AddIfAbsent("w"));
    // A moved list still finds and appends values, so its lookup state moved with it.
    EXPECT_EQ(moved.IndexOf("w"), 2);
}

TEST(TextArena, StoredTextsStayPutThroughGrowthAndMoves)
{
    TextArena arena;
    std::vector<std::string> texts;
    std::vector<const char*> stored;
    for (int i = 0; i < 20'000; ++i) {
        // Mostly short texts, now and then one larger than any block.
        texts.push_back(i % 5'000 == 4'999
                            ? std::string(3'000'000, static_cast<char>('a' + i % 26))
                            : "http://server/" + std::string(static_cast<std::size_t>(i % 90), 'p') +
                                  std::to_string(i));
        stored.push_back(arena.Store(texts.back()));
    }
    TextArena moved = std::move(arena);
    // The moved-from arena still accepts new texts.
    EXPECT_EQ(TextArena::TextAt(arena.Store("after the move")), "after the move");
    EXPECT_EQ(TextArena::TextAt(moved.Store("")), "");
    // Pointers taken before the move still read the same text.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(TextArena::TextAt(stored[i]), texts[i]) << i;
    }
}

} // namespace
} // namespace quorvane
