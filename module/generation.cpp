#include "module/generation.h"

namespace calculosVarios {

int sameName(PyObject* name, PyObject* key)
{
    if (name == key) {
        return 1;
    }
#if PY_MAJOR_VERSION < 3
    if (PyString_Check(key)) {
        return PyString_GET_SIZE(name) == PyString_GET_SIZE(key) && _PyString_Eq(name, key);
    }
#endif
    // A unicode key against a str name decodes the name (2.x); two texts
    // (3.x) compare without failing.
    int order = PyUnicode_Compare(name, key);
    if (order < 0 && PyErr_Occurred()) {
        return -1;
    }
    return order == 0;
}

Ref keyShownBytes(PyObject* key)
{
#if PY_MAJOR_VERSION >= 3
    Ref text = Ref::steal(PyUnicode_AsUTF8String(key));
#else
    if (PyString_Check(key)) {
        return Ref::borrow(key);
    }
    Ref text = Ref::steal(PyUnicode_AsEncodedString(key, PyUnicode_GetDefaultEncoding(), "strict"));
#endif
    if (text || !PyErr_ExceptionMatches(PyExc_UnicodeError)) {
        return text;
    }
    // Our own encoding's error: the message shows the key escaped instead,
    // by the interpreter's own encoder (no codec is looked up).
    PyErr_Clear();
#if PY_MAJOR_VERSION >= 3
    return Ref::steal(PyUnicode_AsEncodedString(key, "ascii", "backslashreplace"));
#else
    return Ref::steal(PyUnicode_EncodeASCII(PyUnicode_AS_UNICODE(key), PyUnicode_GET_SIZE(key),
                                            "backslashreplace"));
#endif
}

// The top entry of the thread's exception state, where the interpreter's
// except clauses save and restore the handled exception.
#if PY_MAJOR_VERSION >= 3
static _PyErr_StackItem* handledState()
{
    return PyThreadState_Get()->exc_info;
}
#endif

HandledException handledException()
{
#if PY_VERSION_HEX >= 0x030B0000
    return {Ref(), Ref::borrow(handledState()->exc_value), Ref()};
#elif PY_MAJOR_VERSION >= 3
    _PyErr_StackItem* state = handledState();
    return {Ref::borrow(state->exc_type), Ref::borrow(state->exc_value),
            Ref::borrow(state->exc_traceback)};
#else
    PyThreadState* state = PyThreadState_Get();
    return {Ref::borrow(state->exc_type), Ref::borrow(state->exc_value),
            Ref::borrow(state->exc_traceback)};
#endif
}

void setHandledException(const HandledException& exception)
{
#if PY_VERSION_HEX >= 0x030B0000
    _PyErr_StackItem* state = handledState();
    PyObject* oldValue = state->exc_value;
    state->exc_value = Ref::borrow(exception.value.get()).release();
    Py_XDECREF(oldValue);
#else
#if PY_MAJOR_VERSION >= 3
    _PyErr_StackItem* state = handledState();
#else
    PyThreadState* state = PyThreadState_Get();
#endif
    PyObject* oldType = state->exc_type;
    PyObject* oldValue = state->exc_value;
    PyObject* oldTraceback = state->exc_traceback;
    state->exc_type = Ref::borrow(exception.type.get()).release();
    state->exc_value = Ref::borrow(exception.value.get()).release();
    state->exc_traceback = Ref::borrow(exception.traceback.get()).release();
    Py_XDECREF(oldType);
    Py_XDECREF(oldValue);
    Py_XDECREF(oldTraceback);
#endif
}

bool takeException(HandledException& caught)
{
    PyObject* type;
    PyObject* value;
    PyObject* traceback;
    PyErr_Fetch(&type, &value, &traceback);
    if (value == nullptr) {
        value = Ref::borrow(Py_None).release();
    }
    PyErr_NormalizeException(&type, &value, &traceback);
    caught.type = Ref::steal(type);
    caught.value = Ref::steal(value);
    caught.traceback = Ref::steal(traceback);
    if (PyErr_Occurred() != nullptr) {
        return false;
    }
#if PY_MAJOR_VERSION >= 3
    // The except clause hands its body an exception that carries its
    // traceback.
    if (PyExceptionInstance_Check(caught.value.get())) {
        PyException_SetTraceback(caught.value.get(),
                                 caught.traceback ? caught.traceback.get() : Py_None);
    }
#endif
    return true;
}

bool answerVersionMismatch(const char* message)
{
#if PY_MAJOR_VERSION >= 3
    PyErr_SetString(PyExc_ImportError, message);
    return false;
#else
    return PyErr_WarnEx(nullptr, message, 1) >= 0;
#endif
}

#if PY_MAJOR_VERSION >= 3
// Single-phase: the import machinery keeps a copy of the module's dictionary
// and makes later imports from it, so initialisation runs once a process.
static PyModuleDef moduleDefinition = {
    PyModuleDef_HEAD_INIT, nullptr, nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};
#endif

Ref createModule(const char* name, const char* doc, PyMethodDef* methods)
{
#if PY_MAJOR_VERSION >= 3
    moduleDefinition.m_name = name;
    moduleDefinition.m_doc = doc;
    moduleDefinition.m_methods = methods;
    Ref module = Ref::steal(PyModule_Create2(&moduleDefinition, PYTHON_API_VERSION));
#ifdef Py_GIL_DISABLED
    // The module runs without the interpreter's lock (module/threads.h): the
    // import leaves it off.
    if (module && PyUnstable_Module_SetGIL(module.get(), Py_MOD_GIL_NOT_USED) < 0) {
        return Ref();
    }
#endif
    return module;
#else
    // Py_InitModule4 lends the module that sys.modules holds.
    return Ref::borrow(Py_InitModule4(name, methods, doc, nullptr, PYTHON_API_VERSION));
#endif
}

} // namespace calculosVarios
