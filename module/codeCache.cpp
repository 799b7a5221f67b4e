#include "module/codeCache.h"

#include <cstring>

namespace calculosVarios {

std::int32_t bisectCodeCache(const CodeCacheEntry* entries, std::int32_t count, std::int32_t line)
{
    std::int32_t end = count - 1;
    if (line > entries[end].line) {
        return count;
    }
    std::int32_t start = 0;
    std::int32_t mid = 0;
    while (start < end) {
        mid = start + (end - start) / 2;
        if (line < entries[mid].line) {
            end = mid;
        } else if (line > entries[mid].line) {
            start = mid + 1;
        } else {
            return mid;
        }
    }
    return line <= entries[mid].line ? mid : mid + 1;
}

PyObject* findCachedCode(const CodeCache& cache, std::int32_t line)
{
    if (cache.entries == nullptr) {
        return nullptr;
    }
    std::int32_t at = bisectCodeCache(cache.entries, cache.count, line);
    if (at >= cache.count || cache.entries[at].line != line) {
        return nullptr;
    }
    PyObject* code = cache.entries[at].code;
    Py_INCREF(code);
    return code;
}

void insertCachedCode(CodeCache& cache, PyObject* code, std::int32_t line)
{
    if (cache.entries == nullptr) {
        void* entries = PyMem_Malloc(codeCacheGrowth * sizeof(CodeCacheEntry));
        if (entries == nullptr) {
            return;
        }
        cache.entries = static_cast<CodeCacheEntry*>(entries);
        cache.entries[0].code = code;
        cache.entries[0].line = line;
        cache.count = 1;
        cache.capacity = codeCacheGrowth;
        Py_INCREF(code);
        return;
    }
    std::int32_t at = bisectCodeCache(cache.entries, cache.count, line);
    if (cache.count == cache.capacity) {
        std::int32_t capacity = cache.capacity + codeCacheGrowth;
        void* entries = PyMem_Realloc(cache.entries, capacity * sizeof(CodeCacheEntry));
        if (entries == nullptr) {
            return;
        }
        cache.entries = static_cast<CodeCacheEntry*>(entries);
        cache.capacity = capacity;
    }
    std::memmove(&cache.entries[at + 1], &cache.entries[at],
                 (cache.count - at) * sizeof(CodeCacheEntry));
    cache.entries[at].code = code;
    cache.entries[at].line = line;
    ++cache.count;
    Py_INCREF(code);
}

} // namespace calculosVarios
