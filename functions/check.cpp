// comprobacionArgumentosBoolean: None when no keyword value equals False or
// True, False when one equals False, True otherwise.

#include "functions/check.h"

#include "module/binding.h"
#include "module/calculosVarios.h"

namespace calculosVarios {
namespace {

const char entryName[] =
    "pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios.comprobacionArgumentosBoolean";

const char sizeChangedMessage[] = "dictionary changed size during iteration";

// Source lines of the function's statements, as its traceback entries report them.
constexpr int membershipLine = 54;  // if False in kwargs.values() or True in kwargs.values():
constexpr int loopLine = 57;        // for key in kwargs:
constexpr int compareLine = 58;     // if kwargs[key] == False:

PyObject* fail(int line)
{
    return failAt(entryName, line);
}

// `singleton in kwargs.values()`, on a fresh list of the values: 1, 0 or -1.
int valuesContain(PyObject* kwargs, PyObject* singleton)
{
    Ref values = Ref::steal(PyDict_Values(kwargs));
    if (!values) {
        return -1;
    }
    return PySequence_Contains(values.get(), singleton);
}

PyObject* returnBool(bool value)
{
    PyObject* result = value ? Py_True : Py_False;
    Py_INCREF(result);
    return result;
}

// The body; it owns kwargs.
PyObject* comprobacionArgumentosBoolean(Ref kwargs)
{
    // Declared first, so released after the loop's own hold on the dictionary.
    Ref key;

    int found = valuesContain(kwargs.get(), Py_False);
    if (found == 0) {
        found = valuesContain(kwargs.get(), Py_True);
        if (found == 0) {
            Py_RETURN_NONE;
        }
    }
    if (found < 0) {
        return fail(membershipLine);
    }

    Ref loopDict = Ref::borrow(kwargs.get());
    PyObject* dict = loopDict.get();
    Py_ssize_t recordedSize = PyDict_Size(dict);
    Py_ssize_t position = 0;
    for (;;) {
        // A value's equality may run code that adds or removes keywords.
        if (PyDict_Size(dict) != recordedSize) {
            PyErr_SetString(PyExc_RuntimeError, sizeChangedMessage);
            return fail(loopLine);
        }
        PyObject* nextKey;
        PyObject* nextValue;
        if (!PyDict_Next(dict, &position, &nextKey, &nextValue)) {
            return returnBool(true);
        }
        key = Ref::borrow(nextKey);

        // kwargs[key]: a fresh lookup, as the subscription in Python does.
        Ref value = Ref::steal(PyObject_GetItem(kwargs.get(), key.get()));
        if (!value) {
            return fail(compareLine);
        }
        Ref comparison = Ref::steal(PyObject_RichCompare(value.get(), Py_False, Py_EQ));
        value.reset();
        if (!comparison) {
            return fail(compareLine);
        }
        int isFalse = truthOf(comparison.get());
        comparison.reset();
        if (isFalse < 0) {
            return fail(compareLine);
        }
        if (isFalse) {
            return returnBool(false);
        }
    }
}

// comprobacionArgumentosBoolean(**kwargs) -> None, False or True
PyObject* comprobacionArgumentosBooleanEntry(PyObject*, PyObject* args, PyObject* kwds)
{
    Ref kwargs = collectCheckKeywords(args, kwds);
    if (!kwargs) {
        return nullptr;  // binding failures add no traceback entry
    }
    return comprobacionArgumentosBoolean(std::move(kwargs));
}

const char comprobacionArgumentosBooleanDoc[] =
    "\n    Method: comprobacionArgumentosBoolean\n"
    "    Si en kwargs llega alguno que es False, devuelve False, sino devuelve True\n    ";

} // namespace

PyMethodDef comprobacionArgumentosBooleanRecord = {
    "comprobacionArgumentosBoolean",
    reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(comprobacionArgumentosBooleanEntry)),
    METH_VARARGS | METH_KEYWORDS,
    comprobacionArgumentosBooleanDoc,
};

} // namespace calculosVarios
