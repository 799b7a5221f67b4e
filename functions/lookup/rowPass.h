// The pass over rows that surely miss: the lookup's speed, apart from its
// story (lookup.cpp), whose walk of an exact list or tuple calls passOver for
// every step that it takes, the first one before its own set-up.
//
// Contract.  passOver(sequence, from, held), `from` below the sequence's
// length, stands for the loop's steps over the rows from `from` on, up to the
// first row that does not surely miss.  Leaving a step out cannot be seen
// when the step runs no caller code: its reads are in place (the row an exact
// list or tuple of six items or more), its comparisons are the inline ones of
// textCompare.h, below the recursion limit, and its assignments of the locals
// release nothing.  The last holds for every row passed, which the list keeps
// and which keeps its items; for the objects that the locals hold on entry
// (`held`) the pass checks it: each needs a reference besides those of the
// locals, or the pass judges nothing.  It runs no caller code (but for a
// failed verdict, below), takes no references and allocates nothing, so
// nothing that it reads changes while it runs.  It gives the position of the
// row where it stopped (`row`), and says why:
//   passedEnd   every row from `from` on misses (`row` is the length);
//   needsSteps  the row is for the loop's own steps: it is not an exact list
//               or tuple of six items, a comparison is one that only the
//               interpreter can answer, or the pass could not start;
//   matched     the row matches;
//   failed      a rule of the row failed at `line`, the exception set: only
//               where every comparison probes the stack (USE_STACKCHECK),
//               whose probe may fail where the interpreter's comparison
//               would.  Making that exception may run caller code (a
//               collection), the one call of the pass that can: the pass
//               stops at once, and the walk takes the row afresh, if the
//               table still has it.
// A verdict of matched is the row's own: taking that row into the locals and
// reading its values releases nothing and runs nothing.
//
// judgeRow(row) judges one row that the loop holds in its locals already (a
// row from an iterator) under the same rules, and may also answer missed.
#pragma once

#include "functions/lookup/lookupState.h"
#include "functions/lookup/rowItems.h"
#include "functions/lookup/sourceLines.h"
#include "functions/lookup/textCompare.h"
#include "module/comparison.h"

namespace calculosVarios {
namespace lookup {

struct PassStop {
    enum class Why { passedEnd, missed, needsSteps, matched, failed };
    Why why;
    Py_ssize_t row;  // the position where the pass stopped
    SourceLine line; // with failed
};

// The objects in the walk's locals as the pass starts: mm and the three values.
struct LocalObjects {
    PyObject* objects[4];
};

// `name == item` where the module knows the answer (textCompare.h): a unicode
// name against a unicode or byte-string item, a byte string against a byte
// string here, the other pairs apart.
CALCULOSVARIOS_NOINLINE inline TextAnswer otherTextsEqual(PyObject* name, PyObject* item,
                                                          DefaultEncoding& encoding)
{
    return inlineTextEquals(name, item, encoding);
}

// A name searched for and its facts, read once for a pass.
struct SearchedName {
    explicit SearchedName(PyObject* name) : object(name)
    {
        if (text.read(name)) {
            textType = Py_TYPE(name);
        }
    }

    PyObject* object;
    // The text type where the name is a text read in place (SearchedText),
    // else null: an item of that type is compared on the spot.
    const PyTypeObject* textType = nullptr;
    SearchedText text;
};

CALCULOSVARIOS_HOT_INLINE TextAnswer searchedEquals(const SearchedName& name, PyObject* item,
                                                    DefaultEncoding& encoding)
{
    if (Py_TYPE(item) == name.textType) {
        return name.text.equals(item);
    }
    if (isExactBytes(item)) {
        if (isExactBytes(name.object)) {
            return answerOf(sameBytes(name.object, item));
        }
        if (name.textType != nullptr) {
            return textAgainstBytes(name.object, item, encoding);
        }
    }
    return otherTextsEqual(name.object, item, encoding);
}

class RowPass {
public:
    RowPass(PyObject* nombreMedida, PyObject* nombreConjunto)
        : nombreMedida_(nombreMedida), nombreConjunto_(nombreConjunto)
    {
    }

    PassStop passOver(PyObject* sequence, Py_ssize_t from, const LocalObjects& held) const;
    PassStop judgeRow(PyObject* row) const;

private:
    // What holds for one pass, in which nothing but the module's code runs:
    // nombreMedida's answer against u"Nueva definición de las instalaciones",
    // and the verdict on a row kind, which cannot be freed and its address
    // reused.  The default encoding holds too; it is kept apart, in memory,
    // for the comparisons that ask for it, and this in registers.
    struct Pass {
        // The last row kind met that is not u"Instalaciones", and the last
        // one that is: tables tend to share one object for each row kind.
        PyObject* otherKind = nullptr;
        PyObject* installationsKind = nullptr;
        TextAnswer medidaIsNuevaDefinicion = TextAnswer::notInline; // not asked yet
    };

    // A row's verdict: a PassStop's reasons, the failing rule told apart.
    enum class Verdict { missed, matched, needsSteps, firstRuleFailed, secondRuleFailed };

    static bool releasesNothing(const LocalObjects& held);
    template <class LikelyRow>
    PassStop passRest(PyObject* sequence, Py_ssize_t from, Pass pass,
                      DefaultEncoding& encoding) const;
    static TextAnswer kindIsInstalaciones(PyObject* kind, DefaultEncoding& encoding);
    static PassStop stopAt(Verdict verdict, Py_ssize_t row);
    template <class LikelyRow = PyListObject>
    static Verdict judge(PyObject* row, const SearchedName& medida, const SearchedName& conjunto,
                         Pass& pass, DefaultEncoding& encoding);

    PyObject* const nombreMedida_;
    PyObject* const nombreConjunto_;
};

// Each object has a reference besides those of the locals, counted as often
// as it stands in them: replacing the locals then frees nothing.
inline bool RowPass::releasesNothing(const LocalObjects& held)
{
    for (PyObject* object : held.objects) {
        if (object == nullptr) {
            continue;
        }
        Py_ssize_t inLocals = 0;
        for (PyObject* other : held.objects) {
            inLocals += other == object;
        }
        if (Py_REFCNT(object) <= inLocals) {
            return false;
        }
    }
    return true;
}

inline PassStop RowPass::stopAt(Verdict verdict, Py_ssize_t row)
{
    switch (verdict) {
    case Verdict::missed:
        return {PassStop::Why::missed, row, noLine};
    case Verdict::matched:
        return {PassStop::Why::matched, row, noLine};
    case Verdict::firstRuleFailed:
        return {PassStop::Why::failed, row, firstRuleLine};
    case Verdict::secondRuleFailed:
        return {PassStop::Why::failed, row, secondRuleLine};
    case Verdict::needsSteps:
        break;
    }
    return {PassStop::Why::needsSteps, row, noLine};
}

// A row kind that the pass has not met yet, against u"Instalaciones": an
// exact text of another length on the spot, the rest apart.
CALCULOSVARIOS_NOINLINE inline TextAnswer otherKindIsInstalaciones(PyObject* kind,
                                                                   DefaultEncoding& encoding)
{
    return inlineConstantEquals(kind, lookupState.textInstalaciones, encoding);
}

CALCULOSVARIOS_HOT_INLINE TextAnswer RowPass::kindIsInstalaciones(PyObject* kind,
                                                                  DefaultEncoding& encoding)
{
    TextUnits units;
    if (isExactText(kind) && textUnitsOf(kind, units) && units.length != instalacionesLength) {
        return TextAnswer::unequal;
    }
    return otherKindIsInstalaciones(kind, encoding);
}

// Both rules, each stopping at its first false test, for a row read in place.
// A text test of the row kind or of nombreMedida against a constant enters no
// recursion level; the rich comparisons of the names with items 0 and 1 do.
template <class LikelyRow>
CALCULOSVARIOS_HOT_INLINE RowPass::Verdict RowPass::judge(PyObject* row, const SearchedName& medida,
                                                          const SearchedName& conjunto, Pass& pass,
                                                          DefaultEncoding& encoding)
{
    PyObject* const* items;
    if (!sixItemsOf<LikelyRow>(row, items)) {
        return Verdict::needsSteps;
    }
    // The rule that does not fit the row kind stops at its first test.
    PyObject* const kind = items[2];
    bool installations = false;
    if (kind != pass.otherKind) {
        installations = kind == pass.installationsKind;
        if (!installations) {
            TextAnswer answer = kindIsInstalaciones(kind, encoding);
            if (answer == TextAnswer::notInline) {
                return Verdict::needsSteps;
            }
            installations = answer == TextAnswer::equal;
            (installations ? pass.installationsKind : pass.otherKind) = kind;
        }
    }
    if (installations) {
        if (pass.medidaIsNuevaDefinicion == TextAnswer::notInline) {
            pass.medidaIsNuevaDefinicion =
                inlineConstantEquals(medida.object, lookupState.textNuevaDefinicion, encoding);
            if (pass.medidaIsNuevaDefinicion == TextAnswer::notInline) {
                return Verdict::needsSteps;
            }
        }
        if (pass.medidaIsNuevaDefinicion != TextAnswer::equal) {
            return Verdict::missed;
        }
    } else {
        TextAnswer name = searchedEquals(medida, items[0], encoding);
        if (name == TextAnswer::notInline) {
            return Verdict::needsSteps;
        }
        if (!ComparisonGate::enter()) {
            return Verdict::firstRuleFailed;
        }
        if (name == TextAnswer::unequal) {
            return Verdict::missed;
        }
    }
    TextAnswer set = searchedEquals(conjunto, items[1], encoding);
    if (set == TextAnswer::notInline) {
        return Verdict::needsSteps;
    }
    if (!ComparisonGate::enter()) {
        return installations ? Verdict::secondRuleFailed : Verdict::firstRuleFailed;
    }
    return set == TextAnswer::equal ? Verdict::matched : Verdict::missed;
}

// The rows after the first one judged, apart from the walk, so that the loop
// has the registers to itself; the type of the first row judged is the one
// asked for first.
template <class LikelyRow>
CALCULOSVARIOS_NOINLINE PassStop RowPass::passRest(PyObject* sequence, Py_ssize_t from, Pass pass,
                                                   DefaultEncoding& encoding) const
{
    const SearchedName medida(nombreMedida_);
    const SearchedName conjunto(nombreConjunto_);
    PyObject* const* rows = PyList_CheckExact(sequence)
        ? reinterpret_cast<PyListObject*>(sequence)->ob_item
        : reinterpret_cast<PyTupleObject*>(sequence)->ob_item;
    PyObject* const* const end = rows + Py_SIZE(sequence);
    for (PyObject* const* row = rows + from; row != end; ++row) {
        Verdict verdict = judge<LikelyRow>(*row, medida, conjunto, pass, encoding);
        if (verdict != Verdict::missed) {
            return stopAt(verdict, row - rows);
        }
    }
    return {PassStop::Why::passedEnd, end - rows, noLine};
}

// The row at `from` judged here, inline in the walk, so that a table whose
// first row stops the pass pays for none of the loop's set-up; the rows after
// it apart.
CALCULOSVARIOS_HOT_INLINE PassStop RowPass::passOver(PyObject* sequence, Py_ssize_t from,
                                                     const LocalObjects& held) const
{
    // Before the first row the locals hold nothing; afterwards mm is set.
    if (!ComparisonGate::passable() || (held.objects[0] != nullptr && !releasesNothing(held))) {
        return {PassStop::Why::needsSteps, from, noLine};
    }
    Pass pass;
    DefaultEncoding encoding;
    PyObject* const first = rowAt(sequence, from);
    Verdict verdict =
        judge(first, SearchedName(nombreMedida_), SearchedName(nombreConjunto_), pass, encoding);
    if (verdict != Verdict::missed) {
        return stopAt(verdict, from);
    }
    return PyTuple_CheckExact(first) ? passRest<PyTupleObject>(sequence, from + 1, pass, encoding)
                                     : passRest<PyListObject>(sequence, from + 1, pass, encoding);
}

CALCULOSVARIOS_HOT_INLINE PassStop RowPass::judgeRow(PyObject* row) const
{
    if (!ComparisonGate::passable()) {
        return {PassStop::Why::needsSteps, 0, noLine};
    }
    Pass pass;
    DefaultEncoding encoding;
    return stopAt(
        judge(row, SearchedName(nombreMedida_), SearchedName(nombreConjunto_), pass, encoding), 0);
}

} // namespace lookup
} // namespace calculosVarios
