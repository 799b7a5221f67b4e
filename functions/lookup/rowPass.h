// The pass over rows that surely miss: the lookup's speed, apart from its
// story (lookup.cpp).
//
// Contract, for every call below: it runs no caller code, takes no
// references and allocates nothing.  It reads the rows of an exact list or
// tuple, and their items, in place, and compares them with the inline text
// comparisons only, so nothing that it reads can change or go away while it
// runs.  It tells the walk where it stopped and why:
//   passedEnd    every row from the first one judged to the end misses;
//   missed       the one row judged misses;
//   stepByStep   the row at `row` needs the step-by-step evaluation: it is not
//                an exact list or tuple of six items, or a comparison is one
//                that only the interpreter can answer;
//   matched      the row at `row` matches;
//   ruleFailed   a rule of the row at `row` failed at `line` (the recursion
//                limit, checked where the interpreter's comparison would),
//                with the exception set.
// The walk then takes its own references to the row it stopped at.
#pragma once

#include "functions/lookup/lookupState.h"
#include "functions/lookup/sourceLines.h"
#include "functions/lookup/textCompare.h"
#include "module/comparison.h"

namespace calculosVarios {
namespace lookup {

struct PassStop {
    enum class Why { passedEnd, missed, stepByStep, matched, ruleFailed };
    Why why;
    Py_ssize_t row;    // the position the pass stopped at, by position
    SourceLine line;   // with ruleFailed
};

class RowPass {
public:
    // Facts of the names searched for that hold for the whole walk.
    RowPass(PyObject* nombreMedida, PyObject* nombreConjunto)
        : names_{nombreMedida, nombreConjunto,
                 isExactUnicode(nombreMedida) ? PyUnicode_GET_SIZE(nombreMedida) : -1,
                 isExactUnicode(nombreMedida) ? PyUnicode_AS_UNICODE(nombreMedida) : nullptr}
    {
    }

    // The rows of `sequence`, an exact list or tuple, from `from` on.
    PassStop passRows(PyObject* sequence, Py_ssize_t from);

    // One row alone: the first row of a list, or one taken from an iterator.
    // Nothing is asked of the interpreter before the row needs it, so a walk
    // of one row pays for none of a pass's set-up.
    PassStop judgeRow(PyObject* row);

private:
    // What holds for one pass: the default encoding and the recursion depth
    // cannot change while nothing but the module's code runs, and a row kind
    // judged once cannot be freed, nor its address reused.
    struct Pass {
        static constexpr bool asksAsItGoes = false;
        bool encoding;  // the default encoding is ASCII
        bool medidaIsNuevaDefinicion;
        PyObject* lastKind = nullptr;
        bool lastKindIsInstalaciones = false;
    };

    // What one row alone needs, asked for when it is needed.
    struct Alone {
        static constexpr bool asksAsItGoes = true;
        explicit Alone(RowPass& owner) : owner(owner) {}
        TextAnswer medidaIsNuevaDefinicionAnswer()
        {
            return owner.medidaIsNuevaDefinicion(encoding);
        }
        RowPass& owner;
        DefaultEncoding encoding;
        PyObject* lastKind = nullptr;
        bool lastKindIsInstalaciones = false;
        bool medidaIsNuevaDefinicion = false;
    };

    // A row's verdict in the pass: a PassStop's reasons, the failing rule told apart.
    enum class Verdict { missed, matched, stepByStep, firstRuleFailed, secondRuleFailed };

    // The facts of the names that the rows are judged against.  The pass
    // works on a copy of its own, which the compiler can keep in registers.
    struct Names {
        PyObject* nombreMedida;
        PyObject* nombreConjunto;
        Py_ssize_t medidaLength;  // -1 unless nombreMedida is an exact unicode
        const Py_UNICODE* medidaUnits;
    };

    bool start(Pass& pass);
    template <class State>
    static Verdict judge(PyObject* row, const Names& names, State& pass);
    static PassStop stopAt(Verdict verdict, Py_ssize_t row);
    template <class Encoding>
    TextAnswer medidaIsNuevaDefinicion(Encoding& encoding);

    // An exact unicode nombreMedida cannot change: its code units, and its
    // answer against u"Nueva definición de las instalaciones", hold for the walk.
    const Names names_;
    TextAnswer medidaIsNuevaDefinicion_ = TextAnswer::notInline;
};

template <class Encoding>
inline TextAnswer RowPass::medidaIsNuevaDefinicion(Encoding& encoding)
{
    if (medidaIsNuevaDefinicion_ != TextAnswer::notInline) {
        return medidaIsNuevaDefinicion_;
    }
    TextAnswer answer =
        inlineConstantEquals(names_.nombreMedida, lookupState.textNuevaDefinicion, encoding);
    // A byte string's answer depends on the default encoding of the moment.
    if (names_.medidaLength >= 0 || names_.nombreMedida == Py_None) {
        medidaIsNuevaDefinicion_ = answer;
    }
    return answer;
}

inline bool RowPass::start(Pass& pass)
{
    if (!ComparisonGate::passable()) {
        return false;
    }
    pass.encoding = defaultEncodingIsAscii();
    TextAnswer nueva = medidaIsNuevaDefinicion(pass.encoding);
    if (nueva == TextAnswer::notInline) {
        return false;
    }
    pass.medidaIsNuevaDefinicion = nueva == TextAnswer::equal;
    return true;
}

// Both rules, each stopping at its first false test, for a row read in place.
template <class State>
CALCULOSVARIOS_HOT_INLINE RowPass::Verdict RowPass::judge(PyObject* row, const Names& names,
                                                         State& pass)
{
    PyObject* const* items = sixItemsOf(row);
    if (items == nullptr) {
        return Verdict::stepByStep;
    }
    // Tables tend to share one object for each row kind.
    PyObject* kind = items[2];
    if (kind != pass.lastKind) {
        TextAnswer installations =
            inlineConstantEquals(kind, lookupState.textInstalaciones, pass.encoding);
        if (installations == TextAnswer::notInline) {
            return Verdict::stepByStep;
        }
        pass.lastKind = kind;
        pass.lastKindIsInstalaciones = installations == TextAnswer::equal;
    }
    // The rule that does not fit the row kind stops at its first test.
    if (pass.lastKindIsInstalaciones) {
        if constexpr (State::asksAsItGoes) {
            TextAnswer nueva = pass.medidaIsNuevaDefinicionAnswer();
            if (nueva == TextAnswer::notInline) {
                return Verdict::stepByStep;
            }
            pass.medidaIsNuevaDefinicion = nueva == TextAnswer::equal;
        }
        if (!pass.medidaIsNuevaDefinicion) {
            return Verdict::missed;
        }
    } else {
        PyObject* name = items[0];
        bool equal;
        if (names.medidaLength >= 0 && isExactUnicode(name)) {
            equal = PyUnicode_GET_SIZE(name) == names.medidaLength
                && sameUnits(names.medidaUnits, PyUnicode_AS_UNICODE(name), names.medidaLength);
        } else {
            TextAnswer answer = inlineTextEquals(names.nombreMedida, name, pass.encoding);
            if (answer == TextAnswer::notInline) {
                return Verdict::stepByStep;
            }
            equal = answer == TextAnswer::equal;
        }
        if (!ComparisonGate::enter()) {
            return Verdict::firstRuleFailed;
        }
        if (!equal) {
            return Verdict::missed;
        }
    }
    TextAnswer conjunto = inlineTextEquals(names.nombreConjunto, items[1], pass.encoding);
    if (conjunto == TextAnswer::notInline) {
        return Verdict::stepByStep;
    }
    if (!ComparisonGate::enter()) {
        return pass.lastKindIsInstalaciones ? Verdict::secondRuleFailed : Verdict::firstRuleFailed;
    }
    return conjunto == TextAnswer::equal ? Verdict::matched : Verdict::missed;
}

inline PassStop RowPass::stopAt(Verdict verdict, Py_ssize_t row)
{
    switch (verdict) {
    case Verdict::missed:
        return {PassStop::Why::missed, row, moduleLine};
    case Verdict::matched:
        return {PassStop::Why::matched, row, moduleLine};
    case Verdict::firstRuleFailed:
        return {PassStop::Why::ruleFailed, row, firstRuleLine};
    case Verdict::secondRuleFailed:
        return {PassStop::Why::ruleFailed, row, secondRuleLine};
    case Verdict::stepByStep:
        break;
    }
    return {PassStop::Why::stepByStep, row, moduleLine};
}

inline PassStop RowPass::passRows(PyObject* sequence, Py_ssize_t from)
{
    Pass pass;
    if (!start(pass)) {
        return {PassStop::Why::stepByStep, from, moduleLine};
    }
    const Names names = names_;
    Py_ssize_t size = Py_SIZE(sequence);
    PyObject* const* rows = PyList_CheckExact(sequence)
        ? reinterpret_cast<PyListObject*>(sequence)->ob_item
        : reinterpret_cast<PyTupleObject*>(sequence)->ob_item;
    for (Py_ssize_t position = from; position < size; ++position) {
        Verdict verdict = judge(rows[position], names, pass);
        if (verdict != Verdict::missed) {
            return stopAt(verdict, position);
        }
    }
    return {PassStop::Why::passedEnd, size, moduleLine};
}

CALCULOSVARIOS_HOT_INLINE PassStop RowPass::judgeRow(PyObject* row)
{
    if (!ComparisonGate::passable()) {
        return {PassStop::Why::stepByStep, 0, moduleLine};
    }
    Alone alone(*this);
    return stopAt(judge(row, names_, alone), 0);
}

} // namespace lookup
} // namespace calculosVarios
