// getDatosEconomicosMedidas: walks a price list of measure rows and gives the
// economic data of the first row of the measure and set searched for.
//
// This file is the function's story, in the order of its statements
// (functions/calculosVarios.listing.py has them as plain Python, at the lines
// its traceback entries report).  Every local owns what it holds.  The speed
// sits beside it: textCompare.h settles the comparisons of common texts
// without the interpreter, and rowPass.h passes over the rows that surely
// miss, each under the contract written at its top.

#include "functions/lookup.h"

#include "functions/lookup/binding.h"
#include "functions/lookup/lookupState.h"
#include "functions/lookup/plainNumber.h"
#include "functions/lookup/rowPass.h"
#include "functions/lookup/sourceLines.h"
#include "functions/lookup/textCompare.h"
#include "module/comparison.h"
#include "module/traceback.h"

namespace calculosVarios {
namespace lookup {
namespace {

TracebackEntries entries{
    "pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios.getDatosEconomicosMedidas"};

PyObject* fail(SourceLine line)
{
    return failAt(entries, line);
}

// ---------------------------------------------------------------------------
// Items, comparisons and the two rules.  Each test answers as PyObject_IsTrue
// does: 1, 0, or -1 with the exception set.

// mm[k] of a row that is not an exact list or tuple long enough: other
// sequences through their item operation with the plain index; anything
// else, and a list or tuple too short, through general subscription, which
// raises the interpreter's own IndexError.
Ref readOtherItem(PyObject* row, Py_ssize_t k)
{
    if (!PyList_CheckExact(row) && !PyTuple_CheckExact(row)) {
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

// mm[k] as Python gives it; exact lists and tuples long enough in place.
CALCULOSVARIOS_HOT_INLINE Ref readItem(PyObject* row, Py_ssize_t k)
{
    if (PyList_CheckExact(row) && k < PyList_GET_SIZE(row)) {
        return Ref::borrow(PyList_GET_ITEM(row, k));
    }
    if (PyTuple_CheckExact(row) && k < PyTuple_GET_SIZE(row)) {
        return Ref::borrow(PyTuple_GET_ITEM(row, k));
    }
    return readOtherItem(row, k);
}

// `name == item`, the argument being the left operand; the item is released
// before the result's truth is taken.  Inline where the texts are exact, else
// the interpreter's rich comparison.
int namesEqual(PyObject* name, Ref item)
{
    DefaultEncoding encoding;
    TextAnswer answer = inlineTextEquals(name, item.get(), encoding);
    if (answer != TextAnswer::notInline) {
        return enterComparison() ? answer == TextAnswer::equal : -1;
    }
    Ref result = Ref::steal(PyObject_RichCompare(name, item.get(), Py_EQ));
    item.reset();
    if (!result) {
        return -1;
    }
    return truthOf(result.get());
}

// The module's text test of `text` against one of its constants, for `op`
// Py_EQ or Py_NE.  Inline where it can be; a byte string is decoded with the
// default encoding, as unicode(s) does, and a decoding error fails the test
// instead of counting as a difference; any other object is compared by the
// interpreter.
int textTest(PyObject* text, PyObject* constant, int op)
{
    DefaultEncoding encoding;
    TextAnswer answer = inlineConstantEquals(text, constant, encoding);
    if (answer == TextAnswer::notInline && isExactStr(text)) {
        Ref decoded = Ref::steal(PyUnicode_FromEncodedObject(text, nullptr, "strict"));
        if (!decoded) {
            return -1;
        }
        answer = answerOf(sameUnicodeText(decoded.get(), constant));
    }
    if (answer != TextAnswer::notInline) {
        return (answer == TextAnswer::equal) == (op == Py_EQ);
    }
    Ref result = Ref::steal(PyObject_RichCompare(text, constant, op));
    if (!result) {
        return -1;
    }
    return truthOf(result.get());
}

// `mm[2] == u'Instalaciones'` (or != for Py_NE), the item released after.
int rowKindIs(PyObject* mm, int op)
{
    Ref kind = readItem(mm, 2);
    if (!kind) {
        return -1;
    }
    return textTest(kind.get(), lookupState.textInstalaciones, op);
}

// `name == mm[k]`.
int nameEqualsItem(PyObject* name, PyObject* mm, Py_ssize_t k)
{
    Ref item = readItem(mm, k);
    if (!item) {
        return -1;
    }
    return namesEqual(name, std::move(item));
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
        holds = textTest(nombreMedida, lookupState.textNuevaDefinicion, Py_EQ);
    }
    if (holds > 0) {
        holds = nameEqualsItem(nombreConjunto, mm, 1);
    }
    return holds;
}

// ---------------------------------------------------------------------------
// The guarded conversions: try: value = float(value) / except: value = None.

struct Conversion {
    SourceLine line;        // float(value)
    SourceLine exceptLine;  // its bare except clause
};

struct HandledException {
    Ref type;
    Ref value;
    Ref traceback;
};

// Makes `exception` the thread's handled exception, the one that
// sys.exc_info() reports, and releases the one it replaces after.
void setHandledException(PyThreadState* threadState, const HandledException& exception)
{
    PyObject* oldType = threadState->exc_type;
    PyObject* oldValue = threadState->exc_value;
    PyObject* oldTraceback = threadState->exc_traceback;
    threadState->exc_type = Ref::borrow(exception.type.get()).release();
    threadState->exc_value = Ref::borrow(exception.value.get()).release();
    threadState->exc_traceback = Ref::borrow(exception.traceback.get()).release();
    Py_XDECREF(oldType);
    Py_XDECREF(oldValue);
    Py_XDECREF(oldTraceback);
}

HandledException handledException(PyThreadState* threadState)
{
    return {Ref::borrow(threadState->exc_type), Ref::borrow(threadState->exc_value),
            Ref::borrow(threadState->exc_traceback)};
}

// Takes the pending exception as an except clause does: fetched and
// normalised, its class instantiated with the value unless the value is an
// instance of it already.  Normalising is done here, step by step as the
// interpreter does it, because the interpreter's own normalisation cannot
// tell a new exception raised by the instantiation from the one it normalises.
// False when the instantiation raised: that exception is pending then, in
// the caught one's place.
bool takeException(HandledException& caught)
{
    PyObject* type;
    PyObject* value;
    PyObject* traceback;
    PyErr_Fetch(&type, &value, &traceback);
    caught.type = Ref::steal(type);
    caught.value = Ref::steal(value != nullptr ? value : Ref::borrow(Py_None).release());
    caught.traceback = Ref::steal(traceback);
    if (!PyExceptionClass_Check(type)) {
        return true;
    }
    PyObject* instanceClass = PyExceptionInstance_Check(caught.value.get())
        ? PyExceptionInstance_Class(caught.value.get())
        : nullptr;
    if (instanceClass != nullptr) {
        int isSubclass = PyObject_IsSubclass(instanceClass, type);
        if (isSubclass < 0) {
            return false;
        }
        if (isSubclass) {
            // Believe the instance.
            caught.type = Ref::borrow(instanceClass);
            return true;
        }
    }
    Ref arguments;
    if (caught.value.get() == Py_None) {
        arguments = Ref::steal(PyTuple_New(0));
    } else if (PyTuple_Check(caught.value.get())) {
        arguments = Ref::borrow(caught.value.get());
    } else {
        arguments = Ref::steal(PyTuple_Pack(1, caught.value.get()));
    }
    Ref instance = arguments ? Ref::steal(PyEval_CallObject(type, arguments.get())) : Ref();
    if (!instance) {
        // The new exception keeps the caught one's traceback when it has
        // none, and is normalised in its turn, as the interpreter does.
        PyErr_Fetch(&type, &value, &traceback);
        if (traceback == nullptr) {
            traceback = caught.traceback.release();
        }
        PyErr_NormalizeException(&type, &value, &traceback);
        PyErr_Restore(type, value, traceback);
        return false;
    }
    caught.value = std::move(instance);
    return true;
}

// The conversion of a value that is not a plain number, or of a number whose
// float could not be made (`outOfMemory`, the error pending), with its except
// clause.
bool convertGeneral(Ref& value, const Conversion& conversion, bool outOfMemory)
{
    PyThreadState* threadState = _PyThreadState_Current;
    HandledException saved = handledException(threadState);
    if (!outOfMemory) {
        Ref converted = Ref::steal(PyNumber_Float(value.get()));
        if (converted) {
            value = std::move(converted);
            return true;
        }
    }

    // except: catches every exception, after its traceback entry.
    failAt(entries, conversion.line);
    HandledException caught;
    if (!takeException(caught)) {
        setHandledException(threadState, saved);
        fail(conversion.exceptLine);
        return false;
    }
    setHandledException(threadState, caught);
    value = Ref::borrow(Py_None);
    caught = HandledException();
    setHandledException(threadState, saved);
    return true;
}

// try: value = float(value)
// except: value = None
// The caller's handled exception is the same afterwards.  False when the
// caught exception cannot be taken: the call fails at the except clause.
CALCULOSVARIOS_HOT_INLINE bool convertGuarded(Ref& value, const Conversion& conversion)
{
    double number;
    switch (plainNumber(value.get(), number)) {
    case PlainNumber::isFloat:
        return true;  // the row's object stays
    case PlainNumber::number: {
        Ref converted = Ref::steal(PyFloat_FromDouble(number));
        if (!converted) {
            return convertGeneral(value, conversion, true);
        }
        value = std::move(converted);
        return true;
    }
    case PlainNumber::notPlain:
        break;
    }
    return convertGeneral(value, conversion, false);
}

const Conversion vidaUtilConversion = {vidaUtilConversionLine, vidaUtilExceptLine};
const Conversion inversionConversion = {inversionConversionLine, inversionExceptLine};
const Conversion costeMantenimientoConversion = {costeMantenimientoConversionLine,
                                                 costeMantenimientoExceptLine};

// ---------------------------------------------------------------------------
// The walk.

// The body's locals.  Released in the reverse order of these lines: mm first.
struct Locals {
    Ref costeMantenimiento;
    Ref inversion;
    Ref vidaUtil;
    Ref mm;

    // Something besides the locals holds each of their objects: replacing
    // them, as the walk takes a later row, then releases nothing and runs no
    // caller code.
    bool heldElsewhere() const
    {
        return shared(mm) && shared(vidaUtil) && shared(inversion) && shared(costeMantenimiento);
    }

private:
    static bool shared(const Ref& local)
    {
        return !local || Py_REFCNT(local.get()) > 1;
    }
};

// vidaUtil = mm[3]; inversion = mm[4]; costeMantenimiento = mm[5]
// A failed read leaves the local as it was, and fails at the read's line.
CALCULOSVARIOS_HOT_INLINE bool readValue(Ref& local, PyObject* mm, Py_ssize_t k)
{
    Ref item = readItem(mm, k);
    if (!item) {
        return false;
    }
    local = std::move(item);
    return true;
}

CALCULOSVARIOS_HOT_INLINE bool readValues(Locals& locals, SourceLine& failedLine)
{
    PyObject* mm = locals.mm.get();
    if (!readValue(locals.vidaUtil, mm, 3)) {
        failedLine = vidaUtilLine;
        return false;
    }
    if (!readValue(locals.inversion, mm, 4)) {
        failedLine = inversionLine;
        return false;
    }
    if (!readValue(locals.costeMantenimiento, mm, 5)) {
        failedLine = costeMantenimientoLine;
        return false;
    }
    return true;
}

// return (vidaUtil, inversion, costeMantenimiento): the triple takes the
// three references.  Its allocation may start a collection, across which the
// holders keep the values; all that runs after it before the call returns is
// the release of the row, which the values outlive in the triple.
CALCULOSVARIOS_HOT_INLINE PyObject* resultTriple(Ref& vidaUtil, Ref& inversion,
                                                 Ref& costeMantenimiento)
{
    Ref triple = Ref::steal(PyTuple_New(3));
    if (!triple) {
        return fail(resultLine);
    }
    PyTuple_SET_ITEM(triple.get(), 0, vidaUtil.release());
    PyTuple_SET_ITEM(triple.get(), 1, inversion.release());
    PyTuple_SET_ITEM(triple.get(), 2, costeMantenimiento.release());
    return triple.release();
}

// The result triple of a matching row: its three values converted.
PyObject* matched(Locals& locals)
{
    if (!convertGuarded(locals.vidaUtil, vidaUtilConversion)
        || !convertGuarded(locals.inversion, inversionConversion)
        || !convertGuarded(locals.costeMantenimiento, costeMantenimientoConversion)) {
        return nullptr;  // the conversion has added its traceback entry
    }
    return resultTriple(locals.vidaUtil, locals.inversion, locals.costeMantenimiento);
}

// The result triple of a first row that the pass judged matching, read in
// place: the walk's locals have held nothing yet, so assigning them would
// release nothing.  When the row's three values are plain numbers, no
// conversion can fail or run caller code, so the statements from the reads to
// the return come down to the triple of their floats.  The call holds what
// the locals would across the triple's allocation, which may start a
// collection that runs caller code: the row and the three values.  False,
// with nothing run or changed, when the row needs the story's conversions; a
// float that cannot be made leaves it to them too, and they meet the shortage
// in their own way.
CALCULOSVARIOS_HOT_INLINE bool matchedInPlace(PyObject* row, PyObject*& result)
{
    PyObject* const* items = sixItemsOf(row);
    PlainNumber plain[3];
    double numbers[3];
    for (int k = 0; k < 3; ++k) {
        plain[k] = plainNumber(items[3 + k], numbers[k]);
        if (plain[k] == PlainNumber::notPlain) {
            return false;
        }
    }
    Ref mm = Ref::borrow(row);
    Ref values[3];
    for (int k = 0; k < 3; ++k) {
        values[k] = plain[k] == PlainNumber::isFloat ? Ref::borrow(items[3 + k])
                                                     : Ref::steal(PyFloat_FromDouble(numbers[k]));
        if (!values[k]) {
            PyErr_Clear();
            return false;
        }
    }
    result = resultTriple(values[0], values[1], values[2]);
    return true;
}

PyObject* noMatch()
{
    return Ref::borrow(lookupState.noMatchTriple).release();
}

// Row `position` of an exact list or tuple that has it.
PyObject* rowAt(PyObject* sequence, Py_ssize_t position)
{
    return PyList_CheckExact(sequence) ? PyList_GET_ITEM(sequence, position)
                                       : PyTuple_GET_ITEM(sequence, position);
}

// What the rules make of the row in the locals.
enum class RowEnd { missed, matched, failed };

RowEnd applyRules(const Locals& locals, PyObject* nombreMedida, PyObject* nombreConjunto,
                  SourceLine& failedLine)
{
    int matches = firstRule(locals.mm.get(), nombreMedida, nombreConjunto);
    if (matches < 0) {
        failedLine = firstRuleLine;
        return RowEnd::failed;
    }
    if (matches == 0) {
        matches = secondRule(locals.mm.get(), nombreMedida, nombreConjunto);
        if (matches < 0) {
            failedLine = secondRuleLine;
            return RowEnd::failed;
        }
    }
    return matches ? RowEnd::matched : RowEnd::missed;
}

// What the row in the locals comes to, from where the pass left it: the
// call's result, or failure, or nothing with `walkOn` set when the walk takes
// the next row.
CALCULOSVARIOS_HOT_INLINE PyObject* endOfRow(Locals& locals, const PassStop& stop,
                                             PyObject* nombreMedida, PyObject* nombreConjunto,
                                             bool& walkOn)
{
    SourceLine failedLine = stop.line;
    RowEnd end;
    switch (stop.why) {
    case PassStop::Why::missed:
        end = RowEnd::missed;
        break;
    case PassStop::Why::matched:
        end = RowEnd::matched;
        break;
    case PassStop::Why::ruleFailed:
        end = RowEnd::failed;
        break;
    default:
        end = applyRules(locals, nombreMedida, nombreConjunto, failedLine);
        break;
    }
    walkOn = end == RowEnd::missed;
    if (end == RowEnd::matched) {
        return matched(locals);
    }
    if (end == RowEnd::failed) {
        return fail(failedLine);
    }
    return nullptr;
}

// for mm in datosEconomicosMMCex, a non-empty exact list or tuple: by
// position, its length read afresh before every step, since caller code run
// by a comparison may grow or shrink it.  Apart from the entry, which stays
// small for the calls that walk nothing.
CALCULOSVARIOS_NOINLINE PyObject* walkByPosition(PyObject* datosEconomicosMMCex,
                                                 PyObject* nombreMedida, PyObject* nombreConjunto)
{
    // The first row is judged alone, and before the walk's locals, so that a
    // table whose first row matches in place needs none of the walk's set-up.
    // Judging reads the row in place and runs nothing, so it may come before
    // the reads of the values.
    RowPass rowPass(nombreMedida, nombreConjunto);
    PyObject* const first = rowAt(datosEconomicosMMCex, 0);
    PassStop stop = rowPass.judgeRow(first);
    PyObject* result;
    if (stop.why == PassStop::Why::matched && matchedInPlace(first, result)) {
        return result;
    }
    Locals locals;
    Ref sequence = Ref::borrow(datosEconomicosMMCex);
    PyObject* const walked = sequence.get();
    SourceLine failedLine = moduleLine;
    for (Py_ssize_t position = 0; position < Py_SIZE(walked); ++position) {
        // Assigning the locals may release the row before's values, whose
        // release can run caller code: the reads come before the pass goes on.
        locals.mm = Ref::borrow(rowAt(walked, position));
        if (!readValues(locals, failedLine)) {
            return fail(failedLine);
        }
        // The first row's verdict holds still: reading a row that the pass
        // can judge runs nothing.  The reads of a later row, and the releases
        // of the row before's locals, may have run caller code that changed
        // the list or the row.  The pass judges the list's rows, and takes no
        // row into the locals until it stops: it starts from this row only
        // while the list still holds it here, and while passing the rows up
        // to its stop would release nothing, as the loop would.  Else the row
        // in the locals is judged step by step.
        if (position > 0) {
            stop = position < Py_SIZE(walked) && rowAt(walked, position) == locals.mm.get()
                    && locals.heldElsewhere()
                ? rowPass.passRows(walked, position)
                : PassStop{PassStop::Why::stepByStep, position, moduleLine};
        }
        if (stop.why == PassStop::Why::passedEnd) {
            break;
        }
        if (stop.row != position) {
            if (stop.why == PassStop::Why::stepByStep) {
                position = stop.row - 1;
                continue;
            }
            // The locals take the row where the pass stopped; what they let
            // go of is held elsewhere still, so releasing it runs nothing.
            position = stop.row;
            locals.mm = Ref::borrow(rowAt(walked, position));
            // A row that the pass judged has six items: these reads cannot fail.
            readValues(locals, failedLine);
        }
        bool walkOn;
        result = endOfRow(locals, stop, nombreMedida, nombreConjunto, walkOn);
        if (!walkOn) {
            return result;
        }
    }
    return noMatch();
}

// for mm in datosEconomicosMMCex, any other iterable: through its iterator.
CALCULOSVARIOS_NOINLINE PyObject* walkByIterator(PyObject* datosEconomicosMMCex,
                                                 PyObject* nombreMedida, PyObject* nombreConjunto)
{
    Locals locals;
    Ref iterator = Ref::steal(PyObject_GetIter(datosEconomicosMMCex));
    if (!iterator) {
        return fail(walkLine);
    }
    RowPass rowPass(nombreMedida, nombreConjunto);
    SourceLine failedLine = moduleLine;
    for (;;) {
        Ref row = Ref::steal(Py_TYPE(iterator.get())->tp_iternext(iterator.get()));
        if (!row) {
            if (PyErr_Occurred()) {
                if (!PyErr_ExceptionMatches(PyExc_StopIteration)) {
                    return fail(walkLine);
                }
                PyErr_Clear();  // the iterator's end
            }
            return noMatch();
        }
        locals.mm = std::move(row);
        if (!readValues(locals, failedLine)) {
            return fail(failedLine);
        }
        bool walkOn;
        PyObject* result = endOfRow(locals, rowPass.judgeRow(locals.mm.get()), nombreMedida,
                                    nombreConjunto, walkOn);
        if (!walkOn) {
            return result;
        }
    }
}

// The body, its arguments bound.
CALCULOSVARIOS_HOT_INLINE PyObject* lookUp(PyObject* datosEconomicosMMCex, PyObject* nombreMedida,
                                           PyObject* nombreConjunto)
{
    if (PyList_CheckExact(datosEconomicosMMCex) || PyTuple_CheckExact(datosEconomicosMMCex)) {
        // No row: nothing of the caller's runs, so the walk's own reference
        // to the list could not be seen.
        if (Py_SIZE(datosEconomicosMMCex) == 0) {
            return noMatch();
        }
        return walkByPosition(datosEconomicosMMCex, nombreMedida, nombreConjunto);
    }
    return walkByIterator(datosEconomicosMMCex, nombreMedida, nombreConjunto);
}

// getDatosEconomicosMedidas(datosEconomicosMMCex=[], nombreMedida=u'', nombreConjunto=u'')
//     -> (vidaUtil, inversion, costeMantenimiento), each a float or None
PyObject* getDatosEconomicosMedidasEntry(PyObject*, PyObject* args, PyObject* kwds)
{
    // The calls without keywords that bind by themselves: every argument
    // given, which the caller's tuple keeps alive for the call, or none, with
    // the default list empty unless caller code found it and filled it.
    if (kwds == nullptr) {
        Py_ssize_t given = PyTuple_GET_SIZE(args);
        if (given == 3) {
            return lookUp(PyTuple_GET_ITEM(args, 0), PyTuple_GET_ITEM(args, 1),
                          PyTuple_GET_ITEM(args, 2));
        }
        if (given == 0 && Py_SIZE(lookupState.defaultMeasureList) == 0) {
            return noMatch();
        }
    }
    PyObject* keywords[3];
    if (kwds != nullptr && findLookupKeywords(args, kwds, keywords)) {
        // Held: the dictionary may be the caller's own, passed with **, which
        // caller code that the walk runs can empty.
        Ref datosEconomicosMMCex = Ref::borrow(keywords[0]);
        Ref nombreMedida = Ref::borrow(keywords[1]);
        Ref nombreConjunto = Ref::borrow(keywords[2]);
        return lookUp(datosEconomicosMMCex.get(), nombreMedida.get(), nombreConjunto.get());
    }
    LookupArguments bound;
    if (!bindLookupArguments(args, kwds, bound)) {
        return fail(lookupDefinitionLine);
    }
    return lookUp(bound.datosEconomicosMMCex(), bound.nombreMedida(), bound.nombreConjunto());
}

const char getDatosEconomicosMedidasDoc[] =
    "\n    getDatosEconomicosMedidas\n    \n"
    "    Le llega el listado de precios de mm de la tabla de cex y \n"
    "    el nombre de la medida y el conjunto que estamos buscando\n"
    "    Devuelve vida util, inversion y coste mantenimiento\n    ";

} // namespace
} // namespace lookup

PyMethodDef getDatosEconomicosMedidasRecord = {
    "getDatosEconomicosMedidas",
    reinterpret_cast<PyCFunction>(
        reinterpret_cast<void (*)()>(lookup::getDatosEconomicosMedidasEntry)),
    METH_VARARGS | METH_KEYWORDS,
    lookup::getDatosEconomicosMedidasDoc,
};

} // namespace calculosVarios
