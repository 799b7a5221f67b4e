/* Allocation failures for child interpreters: preloaded with LD_PRELOAD (on
 * its own or beside the fault shim), it stands in front of the interpreter's
 * allocators and of the C library's, and makes one allocation fail once it
 * is armed.  On Windows, where nothing is preloaded, the child loads it and
 * calls cvPreload(path of the module) before it imports the module: see the
 * end of this file for what it stands in front of there.  A child reaches it
 * through ctypes.PyDLL:
 *
 *     shim.cvAllocFailCall(n, function, args, kwargs, fresh)
 *     shim.cvAllocFailCallNamed(allocator, k, function, args, kwargs, fresh)
 *
 * call function(*args, **kwargs) with the n-th allocation made during the
 * call failing (n = 0: none fails), or with the k-th call of the allocator
 * of that name failing; cvAllocFailFired() tells afterwards whether the call
 * got that far.  Counting starts right before the call and stops right after
 * it, so only the call's own allocations count: the module's and those of
 * the interpreter code that it runs.  With fresh, the function gets a copy of
 * kwargs that nothing else holds, as the interpreter hands over the keywords
 * of a call that spells them out.
 *
 * Counted: PyObject_Malloc, PyObject_Realloc, PyMem_Malloc, PyMem_Realloc
 * (the exported functions, which the interpreter's own code reaches through
 * its PLT too, as its PyObject_MALLOC macro names PyObject_Malloc), and
 * malloc, realloc and calloc, which its PyMem_MALLOC and PyMem_REALLOC
 * macros call directly (list and dict tables, large objects, conversion
 * buffers).  A debug interpreter's headers give the object allocator other
 * names (_PyObject_DebugMalloc and friends, which add guard bytes around each
 * block, and which PyMem_MALLOC names too): each function here carries the
 * name the headers give and forwards to the interpreter's function of that
 * same name; the plain allocators that the debug ones call underneath are
 * stood in front of as well.  cvAllocFailAllocators() lists the names.
 *
 * By count, an allocation made from inside one of these (PyObject_Malloc
 * taking a new arena from malloc, the debug allocator taking its block from
 * the plain one) is part of the outer one and not counted again; by name,
 * every call of the allocator counts, nested or not.  The failing call
 * returns NULL and sets no error, as the real allocator does when memory
 * runs out; a failed realloc leaves the old block as it was.
 *
 * The interpreter makes floats from a free list and allocates only when the
 * list is empty: before each call the list is emptied (the floats taken are
 * held until the call returns), so that the first float the call makes is
 * an allocation that can fail.
 *
 * When a sanitizer runtime is preloaded first, its malloc stands in front of
 * ours, and only the interpreter's own allocators are counted.
 *
 * Python 3 routes every allocation of its own and of the module's through
 * the allocator tables of its three domains (raw, mem, object), which
 * PyMem_SetAllocator lets a library wrap: there the shim wraps the tables,
 * on every system, instead of standing in front of exported names, and
 * counts each domain's functions under their public names (PyMem_RawMalloc,
 * PyMem_Malloc, PyObject_Malloc and their calloc and realloc), beside the C
 * library's (on Windows, the module's calls of them).  A wrapped table is
 * installed before the first call and stays: unarmed, it only forwards.
 */
#define _GNU_SOURCE
#if defined(_WIN64) && !defined(MS_WIN64)
/* The Windows pyconfig.h sets it only under MSVC: without it GCC would get a
 * 4-byte Py_ssize_t. */
#define MS_WIN64
#endif
#include <Python.h>

#include <stddef.h>
#include <string.h>

#ifdef _WIN32
#include "importTable.h"
#define EXPORTED __declspec(dllexport)
#define CALLER() RETURN_ADDRESS()
/* This library's own C library: nothing stands in front of its calls. */
#define plainRealloc realloc
#else
#include <dlfcn.h>
#include <execinfo.h>
#define EXPORTED
#define CALLER() __builtin_return_address(0)
extern void* __libc_malloc(size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_calloc(size_t count, size_t size);
#define plainRealloc __libc_realloc
#endif

/* The calls under test run on one thread with the interpreter's lock held,
 * and the tests start no other threads: plain globals do. */
static long countdown;         /* allocations left before the failing one; 0: not armed */
static const char* namedFault; /* by name: the allocator whose call fails */
static int fired;              /* the armed allocation has failed */
static int depth;              /* inside one of the allocators below */
static int spared;             /* inside code whose allocations never fail, see below */
static unsigned long madeEver; /* allocations of any kind, nested or not, armed or not */
static const char* failedFunction = "";
static void* failedCaller;

#if PY_MAJOR_VERSION >= 3 && !defined(_WIN32)
/* A wrapped table's function is called from the interpreter's public one,
 * and the C library's allocators from the interpreter's raw ones: the
 * caller worth naming is further up.  The stack of the failed allocation,
 * for messages. */
#define STACK_KEPT 12
static void* failedStack[STACK_KEPT];
static int failedStackDepth;
#define recordFailedStack() (failedStackDepth = backtrace(failedStack, STACK_KEPT))
#define forgetFailedStack() (failedStackDepth = 0)
#else
#define recordFailedStack() ((void)0)
#define forgetFailedStack() ((void)0)
#endif

/* True when this allocation is the one to fail. */
static int failsNow(const char* function, void* caller)
{
    ++madeEver;
    if (countdown == 0 || spared > 0) {
        return 0;
    }
    if (namedFault != NULL) {
        if (strcmp(namedFault, function) != 0) {
            return 0;
        }
    } else if (depth > 0) {
        return 0;
    }
    if (--countdown > 0) {
        return 0;
    }
    fired = 1;
    failedFunction = function;
    failedCaller = caller;
    recordFailedStack();
    return 1;
}

/* Floats taken from the interpreter's free list, held during a call. */
static PyObject** heldFloats;
static size_t heldCount;
static size_t heldCapacity;
static size_t floatsPerBlock; /* 0 until measured */
static int floatBlocksUnseen;
/* More than any free list that a sweep leaves behind. */
#define FLOATS_TAKEN_AT_MOST (1L << 18)

static int holdNewFloat(void)
{
    PyObject* number;
    if (heldCount == heldCapacity) {
        size_t capacity = heldCapacity ? 2 * heldCapacity : 256;
        PyObject** grown = plainRealloc(heldFloats, capacity * sizeof *grown);
        if (grown == NULL) {
            return -1;
        }
        heldFloats = grown;
        heldCapacity = capacity;
    }
    number = PyFloat_FromDouble(0.5);
    if (number == NULL) {
        return -1;
    }
    heldFloats[heldCount++] = number;
    return 0;
}

/* Takes floats until the interpreter allocates a new block for them: the
 * list then holds the rest of that block.  The number of floats taken. */
static long takeUpToNewBlock(void)
{
    long taken = 0;
    unsigned long before = madeEver;
    while (madeEver == before) {
        if (taken == FLOATS_TAKEN_AT_MOST) {
            return 0;
        }
        if (holdNewFloat() < 0) {
            return -1;
        }
        ++taken;
    }
    return taken;
}

/* Leaves the float free list empty.  Where the interpreter's blocks are not
 * seen (a sanitizer's malloc in front of ours), it is left as it is. */
static int emptyFloatFreeList(void)
{
    size_t i;
    long taken;
    if (floatBlocksUnseen) {
        return 0;
    }
    taken = takeUpToNewBlock();
    if (taken <= 0) {
        floatBlocksUnseen = taken == 0;
        return taken;
    }
    if (floatsPerBlock == 0) {
        /* From one new block to the next: the floats a block holds. */
        long perBlock = takeUpToNewBlock();
        if (perBlock <= 0) {
            floatBlocksUnseen = perBlock == 0;
            return perBlock;
        }
        floatsPerBlock = (size_t)perBlock;
    }
    for (i = 1; i < floatsPerBlock; ++i) {
        if (holdNewFloat() < 0) {
            return -1;
        }
    }
    return 0;
}

static void releaseFloats(void)
{
    while (heldCount > 0) {
        PyObject* number = heldFloats[--heldCount];
        Py_DECREF(number);
    }
}

#if PY_MAJOR_VERSION >= 3
/* One allocation domain: the public names of its functions, which count
 * under them, and the table that the wrapped one forwards to. */
typedef struct {
    PyMemAllocatorDomain domain;
    const char* mallocName;
    const char* callocName;
    const char* reallocName;
    PyMemAllocatorEx next;
} Domain;

static Domain domains[] = {
    {PYMEM_DOMAIN_RAW, "PyMem_RawMalloc", "PyMem_RawCalloc", "PyMem_RawRealloc", {0}},
    {PYMEM_DOMAIN_MEM, "PyMem_Malloc", "PyMem_Calloc", "PyMem_Realloc", {0}},
    {PYMEM_DOMAIN_OBJ, "PyObject_Malloc", "PyObject_Calloc", "PyObject_Realloc", {0}},
};
#define DOMAIN_COUNT (sizeof domains / sizeof domains[0])

static void* domainMalloc(void* context, size_t size)
{
    Domain* domain = (Domain*)context;
    void* block;
    if (failsNow(domain->mallocName, CALLER())) {
        return NULL;
    }
    ++depth;
    block = domain->next.malloc(domain->next.ctx, size);
    --depth;
    return block;
}

static void* domainCalloc(void* context, size_t count, size_t size)
{
    Domain* domain = (Domain*)context;
    void* block;
    if (failsNow(domain->callocName, CALLER())) {
        return NULL;
    }
    ++depth;
    block = domain->next.calloc(domain->next.ctx, count, size);
    --depth;
    return block;
}

static void* domainRealloc(void* context, void* old, size_t size)
{
    Domain* domain = (Domain*)context;
    void* block;
    if (failsNow(domain->reallocName, CALLER())) {
        return NULL;
    }
    ++depth;
    block = domain->next.realloc(domain->next.ctx, old, size);
    --depth;
    return block;
}

static void domainFree(void* context, void* block)
{
    Domain* domain = (Domain*)context;
    domain->next.free(domain->next.ctx, block);
}

/* Wraps the three tables, once.  Blocks allocated before go back through
 * the wrapped table to the allocator that made them. */
static void wrapDomains(void)
{
    static int wrapped;
    size_t i;
    if (wrapped) {
        return;
    }
    wrapped = 1;
#if !defined(_WIN32)
    {
        /* The first backtrace loads the unwinder, which allocates: not
         * while an allocation fails. */
        void* frame;
        backtrace(&frame, 1);
    }
#endif
    for (i = 0; i < DOMAIN_COUNT; ++i) {
        PyMemAllocatorEx wrapper = {&domains[i], domainMalloc, domainCalloc, domainRealloc,
                                    domainFree};
        PyMem_GetAllocator(domains[i].domain, &domains[i].next);
        PyMem_SetAllocator(domains[i].domain, &wrapper);
    }
}
#else
#define wrapDomains() ((void)0)
#endif

/* function(*args, **kwargs) with the n-th allocation failing, or with the
 * n-th call of `allocator` failing when it is not NULL. */
static PyObject* callFailing(long n, const char* allocator, PyObject* function, PyObject* args,
                             PyObject* kwargs, int fresh)
{
    PyObject* result;
    wrapDomains();
    if (kwargs == Py_None) {
        kwargs = NULL;
    }
    if (fresh && kwargs != NULL) {
        kwargs = PyDict_Copy(kwargs);
        if (kwargs == NULL) {
            return NULL;
        }
    } else {
        fresh = 0;
    }
    fired = 0;
    failedFunction = "";
    failedCaller = NULL;
    forgetFailedStack();
    if (emptyFloatFreeList() < 0) {
        releaseFloats();
        if (fresh) {
            Py_DECREF(kwargs);
        }
        return NULL;
    }
    namedFault = allocator;
    countdown = n > 0 ? n : 0;
    result = PyObject_Call(function, args, kwargs);
    countdown = 0;
    namedFault = NULL;
    releaseFloats();
    if (fresh) {
        Py_DECREF(kwargs);
    }
    /* The interpreter does not check what a built-in function hands back. */
    if (result != NULL && PyErr_Occurred()) {
        Py_DECREF(result);
        PyErr_SetString(PyExc_SystemError, "allocFail: a result came back with an exception set");
        return NULL;
    }
    if (result == NULL && !PyErr_Occurred()) {
        PyErr_SetString(PyExc_SystemError, "allocFail: the call failed without an exception");
    }
    return result;
}

EXPORTED PyObject* cvAllocFailCall(long n, PyObject* function, PyObject* args, PyObject* kwargs,
                                   int fresh)
{
    return callFailing(n, NULL, function, args, kwargs, fresh);
}

EXPORTED PyObject* cvAllocFailCallNamed(const char* allocator, long k, PyObject* function,
                                        PyObject* args, PyObject* kwargs, int fresh)
{
    return callFailing(k, allocator, function, args, kwargs, fresh);
}

/* Between these two no allocation fails: for the test's own machinery inside
 * a call (caller code that searches for an object), which is not the call's.
 * Without arguments, so that calling them through ctypes converts none. */
EXPORTED void cvAllocFailSpareBegin(void)
{
    ++spared;
}

EXPORTED void cvAllocFailSpareEnd(void)
{
    --spared;
}

EXPORTED int cvAllocFailFired(void)
{
    return fired;
}

/* The failed allocator and the exported name nearest below its caller's
 * return address, for messages. */
EXPORTED const char* cvAllocFailFunction(void)
{
    return failedFunction;
}

#ifdef _WIN32
/* The exported name nearest below `address` in the module that holds it,
 * for messages ("?" when there is none). */
static const char* nearestExport(void* address)
{
    HMODULE module;
    BYTE* base;
    IMAGE_DATA_DIRECTORY directory;
    IMAGE_EXPORT_DIRECTORY* exports;
    DWORD* functions;
    DWORD* names;
    WORD* ordinals;
    DWORD offset, best = 0, i;
    const char* found = "?";
    if (address == NULL
        || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                                   | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               (LPCWSTR)address, &module)) {
        return found;
    }
    base = (BYTE*)module;
    directory = ntHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0) {
        return found;
    }
    exports = (IMAGE_EXPORT_DIRECTORY*)(base + directory.VirtualAddress);
    functions = (DWORD*)(base + exports->AddressOfFunctions);
    names = (DWORD*)(base + exports->AddressOfNames);
    ordinals = (WORD*)(base + exports->AddressOfNameOrdinals);
    offset = (DWORD)((BYTE*)address - base);
    for (i = 0; i < exports->NumberOfNames; ++i) {
        DWORD start = functions[ordinals[i]];
        if (start <= offset && start >= best) {
            best = start;
            found = (const char*)(base + names[i]);
        }
    }
    return found;
}

EXPORTED const char* cvAllocFailCaller(void)
{
    return nearestExport(failedCaller);
}
#elif PY_MAJOR_VERSION < 3
const char* cvAllocFailCaller(void)
{
    Dl_info info;
    if (failedCaller == NULL || dladdr(failedCaller, &info) == 0 || info.dli_sname == NULL) {
        return "?";
    }
    return info.dli_sname;
}
#else
/* The first function on the failed allocation's stack that is neither in
 * this library nor one of the interpreter's public allocators (static
 * functions have no name here: the nearest exported one below them shows). */
const char* cvAllocFailCaller(void)
{
    Dl_info own;
    int i;
    if (failedStackDepth == 0 || dladdr((void*)cvAllocFailCaller, &own) == 0) {
        return "?";
    }
    for (i = 0; i < failedStackDepth; ++i) {
        Dl_info info;
        if (dladdr(failedStack[i], &info) == 0 || info.dli_sname == NULL) {
            continue;
        }
        if (info.dli_fbase == own.dli_fbase || strncmp(info.dli_sname, "PyMem_", 6) == 0
            || strncmp(info.dli_sname, "_PyMem_", 7) == 0
            || strncmp(info.dli_sname, "PyObject_Malloc", 15) == 0
            || strncmp(info.dli_sname, "PyObject_Calloc", 15) == 0
            || strncmp(info.dli_sname, "PyObject_Realloc", 16) == 0) {
            continue;
        }
        return info.dli_sname;
    }
    return "?";
}
#endif

typedef void* (*Allocate)(size_t);
typedef void* (*Reallocate)(void*, size_t);
typedef void* (*AllocateZeroed)(size_t, size_t);

/* The name an allocator has once the headers' macros have renamed it. */
#define SYMBOL_TEXT(name) #name
#define SYMBOL_NAME(name) SYMBOL_TEXT(name)

#if !defined(_WIN32) && PY_MAJOR_VERSION < 3

#define INTERPRETER_ALLOCATOR(name)                                                                \
    void* name(size_t size)                                                                        \
    {                                                                                              \
        static Allocate next;                                                                      \
        void* block;                                                                               \
        if (failsNow(SYMBOL_NAME(name), CALLER())) {                                               \
            return NULL;                                                                           \
        }                                                                                          \
        if (next == NULL) {                                                                        \
            next = (Allocate)dlsym(RTLD_NEXT, SYMBOL_NAME(name));                                  \
        }                                                                                          \
        ++depth;                                                                                   \
        block = next(size);                                                                        \
        --depth;                                                                                   \
        return block;                                                                              \
    }

/* spareNested: what the reallocator calls underneath never fails. */
#define INTERPRETER_REALLOCATOR_SPARING(name, spareNested)                                         \
    void* name(void* old, size_t size)                                                             \
    {                                                                                              \
        static Reallocate next;                                                                    \
        void* block;                                                                               \
        if (failsNow(SYMBOL_NAME(name), CALLER())) {                                               \
            return NULL;                                                                           \
        }                                                                                          \
        if (next == NULL) {                                                                        \
            next = (Reallocate)dlsym(RTLD_NEXT, SYMBOL_NAME(name));                                \
        }                                                                                          \
        ++depth;                                                                                   \
        spared += spareNested;                                                                     \
        block = next(old, size);                                                                   \
        spared -= spareNested;                                                                     \
        --depth;                                                                                   \
        return block;                                                                              \
    }
#define INTERPRETER_REALLOCATOR(name) INTERPRETER_REALLOCATOR_SPARING(name, 0)

/* In a debug build the first two are _PyObject_DebugMalloc and
 * _PyObject_DebugRealloc.  A debug realloc marks the tail of a shrinking
 * block as freed before it asks the plain allocator for the new one, and
 * cannot survive that failing (it returns NULL with the old block's guard
 * bytes overwritten): the interpreter's own defect, spared. */
#ifdef PYMALLOC_DEBUG
#define GUARDED 1
#else
#define GUARDED 0
#endif
INTERPRETER_ALLOCATOR(PyObject_Malloc)
INTERPRETER_REALLOCATOR_SPARING(PyObject_Realloc, GUARDED)
INTERPRETER_ALLOCATOR(PyMem_Malloc)
INTERPRETER_REALLOCATOR(PyMem_Realloc)

#ifdef PYMALLOC_DEBUG
#define DEBUG_ALLOCATORS ",_PyMem_DebugMalloc,_PyMem_DebugRealloc,PyObject_Malloc,PyObject_Realloc"
#else
#define DEBUG_ALLOCATORS ""
#endif

/* Every allocator stood in front of, by the names failures are armed with. */
const char* cvAllocFailAllocators(void)
{
    return SYMBOL_NAME(PyObject_Malloc) "," SYMBOL_NAME(
        PyObject_Realloc) ",PyMem_Malloc,PyMem_Realloc" DEBUG_ALLOCATORS ",malloc,realloc,calloc";
}

#ifdef PYMALLOC_DEBUG
/* What PyMem_MALLOC and PyMem_REALLOC name in a debug build, and the plain
 * object allocator that the debug functions take their blocks from. */
INTERPRETER_ALLOCATOR(_PyMem_DebugMalloc)
INTERPRETER_REALLOCATOR_SPARING(_PyMem_DebugRealloc, 1)
#undef PyObject_Malloc
#undef PyObject_Realloc
INTERPRETER_ALLOCATOR(PyObject_Malloc)
INTERPRETER_REALLOCATOR(PyObject_Realloc)
#endif

/* A debug interpreter looks up __lltrace__ in the globals as every frame
 * starts and ignores that lookup failing, with its MemoryError left set: the
 * interpreter's own defect, spared. */
PyObject* PyDict_GetItemString(PyObject* dict, const char* key)
{
    static PyObject* (*next)(PyObject*, const char*);
    PyObject* item;
    int spare = strcmp(key, "__lltrace__") == 0;
    if (next == NULL) {
        next = (PyObject * (*)(PyObject*, const char*)) dlsym(RTLD_NEXT, "PyDict_GetItemString");
    }
    spared += spare;
    item = next(dict, key);
    spared -= spare;
    return item;
}
#elif PY_MAJOR_VERSION >= 3

/* Every allocator counted, by the names failures are armed with: on Windows
 * the C library's are the module's calls of them (see below). */
EXPORTED const char* cvAllocFailAllocators(void)
{
    return "PyMem_RawMalloc,PyMem_RawCalloc,PyMem_RawRealloc,PyMem_Malloc,PyMem_Calloc,"
           "PyMem_Realloc,PyObject_Malloc,PyObject_Calloc,PyObject_Realloc,malloc,realloc,calloc";
}
#endif

#ifndef _WIN32

/* The C library's allocators, through its own entry points: dlsym may itself
 * allocate, so it cannot be asked for them. */
void* malloc(size_t size)
{
    if (failsNow("malloc", CALLER())) {
        return NULL;
    }
    return __libc_malloc(size);
}

void* realloc(void* old, size_t size)
{
    if (failsNow("realloc", CALLER())) {
        return NULL;
    }
    return __libc_realloc(old, size);
}

void* calloc(size_t count, size_t size)
{
    if (failsNow("calloc", CALLER())) {
        return NULL;
    }
    return __libc_calloc(count, size);
}
#else

/* On Windows the module's own calls reach the C library's allocators (those
 * of its C++ runtime among them) through its import table, which is
 * rewritten on either generation.  On 2.7 so are its imports of the
 * interpreter's allocators and the interpreter's imports of the C library's.
 * The interpreter's calls of its object allocator are not imported there;
 * PyObject_Malloc itself jumps here instead, and this takes the blocks from
 * the C library (pymalloc's PyObject_Free and PyObject_Realloc give blocks
 * outside its arenas back to the C library, as they do with its large ones).
 * PyObject_Realloc is not stood in front of: it is reached only as the
 * functions it calls, PyObject_Malloc and realloc.  On 3.x the wrapped
 * tables see the interpreter's allocations and the module's calls of the
 * interpreter's allocators instead.  Each function here counts under its own
 * name and forwards to the function whose slot it took. */
static void* moduleMalloc;
static void* moduleRealloc;
static void* moduleCalloc;

#define COUNTED_ALLOCATOR(hook, name, next)                                                        \
    static void* hook(size_t size)                                                                 \
    {                                                                                              \
        void* block;                                                                               \
        if (failsNow(name, CALLER())) {                                                            \
            return NULL;                                                                           \
        }                                                                                          \
        ++depth;                                                                                   \
        block = ((Allocate)next)(size);                                                            \
        --depth;                                                                                   \
        return block;                                                                              \
    }

#define COUNTED_REALLOCATOR(hook, name, next)                                                      \
    static void* hook(void* old, size_t size)                                                      \
    {                                                                                              \
        void* block;                                                                               \
        if (failsNow(name, CALLER())) {                                                            \
            return NULL;                                                                           \
        }                                                                                          \
        ++depth;                                                                                   \
        block = ((Reallocate)next)(old, size);                                                     \
        --depth;                                                                                   \
        return block;                                                                              \
    }

#define COUNTED_ZEROING_ALLOCATOR(hook, name, next)                                                \
    static void* hook(size_t count, size_t size)                                                   \
    {                                                                                              \
        void* block;                                                                               \
        if (failsNow(name, CALLER())) {                                                            \
            return NULL;                                                                           \
        }                                                                                          \
        ++depth;                                                                                   \
        block = ((AllocateZeroed)next)(count, size);                                               \
        --depth;                                                                                   \
        return block;                                                                              \
    }

COUNTED_ALLOCATOR(moduleMallocHook, "malloc", moduleMalloc)
COUNTED_REALLOCATOR(moduleReallocHook, "realloc", moduleRealloc)
COUNTED_ZEROING_ALLOCATOR(moduleCallocHook, "calloc", moduleCalloc)

/* The C libraries that an interpreter or a module may import its allocators from. */
static const char* const runtimes[] = {"msvcr90.dll", "msvcrt.dll", "ucrtbase.dll"};

static int patchRuntime(HMODULE module, const ImportHook* hooks, size_t count)
{
    size_t i;
    int rewritten = 0;
    for (i = 0; i < sizeof runtimes / sizeof runtimes[0] && rewritten == 0; ++i) {
        rewritten = patchImports(module, runtimes[i], hooks, count);
        if (rewritten < 0) {
            return -1;
        }
    }
    return rewritten;
}

#if PY_MAJOR_VERSION < 3
static void* moduleObjectMalloc;
static void* moduleObjectRealloc;
static void* moduleMemMalloc;
static void* moduleMemRealloc;
static void* pythonMalloc;
static void* pythonRealloc;
static void* pythonCalloc;

COUNTED_ALLOCATOR(moduleObjectMallocHook, "PyObject_Malloc", moduleObjectMalloc)
COUNTED_REALLOCATOR(moduleObjectReallocHook, "PyObject_Realloc", moduleObjectRealloc)
COUNTED_ALLOCATOR(moduleMemMallocHook, "PyMem_Malloc", moduleMemMalloc)
COUNTED_REALLOCATOR(moduleMemReallocHook, "PyMem_Realloc", moduleMemRealloc)
COUNTED_ALLOCATOR(pythonMallocHook, "malloc", pythonMalloc)
COUNTED_REALLOCATOR(pythonReallocHook, "realloc", pythonRealloc)
COUNTED_ZEROING_ALLOCATOR(pythonCallocHook, "calloc", pythonCalloc)

/* Where PyObject_Malloc jumps: a block of the interpreter's C library. */
static void* objectMallocHook(size_t size)
{
    void* block;
    if (failsNow("PyObject_Malloc", CALLER())) {
        return NULL;
    }
    ++depth;
    block = ((Allocate)pythonMalloc)(size != 0 ? size : 1);
    --depth;
    return block;
}

/* Makes the function at `target` jump to `replacement`; what it did before is lost. */
static int jumpFrom(BYTE* target, void* replacement)
{
#ifdef _WIN64
    BYTE code[14] = {0xFF, 0x25, 0, 0, 0, 0}; /* jmp [rip + 0], then the address */
    memcpy(code + 6, &replacement, sizeof replacement);
#else
    BYTE code[5] = {0xE9}; /* jmp rel32 */
    LONG distance = (LONG)((BYTE*)replacement - (target + sizeof code));
    memcpy(code + 1, &distance, sizeof distance);
#endif
    return writeProtected(target, code, sizeof code);
}

/* Stands in front of the interpreter's allocators: 0, or -1 when something
 * cannot be rewritten. */
static int standInFrontOfInterpreter(HMODULE module)
{
    const ImportHook moduleHooks[] = {
        {"PyObject_Malloc", (void*)moduleObjectMallocHook, &moduleObjectMalloc},
        {"PyObject_Realloc", (void*)moduleObjectReallocHook, &moduleObjectRealloc},
        {"PyMem_Malloc", (void*)moduleMemMallocHook, &moduleMemMalloc},
        {"PyMem_Realloc", (void*)moduleMemReallocHook, &moduleMemRealloc},
    };
    const ImportHook pythonHooks[] = {
        {"malloc", (void*)pythonMallocHook, &pythonMalloc},
        {"realloc", (void*)pythonReallocHook, &pythonRealloc},
        {"calloc", (void*)pythonCallocHook, &pythonCalloc},
    };
    HMODULE python = GetModuleHandleW(L"python27.dll");
    FARPROC objectMalloc;
    if (python == NULL || patchImports(module, "python27.dll", moduleHooks, 4) < 0
        || patchRuntime(python, pythonHooks, 3) != 3) {
        return -1;
    }
    objectMalloc = GetProcAddress(python, "PyObject_Malloc");
    if (objectMalloc == NULL || jumpFrom((BYTE*)objectMalloc, (void*)objectMallocHook) < 0) {
        return -1;
    }
    return 0;
}

/* Every allocator stood in front of, by the names failures are armed with. */
EXPORTED const char* cvAllocFailAllocators(void)
{
    return "PyObject_Malloc,PyMem_Malloc,PyMem_Realloc,malloc,realloc,calloc";
}
#else
static int standInFrontOfInterpreter(HMODULE module)
{
    (void)module;
    wrapDomains();
    return 0;
}
#endif

static int preloaded;

/* Loads the module at `path` without initialising it and stands in front of
 * its allocators and the interpreter's: 0, or -1 when something cannot be
 * rewritten. */
EXPORTED int cvPreload(const wchar_t* path)
{
    const ImportHook moduleRuntimeHooks[] = {
        {"malloc", (void*)moduleMallocHook, &moduleMalloc},
        {"realloc", (void*)moduleReallocHook, &moduleRealloc},
        {"calloc", (void*)moduleCallocHook, &moduleCalloc},
    };
    HMODULE module;
    if (preloaded) {
        return 0;
    }
    module = loadModule(path);
    if (module == NULL || patchRuntime(module, moduleRuntimeHooks, 3) < 0
        || standInFrontOfInterpreter(module) < 0) {
        return -1;
    }
    preloaded = 1;
    return 0;
}
#endif
