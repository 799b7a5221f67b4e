// The baseline of bench/callgrind_calls.py: a module whose two functions have
// the names and calling convention of calculosVarios's and do nothing but
// return None, so that a loop calling it costs what the interpreter spends
// around each call.
#include "module/python.h"

namespace {

PyObject* doNothing(PyObject*, PyObject*, PyObject*)
{
    Py_RETURN_NONE;
}

PyCFunction entry()
{
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(doNothing));
}

PyMethodDef methods[] = {
    {"getDatosEconomicosMedidas", entry(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"comprobacionArgumentosBoolean", entry(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

#if defined(_WIN32)
#define DO_NOTHING_EXPORT
#else
#define DO_NOTHING_EXPORT __attribute__((visibility("default")))
#endif

PyMODINIT_FUNC DO_NOTHING_EXPORT initcalculosVariosDoNothing(void)
{
    Py_InitModule4("calculosVariosDoNothing", methods, nullptr, nullptr, PYTHON_API_VERSION);
}
