// The code objects behind the module's traceback entries, one per source
// line and entry name.
#pragma once

#include "module/ref.h"

#include <cstdint>

namespace calculosVarios {

// A line alone does not name an entry: line 10 is reported both by a failed
// initialisation and by the binding of getDatosEconomicosMedidas, each under
// its own name.
struct CodeCacheKey {
    std::int32_t line;
    const char* entryName;
};

struct CodeCacheEntry {
    PyObject* code;  // owned by the cache
    CodeCacheKey key;
};

// Entries in use are sorted by line, then entry name, no key twice.  The array
// comes from the interpreter's allocator, grows by a fixed step and is never
// released.
struct CodeCache {
    std::int32_t count;
    std::int32_t capacity;
    CodeCacheEntry* entries;
};

constexpr std::int32_t codeCacheGrowth = 64;

// Position of `key` among `count` (at least 1) sorted entries, or where it
// would keep them sorted: 0 to count.
std::int32_t bisectCodeCache(const CodeCacheEntry* entries, std::int32_t count, CodeCacheKey key);

// A new reference to the code object cached for `key`, or nullptr.
PyObject* findCachedCode(const CodeCache& cache, CodeCacheKey key);

// Keeps `code` for `key`, which the cache must not hold yet.  When the array
// cannot be allocated or grown the cache stays as it was and nothing is
// reported: the caller's entry goes on with its own reference.
void insertCachedCode(CodeCache& cache, PyObject* code, CodeCacheKey key);

} // namespace calculosVarios
