// The baseline of bench/callgrind_calls.py: a module whose two functions have
// the names and calling convention of calculosVarios's and do nothing but
// return None, so that a loop calling it costs what the interpreter spends
// around each call.  The functions take their arguments through the module's
// own entry (module/call.h: METH_VARARGS | METH_KEYWORDS on 2.x,
// METH_FASTCALL | METH_KEYWORDS on 3.x), which reads nothing of them.
#include "module/call.h"

namespace {

using calculosVarios::CallArguments;

PyObject* doNothing(CallArguments)
{
    Py_RETURN_NONE;
}

PyMethodDef methods[] = {
    calculosVarios::methodRecord<&doNothing>("getDatosEconomicosMedidas", nullptr),
    calculosVarios::methodRecord<&doNothing>("comprobacionArgumentosBoolean", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

#if PY_MAJOR_VERSION >= 3
PyModuleDef definition = {PyModuleDef_HEAD_INIT,
                          "calculosVariosDoNothing",
                          nullptr,
                          -1,
                          methods,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};
#endif

} // namespace

// The one exported symbol, as the module's own entry is.
#if !defined(_WIN32)
#pragma GCC visibility push(default)
#endif
#if PY_MAJOR_VERSION >= 3
PyMODINIT_FUNC PyInit_calculosVariosDoNothing(void);
#else
PyMODINIT_FUNC initcalculosVariosDoNothing(void);
#endif
#if !defined(_WIN32)
#pragma GCC visibility pop
#endif

#if PY_MAJOR_VERSION >= 3
PyMODINIT_FUNC PyInit_calculosVariosDoNothing(void)
{
    return PyModule_Create(&definition);
}
#else
PyMODINIT_FUNC initcalculosVariosDoNothing(void)
{
    Py_InitModule4("calculosVariosDoNothing", methods, nullptr, nullptr, PYTHON_API_VERSION);
}
#endif
