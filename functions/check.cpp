// comprobacionArgumentosBoolean: None when no keyword value equals False or
// True, False when one equals False, True otherwise.

#include "functions/check.h"

#include "module/binding.h"
#include "module/sourceLines.h"
#include "module/traceback.h"

namespace calculosVarios {
namespace {

const char entryName[] =
    "pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios.comprobacionArgumentosBoolean";

const char sizeChangedMessage[] = "dictionary changed size during iteration";

PyObject* fail(SourceLine line)
{
    return failAt(entryName, line);
}

PyObject* newBool(bool value)
{
    return Ref::borrow(value ? Py_True : Py_False).release();
}

// ---------------------------------------------------------------------------
// The body.

// `singleton in kwargs.values()`: 1, 0, or -1 with the exception set.
int valuesContain(PyObject* kwargs, PyObject* singleton)
{
    Ref values = Ref::steal(PyDict_Values(kwargs));
    if (!values) {
        return -1;
    }
    return PySequence_Contains(values.get(), singleton);
}

// The body; it owns kwargs, which nothing else holds.
PyObject* comprobacionArgumentosBoolean(Ref kwargs)
{
    PyObject* dict = kwargs.get();
    // if False in kwargs.values() or True in kwargs.values():
    int found = valuesContain(dict, Py_False);
    if (found == 0) {
        found = valuesContain(dict, Py_True);
    }
    if (found < 0) {
        return fail(membershipLine);
    }
    if (found == 0) {
        Py_RETURN_NONE;
    }

    // for key in kwargs: if kwargs[key] == False: return False
    // Out of the loop the hold on the dictionary goes first, then the key.
    Ref key;
    Ref loopDict = Ref::borrow(dict);
    Py_ssize_t recordedSize = PyDict_Size(dict);
    Py_ssize_t position = 0;
    for (;;) {
        // A value's equality may run code that adds or removes keywords.
        if (PyDict_Size(dict) != recordedSize) {
            PyErr_SetString(PyExc_RuntimeError, sizeChangedMessage);
            return fail(loopLine);
        }
        PyObject* nextKey;
        PyObject* value;
        if (!PyDict_Next(dict, &position, &nextKey, &value)) {
            return newBool(true);
        }
        key = Ref::borrow(nextKey);
        // kwargs[key]: a fresh lookup, as the subscription in Python does.
        Ref read = Ref::steal(PyObject_GetItem(dict, key.get()));
        if (!read) {
            return fail(compareLine);
        }
        Ref comparison = Ref::steal(PyObject_RichCompare(read.get(), Py_False, Py_EQ));
        read.reset();
        if (!comparison) {
            return fail(compareLine);
        }
        int isFalse = truthOf(comparison.get());
        comparison.reset();
        if (isFalse < 0) {
            return fail(compareLine);
        }
        if (isFalse) {
            return newBool(false);
        }
    }
}

// ---------------------------------------------------------------------------
// Keywords whose answer follows from one scan, without the copy.
//
// Contract: when every key is an exact str, or every key an exact unicode,
// and every value is of a type whose comparison with False and True the
// interpreter settles by the type alone (None, bool, int, float, str,
// unicode), no step of the body can run caller code: the values compare
// without it, and looking a key up compares only texts of one kind.  So the
// copy would be invisible, and the body's steps are taken on the caller's
// own dictionary, which the caller keeps alive for the call.  Owns nothing,
// allocates nothing; fails only where the interpreter's comparison would, at
// the recursion limit.

enum class PlainAnswer { notPlain, none, isFalse, isTrue, failedAtMembership, failedAtCompare };

enum class BoolComparison { unequal, equal, notPlain };

// `value == singleton` (False or True, from either side) for the plain types.
BoolComparison compareWithBool(PyObject* value, PyObject* singleton)
{
    PyTypeObject* type = Py_TYPE(value);
    long target = singleton == Py_True ? 1 : 0;
    if (type == &PyBool_Type || type == &PyInt_Type) {
        return PyInt_AS_LONG(value) == target ? BoolComparison::equal : BoolComparison::unequal;
    }
    if (type == &PyFloat_Type) {
        return PyFloat_AS_DOUBLE(value) == static_cast<double>(target) ? BoolComparison::equal
                                                                      : BoolComparison::unequal;
    }
    if (value == Py_None || type == &PyString_Type || type == &PyUnicode_Type) {
        return BoolComparison::unequal;
    }
    return BoolComparison::notPlain;
}

bool plainKeywords(PyObject* kwds)
{
    Py_ssize_t position = 0;
    PyObject* key;
    PyObject* value;
    PyTypeObject* keyType = nullptr;
    while (nextDictEntry(kwds, position, key, value)) {
        if (keyType == nullptr) {
            keyType = Py_TYPE(key);
            if (keyType != &PyString_Type && keyType != &PyUnicode_Type) {
                return false;
            }
        } else if (Py_TYPE(key) != keyType) {
            return false;
        }
        if (compareWithBool(value, Py_False) == BoolComparison::notPlain) {
            return false;
        }
    }
    return true;
}

// `singleton in kwargs.values()` over plain values: the containment test
// takes the very object at once, and compares any other value.  1, 0, or -1
// at the recursion limit, with the exception set.
int plainValuesContain(PyObject* kwds, PyObject* singleton)
{
    Py_ssize_t position = 0;
    PyObject* key;
    PyObject* value;
    while (nextDictEntry(kwds, position, key, value)) {
        if (value == singleton) {
            return 1;
        }
        if (!enterComparison()) {
            return -1;
        }
        if (compareWithBool(value, singleton) == BoolComparison::equal) {
            return 1;
        }
    }
    return 0;
}

PlainAnswer answerPlainKeywords(PyObject* kwds)
{
    if (kwds == nullptr) {
        return PlainAnswer::none;
    }
    if (!plainKeywords(kwds)) {
        return PlainAnswer::notPlain;
    }
    int found = plainValuesContain(kwds, Py_False);
    if (found == 0) {
        found = plainValuesContain(kwds, Py_True);
    }
    if (found < 0) {
        return PlainAnswer::failedAtMembership;
    }
    if (found == 0) {
        return PlainAnswer::none;
    }
    Py_ssize_t position = 0;
    PyObject* key;
    PyObject* value;
    while (nextDictEntry(kwds, position, key, value)) {
        // kwargs[key] == False: the comparison enters its recursion level.
        if (!enterComparison()) {
            return PlainAnswer::failedAtCompare;
        }
        if (compareWithBool(value, Py_False) == BoolComparison::equal) {
            return PlainAnswer::isFalse;
        }
    }
    return PlainAnswer::isTrue;
}

// comprobacionArgumentosBoolean(**kwargs) -> None, False or True
PyObject* comprobacionArgumentosBooleanEntry(PyObject*, PyObject* args, PyObject* kwds)
{
    if (!acceptCheckArguments(args, kwds)) {
        return nullptr;  // binding failures add no traceback entry
    }
    switch (answerPlainKeywords(kwds)) {
    case PlainAnswer::none:
        Py_RETURN_NONE;
    case PlainAnswer::isFalse:
        return newBool(false);
    case PlainAnswer::isTrue:
        return newBool(true);
    case PlainAnswer::failedAtMembership:
        return fail(membershipLine);
    case PlainAnswer::failedAtCompare:
        return fail(compareLine);
    case PlainAnswer::notPlain:
        break;
    }
    Ref kwargs = copyCheckKeywords(kwds);
    if (!kwargs) {
        return nullptr;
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
