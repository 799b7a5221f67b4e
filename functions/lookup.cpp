// getDatosEconomicosMedidas: walks a price list of measure rows and gives the
// economic data of the first row of the measure and set searched for.

#include "functions/lookup.h"

#include "module/binding.h"
#include "module/calculosVarios.h"

#include <cstring>

namespace calculosVarios {
namespace {

const char entryName[] = "pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios.getDatosEconomicosMedidas";

// Source lines of the function's statements, as its traceback entries report them.
constexpr int walkLine = 21;        // the loop over datosEconomicosMMCex
constexpr int vidaUtilLine = 22;    // vidaUtil = mm[3]
constexpr int inversionLine = 23;   // inversion = mm[4]
constexpr int costeLine = 24;       // costeMantenimiento = mm[5]
constexpr int firstRuleLine = 25;   // a row that is not an installations row
constexpr int secondRuleLine = 26;  // an installations row
constexpr int resultLine = 42;      // return (vidaUtil, inversion, costeMantenimiento)

// Each guarded conversion: the line of float(value) and of its except clause.
struct Conversion {
    int line;
    int exceptLine;
};
constexpr Conversion vidaUtilConversion = {28, 29};
constexpr Conversion inversionConversion = {33, 34};
constexpr Conversion costeConversion = {38, 39};

PyObject* fail(int line)
{
    return failAt(entryName, line);
}

// row[k] as Python gives it, k being one of the constants 0 to 5.  Exact lists
// and tuples are read in place, other sequences through their item operation;
// everything else, and a row too short, through general subscription, which
// raises the interpreter's own IndexError.
Ref readItem(PyObject* row, Py_ssize_t k)
{
    if (PyList_CheckExact(row)) {
        if (k < PyList_GET_SIZE(row)) {
            return Ref::borrow(PyList_GET_ITEM(row, k));
        }
    } else if (PyTuple_CheckExact(row)) {
        if (k < PyTuple_GET_SIZE(row)) {
            return Ref::borrow(PyTuple_GET_ITEM(row, k));
        }
    } else {
        PySequenceMethods* sequence = Py_TYPE(row)->tp_as_sequence;
        if (sequence != nullptr && sequence->sq_item != nullptr) {
            return Ref::steal(sequence->sq_item(row, k));
        }
    }
    Ref index = Ref::steal(PyInt_FromSsize_t(k));
    if (!index) {
        return Ref();
    }
    return Ref::steal(PyObject_GetItem(row, index.get()));
}

// Two exact unicode texts with equal code units.  The length, the cached
// hashes (where both are known) and the first code unit settle most pairs.
bool sameUnicodeText(PyObject* a, PyObject* b)
{
    Py_ssize_t length = PyUnicode_GET_SIZE(a);
    if (length != PyUnicode_GET_SIZE(b)) {
        return false;
    }
    long hashA = reinterpret_cast<PyUnicodeObject*>(a)->hash;
    long hashB = reinterpret_cast<PyUnicodeObject*>(b)->hash;
    if (hashA != -1 && hashB != -1 && hashA != hashB) {
        return false;
    }
    const Py_UNICODE* unitsA = PyUnicode_AS_UNICODE(a);
    const Py_UNICODE* unitsB = PyUnicode_AS_UNICODE(b);
    if (length == 0) {
        return true;
    }
    if (unitsA[0] != unitsB[0]) {
        return false;
    }
    return length == 1
        || std::memcmp(unitsA, unitsB, static_cast<size_t>(length) * sizeof(Py_UNICODE)) == 0;
}

// Does `text` equal (op Py_EQ) or differ from (op Py_NE) the constant `constant`,
// an exact unicode?  1 or 0, or -1 when the test fails.  A byte string is
// decoded with the default encoding, as unicode(s) does, and a decoding error
// fails the test instead of counting as a difference.
int compareWithConstant(PyObject* text, PyObject* constant, int op)
{
    int equal;
    if (text == constant) {
        equal = 1;
    } else if (PyUnicode_CheckExact(text)) {
        equal = sameUnicodeText(text, constant);
    } else if (PyString_CheckExact(text)) {
        Ref decoded = Ref::steal(PyUnicode_FromEncodedObject(text, nullptr, "strict"));
        if (!decoded) {
            return -1;
        }
        equal = sameUnicodeText(decoded.get(), constant);
    } else if (text == Py_None) {
        equal = 0;
    } else {
        Ref result = Ref::steal(PyObject_RichCompare(text, constant, op));
        if (!result) {
            return -1;
        }
        return truthOf(result.get());
    }
    return op == Py_EQ ? equal : !equal;
}

// `name == row[k]`, the argument being the left operand: 1, 0 or -1.
int nameEqualsItem(PyObject* name, PyObject* row, Py_ssize_t k)
{
    Ref item = readItem(row, k);
    if (!item) {
        return -1;
    }
    Ref result = Ref::steal(PyObject_RichCompare(name, item.get(), Py_EQ));
    item.reset();
    if (!result) {
        return -1;
    }
    return truthOf(result.get());
}

// mm[2] compared with u"Instalaciones" for `op`: 1, 0 or -1.
int rowKindIs(PyObject* row, int op)
{
    Ref kind = readItem(row, 2);
    if (!kind) {
        return -1;
    }
    return compareWithConstant(kind.get(), moduleState.textInstalaciones, op);
}

// mm[2] != u'Instalaciones' and nombreMedida == mm[0] and nombreConjunto == mm[1]
int firstRule(PyObject* mm, PyObject* nombreMedida, PyObject* nombreConjunto)
{
    int holds = rowKindIs(mm, Py_NE);
    if (holds > 0) {
        holds = nameEqualsItem(nombreMedida, mm, 0);
    }
    if (holds > 0) {
        holds = nameEqualsItem(nombreConjunto, mm, 1);
    }
    return holds;
}

// mm[2] == u'Instalaciones' and nombreMedida == u'Nueva definición de las
// instalaciones' and nombreConjunto == mm[1]
int secondRule(PyObject* mm, PyObject* nombreMedida, PyObject* nombreConjunto)
{
    int holds = rowKindIs(mm, Py_EQ);
    if (holds > 0) {
        holds = compareWithConstant(nombreMedida, moduleState.textNuevaDefinicion, Py_EQ);
    }
    if (holds > 0) {
        holds = nameEqualsItem(nombreConjunto, mm, 1);
    }
    return holds;
}

// Makes (type, value, traceback) the thread's handled exception, the one that
// sys.exc_info() reports, and releases the one it replaces.
void setHandledException(PyThreadState* threadState, PyObject* type, PyObject* value,
                         PyObject* traceback)
{
    Py_XINCREF(type);
    Py_XINCREF(value);
    Py_XINCREF(traceback);
    PyObject* oldType = threadState->exc_type;
    PyObject* oldValue = threadState->exc_value;
    PyObject* oldTraceback = threadState->exc_traceback;
    threadState->exc_type = type;
    threadState->exc_value = value;
    threadState->exc_traceback = traceback;
    Py_XDECREF(oldType);
    Py_XDECREF(oldValue);
    Py_XDECREF(oldTraceback);
}

struct ExceptionTriple {
    Ref type;
    Ref value;
    Ref traceback;
};

// try: local = float(local)
// except: local = None
// The caller's handled exception is the same afterwards.  0, or -1 when the
// caught exception cannot be taken and the call fails.
int convertGuarded(Ref& local, const Conversion& conversion)
{
    if (PyFloat_CheckExact(local.get())) {
        return 0;
    }
    PyThreadState* threadState = _PyThreadState_Current;
    ExceptionTriple saved{Ref::borrow(threadState->exc_type), Ref::borrow(threadState->exc_value),
                          Ref::borrow(threadState->exc_traceback)};
    Ref converted = Ref::steal(PyNumber_Float(local.get()));
    if (converted) {
        local = std::move(converted);
        return 0;
    }

    // The bare except catches every exception, after its traceback entry.
    failAt(entryName, conversion.line);
    PyObject* type;
    PyObject* value;
    PyObject* traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    ExceptionTriple caught{Ref::steal(type), Ref::steal(value), Ref::steal(traceback)};
    if (PyErr_Occurred()) {
        setHandledException(threadState, saved.type.get(), saved.value.get(),
                            saved.traceback.get());
        fail(conversion.exceptLine);
        return -1;
    }
    setHandledException(threadState, caught.type.get(), caught.value.get(),
                        caught.traceback.get());
    local = Ref::borrow(Py_None);
    caught = ExceptionTriple();
    setHandledException(threadState, saved.type.get(), saved.value.get(), saved.traceback.get());
    return 0;
}

// The body, with the three bound values borrowed from the entry.
PyObject* getDatosEconomicosMedidas(PyObject* datosEconomicosMMCex, PyObject* nombreMedida,
                                    PyObject* nombreConjunto)
{
    // Declared before the walk's own reference, so released after it.
    Ref mm;
    Ref vidaUtil;
    Ref inversion;
    Ref costeMantenimiento;

    // Exact lists and tuples are walked by position; anything else through
    // its iterator.
    bool byPosition = PyList_CheckExact(datosEconomicosMMCex)
        || PyTuple_CheckExact(datosEconomicosMMCex);
    Ref walked = byPosition ? Ref::borrow(datosEconomicosMMCex)
                            : Ref::steal(PyObject_GetIter(datosEconomicosMMCex));
    if (!walked) {
        return fail(walkLine);
    }
    PyObject* sequence = walked.get();
    bool isList = PyList_CheckExact(sequence);
    Py_ssize_t position = 0;

    for (;;) {
        Ref row;
        if (byPosition) {
            // Caller code run by a comparison may have grown or shrunk the
            // list: its length is read again before every step.
            if (position >= Py_SIZE(sequence)) {
                break;
            }
            row = Ref::borrow(isList ? PyList_GET_ITEM(sequence, position)
                                     : PyTuple_GET_ITEM(sequence, position));
            ++position;
        } else {
            row = Ref::steal(Py_TYPE(sequence)->tp_iternext(sequence));
            if (!row) {
                if (PyErr_Occurred()) {
                    if (!PyErr_ExceptionMatches(PyExc_StopIteration)) {
                        return fail(walkLine);
                    }
                    PyErr_Clear();
                }
                break;
            }
        }
        mm = std::move(row);

        Ref item = readItem(mm.get(), 3);
        if (!item) {
            return fail(vidaUtilLine);
        }
        vidaUtil = std::move(item);
        item = readItem(mm.get(), 4);
        if (!item) {
            return fail(inversionLine);
        }
        inversion = std::move(item);
        item = readItem(mm.get(), 5);
        if (!item) {
            return fail(costeLine);
        }
        costeMantenimiento = std::move(item);

        int matches = firstRule(mm.get(), nombreMedida, nombreConjunto);
        if (matches < 0) {
            return fail(firstRuleLine);
        }
        if (matches == 0) {
            matches = secondRule(mm.get(), nombreMedida, nombreConjunto);
            if (matches < 0) {
                return fail(secondRuleLine);
            }
        }
        if (matches == 0) {
            continue;
        }

        if (convertGuarded(vidaUtil, vidaUtilConversion) < 0
            || convertGuarded(inversion, inversionConversion) < 0
            || convertGuarded(costeMantenimiento, costeConversion) < 0) {
            return nullptr;  // the conversion has added its traceback entry
        }
        PyObject* result = PyTuple_Pack(3, vidaUtil.get(), inversion.get(), costeMantenimiento.get());
        if (result == nullptr) {
            return fail(resultLine);
        }
        return result;
    }
    Py_INCREF(moduleState.noMatchTriple);
    return moduleState.noMatchTriple;
}

// getDatosEconomicosMedidas(datosEconomicosMMCex=[], nombreMedida=u'', nombreConjunto=u'')
//     -> (vidaUtil, inversion, costeMantenimiento), each a float or None
PyObject* getDatosEconomicosMedidasEntry(PyObject*, PyObject* args, PyObject* kwds)
{
    LookupArguments bound;
    if (!bindLookupArguments(args, kwds, bound)) {
        return fail(getDatosEconomicosMedidasDefinitionLine);
    }
    return getDatosEconomicosMedidas(bound.datosEconomicosMMCex.get(), bound.nombreMedida.get(),
                                     bound.nombreConjunto.get());
}

const char getDatosEconomicosMedidasDoc[] =
    "\n    getDatosEconomicosMedidas\n    \n"
    "    Le llega el listado de precios de mm de la tabla de cex y \n"
    "    el nombre de la medida y el conjunto que estamos buscando\n"
    "    Devuelve vida util, inversion y coste mantenimiento\n    ";

} // namespace

PyMethodDef getDatosEconomicosMedidasRecord = {
    "getDatosEconomicosMedidas",
    reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(getDatosEconomicosMedidasEntry)),
    METH_VARARGS | METH_KEYWORDS,
    getDatosEconomicosMedidasDoc,
};

} // namespace calculosVarios
