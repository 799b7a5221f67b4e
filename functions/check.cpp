// comprobacionArgumentosBoolean: None when no keyword value equals False or
// True, False when one equals False, True otherwise.

#include "functions/check.h"

#include "module/binding.h"
#include "module/calculosVarios.h"
#include "module/sourceLines.h"

namespace calculosVarios {
namespace {

const char entryName[] =
    "pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios.comprobacionArgumentosBoolean";

const char sizeChangedMessage[] = "dictionary changed size during iteration";

PyObject* fail(SourceLine line)
{
    return failAt(entryName, line.number);
}

constexpr int notInline = 2;

// Whether `value == singleton` (False or True, from either side) is settled
// by the value's type alone, the way the interpreter's comparison settles it:
// numerically for ints and floats; never equal for None, str and unicode.
// notInline for every other value, whose comparison may run caller code.
int inlineEqualsBool(PyObject* value, PyObject* singleton)
{
    PyTypeObject* type = Py_TYPE(value);
    long target = singleton == Py_True ? 1 : 0;
    if (type == &PyBool_Type || type == &PyInt_Type) {
        return PyInt_AS_LONG(value) == target;
    }
    if (type == &PyFloat_Type) {
        return PyFloat_AS_DOUBLE(value) == static_cast<double>(target);
    }
    if (value == Py_None || type == &PyString_Type || type == &PyUnicode_Type) {
        return 0;
    }
    return notInline;
}

// `singleton in kwargs.values()`: 1, 0 or -1.  While the values compare
// inline, the list of values is not built: the scan visits them in the same
// order, and its comparisons run no caller code.  At the first value that
// does not, the list is made and searched by the interpreter's own
// containment test, and `ranCallerCode` is set.
int valuesContain(PyObject* kwargs, PyObject* singleton, bool& ranCallerCode)
{
    Py_ssize_t position = 0;
    PyObject* key;
    PyObject* value;
    while (nextDictEntry(kwargs, position, key, value)) {
        // The containment test takes the very object as found at once.
        if (value == singleton) {
            return 1;
        }
        int equal = inlineEqualsBool(value, singleton);
        if (equal == notInline) {
            // Comparing the values before it ran no code: the list's test,
            // from its start, meets the same answers on the way.
            ranCallerCode = true;
            Ref values = Ref::steal(PyDict_Values(kwargs));
            if (!values) {
                return -1;
            }
            return PySequence_Contains(values.get(), singleton);
        }
        if (!enterComparison()) {
            return -1;
        }
        if (equal) {
            return 1;
        }
    }
    return 0;
}

PyObject* returnBool(bool value)
{
    PyObject* result = value ? Py_True : Py_False;
    Py_INCREF(result);
    return result;
}

// The body; it owns kwargs.  `plainKeys`: every key is an exact str, so
// that looking one up runs no caller code and finds the entry it came from.
PyObject* comprobacionArgumentosBoolean(Ref kwargs, bool plainKeys)
{
    bool ranCallerCode = false;
    int found = valuesContain(kwargs.get(), Py_False, ranCallerCode);
    if (found == 0) {
        found = valuesContain(kwargs.get(), Py_True, ranCallerCode);
        if (found == 0) {
            Py_RETURN_NONE;
        }
    }
    if (found < 0) {
        return fail(membershipLine);
    }
    // Caller code may have reached the dictionary and changed its keys.
    plainKeys = plainKeys && !ranCallerCode;

    // for key in kwargs: if kwargs[key] == False: return False
    // While only the module's own code runs, the loop's hold on the
    // dictionary and on the current key need no references of their own;
    // they take them before the first comparison that may run caller code.
    PyObject* dict = kwargs.get();
    Ref loopDict;
    Ref key;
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
        if (!nextDictEntry(dict, position, nextKey, nextValue)) {
            return returnBool(true);
        }
        int isFalse = plainKeys ? inlineEqualsBool(nextValue, Py_False) : notInline;
        if (isFalse != notInline) {
            key.reset();
            if (!enterComparison()) {
                return fail(compareLine);
            }
        } else {
            if (!loopDict) {
                loopDict = Ref::borrow(dict);
            }
            key = Ref::borrow(nextKey);
            // kwargs[key]: a fresh lookup, as the subscription in Python does.
            Ref value = Ref::steal(PyObject_GetItem(dict, key.get()));
            if (!value) {
                return fail(compareLine);
            }
            Ref comparison = Ref::steal(PyObject_RichCompare(value.get(), Py_False, Py_EQ));
            value.reset();
            if (!comparison) {
                return fail(compareLine);
            }
            isFalse = truthOf(comparison.get());
            comparison.reset();
            if (isFalse < 0) {
                return fail(compareLine);
            }
            // Caller code may have changed the keys since.
            plainKeys = false;
        }
        if (isFalse) {
            return returnBool(false);
        }
    }
}

// comprobacionArgumentosBoolean(**kwargs) -> None, False or True
PyObject* comprobacionArgumentosBooleanEntry(PyObject*, PyObject* args, PyObject* kwds)
{
    bool plainKeys = false;
    Ref kwargs = collectCheckKeywords(args, kwds, plainKeys);
    if (!kwargs) {
        return nullptr;  // binding failures add no traceback entry
    }
    return comprobacionArgumentosBoolean(std::move(kwargs), plainKeys);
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
