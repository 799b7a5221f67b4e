/* Fault injection for child interpreters: it stands in front of a few
 * interpreter functions, as the module calls them, and makes one of them
 * fail once it is armed.  The child loads it first and calls cvPreload(path
 * of the module) before it imports the module: the shim then stands in
 * front of the module's own calls by rewriting the module's slots for them,
 * its import table on Windows (importTable.h), its relocations on Linux
 * (relocations.h), on any interpreter, whether its C API lives in a library
 * or in its executable.  Nothing else's calls come here.
 * A test arms a fault through ctypes right before the call that should meet
 * it:
 *
 *     ctypes.CDLL(shim).cvArmFault("store:getDatosEconomicosMedidas")
 *
 * Faults, each firing once:
 *   initModule          Py_InitModule4 (on Python 3 PyModule_Create2) for
 *                       "calculosVarios" returns NULL, no error set
 *   store:KEY           PyDict_SetItem of a value under the str KEY (on Python 3 a
 *                       str, there a text) raises MemoryError
 *   noMatchTriple       PyTuple_Pack(3, None, None, None) raises MemoryError
 *   resultTriple        PyTuple_Pack of three objects, not all None, or PyTuple_New(3)
 *                       raises MemoryError
 *   normalizeLeavesError
 *                       PyErr_NormalizeException, as it takes a caught exception,
 *                       normalises it and then leaves a RuntimeError pending, as a
 *                       class check that raises would
 *   collectAtResult     PyTuple_New(3) first runs a full collection, as the allocation
 *                       of a tracked object may
 *   stackOverflow       the next check that the interpreter makes of a recursion level
 *                       entered for the module's comparisons (2.7 and 3.8: the one that
 *                       the headers' level count calls for now and then) first runs a full
 *                       collection, as making its error may, then fails as the stack probe
 *                       of an interpreter that probes it does: MemoryError "Stack overflow"
 *
 * After cvFakeVersion("2.6.9"), Py_GetVersion answers that text to the module
 * instead of the interpreter's own.
 */
#define _GNU_SOURCE
#if defined(_WIN64) && !defined(MS_WIN64)
/* The Windows pyconfig.h sets it only under MSVC: without it GCC would get a
 * 4-byte Py_ssize_t and the 32-bit Py_InitModule4. */
#define MS_WIN64
#endif
#include <Python.h>

#include <stdarg.h>
#include <string.h>

/* The headers rename some entry points (Py_InitModule4_64 on 64-bit,
 * Py_InitModule4TraceRefs in debug builds): the module's slot carries the
 * name they give. */
#define SYMBOL_TEXT(name) #name
#define SYMBOL_NAME(name) SYMBOL_TEXT(name)
/* The stand-ins are hookName, and forward to the interpreter's Name, which
 * this library imports as the module does (its own slots are not
 * rewritten). */
#define HOOK(name) hook##name
/* HOOK of a name that is a macro: the name the macro gives. */
#define HOOK_OF(name) HOOK(name)
#define NEXT(type, name) ((type)name)

#ifdef _WIN32
#include "importTable.h"
#define EXPORTED __declspec(dllexport)
/* The interpreter's DLL, whose functions the module imports. */
#define PYTHON_DLL "python" SYMBOL_NAME(PY_MAJOR_VERSION) SYMBOL_NAME(PY_MINOR_VERSION) ".dll"
typedef wchar_t PathCharacter;
#define patchModule(module, hooks, count) patchImports(module, PYTHON_DLL, hooks, count)
#else
#include "relocations.h"
#define EXPORTED
typedef char PathCharacter;
#define patchModule(module, hooks, count) patchImports(module, hooks, count)
#endif

static char armedFault[256];

EXPORTED void cvArmFault(const char* name)
{
    strncpy(armedFault, name, sizeof armedFault - 1);
    armedFault[sizeof armedFault - 1] = '\0';
}

/* True, and disarmed, when `name` is the armed fault. */
static int fires(const char* name)
{
    if (armedFault[0] == '\0' || strcmp(armedFault, name) != 0) {
        return 0;
    }
    armedFault[0] = '\0';
    return 1;
}

static char fakeVersion[256];

EXPORTED void cvFakeVersion(const char* version)
{
    strncpy(fakeVersion, version, sizeof fakeVersion - 1);
    fakeVersion[sizeof fakeVersion - 1] = '\0';
}

const char* HOOK(Py_GetVersion)(void)
{
    if (fakeVersion[0] != '\0') {
        return fakeVersion;
    }
    return NEXT(const char* (*)(void), Py_GetVersion)();
}

#if PY_MAJOR_VERSION >= 3
typedef PyObject* (*CreateModule)(PyModuleDef*, int);

/* The module's creation: the name its definition gives. */
#define INIT_MODULE PyModule_Create2
PyObject* HOOK_OF(INIT_MODULE)(PyModuleDef* definition, int apiver)
{
    if (strcmp(definition->m_name, "calculosVarios") == 0 && fires("initModule")) {
        return NULL;
    }
    return NEXT(CreateModule, PyModule_Create2)(definition, apiver);
}

/* True when `key` is the str `name`; asks nothing that could allocate. */
static int keyIs(PyObject* key, const char* name)
{
    return PyUnicode_Check(key) && PyUnicode_CompareWithASCIIString(key, name) == 0;
}
#else
typedef PyObject* (*InitModule)(const char*, PyMethodDef*, const char*, PyObject*, int);

/* Py_InitModule4 is a macro here, for the name the headers give. */
#define INIT_MODULE Py_InitModule4
PyObject* HOOK_OF(INIT_MODULE)(const char* name, PyMethodDef* methods, const char* doc,
                               PyObject* self, int apiver)
{
    if (strcmp(name, "calculosVarios") == 0 && fires("initModule")) {
        return NULL;
    }
    return NEXT(InitModule, Py_InitModule4)(name, methods, doc, self, apiver);
}

static int keyIs(PyObject* key, const char* name)
{
    return PyString_Check(key) && strcmp(name, PyString_AS_STRING(key)) == 0;
}
#endif

int HOOK(PyDict_SetItem)(PyObject* dict, PyObject* key, PyObject* value)
{
    /* Interning a name stores it under itself; that store is not the one wanted. */
    if (armedFault[0] != '\0' && value != key && strncmp(armedFault, "store:", 6) == 0) {
        char wanted[sizeof armedFault];
        memcpy(wanted, armedFault, sizeof wanted);
        if (keyIs(key, wanted + 6) && fires(wanted)) {
            PyErr_NoMemory();
            return -1;
        }
    }
    return NEXT(int (*)(PyObject*, PyObject*, PyObject*), PyDict_SetItem)(dict, key, value);
}

/* The interpreter's own PyTuple_Pack, with the two triple faults in front. */
PyObject* HOOK(PyTuple_Pack)(Py_ssize_t n, ...)
{
    PyObject* items[16];
    Py_ssize_t i;
    va_list vargs;
    if (n > 16) {
        PyErr_SetString(PyExc_SystemError, "faultShim: PyTuple_Pack of more than 16 items");
        return NULL;
    }
    va_start(vargs, n);
    for (i = 0; i < n; i++) {
        items[i] = va_arg(vargs, PyObject*);
    }
    va_end(vargs);
    if (n == 3) {
        int allNone = items[0] == Py_None && items[1] == Py_None && items[2] == Py_None;
        if ((allNone && fires("noMatchTriple")) || (!allNone && fires("resultTriple"))) {
            PyErr_NoMemory();
            return NULL;
        }
    }
    PyObject* result = PyTuple_New(n);
    if (result == NULL) {
        return NULL;
    }
    for (i = 0; i < n; i++) {
        Py_INCREF(items[i]);
        PyTuple_SET_ITEM(result, i, items[i]);
    }
    return result;
}

PyObject* HOOK(PyTuple_New)(Py_ssize_t size)
{
    if (size == 3) {
        if (fires("resultTriple")) {
            PyErr_NoMemory();
            return NULL;
        }
        if (fires("collectAtResult")) {
            PyGC_Collect();
        }
    }
    return NEXT(PyObject * (*)(Py_ssize_t), PyTuple_New)(size);
}

void HOOK(PyErr_NormalizeException)(PyObject** type, PyObject** value, PyObject** traceback)
{
    int leaveError = fires("normalizeLeavesError");
    NEXT(void (*)(PyObject**, PyObject**, PyObject**), PyErr_NormalizeException)
    (type, value, traceback);
    if (leaveError) {
        PyErr_SetString(PyExc_RuntimeError, "faultShim: normalising failed");
    }
}

#if PY_VERSION_HEX >= 0x03090000
#define RECURSION_CHECK Py_EnterRecursiveCall
int HOOK(Py_EnterRecursiveCall)(const char* where)
{
    if (fires("stackOverflow")) {
        PyGC_Collect();
        PyErr_SetString(PyExc_MemoryError, "Stack overflow");
        return -1;
    }
    return NEXT(int (*)(const char*), Py_EnterRecursiveCall)(where);
}
#else
/* Called with the level already counted, which a failure takes back. */
#define RECURSION_CHECK _Py_CheckRecursiveCall
int HOOK(_Py_CheckRecursiveCall)(const char* where)
{
    if (fires("stackOverflow")) {
        --PyThreadState_GET()->recursion_depth;
        PyGC_Collect();
        PyErr_SetString(PyExc_MemoryError, "Stack overflow");
        return -1;
    }
    return NEXT(int (*)(const char*), _Py_CheckRecursiveCall)(where);
}
#endif

/* Why cvPreload cannot stand in front of the module's calls here, or NULL. */
EXPORTED const char* cvPreloadUnavailable(void)
{
#ifdef RELOCATIONS_UNKNOWN
    return RELOCATIONS_UNKNOWN;
#else
    return NULL;
#endif
}

static void* unused;
static int preloaded;

/* Loads the module at `path` without initialising it and stands in front of
 * its calls of the functions above: 0, or -1 when the module cannot be
 * loaded or does not import them all. */
EXPORTED int cvPreload(const PathCharacter* path)
{
    /* The original slots are not kept: the stand-ins call the functions
     * that this library imports. */
    const ImportHook hooks[] = {
        {"Py_GetVersion", (void*)HOOK(Py_GetVersion), &unused},
        {SYMBOL_NAME(INIT_MODULE), (void*)HOOK_OF(INIT_MODULE), &unused},
        {"PyDict_SetItem", (void*)HOOK(PyDict_SetItem), &unused},
        {"PyTuple_Pack", (void*)HOOK(PyTuple_Pack), &unused},
        {"PyTuple_New", (void*)HOOK(PyTuple_New), &unused},
        {"PyErr_NormalizeException", (void*)HOOK(PyErr_NormalizeException), &unused},
        {SYMBOL_NAME(RECURSION_CHECK), (void*)HOOK_OF(RECURSION_CHECK), &unused},
    };
    const int count = (int)(sizeof hooks / sizeof hooks[0]);
    void* module;
    if (preloaded) {
        return 0;
    }
    module = loadModule(path);
    if (module == NULL || patchModule(module, hooks, (size_t)count) != count) {
        return -1;
    }
    preloaded = 1;
    return 0;
}
