// The code object cache: the bisection over sorted keys (line, then entry
// name), and an array that keeps every code object it was given however many
// lines arrive, in whatever order.
#include "module/codeCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using calculosVarios::bisectCodeCache;
using calculosVarios::CodeCache;
using calculosVarios::CodeCacheEntry;
using calculosVarios::CodeCacheKey;
using calculosVarios::findCachedCode;
using calculosVarios::insertCachedCode;

const char lookupName[] = "pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios.getDatosEconomicosMedidas";
const char initName[] = "init pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios";

// Without a name the key takes lookupName, so keys made from a line alone differ by line only.
CodeCacheKey at(std::int32_t line, const char* name = lookupName)
{
    return {line, name};
}

// The lines must be given in ascending order: nothing here sorts them, and bisection needs sorted
// entries. The code pointers stay null, as the bisection tests compare keys only.
std::vector<CodeCacheEntry> entriesWithLines(std::initializer_list<std::int32_t> lines)
{
    std::vector<CodeCacheEntry> entries;
    for (std::int32_t line : lines) {
        entries.push_back({nullptr, at(line)});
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
    // A present key gives its own index, an absent one the index where it would go in. Among 5, 9
    // and 12, both 9 and 6 give 1, so the index alone does not tell a hit from a miss; 13 gives 3,
    // one past the end.
    for (Case c : {Case{9, 1}, Case{10, 2}, Case{13, 3}, Case{1, 0}, Case{5, 0}, Case{12, 2},
                   Case{6, 1}}) {
        EXPECT_EQ(bisectCodeCache(entries.data(), 3, at(c.line)), c.expected) << "line " << c.line;
    }
}

TEST(Bisection, SingleEntryAndEvenCounts)
{
    std::vector<CodeCacheEntry> one = entriesWithLines({21});
    EXPECT_EQ(bisectCodeCache(one.data(), 1, at(21)), 0);
    EXPECT_EQ(bisectCodeCache(one.data(), 1, at(20)), 0);
    EXPECT_EQ(bisectCodeCache(one.data(), 1, at(22)), 1);

    std::vector<CodeCacheEntry> four = entriesWithLines({10, 20, 30, 40});
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bisectCodeCache(four.data(), 4, at((i + 1) * 10)), i);
        EXPECT_EQ(bisectCodeCache(four.data(), 4, at((i + 1) * 10 - 5)), i);
    }
    EXPECT_EQ(bisectCodeCache(four.data(), 4, at(45)), 4);
}

TEST(Bisection, OneLineUnderTwoNames)
{
    // "init ..." sorts before "pyx...": the two entries of line 10 side by side.
    std::vector<CodeCacheEntry> entries = {{nullptr, at(1)}, {nullptr, at(10, initName)},
                                           {nullptr, at(10, lookupName)}, {nullptr, at(48)}};
    EXPECT_EQ(bisectCodeCache(entries.data(), 4, at(10, initName)), 1);
    EXPECT_EQ(bisectCodeCache(entries.data(), 4, at(10, lookupName)), 2);
    EXPECT_EQ(bisectCodeCache(entries.data(), 4, at(48)), 3);
}

// Stand-ins for code objects: the cache only counts references to them.
class CodeCacheContents : public ::testing::Test {
protected:
    // Each object starts with one reference of its own, so a count of 2 later means that the cache
    // holds exactly one. The type is null, so no count may fall to zero: there is no deallocator
    // to run.
    void SetUp() override
    {
        objects_.resize(600);
        for (PyObject& object : objects_) {
            object.ob_refcnt = 1;
            object.ob_type = nullptr;
        }
    }
    // Frees only the array. The references in it are not dropped, as the objects belong to
    // objects_.
    void TearDown() override { PyMem_Free(cache_.entries); }

    PyObject* object(std::int32_t i) { return &objects_[static_cast<size_t>(i)]; }

    std::vector<PyObject> objects_;
    CodeCache cache_{0, 0, nullptr};
};

TEST_F(CodeCacheContents, FirstInsertionKeepsItsCode)
{
    // The cache has no array yet, and a lookup must still miss cleanly.
    EXPECT_EQ(findCachedCode(cache_, at(22)), nullptr);
    insertCachedCode(cache_, object(0), at(22));
    EXPECT_EQ(cache_.count, 1);
    EXPECT_EQ(cache_.capacity, 64);
    EXPECT_EQ(object(0)->ob_refcnt, 2);

    EXPECT_EQ(findCachedCode(cache_, at(22)), object(0));
    // A successful lookup hands out a new reference, which the caller owns: the count goes from 2
    // to 3.
    EXPECT_EQ(object(0)->ob_refcnt, 3);
    EXPECT_EQ(findCachedCode(cache_, at(23)), nullptr);
    EXPECT_EQ(findCachedCode(cache_, at(22, initName)), nullptr);
}

TEST_F(CodeCacheContents, EachNameOfALineKeepsItsOwnCode)
{
    insertCachedCode(cache_, object(1), at(10, initName));
    insertCachedCode(cache_, object(2), at(10, lookupName));
    EXPECT_EQ(findCachedCode(cache_, at(10, lookupName)), object(2));
    EXPECT_EQ(findCachedCode(cache_, at(10, initName)), object(1));
}

// Many distinct lines, inserted ascending, descending and scattered, each
// followed by lookups of everything inserted so far: every one is found with
// its own code, past any growth of the array, and each holds one reference
// for the cache.
TEST_F(CodeCacheContents, ManyLinesInEveryOrder)
{
    const std::int32_t count = 300;
    std::vector<std::int32_t> ascending(count);
    std::iota(ascending.begin(), ascending.end(), 1);
    std::vector<std::int32_t> descending(ascending.rbegin(), ascending.rend());
    std::vector<std::int32_t> scattered;
    for (std::int32_t i = 0; i < count; ++i) {
        scattered.push_back((i * 7) % count + 1);  // 7 and 300 share no factor
    }
    for (const std::vector<std::int32_t>& order : {ascending, descending, scattered}) {
        PyMem_Free(cache_.entries);
        cache_ = CodeCache{0, 0, nullptr};
        // The previous order left every inserted object at 2 references; this puts them back to 1
        // for the counts checked below.
        SetUp();
        std::vector<std::int32_t> inserted;
        for (std::int32_t line : order) {
            insertCachedCode(cache_, object(line), at(line));
            inserted.push_back(line);
            // The lookups run after every 37th insertion (37, 74, up to 296) and after the last
            // one, the 300th.
            if (inserted.size() % 37 != 0 && inserted.size() != order.size()) {
                continue;
            }
            for (std::int32_t seen : inserted) {
                PyObject* found = findCachedCode(cache_, at(seen));
                // An assertion that ends the test, since the next statement dereferences the
                // result.
                ASSERT_EQ(found, object(seen)) << "line " << seen;
                // Gives back the reference that the lookup added, so that only the cache's own
                // remains for the final count.
                --found->ob_refcnt;
            }
        }
        ASSERT_EQ(cache_.count, count);
        ASSERT_GE(cache_.capacity, count);
        for (std::int32_t line = 1; line <= count; ++line) {
            EXPECT_EQ(object(line)->ob_refcnt, 2) << "line " << line;
        }
        EXPECT_EQ(findCachedCode(cache_, at(0)), nullptr);
        EXPECT_EQ(findCachedCode(cache_, at(count + 1)), nullptr);
        for (std::int32_t i = 1; i < cache_.count; ++i) {
            // Strictly ascending: the array is sorted, as bisection requires, and no line was
            // entered twice. Lines alone decide the order here, since every key has the same name.
            EXPECT_LT(cache_.entries[i - 1].key.line, cache_.entries[i].key.line);
        }
    }
}

} // namespace
