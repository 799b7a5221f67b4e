// The code objects behind the module's traceback entries, one per source line.
#pragma once

#include "module/ref.h"

#include <cstdint>

namespace calculosVarios {

struct CodeCacheEntry {
    PyObject* code;  // owned by the cache
    std::int32_t line;
};

// Entries in use are sorted by line, no line twice.  The array comes from the
// interpreter's allocator, grows by a fixed step and is never released.
struct CodeCache {
    std::int32_t count;
    std::int32_t capacity;
    CodeCacheEntry* entries;
};

constexpr std::int32_t codeCacheGrowth = 64;

// Position of `line` among `count` (at least 1) sorted entries, or where it
// would keep them sorted: 0 to count.
std::int32_t bisectCodeCache(const CodeCacheEntry* entries, std::int32_t count, std::int32_t line);

// A new reference to the code object cached for `line`, or nullptr.
PyObject* findCachedCode(const CodeCache& cache, std::int32_t line);

// Keeps `code` for `line`, which the cache must not hold yet.  When the array
// cannot be allocated or grown the cache stays as it was and nothing is
// reported: the caller's entry goes on with its own reference.
void insertCachedCode(CodeCache& cache, PyObject* code, std::int32_t line);

} // namespace calculosVarios
