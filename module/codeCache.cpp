/*
 * Keeps code objects in a sorted array and finds them by bisection. Lookup and insertion both take
 * their position from the same search, which reads the last entry first and so needs one to exist.
 * Each therefore handles the unallocated array beforehand; the first insertion allocates it and
 * fills entry 0 together.
 */
#include "module/codeCache.h"

#include <cstring>

namespace calculosVarios {
namespace {

// Below zero when `a` sorts before `b`, zero when they are the same key.
int compareKeys(CodeCacheKey a, CodeCacheKey b)
{
    if (a.line != b.line) {
        return a.line < b.line ? -1 : 1;
    }
    return std::strcmp(a.entryName, b.entryName);
}

} // namespace

std::int32_t bisectCodeCache(const CodeCacheEntry* entries, std::int32_t count, CodeCacheKey key)
{
    std::int32_t end = count - 1;
    if (compareKeys(key, entries[end].key) > 0) {
        return count;
    }
    std::int32_t start = 0;
    std::int32_t mid = 0;
    while (start < end) {
        mid = start + (end - start) / 2;
        int order = compareKeys(key, entries[mid].key);
        if (order < 0) {
            end = mid;
        } else if (order > 0) {
            start = mid + 1;
        } else {
            return mid;
        }
    }
    return compareKeys(key, entries[mid].key) <= 0 ? mid : mid + 1;
}

PyObject* findCachedCode(const CodeCache& cache, CodeCacheKey key)
{
    if (cache.entries == nullptr) {
        return nullptr;
    }
    std::int32_t at = bisectCodeCache(cache.entries, cache.count, key);
    // The position may be only where the key would go, so the entry there is compared, and at
    // `count` there is none to read.
    if (at >= cache.count || compareKeys(cache.entries[at].key, key) != 0) {
        return nullptr;
    }
    PyObject* code = cache.entries[at].code;
    Py_INCREF(code);
    return code;
}

void insertCachedCode(CodeCache& cache, PyObject* code, CodeCacheKey key)
{
    if (cache.entries == nullptr) {
        void* entries = PyMem_Malloc(codeCacheGrowth * sizeof(CodeCacheEntry));
        if (entries == nullptr) {
            return;
        }
        cache.entries = static_cast<CodeCacheEntry*>(entries);
        cache.entries[0].code = code;
        cache.entries[0].key = key;
        cache.count = 1;
        cache.capacity = codeCacheGrowth;
        Py_INCREF(code);
        return;
    }
    std::int32_t at = bisectCodeCache(cache.entries, cache.count, key);
    if (cache.count == cache.capacity) {
        std::int32_t capacity = cache.capacity + codeCacheGrowth;
        void* entries = PyMem_Realloc(cache.entries, capacity * sizeof(CodeCacheEntry));
        // A failed realloc leaves the old block valid, so the cache still holds its entries.
        if (entries == nullptr) {
            return;
        }
        cache.entries = static_cast<CodeCacheEntry*>(entries);
        cache.capacity = capacity;
    }
    std::memmove(&cache.entries[at + 1], &cache.entries[at],
                 (cache.count - at) * sizeof(CodeCacheEntry));
    cache.entries[at].code = code;
    // Only the pointer to the entry name is stored, so the text must live as long as the cache.
    cache.entries[at].key = key;
    ++cache.count;
    Py_INCREF(code);
}

} // namespace calculosVarios
