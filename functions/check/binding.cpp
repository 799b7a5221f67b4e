#include "functions/check/binding.h"

#include "module/binding.h"

namespace calculosVarios {
namespace {

const char functionName[] = "comprobacionArgumentosBoolean";

} // namespace

bool acceptCheckArguments(PyObject* args, PyObject* kwds)
{
    Py_ssize_t positional = PyTuple_GET_SIZE(args);
    if (positional != 0) {
        raiseArgumentCount(functionName, "exactly", 0, positional);
        return false;
    }
    if (kwds == nullptr) {
        return true;
    }
    Py_ssize_t pos = 0;
    PyObject* key;
    PyObject* value;
    while (PyDict_Next(kwds, &pos, &key, &value)) {
        if (!PyString_Check(key) && !PyUnicode_Check(key)) {
            raiseKeywordType(functionName);
            return false;
        }
    }
    return true;
}

Ref copyCheckKeywords(PyObject* kwds)
{
    return Ref::steal(kwds != nullptr ? PyDict_Copy(kwds) : PyDict_New());
}

} // namespace calculosVarios
