// The code object cache: the bisection over sorted line keys, and an array
// that starts at 64 entries and grows by 64.
#include "module/codeCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using calculosVarios::bisectCodeCache;
using calculosVarios::CodeCache;
using calculosVarios::CodeCacheEntry;
using calculosVarios::codeCacheGrowth;
using calculosVarios::findCachedCode;
using calculosVarios::insertCachedCode;

std::vector<CodeCacheEntry> entriesWithLines(std::initializer_list<std::int32_t> lines)
{
    std::vector<CodeCacheEntry> entries;
    for (std::int32_t line : lines) {
        entries.push_back({nullptr, line});
    }
    return entries;
}

TEST(Bisection, FindsPresentKeysAndInsertionPoints)
{
    struct Case {
        std::int32_t line;
        std::int32_t expected;
    };
    std::vector<CodeCacheEntry> entries = entriesWithLines({5, 9, 12});
    for (Case c : {Case{9, 1}, Case{10, 2}, Case{13, 3}, Case{1, 0}, Case{5, 0}, Case{12, 2},
                   Case{6, 1}}) {
        EXPECT_EQ(bisectCodeCache(entries.data(), 3, c.line), c.expected) << "line " << c.line;
    }
}

TEST(Bisection, SingleEntryAndEvenCounts)
{
    std::vector<CodeCacheEntry> one = entriesWithLines({21});
    EXPECT_EQ(bisectCodeCache(one.data(), 1, 21), 0);
    EXPECT_EQ(bisectCodeCache(one.data(), 1, 20), 0);
    EXPECT_EQ(bisectCodeCache(one.data(), 1, 22), 1);

    std::vector<CodeCacheEntry> four = entriesWithLines({10, 20, 30, 40});
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bisectCodeCache(four.data(), 4, (i + 1) * 10), i);
        EXPECT_EQ(bisectCodeCache(four.data(), 4, (i + 1) * 10 - 5), i);
    }
    EXPECT_EQ(bisectCodeCache(four.data(), 4, 45), 4);
}

// Stand-ins for code objects: the cache only counts references to them.
class CodeCacheGrowth : public ::testing::Test {
protected:
    void SetUp() override
    {
        objects_.resize(200);
        for (PyObject& object : objects_) {
            object.ob_refcnt = 1;
            object.ob_type = nullptr;
        }
    }
    PyObject* object(std::int32_t i) { return &objects_[static_cast<size_t>(i)]; }

    std::vector<PyObject> objects_;
};

TEST_F(CodeCacheGrowth, FirstInsertionAllocatesOneStep)
{
    CodeCache cache{0, 0, nullptr};
    EXPECT_EQ(findCachedCode(cache, 22), nullptr);
    insertCachedCode(cache, object(0), 22);
    EXPECT_EQ(cache.count, 1);
    EXPECT_EQ(cache.capacity, codeCacheGrowth);
    EXPECT_EQ(object(0)->ob_refcnt, 2);

    PyObject* found = findCachedCode(cache, 22);
    EXPECT_EQ(found, object(0));
    EXPECT_EQ(object(0)->ob_refcnt, 3);
    EXPECT_EQ(findCachedCode(cache, 23), nullptr);
    PyMem_Free(cache.entries);
}

TEST_F(CodeCacheGrowth, GrowsBySixtyFourAndStaysSorted)
{
    CodeCache cache{0, 0, nullptr};
    // Lines in a scattered order: 7 * i mod 131 visits 0..130 once each.
    for (std::int32_t i = 0; i < 131; ++i) {
        std::int32_t line = (i * 7) % 131 + 1;
        insertCachedCode(cache, object(line), line);
        std::int32_t expectedCapacity = ((i + 1 + codeCacheGrowth - 1) / codeCacheGrowth)
            * codeCacheGrowth;
        ASSERT_EQ(cache.capacity, expectedCapacity) << "after " << i + 1 << " insertions";
    }
    ASSERT_EQ(cache.count, 131);
    EXPECT_EQ(cache.capacity, 3 * codeCacheGrowth);
    for (std::int32_t i = 0; i < cache.count; ++i) {
        EXPECT_EQ(cache.entries[i].line, i + 1);
        EXPECT_EQ(cache.entries[i].code, object(i + 1));
    }
    for (std::int32_t line = 1; line <= 131; ++line) {
        EXPECT_EQ(findCachedCode(cache, line), object(line));
    }
    PyMem_Free(cache.entries);
}

} // namespace
