/* Allocation failures for child interpreters: preloaded with LD_PRELOAD (on
 * its own or beside the fault shim), it stands in front of the interpreter's
 * allocators and of the C library's, and makes one allocation fail once it
 * is armed.  A child reaches it through ctypes.PyDLL:
 *
 *     shim.cvAllocFailCall(n, function, args, kwargs, fresh)
 *
 * calls function(*args, **kwargs) with the n-th allocation made during the
 * call failing (n = 0: none fails), and cvAllocFailFired() tells afterwards
 * whether the call made that many allocations.  Counting starts right before
 * the call and stops right after it, so only the call's own allocations
 * count: the module's and those of the interpreter code that it runs.  With
 * fresh, the function gets a copy of kwargs that nothing else holds, as the
 * interpreter hands over the keywords of a call that spells them out.
 *
 * Counted: PyObject_Malloc, PyObject_Realloc, PyMem_Malloc, PyMem_Realloc
 * (the exported functions, which the interpreter's own code reaches through
 * its PLT too, as its PyObject_MALLOC macro names PyObject_Malloc), and
 * malloc, realloc and calloc, which its PyMem_MALLOC and PyMem_REALLOC
 * macros call directly (list and dict tables, large objects, conversion
 * buffers).  An allocation made from inside one of these (PyObject_Malloc
 * taking a new arena from malloc) is part of the outer one and not counted
 * again.  The failing call returns NULL and sets no error, as the real
 * allocator does when memory runs out; a failed realloc leaves the old block
 * as it was.
 *
 * When a sanitizer runtime is preloaded first, its malloc stands in front of
 * ours, and only the interpreter's own allocators are counted.
 */
#define _GNU_SOURCE
#include <Python.h>

#include <dlfcn.h>
#include <stddef.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_calloc(size_t count, size_t size);

/* The calls under test run on one thread with the interpreter's lock held,
 * and the tests start no other threads: plain globals do. */
static long countdown; /* allocations left before the failing one; 0: not armed */
static int fired;      /* the armed allocation has failed */
static int depth;      /* inside one of the allocators below */
static const char* failedFunction = "";
static void* failedCaller;

/* True when this allocation is the one to fail. */
static int failsNow(const char* function, void* caller)
{
    if (countdown == 0 || depth > 0) {
        return 0;
    }
    if (--countdown > 0) {
        return 0;
    }
    fired = 1;
    failedFunction = function;
    failedCaller = caller;
    return 1;
}

PyObject* cvAllocFailCall(long n, PyObject* function, PyObject* args, PyObject* kwargs,
                          int fresh)
{
    PyObject* result;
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
    countdown = n > 0 ? n : 0;
    result = PyObject_Call(function, args, kwargs);
    countdown = 0;
    if (fresh) {
        Py_DECREF(kwargs);
    }
    /* The interpreter does not check what a built-in function hands back. */
    if (result != NULL && PyErr_Occurred()) {
        Py_DECREF(result);
        PyErr_SetString(PyExc_SystemError, "allocFail: a result came back with an exception set");
        return NULL;
    }
    return result;
}

int cvAllocFailFired(void)
{
    return fired;
}

/* The failed allocator and the exported name nearest below its caller's
 * return address, for messages. */
const char* cvAllocFailFunction(void)
{
    return failedFunction;
}

const char* cvAllocFailCaller(void)
{
    Dl_info info;
    if (failedCaller == NULL || dladdr(failedCaller, &info) == 0 || info.dli_sname == NULL) {
        return "?";
    }
    return info.dli_sname;
}

typedef void* (*Allocate)(size_t);
typedef void* (*Reallocate)(void*, size_t);

#define INTERPRETER_ALLOCATOR(name)                                                          \
    void* name(size_t size)                                                                  \
    {                                                                                        \
        static Allocate next;                                                                \
        void* block;                                                                         \
        if (failsNow(#name, __builtin_return_address(0))) {                                  \
            return NULL;                                                                     \
        }                                                                                    \
        if (next == NULL) {                                                                  \
            next = (Allocate)dlsym(RTLD_NEXT, #name);                                        \
        }                                                                                    \
        ++depth;                                                                             \
        block = next(size);                                                                  \
        --depth;                                                                             \
        return block;                                                                        \
    }

#define INTERPRETER_REALLOCATOR(name)                                                        \
    void* name(void* old, size_t size)                                                       \
    {                                                                                        \
        static Reallocate next;                                                              \
        void* block;                                                                         \
        if (failsNow(#name, __builtin_return_address(0))) {                                  \
            return NULL;                                                                     \
        }                                                                                    \
        if (next == NULL) {                                                                  \
            next = (Reallocate)dlsym(RTLD_NEXT, #name);                                      \
        }                                                                                    \
        ++depth;                                                                             \
        block = next(old, size);                                                             \
        --depth;                                                                             \
        return block;                                                                        \
    }

INTERPRETER_ALLOCATOR(PyObject_Malloc)
INTERPRETER_REALLOCATOR(PyObject_Realloc)
INTERPRETER_ALLOCATOR(PyMem_Malloc)
INTERPRETER_REALLOCATOR(PyMem_Realloc)

/* The C library's allocators, through its own entry points: dlsym may itself
 * allocate, so it cannot be asked for them. */
void* malloc(size_t size)
{
    if (failsNow("malloc", __builtin_return_address(0))) {
        return NULL;
    }
    return __libc_malloc(size);
}

void* realloc(void* old, size_t size)
{
    if (failsNow("realloc", __builtin_return_address(0))) {
        return NULL;
    }
    return __libc_realloc(old, size);
}

void* calloc(size_t count, size_t size)
{
    if (failsNow("calloc", __builtin_return_address(0))) {
        return NULL;
    }
    return __libc_calloc(count, size);
}
