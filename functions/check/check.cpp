// comprobacionArgumentosBoolean: None when no keyword value equals False or
// True, False when one equals False, True otherwise.

#include "functions/check.h"

#include "functions/check/binding.h"
#include "functions/check/sourceLines.h"
#include "module/comparison.h"
#include "module/compiler.h"
#include "module/traceback.h"

namespace calculosVarios {
namespace {

TracebackEntries entries{
    "pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios.comprobacionArgumentosBoolean"};

const char sizeChangedMessage[] = "dictionary changed size during iteration";

PyObject* fail(SourceLine line)
{
    return failAt(entries, line);
}

// A new reference to True or False, as PyBool_FromLong gives it, without the
// call.
PyObject* newReferenceTo(bool value)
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
            return newReferenceTo(true);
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
            return newReferenceTo(false);
        }
    }
}

// ---------------------------------------------------------------------------
// Keywords whose answer follows from one reading, without the copy.
//
// Contract: when every key is an exact str, or every key an exact unicode,
// and every value is of a type whose comparison with False and True the
// interpreter settles by the type alone (None, bool, int, float, str,
// unicode), no step of the body can run caller code: the values compare
// without it, and looking a key up compares only texts of one kind.  So the
// copy would be invisible, and the body's answer follows from one reading of
// the caller's own dictionary, which the caller keeps alive for the call:
// False when some value equals False (the loop then meets it), else True when
// some value equals True, else None.  Such keys are strings, so they pass the
// binding as they are.  Owns nothing, allocates nothing.  Where a comparison
// could fail (at the recursion limit, or wherever the interpreter probes the
// stack: USE_STACKCHECK) the general way answers instead.

enum class PlainAnswer { notPlain, none, isFalse, isTrue };

PlainAnswer answerPlainKeywords(PyObject* kwds)
{
#ifdef USE_STACKCHECK
    (void)kwds;
    return PlainAnswer::notPlain;
#else
    if (kwds == nullptr) {
        return PlainAnswer::none;
    }
    if (!ComparisonGate::passable()) {
        return PlainAnswer::notPlain;
    }
    const PyDictObject* dict = reinterpret_cast<const PyDictObject*>(kwds);
    bool someEqualsFalse = false;
    bool someEqualsTrue = false;
    PyTypeObject* keyType = nullptr;
    const PyDictEntry* entry = dict->ma_table;
    for (Py_ssize_t left = dict->ma_used; left > 0; ++entry) {
        PyObject* value = entry->me_value;
        if (value == nullptr) {
            continue;
        }
        --left;
        PyTypeObject* type = Py_TYPE(entry->me_key);
        if (type != keyType) {
            if (keyType != nullptr || (type != &PyString_Type && type != &PyUnicode_Type)) {
                return PlainAnswer::notPlain;
            }
            keyType = type;
        }
        PyTypeObject* valueType = Py_TYPE(value);
        if (valueType == &PyInt_Type || valueType == &PyBool_Type) {
            long number = PyInt_AS_LONG(value);
            someEqualsFalse |= number == 0;
            someEqualsTrue |= number == 1;
        } else if (valueType == &PyFloat_Type) {
            double number = PyFloat_AS_DOUBLE(value);
            someEqualsFalse |= number == 0.0;
            someEqualsTrue |= number == 1.0;
        } else if (value != Py_None && valueType != &PyString_Type
                   && valueType != &PyUnicode_Type) {
            return PlainAnswer::notPlain;
        }
    }
    if (someEqualsFalse) {
        return PlainAnswer::isFalse;
    }
    return someEqualsTrue ? PlainAnswer::isTrue : PlainAnswer::none;
#endif
}

// The binding, the copy and the body.
CALCULOSVARIOS_NOINLINE PyObject* bindAndCheck(PyObject* args, PyObject* kwds)
{
    if (!acceptCheckArguments(args, kwds)) {
        return nullptr; // binding failures add no traceback entry
    }
    Ref kwargs = copyCheckKeywords(kwds);
    if (!kwargs) {
        return nullptr;
    }
    return comprobacionArgumentosBoolean(std::move(kwargs));
}

// comprobacionArgumentosBoolean(**kwargs) -> None, False or True
PyObject* comprobacionArgumentosBooleanEntry(PyObject*, PyObject* args, PyObject* kwds)
{
    if (PyTuple_GET_SIZE(args) == 0) {
        switch (answerPlainKeywords(kwds)) {
        case PlainAnswer::none:
            Py_RETURN_NONE;
        case PlainAnswer::isFalse:
            return newReferenceTo(false);
        case PlainAnswer::isTrue:
            return newReferenceTo(true);
        case PlainAnswer::notPlain:
            break;
        }
    }
    return bindAndCheck(args, kwds);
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
