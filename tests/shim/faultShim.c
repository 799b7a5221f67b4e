/* Fault injection for child interpreters: preloaded with LD_PRELOAD, it stands
 * in front of a few interpreter functions and makes one of them fail once it
 * is armed.  A test arms a fault through ctypes right before the call that
 * should meet it:
 *
 *     ctypes.CDLL(shim).cvArmFault("store:getDatosEconomicosMedidas")
 *
 * Faults, each firing once:
 *   initModule          Py_InitModule4 for "calculosVarios" returns NULL, no error set
 *   store:KEY           PyDict_SetItem of a value under the str KEY raises MemoryError
 *   noMatchTriple       PyTuple_Pack(3, None, None, None) raises MemoryError
 *   resultTriple        PyTuple_Pack of three objects, not all None, or PyTuple_New(3)
 *                       called from the module itself, raises MemoryError
 *   exceptionInstance   PyEval_CallObjectWithKeywords, the call by which the instance
 *                       of a caught exception is made, raises RuntimeError
 *   collectAtResult     PyTuple_New(3) called from the module itself first runs a full
 *                       collection, as the allocation of a tracked object may
 *
 * After cvFakeVersion("2.6.9"), Py_GetVersion answers that text instead of the
 * interpreter's own (set it once start-up is over: the library reads it too).
 */
#define _GNU_SOURCE
#include <Python.h>

#include <dlfcn.h>
#include <stdarg.h>
#include <string.h>

static char armedFault[256];

void cvArmFault(const char* name)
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

static void* nextSymbol(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

static char fakeVersion[256];

void cvFakeVersion(const char* version)
{
    strncpy(fakeVersion, version, sizeof fakeVersion - 1);
    fakeVersion[sizeof fakeVersion - 1] = '\0';
}

const char* Py_GetVersion(void)
{
    if (fakeVersion[0] != '\0') {
        return fakeVersion;
    }
    return ((const char* (*)(void))nextSymbol("Py_GetVersion"))();
}

typedef PyObject* (*InitModule)(const char*, PyMethodDef*, const char*, PyObject*, int);

/* The headers rename the entry point (Py_InitModule4_64 on 64-bit,
 * Py_InitModule4TraceRefs in debug builds): the function defined below
 * carries the name they give, and forwards to the interpreter's function of
 * that same name. */
#define SYMBOL_TEXT(name) #name
#define SYMBOL_NAME(name) SYMBOL_TEXT(name)
#define INIT_MODULE_SYMBOL SYMBOL_NAME(Py_InitModule4)

PyObject* Py_InitModule4(const char* name, PyMethodDef* methods, const char* doc, PyObject* self,
                         int apiver)
{
    if (strcmp(name, "calculosVarios") == 0 && fires("initModule")) {
        return NULL;
    }
    return ((InitModule)nextSymbol(INIT_MODULE_SYMBOL))(name, methods, doc, self, apiver);
}

int PyDict_SetItem(PyObject* dict, PyObject* key, PyObject* value)
{
    /* Interning a name stores it under itself; that store is not the one wanted. */
    if (armedFault[0] != '\0' && PyString_Check(key) && value != key
        && strncmp(armedFault, "store:", 6) == 0) {
        char wanted[sizeof armedFault];
        memcpy(wanted, armedFault, sizeof wanted);
        if (strcmp(wanted + 6, PyString_AS_STRING(key)) == 0 && fires(wanted)) {
            PyErr_NoMemory();
            return -1;
        }
    }
    return ((int (*)(PyObject*, PyObject*, PyObject*))nextSymbol("PyDict_SetItem"))(dict, key,
                                                                                   value);
}

/* The interpreter's own PyTuple_Pack, with the two triple faults in front. */
PyObject* PyTuple_Pack(Py_ssize_t n, ...)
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

/* True when the code at `address` belongs to the module's own library. */
static int inModule(void* address)
{
    Dl_info info;
    const char* name;
    if (dladdr(address, &info) == 0 || info.dli_fname == NULL) {
        return 0;
    }
    /* The file's own name: the folders above it may be named anything. */
    name = strrchr(info.dli_fname, '/');
    name = name != NULL ? name + 1 : info.dli_fname;
    return strncmp(name, "calculosVarios.", strlen("calculosVarios.")) == 0;
}

PyObject* PyTuple_New(Py_ssize_t size)
{
    if (size == 3 && inModule(__builtin_return_address(0))) {
        if (fires("resultTriple")) {
            PyErr_NoMemory();
            return NULL;
        }
        if (fires("collectAtResult")) {
            PyGC_Collect();
        }
    }
    return ((PyObject * (*)(Py_ssize_t))nextSymbol("PyTuple_New"))(size);
}

PyObject* PyEval_CallObjectWithKeywords(PyObject* callable, PyObject* args, PyObject* kwargs)
{
    if (fires("exceptionInstance")) {
        PyErr_SetString(PyExc_RuntimeError, "faultShim: making the exception instance failed");
        return NULL;
    }
    return ((PyObject * (*)(PyObject*, PyObject*, PyObject*))
                nextSymbol("PyEval_CallObjectWithKeywords"))(callable, args, kwargs);
}
