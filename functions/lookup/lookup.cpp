// getDatosEconomicosMedidas: walks a price list of measure rows and gives the
// economic data of the first row of the measure and set searched for.
//
// This file is the function's story, in the order of its statements
// (functions/calculosVarios.listing.py has them as plain Python, at the lines
// its traceback entries report).  Every local owns what it holds.  The speed
// sits beside it, each under the contract written at its top: rowItems.h
// reads a row's items, textCompare.h settles the comparisons of common texts
// without the interpreter, plainNumber.h the floats of plain numbers, and
// rowPass.h passes over the rows that surely miss.

#include "functions/lookup.h"

#include "functions/lookup/binding.h"
#include "functions/lookup/lookupState.h"
#include "functions/lookup/plainNumber.h"
#include "functions/lookup/rowItems.h"
#include "functions/lookup/rowPass.h"
#include "functions/lookup/sourceLines.h"
#include "functions/lookup/textCompare.h"
#include "module/call.h"
#include "module/comparison.h"
#include "module/generation.h"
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
// Comparisons and the two rules (the items are read by rowItems.h).  Each test
// answers as PyObject_IsTrue does: 1, 0, or -1 with the exception set.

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
// Py_EQ or Py_NE.  Inline where it can be; where byte strings are texts
// (2.x) a byte string is decoded with the default encoding, as unicode(s)
// does, and a decoding error fails the test instead of counting as a
// difference; any other object is compared by the interpreter.
int textTest(PyObject* text, PyObject* constant, int op)
{
    DefaultEncoding encoding;
    TextAnswer answer = inlineConstantEquals(text, constant, encoding);
    if (answer == TextAnswer::notInline && decodesWhenCompared(text)) {
        Ref decoded = bytesDecoded(text);
        if (!decoded) {
            return -1;
        }
        answer = sameText(decoded.get(), constant);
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
    return textTest(kind.get(), lookupState.textInstalaciones.get(), op);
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
        holds = textTest(nombreMedida, lookupState.textNuevaDefinicion.get(), Py_EQ);
    }
    if (holds > 0) {
        holds = nameEqualsItem(nombreConjunto, mm, 1);
    }
    return holds;
}

// ---------------------------------------------------------------------------
// The guarded conversions: try: value = float(value) / except: value = None.

struct Conversion {
    SourceLine line;       // float(value)
    SourceLine exceptLine; // its bare except clause
};

// The conversion of a value that is not a plain number, or of a number whose
// float could not be made (`outOfMemory`, the error pending), with its except
// clause.
bool convertGeneral(Ref& value, const Conversion& conversion, bool outOfMemory)
{
    HandledException saved = handledException();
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
        setHandledException(saved);
        fail(conversion.exceptLine);
        return false;
    }
    setHandledException(caught);
    value = Ref::borrow(Py_None);
    caught = HandledException();
    setHandledException(saved);
    return true;
}

// value = float(value) for a value whose float plainNumber knows: the value
// itself, or a new float, which may not be made (the except clause then
// takes the shortage).
CALCULOSVARIOS_HOT_INLINE bool convertPlain(Ref& value, PlainNumber plain, double number,
                                            const Conversion& conversion)
{
    if (plain == PlainNumber::isFloat) {
        return true; // the row's object stays
    }
    Ref converted = Ref::steal(PyFloat_FromDouble(number));
    if (!converted) {
        return convertGeneral(value, conversion, true);
    }
    value = std::move(converted);
    return true;
}

// try: value = float(value)
// except: value = None
// The caller's handled exception is the same afterwards.  False when taking
// the caught exception leaves another one pending: the call fails at the
// except clause.
CALCULOSVARIOS_HOT_INLINE bool convertGuarded(Ref& value, const Conversion& conversion)
{
    double number;
    PlainNumber plain = plainNumber(value.get(), number);
    if (plain == PlainNumber::notPlain) {
        return convertGeneral(value, conversion, false);
    }
    return convertPlain(value, plain, number, conversion);
}

const Conversion vidaUtilConversion = {vidaUtilConversionLine, vidaUtilExceptLine};
const Conversion inversionConversion = {inversionConversionLine, inversionExceptLine};
const Conversion costeMantenimientoConversion = {costeMantenimientoConversionLine,
                                                 costeMantenimientoExceptLine};

// ---------------------------------------------------------------------------
// The walk.

// The body's locals, in the order of the function's variables, which the
// walk releases as the interpreter's frame would on its way out.
struct MmLocal {
    Ref mm;
};
struct VidaUtilLocal {
    Ref vidaUtil;
};
struct InversionLocal {
    Ref inversion;
};
struct CosteMantenimientoLocal {
    Ref costeMantenimiento;
};

struct Locals : FrameLocals<MmLocal, VidaUtilLocal, InversionLocal, CosteMantenimientoLocal> {

    LocalObjects objects() const
    {
        return {{mm.get(), vidaUtil.get(), inversion.get(), costeMantenimiento.get()}};
    }
};

// vidaUtil = mm[3]; inversion = mm[4]; costeMantenimiento = mm[5]
// A failed read leaves the local as it was, and adds the read's traceback
// entry.
CALCULOSVARIOS_HOT_INLINE bool readValue(Ref& local, PyObject* mm, Py_ssize_t k, SourceLine line)
{
    Ref item = readItem(mm, k);
    if (!item) {
        fail(line);
        return false;
    }
    local = std::move(item);
    return true;
}

CALCULOSVARIOS_HOT_INLINE bool readValues(Locals& locals)
{
    PyObject* mm = locals.mm.get();
    return readValue(locals.vidaUtil, mm, 3, vidaUtilLine)
        && readValue(locals.inversion, mm, 4, inversionLine)
        && readValue(locals.costeMantenimiento, mm, 5, costeMantenimientoLine);
}

// return (vidaUtil, inversion, costeMantenimiento): the triple takes the
// three references.  Its allocation may start a collection, across which the
// locals keep the values; whatever the releases after it run (the row's, the
// table's or the iterator's), the triple holds its own references to them.
CALCULOSVARIOS_HOT_INLINE PyObject* resultTriple(Locals& locals)
{
    Ref triple = Ref::steal(PyTuple_New(3));
    if (!triple) {
        return fail(resultLine);
    }
    PyTuple_SET_ITEM(triple.get(), 0, locals.vidaUtil.release());
    PyTuple_SET_ITEM(triple.get(), 1, locals.inversion.release());
    PyTuple_SET_ITEM(triple.get(), 2, locals.costeMantenimiento.release());
    return triple.release();
}

// The three guarded conversions of a matching row's values, then its result
// triple.
PyObject* convertedTriple(Locals& locals)
{
    if (!convertGuarded(locals.vidaUtil, vidaUtilConversion)
        || !convertGuarded(locals.inversion, inversionConversion)
        || !convertGuarded(locals.costeMantenimiento, costeMantenimientoConversion)) {
        return nullptr; // the conversion has added its traceback entry
    }
    return resultTriple(locals);
}

// The story's own steps for a first row that the pass found matching, apart
// from the common case: the locals take the row and its values, and the
// walk its table, before the conversions, which may run caller code.
CALCULOSVARIOS_NOINLINE PyObject* matchedByTheSteps(PyObject* table, PyObject* row,
                                                    PyObject* const* items)
{
    Ref sequence = Ref::borrow(table);
    Locals locals;
    locals.mm = Ref::borrow(row);
    locals.vidaUtil = Ref::borrow(items[3]);
    locals.inversion = Ref::borrow(items[4]);
    locals.costeMantenimiento = Ref::borrow(items[5]);
    return convertedTriple(locals);
}

// A float value read in place is its own float: the local takes it.  The
// floats of the other plain numbers are made afterwards.
CALCULOSVARIOS_HOT_INLINE void takeIfFloat(Ref& local, PyObject* value, PlainNumber plain)
{
    if (plain == PlainNumber::isFloat) {
        local = Ref::borrow(value);
    }
}

// The result triple of a first row that the pass found matching, while the
// locals hold nothing yet: an exact list or tuple of six items or more (the
// pass judged it so), and the verdict is the row's own; `items` are its items
// as the pass found them (RowAtStop), so reading them runs nothing.  Values
// whose floats are known without calling anything (plainNumberInPlace) need
// no reading after the first call that may run caller code (a float that
// cannot be made): the locals take the row and the floats, as the story's
// statements would leave them.  Any other row goes by the story's own steps,
// its values taken into the locals first, with the table held as the walk
// below holds it.
CALCULOSVARIOS_HOT_INLINE PyObject* matchedFirstRow(PyObject* table, PyObject* row,
                                                    PyObject* const* items)
{
    double numbers[3] = {0.0, 0.0, 0.0}; // set where the value is a number
    const PlainNumber plain[3] = {plainNumberInPlace(items[3], numbers[0]),
                                  plainNumberInPlace(items[4], numbers[1]),
                                  plainNumberInPlace(items[5], numbers[2])};
    if (plain[0] == PlainNumber::notPlain || plain[1] == PlainNumber::notPlain
        || plain[2] == PlainNumber::notPlain) {
        return matchedByTheSteps(table, row, items);
    }
    Locals locals;
    locals.mm = Ref::borrow(row);
    takeIfFloat(locals.vidaUtil, items[3], plain[0]);
    takeIfFloat(locals.inversion, items[4], plain[1]);
    takeIfFloat(locals.costeMantenimiento, items[5], plain[2]);
    if (!convertPlain(locals.vidaUtil, plain[0], numbers[0], vidaUtilConversion)
        || !convertPlain(locals.inversion, plain[1], numbers[1], inversionConversion)
        || !convertPlain(locals.costeMantenimiento, plain[2], numbers[2],
                         costeMantenimientoConversion)) {
        return nullptr; // the conversion has added its traceback entry
    }
    return resultTriple(locals);
}

// A new reference to the lookup state's triple, which a working module
// always has.
PyObject* noMatch()
{
    PyObject* triple = lookupState.noMatchTriple.get();
    Py_INCREF(triple);
    return triple;
}

// if (first rule or second rule): the row in the locals, step by step.
RowEnd applyRules(const Locals& locals, PyObject* nombreMedida, PyObject* nombreConjunto)
{
    int matches = firstRule(locals.mm.get(), nombreMedida, nombreConjunto);
    if (matches < 0) {
        return RowEnd::firstRuleFailed;
    }
    if (matches == 0) {
        matches = secondRule(locals.mm.get(), nombreMedida, nombreConjunto);
        if (matches < 0) {
            return RowEnd::secondRuleFailed;
        }
    }
    return matches ? RowEnd::matched : RowEnd::missed;
}

// The pass's verdict on the row in the locals where it gave one (rowPass.h),
// else the rules'.
CALCULOSVARIOS_HOT_INLINE RowEnd judged(const PassStop& stop, const Locals& locals,
                                        PyObject* nombreMedida, PyObject* nombreConjunto)
{
    if (stop.end != RowEnd::needsSteps) {
        return stop.end;
    }
    return applyRules(locals, nombreMedida, nombreConjunto);
}

// The row of a failed rule and its values into the locals, as the steps
// would have taken them before the failing comparison.  Making the failure's
// exception may have run caller code (rowPass.h): they are taken only where
// the table still has an exact list or tuple of six items or more there, read
// in place, and assigned once all are held, since releasing what the locals
// held before may run caller code too.
void takeFailedRow(Locals& locals, PyObject* table, Py_ssize_t position)
{
    PyObject* const* items;
    if (position >= Py_SIZE(table) || !sixItemsOf(rowAt(table, position), items)) {
        return;
    }
    Ref row = Ref::borrow(rowAt(table, position));
    Ref values[3] = {Ref::borrow(items[3]), Ref::borrow(items[4]), Ref::borrow(items[5])};
    locals.mm = std::move(row);
    locals.vidaUtil = std::move(values[0]);
    locals.inversion = std::move(values[1]);
    locals.costeMantenimiento = std::move(values[2]);
}

// The pass from a later row, out of line: the walk keeps one copy of the
// pass inline, its first stop's, whose registers a second copy would crowd.
CALCULOSVARIOS_NOINLINE PassStop passFrom(const RowPass& rowPass, PyObject* walked,
                                          Py_ssize_t position, const LocalObjects& held)
{
    return rowPass.passOver(walked, position, held);
}

// for mm in datosEconomicosMMCex, a non-empty exact list or tuple: by
// position, its length read afresh by the pass before every step, since
// caller code run by a comparison, a read or a release may grow or shrink it.
// Apart from the entry, which stays small for the calls that walk nothing.
CALCULOSVARIOS_NOINLINE PyObject* walkByPosition(PyObject* datosEconomicosMMCex,
                                                 PyObject* nombreMedida, PyObject* nombreConjunto)
{
    const RowPass rowPass(nombreMedida, nombreConjunto);
    // The pass from the first row, whose locals hold nothing yet, comes
    // before the walk's own set-up, which a match there does without.
    PassStop stop = rowPass.passOver(datosEconomicosMMCex, 0, LocalObjects{});
    if (stop.end == RowEnd::matched) {
        PyObject* const row = stop.mm.get(datosEconomicosMMCex, stop.row);
        return matchedFirstRow(datosEconomicosMMCex, row, stop.mm.items(row));
    }
    Ref sequence = Ref::borrow(datosEconomicosMMCex);
    PyObject* const walked = sequence.get();
    Locals locals;
    for (Py_ssize_t position = 0;; ++position) {
        // The steps of rows that surely miss are left out where no caller
        // could tell: the pass checks that itself, and stops at the row that
        // the steps below take.  Its first stop is made above.
        if (locals.mm) {
            stop = passFrom(rowPass, walked, position, locals.objects());
        }
        if (stop.end == RowEnd::passedEnd) {
            break;
        }
        position = stop.row;
        if (ruleFailed(stop.end)) {
            takeFailedRow(locals, walked, position);
            return fail(lineOf(stop.end));
        }
        locals.mm = stop.mm.take(walked, position);
        if (!readValues(locals)) {
            return nullptr;
        }
        const RowEnd end = judged(stop, locals, nombreMedida, nombreConjunto);
        if (end == RowEnd::matched) {
            return convertedTriple(locals);
        }
        if (ruleFailed(end)) {
            return fail(lineOf(end));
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
    const RowPass rowPass(nombreMedida, nombreConjunto);
    for (;;) {
        Ref row = Ref::steal(Py_TYPE(iterator.get())->tp_iternext(iterator.get()));
        if (!row) {
            if (PyErr_Occurred()) {
                if (!PyErr_ExceptionMatches(PyExc_StopIteration)) {
                    return fail(walkLine);
                }
                PyErr_Clear(); // the iterator's end
            }
            return noMatch();
        }
        locals.mm = std::move(row);
        if (!readValues(locals)) {
            return nullptr;
        }
        const RowEnd end =
            judged(rowPass.judgeRow(locals.mm.get()), locals, nombreMedida, nombreConjunto);
        if (end == RowEnd::matched) {
            return convertedTriple(locals);
        }
        if (ruleFailed(end)) {
            return fail(lineOf(end));
        }
    }
}

// The body, its arguments bound.
CALCULOSVARIOS_HOT_INLINE PyObject* getDatosEconomicosMedidas(PyObject* datosEconomicosMMCex,
                                                              PyObject* nombreMedida,
                                                              PyObject* nombreConjunto)
{
    if (PyList_CheckExact(datosEconomicosMMCex) || PyTuple_CheckExact(datosEconomicosMMCex)) {
        // No row: nothing of the caller's runs, so the walk's own reference
        // to the list could not be seen.
        if (rowCount(datosEconomicosMMCex) == 0) {
            return noMatch();
        }
        return walkByPosition(datosEconomicosMMCex, nombreMedida, nombreConjunto);
    }
    return walkByIterator(datosEconomicosMMCex, nombreMedida, nombreConjunto);
}

// The calls with keywords, or with some of the arguments left to their
// defaults: apart from the entry, which stays small for the calls that bind
// by themselves.
CALCULOSVARIOS_NOINLINE PyObject* bindAndWalk(CallArguments call)
{
    PyObject* keywords[3];
    if (call.hasKeywords() && findLookupKeywords(call, keywords)) {
        // Held where caller code that the walk runs could take them away: from
        // a dictionary of the caller's own, passed with ** (2.x).
        const HeldKeyword datosEconomicosMMCex(keywords[0]);
        const HeldKeyword nombreMedida(keywords[1]);
        const HeldKeyword nombreConjunto(keywords[2]);
        return getDatosEconomicosMedidas(datosEconomicosMMCex.get(), nombreMedida.get(),
                                         nombreConjunto.get());
    }
    LookupArguments bound;
    if (!bindLookupArguments(call, bound)) {
        return fail(lookupDefinitionLine);
    }
    return getDatosEconomicosMedidas(bound.datosEconomicosMMCex(), bound.nombreMedida(),
                                     bound.nombreConjunto());
}

// getDatosEconomicosMedidas(datosEconomicosMMCex=[], nombreMedida=u'', nombreConjunto=u'')
//     -> (vidaUtil, inversion, costeMantenimiento), each a float or None
PyObject* getDatosEconomicosMedidasEntry(CallArguments call)
{
    // The calls without keywords that bind by themselves: every argument
    // given, which the caller keeps alive for the call, or none, with the
    // default list empty unless caller code found it and filled it.
    if (!call.hasKeywords()) {
        Py_ssize_t given = call.positionalCount();
        if (given == 3) {
            return getDatosEconomicosMedidas(call.positional(0), call.positional(1),
                                             call.positional(2));
        }
        if (given == 0 && rowCount(lookupState.defaultMeasureList.get()) == 0) {
            return noMatch();
        }
    }
    return bindAndWalk(call);
}

const char getDatosEconomicosMedidasDoc[] =
    "\n    getDatosEconomicosMedidas\n    \n"
    "    Le llega el listado de precios de mm de la tabla de cex y \n"
    "    el nombre de la medida y el conjunto que estamos buscando\n"
    "    Devuelve vida util, inversion y coste mantenimiento\n    ";

} // namespace
} // namespace lookup

PyMethodDef getDatosEconomicosMedidasRecord = methodRecord<&lookup::getDatosEconomicosMedidasEntry>(
    "getDatosEconomicosMedidas", lookup::getDatosEconomicosMedidasDoc);
const SourceLine getDatosEconomicosMedidasDefinitionLine = lookup::lookupDefinitionLine;

} // namespace calculosVarios
