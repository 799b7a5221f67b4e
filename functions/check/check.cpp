// comprobacionArgumentosBoolean: None when no keyword value equals False or
// True, False when one equals False, True otherwise.

#include "functions/check.h"

#include "functions/check/binding.h"
#include "functions/check/sourceLines.h"
#include "module/call.h"
#include "module/comparison.h"
#include "module/compiler.h"
#include "module/generation.h"
#include "module/traceback.h"

namespace calculosVarios {
namespace {

TracebackEntries entries{
    "pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios.comprobacionArgumentosBoolean"};

PyObject* fail(SourceLine line)
{
    return failAt(entries, line);
}

// A new reference to True or False, as PyBool_FromLong gives it, without the
// call.
PyObject* newReferenceTo(bool value)
{
    if (value) {
        Py_RETURN_TRUE;
    }
    Py_RETURN_FALSE;
}

// ---------------------------------------------------------------------------
// The body.

// `singleton in kwargs.values()`: 1, 0, or -1 with the exception set.
int valuesContain(PyObject* kwargs, PyObject* singleton)
{
    Ref values = valuesOf(kwargs);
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
    // The dictionary's own iterator, whose checks see a value's equality add,
    // remove or replace keywords.  Out of the loop it goes first, then the key.
    Ref key;
    Ref keys = Ref::steal(PyObject_GetIter(dict));
    if (!keys) {
        return fail(loopLine);
    }
    for (;;) {
        key = Ref::steal(PyIter_Next(keys.get()));
        if (!key) {
            if (PyErr_Occurred()) {
                return fail(loopLine);
            }
            return newReferenceTo(true);
        }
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
// Contract: when every key is an exact str, or every key an exact unicode
// (2.x), and every value is of a type whose comparison with False and True
// the interpreter settles by the type alone (None, bool, int, float, the
// texts, and byte strings unless that comparison warns: -b on 3.x), no step
// of the body can run caller code: the values compare without it, and
// looking a key up compares only texts of one kind.  So the copy would be
// invisible, and the body's answer follows from one reading of the call's
// keywords, which the caller keeps alive for the call: False when some value
// equals False (the loop then meets it), else True when some value equals
// True, else None.  Such keys are strings, so they pass the binding as they
// are.  Owns nothing, allocates nothing.  Where a comparison could fail (at
// the recursion limit, or wherever the interpreter probes the stack:
// ComparisonGate::passableWithoutEntries) the general way answers instead; a
// call without keywords compares nothing.

enum class PlainAnswer { notPlain, none, isFalse, isTrue };

PlainAnswer answerPlainKeywords(const CallArguments& call)
{
    if (!call.hasKeywords()) {
        return PlainAnswer::none;
    }
    if (!ComparisonGate::passableWithoutEntries()) {
        return PlainAnswer::notPlain;
    }
    bool someEqualsFalse = false;
    bool someEqualsTrue = false;
    // The keys' one type where only one passes (str, on 3.x); else the first
    // key's, which every other key must have.
    PyTypeObject* keyType = onlyExactNameKeyType();
    const bool plain = call.everyKeyword([&](PyObject* key, PyObject* value) {
        PyTypeObject* type = Py_TYPE(key);
        if (type != keyType) {
            if (keyType != nullptr || !isExactNameKey(key)) {
                return false;
            }
            keyType = type;
        }
        // By the value's type, the likelier ones first.
        if (value == Py_None) {
            return true;
        }
        PyTypeObject* valueType = Py_TYPE(value);
        if (valueType == &PyBool_Type) {
            (value == Py_False ? someEqualsFalse : someEqualsTrue) = true;
            return true;
        }
        long number;
        switch (readExactInt(value, number)) {
        case IntReading::small:
            someEqualsFalse |= number == 0;
            someEqualsTrue |= number == 1;
            return true;
        case IntReading::large:
            return true;
        case IntReading::notInt:
            break;
        }
        if (valueType == &PyFloat_Type) {
            double real = PyFloat_AS_DOUBLE(value);
            someEqualsFalse |= real == 0.0;
            someEqualsTrue |= real == 1.0;
            return true;
        }
        // A byte string compared with False or True warns under -b (3.x).
        return isExactText(value) || (isExactBytes(value) && !bytesWarnings());
    });
    if (!plain) {
        return PlainAnswer::notPlain;
    }
    if (someEqualsFalse) {
        return PlainAnswer::isFalse;
    }
    return someEqualsTrue ? PlainAnswer::isTrue : PlainAnswer::none;
}

// The binding, the copy and the body.
CALCULOSVARIOS_NOINLINE PyObject* bindAndCheck(CallArguments call)
{
    if (!acceptCheckArguments(call)) {
        return nullptr; // binding failures add no traceback entry
    }
    Ref kwargs = copyCheckKeywords(call);
    if (!kwargs) {
        return nullptr;
    }
    return comprobacionArgumentosBoolean(std::move(kwargs));
}

// comprobacionArgumentosBoolean(**kwargs) -> None, False or True
PyObject* comprobacionArgumentosBooleanEntry(CallArguments call)
{
    if (call.positionalCount() == 0) {
        switch (answerPlainKeywords(call)) {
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
    return bindAndCheck(call);
}

const char comprobacionArgumentosBooleanDoc[] =
    "\n    Method: comprobacionArgumentosBoolean\n"
    "    Si en kwargs llega alguno que es False, devuelve False, sino devuelve True\n    ";

} // namespace

PyMethodDef comprobacionArgumentosBooleanRecord = methodRecord<&comprobacionArgumentosBooleanEntry>(
    "comprobacionArgumentosBoolean", comprobacionArgumentosBooleanDoc);
const SourceLine comprobacionArgumentosBooleanDefinitionLine = checkDefinitionLine;

} // namespace calculosVarios
