// libFuzzer harness: calls of both functions built from the fuzzer's bytes.
//
// The module's sources are compiled into this program, with the fuzzer's
// coverage and the sanitizers; the interpreter is embedded and imports the
// module from them.  programs.py (beside this file) turns the bytes into a
// call and runs it through a model of the function first; here the module is
// called directly, so that nothing stands between its answer and the checks:
//
// - a result never comes with an exception set, nor a failure without one;
// - the caller's handled exception (what sys.exc_info() reports: the call is
//   made from inside an except clause, or outside any as the input's header
//   says) is the same object after the call as before it;
// - programs.verify() then compares the outcome with the model's and checks
//   the result's shape and the reference counts of the call's objects.
//
// A failed check prints the call and aborts, which the fuzzer reports as a
// crash with the input that caused it; so do the sanitizers' reports.

#include <Python.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if PY_MAJOR_VERSION >= 3
extern "C" PyObject* PyInit_calculosVarios(void);
#define MODULE_INIT PyInit_calculosVarios
#define TextFromString PyUnicode_FromString
#define BytesFromStringAndSize PyBytes_FromStringAndSize
#else
extern "C" void initcalculosVarios(void);
#define MODULE_INIT initcalculosVarios
#define TextFromString PyString_FromString
#define BytesFromStringAndSize PyString_FromStringAndSize
#endif

namespace {

PyObject* prepare;
PyObject* start;
PyObject* record;
PyObject* verify;

[[noreturn]] void fail(const char* what)
{
    if (PyErr_Occurred()) {
        PyErr_Print();
    }
    std::fprintf(stderr, "fuzzCalls: %s\n", what);
    std::abort();
}

PyObject* harnessFunction(PyObject* programs, const char* name)
{
    PyObject* function = PyObject_GetAttrString(programs, name);
    if (function == nullptr) {
        fail("programs.py lacks a function");
    }
    return function;
}

// The exception that the caller is handling while it calls the module.
struct HandledException {
    PyObject* type;
    PyObject* value;
    PyObject* traceback;
};

#if PY_MAJOR_VERSION >= 3
// Python 3 keeps the handled exception where only its own functions reach
// it (from 3.11 as the value alone, the type and traceback read from it):
// what they give are new references.
HandledException currentHandled()
{
    HandledException now;
    PyErr_GetExcInfo(&now.type, &now.value, &now.traceback);
    return now;
}

HandledException swapHandled(HandledException with)
{
    HandledException old = currentHandled();
    Py_XINCREF(with.type);
    Py_XINCREF(with.value);
    Py_XINCREF(with.traceback);
    PyErr_SetExcInfo(with.type, with.value, with.traceback);
    return old;
}

// Puts back what swapHandled gave, giving away its references.
void restoreHandled(HandledException old)
{
    PyErr_SetExcInfo(old.type, old.value, old.traceback);
}

void releaseHandled(HandledException handled)
{
    Py_XDECREF(handled.type);
    Py_XDECREF(handled.value);
    Py_XDECREF(handled.traceback);
}

void startInterpreter()
{
    // Every object straight from malloc: pymalloc's arenas keep a freed
    // object's memory addressable, which hides a use after free from
    // AddressSanitizer (as PYTHONMALLOC=malloc does; the environment is not
    // read here).
    PyPreConfig preconfig;
    PyPreConfig_InitPythonConfig(&preconfig);
    preconfig.allocator = PYMEM_ALLOCATOR_MALLOC;
    preconfig.use_environment = 0;
    preconfig.parse_argv = 0;
    PyStatus status = Py_PreInitialize(&preconfig);
    if (PyStatus_Exception(status)) {
        fail("cannot choose the interpreter's allocator");
    }
    // Only the standard library: no site packages, no bytecode written.
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.site_import = 0;
    config.write_bytecode = 0;
    config.use_environment = 0;
    config.install_signal_handlers = 0;
    config.parse_argv = 0;
    status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
        fail("cannot start the interpreter");
    }
}
#else
// 2.7's thread state holds the handled exception: borrowed references.
HandledException currentHandled()
{
    PyThreadState* state = PyThreadState_GET();
    return {state->exc_type, state->exc_value, state->exc_traceback};
}

HandledException swapHandled(HandledException with)
{
    PyThreadState* state = PyThreadState_GET();
    HandledException old = currentHandled();
    state->exc_type = with.type;
    state->exc_value = with.value;
    state->exc_traceback = with.traceback;
    return old;
}

void restoreHandled(HandledException old)
{
    swapHandled(old);
}

void releaseHandled(HandledException)
{
}

void startInterpreter()
{
    // Only the standard library: no site packages, no bytecode written, and
    // sys.setdefaultencoding kept for programs that change the encoding.
    Py_NoSiteFlag = 1;
    Py_DontWriteBytecodeFlag = 1;
    Py_IgnoreEnvironmentFlag = 1;
    Py_InitializeEx(0);
}
#endif

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PyImport_AppendInittab("calculosVarios", MODULE_INIT);
    startInterpreter();
    PyObject* path = PySys_GetObject(const_cast<char*>("path"));
    PyObject* here = TextFromString(CALCULOSVARIOS_FUZZ_DIR);
    if (path == nullptr || here == nullptr || PyList_Insert(path, 0, here) < 0) {
        fail("cannot set sys.path");
    }
    Py_DECREF(here);
    PyObject* programs = PyImport_ImportModule("programs");
    if (programs == nullptr) {
        fail("cannot import programs.py");
    }
    prepare = harnessFunction(programs, "prepare");
    start = harnessFunction(programs, "start");
    record = harnessFunction(programs, "record");
    verify = harnessFunction(programs, "verify");
    Py_DECREF(programs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PyObject* bytes =
        BytesFromStringAndSize(reinterpret_cast<const char*>(data), static_cast<Py_ssize_t>(size));
    if (bytes == nullptr) {
        fail("cannot make the input's str");
    }
    PyObject* call = PyObject_CallFunctionObjArgs(prepare, bytes, nullptr);
    Py_DECREF(bytes);
    if (call == nullptr) {
        fail("programs.prepare failed");
    }
    if (call == Py_None) {
        Py_DECREF(call);
        return 0;
    }
    PyObject* function = PyTuple_GET_ITEM(call, 0);
    PyObject* args = PyTuple_GET_ITEM(call, 1);
    // A keyword dictionary that stands for the interpreter's own for
    // explicit keywords is held by `call` alone.
    PyObject* kwargs = PyTuple_GET_ITEM(call, 2);
    // The caller handles an exception while it calls, unless the header's
    // bit 64 says it handles none (on 3.8 to 3.11 an error raised inside the
    // call chains to the handled one at once, which allocates); set before
    // start(), so that what start() arms for the call meets the call's own
    // allocations first.
    const bool handling = !(data[0] & 64);
    PyObject* marker = nullptr;
    HandledException outer = {nullptr, nullptr, nullptr};
    if (handling) {
        marker = PyObject_CallFunction(PyExc_LookupError, const_cast<char*>("s"),
                                       "handled by the caller");
        if (marker == nullptr) {
            fail("cannot make the handled exception");
        }
        outer = swapHandled({PyExc_LookupError, marker, nullptr});
    }
    PyObject* done = PyObject_CallFunctionObjArgs(start, nullptr);
    if (done == nullptr) {
        fail("programs.start failed");
    }
    Py_DECREF(done);
    HandledException before = currentHandled();

    PyObject* keywords = kwargs == Py_None ? nullptr : kwargs;
    PyObject* result = PyObject_Call(function, args, keywords);
    bool raised = PyErr_Occurred() != nullptr;
    if (result != nullptr && raised) {
        fail("the call returned a result with an exception set");
    }
    if (result == nullptr && !raised) {
        fail("the call failed without an exception");
    }
    HandledException after = currentHandled();
    if (handling) {
        restoreHandled(outer);
    }
    if (after.type != before.type || after.value != before.value
        || after.traceback != before.traceback) {
        fail("the call changed the caller's handled exception");
    }
    releaseHandled(before);
    releaseHandled(after);
    Py_XDECREF(marker);

    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    if (raised) {
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
    }
    done = PyObject_CallFunctionObjArgs(record, result ? result : Py_None, type ? type : Py_None,
                                        value ? value : Py_None, traceback ? traceback : Py_None,
                                        nullptr);
    if (done == nullptr) {
        fail("programs.record failed");
    }
    Py_DECREF(done);
    Py_XDECREF(result);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);

    done = PyObject_CallFunctionObjArgs(verify, nullptr);
    if (done == nullptr) {
        fail("the call went wrong");
    }
    Py_DECREF(done);
    Py_DECREF(call);
    return 0;
}
