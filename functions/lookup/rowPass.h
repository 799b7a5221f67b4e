// The pass over rows that surely miss: the lookup's speed, apart from its
// story (lookup.cpp), whose walk of an exact list or tuple calls passOver for
// every step that it takes, the first one before its own set-up.
//
// Contract.  passOver(sequence, from, held) stands for the loop's steps over
// the rows from `from` on, up to the first row that does not surely miss.
// Leaving a step out cannot be seen when the step runs no caller code: its
// reads are in place (the row an exact list or tuple of six items or more),
// its comparisons are the inline ones of textCompare.h, below the recursion
// limit, and its assignments of the locals release nothing.  The last holds
// for every row passed, which the list keeps and which keeps its items; for
// the objects that the locals hold on entry (`held`) the pass checks it: each
// needs a reference besides those of the locals, or the pass judges nothing.
// It runs no caller code (but for a failed rule, below), takes no
// references (but on the free-threaded build those to the row kinds it keeps
// for later rows, and to the row where it stops and a first match's values)
// and allocates nothing, so nothing that it reads changes while it runs.  It
// gives the position of the row where it stopped (`row`), that row itself for
// the walk to take (`mm`, RowAtStop; but after a failed rule, when the walk
// reads the table itself), and how that row ends (RowEnd, sourceLines.h):
//   passedEnd   every row from `from` on misses, or there is none (`row` is
//               the length);
//   needsSteps  the row is for the loop's own steps: it is not an exact list
//               or tuple of six items, a comparison is one that only the
//               interpreter can answer, or the pass could not start;
//   matched     the row matches;
//   firstRuleFailed, secondRuleFailed
//               that rule of the row failed (at lineOf), the exception set:
//               only where every comparison probes the stack
//               (USE_STACKCHECK), whose probe may fail where the
//               interpreter's comparison would.  Making that exception may
//               run caller code (a collection), the one call of the pass
//               that can: the pass stops at once, and the walk takes the row
//               afresh, if the table still has it.
// A match is the row's own verdict: taking that row into the locals and
// reading its values releases nothing and runs nothing.
//
// On the free-threaded build other threads may change the table and its rows
// meanwhile.  A list table is read under its critical section, so the rows
// stay in it while the pass reads them; a list row's items are read only
// while the row is held still, without waiting (holdWithoutWaiting: a row
// that another thread holds is for the loop's steps); a match from the first
// row on comes with the row's values as the pass read them (RowAtStop), and
// a later one is left to the steps (needsSteps), which read the values before
// the rules as the listing does: another thread may change the row between
// the pass's look and the walk's reads.  A row kind kept for later rows is held by a
// reference of the pass's own (KeptKind): another thread may free it once its
// row lets it go.  The reference counts of `held` are read as they stand: a
// thread that drops its own reference after that makes the locals' release
// the last one, which then runs what that thread's drop would have run, had
// it come at the step where the pass stops, and the call's answer is the one
// of that interleaving.
//
// judgeRow(row) judges one row that the loop holds in its locals already (a
// row from an iterator) under the same rules, and may also answer missed.
#pragma once

#include "functions/lookup/lookupState.h"
#include "functions/lookup/rowItems.h"
#include "functions/lookup/sourceLines.h"
#include "functions/lookup/textCompare.h"
#include "module/comparison.h"
#include "module/threads.h"

#include <type_traits>

namespace calculosVarios {
namespace lookup {

// The row where a pass stopped but at a failed rule, for the walk to
// take: borrowed (get, the row of a match) or with a reference of the walk's
// own (take).  Under the interpreter's lock read from the
// table as the walk asks for it; on the free-threaded build a reference taken
// while the pass held the table: another thread may take the row out of the
// table as soon as the pass ends.  items() gives the six items of a matched
// row for the walk to read in place: under the interpreter's lock the row's
// own; on the free-threaded build a list row's are those that the pass read
// while it held the row for its rules, each held by a reference of the
// stop's own (only items 3 to 5: the values), so that the values and the
// verdict are of one state of the row.
class RowAtStop {
public:
#ifdef Py_GIL_DISABLED
    void set(PyObject* row)
    {
        row_ = Ref::borrow(row);
    }
    // A list row that the pass holds still, with its six items or more.
    void setMatched(PyObject* row)
    {
        set(row);
        PyObject* const* items = reinterpret_cast<PyListObject*>(row)->ob_item;
        for (int k = 3; k < 6; ++k) {
            values_[k - 3] = Ref::borrow(items[k]);
            items_[k] = values_[k - 3].get();
        }
        inPlace_ = false;
    }
    PyObject* get(PyObject*, Py_ssize_t) const
    {
        return row_.get();
    }
    Ref take(PyObject*, Py_ssize_t)
    {
        return std::move(row_);
    }
    PyObject* const* items(PyObject* row) const
    {
        PyObject* const* inPlace = nullptr;
        return inPlace_ && sixItemsOf(row, inPlace) ? inPlace : items_;
    }

private:
    Ref row_;
    Ref values_[3];
    PyObject* items_[6] = {};
    bool inPlace_ = true;
#else
    void set(PyObject*)
    {
    }
    // The table has the row (after a failed rule the walk reads the table
    // itself).
    PyObject* get(PyObject* sequence, Py_ssize_t row) const
    {
        return rowAt(sequence, row);
    }
    Ref take(PyObject* sequence, Py_ssize_t row)
    {
        return Ref::borrow(rowAt(sequence, row));
    }
    PyObject* const* items(PyObject* row) const
    {
        PyObject* const* inPlace = nullptr;
        sixItemsOf(row, inPlace);
        return inPlace;
    }
#endif
};

struct PassStop {
    RowEnd end;
    Py_ssize_t row; // the position where the pass stopped
    RowAtStop mm;   // the row at `row`, but with passedEnd (and from judgeRow)
};

// The objects in the walk's locals as the pass starts: mm and the three values.
struct LocalObjects {
    PyObject* objects[4];
};

// searchedEquals' comparison of the pairs that the names' own readings do not
// settle (inlineTextEquals), out of line so that the loops keep their
// registers.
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
        } else {
            isBytes = bytes.read(name);
        }
    }

    PyObject* object;
    // The text type where the name is a text read in place (SearchedText),
    // else null: an item of that type is compared on the spot.
    const PyTypeObject* textType = nullptr;
    SearchedText text;
    // Whether the name is an exact byte string, read in place (SearchedBytes).
    bool isBytes = false;
    SearchedBytes bytes;
};

CALCULOSVARIOS_HOT_INLINE TextAnswer searchedEquals(const SearchedName& name, PyObject* item,
                                                    DefaultEncoding& encoding)
{
    if (Py_TYPE(item) == name.textType) {
        return name.text.equals(item);
    }
    if (isExactBytes(item)) {
        if (name.textType != nullptr) {
            return textAgainstBytes(name.object, item, encoding);
        }
        if (name.isBytes) {
            return name.bytes.equals(item);
        }
    }
    return otherTextsEqual(name.object, item, encoding);
}

// A name of the kinds that tables are mostly searched with, for a loop of its
// own: an exact text read in place (SearchedText) or an exact byte
// string (SearchedBytes), of a word of units or more (wordOrMore), so that an
// item of the name's type is compared without asking anything more of the
// name.
//
// surelyUnequal(item) tells an item that the name's comparison
// (searchedEquals) finds unequal, leaving out the comparisons of other
// operand types (otherTextsEqual): false says nothing.
template <class Units>
struct WordName {
    WordName(PyObject* name, const Units& read) : object(name), units(read) {}

    CALCULOSVARIOS_HOT_INLINE bool surelyUnequal(PyObject* item, DefaultEncoding& encoding) const;

    PyObject* object;
    Units units;
};

template <>
CALCULOSVARIOS_HOT_INLINE bool
WordName<SearchedText>::surelyUnequal(PyObject* item, DefaultEncoding& encoding) const
{
    if (isExactText(item)) {
        return units.equals<true>(item) == TextAnswer::unequal;
    }
    return isExactBytes(item) && textAgainstBytes(object, item, encoding) == TextAnswer::unequal;
}

template <>
CALCULOSVARIOS_HOT_INLINE bool
WordName<SearchedBytes>::surelyUnequal(PyObject* item, DefaultEncoding& encoding) const
{
    if (isExactBytes(item)) {
        return units.equals<true>(item) == TextAnswer::unequal;
    }
    return isExactText(item) && textAgainstBytes(item, object, encoding) == TextAnswer::unequal;
}

CALCULOSVARIOS_HOT_INLINE TextAnswer searchedEquals(const WordName<SearchedText>& name,
                                                    PyObject* item, DefaultEncoding& encoding)
{
    if (isExactText(item)) {
        return name.units.equals<true>(item);
    }
    if (isExactBytes(item)) {
        return textAgainstBytes(name.object, item, encoding);
    }
    return otherTextsEqual(name.object, item, encoding);
}

CALCULOSVARIOS_HOT_INLINE TextAnswer searchedEquals(const WordName<SearchedBytes>& name,
                                                    PyObject* item, DefaultEncoding& encoding)
{
    if (isExactBytes(item)) {
        return name.units.equals<true>(item);
    }
    return otherTextsEqual(name.object, item, encoding);
}

// A name searched for in the row where a pass starts, compared where it
// stands: a table of one row pays for no reading of the names for later rows
// (on 3.x their layout and last word).  On 2.x a unicode name is read as for
// the later rows (its length and units alone, which cost less than the
// general comparison), a byte string not.
#if PY_MAJOR_VERSION >= 3
struct FirstName {
    explicit FirstName(PyObject* name) : object(name) {}

    PyObject* object;
};

CALCULOSVARIOS_HOT_INLINE TextAnswer searchedEquals(const FirstName& name, PyObject* item,
                                                    DefaultEncoding& encoding)
{
    // A text or a byte string equals itself.
    if (item == name.object && (isExactText(item) || isExactBytes(item))) {
        return TextAnswer::equal;
    }
    if (isExactText(item) && isExactText(name.object)) {
        return sameText(name.object, item);
    }
    return otherTextsEqual(name.object, item, encoding);
}
#else
struct FirstName {
    explicit FirstName(PyObject* name) : object(name)
    {
        if (text.read(name)) {
            textType = Py_TYPE(name);
        }
    }

    PyObject* object;
    const PyTypeObject* textType = nullptr; // as SearchedName's
    SearchedText text;
};

CALCULOSVARIOS_HOT_INLINE TextAnswer searchedEquals(const FirstName& name, PyObject* item,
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
#endif

// A row kind that a pass keeps for its later rows, compared by identity.
// Under the interpreter's lock the pointer (a plain one, which the pass's
// state keeps in registers): nothing frees the kind while the pass runs.  On
// the free-threaded build another thread may take the kind out of its row
// once the pass has let the row go, and free it, and a new object may take
// its address: the pass holds a reference of its own, which it drops when it
// keeps another kind or ends.  Only exact texts and byte strings are kept
// (the kinds whose answer is inline), whose release runs no caller code.
#ifdef Py_GIL_DISABLED
using KeptKind = Ref;

CALCULOSVARIOS_HOT_INLINE bool isKept(const KeptKind& kept, PyObject* kind)
{
    return kind == kept.get();
}
CALCULOSVARIOS_HOT_INLINE void keepKind(KeptKind& kept, PyObject* kind)
{
    kept = Ref::borrow(kind);
}
#else
using KeptKind = PyObject*;

CALCULOSVARIOS_HOT_INLINE bool isKept(KeptKind kept, PyObject* kind)
{
    return kind == kept;
}
CALCULOSVARIOS_HOT_INLINE void keepKind(KeptKind& kept, PyObject* kind)
{
    kept = kind;
}
#endif

// A row that judge leaves held with its match, let go: on the free-threaded
// build a matched list row (judge); under the interpreter's lock judge holds
// no row.
#ifdef Py_GIL_DISABLED
CALCULOSVARIOS_HOT_INLINE void letGoMatchedRow(PyObject* row, bool matched)
{
    if (matched && PyList_CheckExact(row)) {
        letGo(row);
    }
}
#else
CALCULOSVARIOS_HOT_INLINE void letGoMatchedRow(PyObject*, bool)
{
}
#endif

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
    // reused (KeptKind).  The default encoding holds too; it is kept apart,
    // in memory, for the comparisons that ask for it, and this in registers.
    struct Pass {
        // The last row kind met that is not u"Instalaciones", and the last
        // one that is: tables tend to share one object for each row kind.
        KeptKind otherKind{};
        KeptKind installationsKind{};
        bool medidaAsked = false;
        TextAnswer medidaIsNuevaDefinicion = TextAnswer::notInline;
    };

    static bool releasesNothing(const LocalObjects& held);
    static PassStop withRow(PassStop stop, PyObject* sequence, bool first);
    template <class LikelyRow>
    PassStop passRest(PyObject* sequence, Py_ssize_t from, Pass pass,
                      DefaultEncoding& encoding) const;
    template <class LikelyRow>
    static PassStop passNamedRows(PyObject* sequence, Py_ssize_t from, Pass& pass,
                                  DefaultEncoding& encoding, const SearchedName& medida,
                                  const SearchedName& conjunto);
    template <class LikelyRow, class Name>
    static bool missesAtOnce(PyObject* row, const Name& medida, const Name& conjunto,
                             const Pass& pass, DefaultEncoding& encoding);
    template <class LikelyRow, class Name>
    static PassStop passRows(PyObject* sequence, Py_ssize_t from, Pass pass,
                             DefaultEncoding& encoding, Name medida, Name conjunto);
    template <class LikelyRow, class Name>
    static PassStop passRowsHere(PyObject* sequence, Py_ssize_t from, Pass& pass,
                                 DefaultEncoding& encoding, const Name& medida,
                                 const Name& conjunto);
    static TextAnswer kindIsInstalaciones(PyObject* kind, DefaultEncoding& encoding);
    template <class Name>
    static void askMedida(const Name& medida, Pass& pass, DefaultEncoding& encoding);
    template <class Name, class LikelyRow = PyListObject, bool medidaAsked = false>
    static RowEnd judge(PyObject* row, const Name& medida, const Name& conjunto, Pass& pass,
                        DefaultEncoding& encoding);
    template <class Name, bool medidaAsked>
    static RowEnd judgeItems(PyObject* const* items, const Name& medida, const Name& conjunto,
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

// The stop with its row, read while the pass holds the table (which caller
// code run by a failed rule may have shortened).  A failed rule comes
// only with USE_STACKCHECK, which no free-threaded build has, so no caller
// code runs while the pass holds a list.  On the free-threaded build a list
// row's match comes with the row still held (judge): the first pass, whose
// match the walk reads in place, takes its values before it lets the row go;
// a later one leaves the row to the steps, which read its values before its
// rules as the listing does (another thread may change the row meanwhile).
// Under the interpreter's lock the stop as it is: the walk reads the row from
// the table itself (RowAtStop).
#ifdef Py_GIL_DISABLED
CALCULOSVARIOS_HOT_INLINE PassStop RowPass::withRow(PassStop stop, PyObject* sequence, bool first)
{
    if (stop.end == RowEnd::passedEnd || stop.row >= rowCount(sequence)) {
        return stop;
    }
    PyObject* const row = rowAt(sequence, stop.row);
    if (stop.end == RowEnd::matched && PyList_CheckExact(row)) {
        if (first) {
            stop.mm.setMatched(row);
            letGo(row);
            return stop;
        }
        letGo(row);
        stop.end = RowEnd::needsSteps;
    }
    stop.mm.set(row);
    return stop;
}
#else
CALCULOSVARIOS_HOT_INLINE PassStop RowPass::withRow(PassStop stop, PyObject*, bool)
{
    return stop;
}
#endif

// A row kind that the pass has not met yet, against u"Instalaciones": an
// exact text of another length on the spot, the rest apart.
CALCULOSVARIOS_NOINLINE inline TextAnswer otherKindIsInstalaciones(PyObject* kind,
                                                                   DefaultEncoding& encoding)
{
    return inlineConstantEquals(kind, lookupState.textInstalaciones.get(), encoding);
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

// nombreMedida against u"Nueva definición de las instalaciones", once a pass.
template <class Name>
CALCULOSVARIOS_HOT_INLINE void RowPass::askMedida(const Name& medida, Pass& pass,
                                                  DefaultEncoding& encoding)
{
    if (!pass.medidaAsked) {
        pass.medidaIsNuevaDefinicion =
            inlineConstantEquals(medida.object, lookupState.textNuevaDefinicion.get(), encoding);
        pass.medidaAsked = true;
    }
}

// Both rules, each stopping at its first false test, for a row read in place.
// A text test of the row kind or of nombreMedida against a constant enters no
// recursion level; the rich comparisons of the names with items 0 and 1 do.
// On the free-threaded build a list row's items are read while the pass
// holds it still; a list row that another thread holds is for the steps.
#ifdef Py_GIL_DISABLED
template <class Name, class LikelyRow, bool medidaAsked>
CALCULOSVARIOS_HOT_INLINE RowEnd RowPass::judge(PyObject* row, const Name& medida,
                                                const Name& conjunto, Pass& pass,
                                                DefaultEncoding& encoding)
{
    if (PyList_CheckExact(row)) {
        if (!holdWithoutWaiting(row)) {
            return RowEnd::needsSteps;
        }
        const RowEnd verdict = PyList_GET_SIZE(row) >= 6
            ? judgeItems<Name, medidaAsked>(reinterpret_cast<PyListObject*>(row)->ob_item, medida,
                                            conjunto, pass, encoding)
            : RowEnd::needsSteps;
        // A match keeps the row held: its values are read in the same state.
        if (verdict != RowEnd::matched) {
            letGo(row);
        }
        return verdict;
    }
    PyObject* const* items;
    if (!sixItemsOf<LikelyRow>(row, items)) {
        return RowEnd::needsSteps;
    }
    return judgeItems<Name, medidaAsked>(items, medida, conjunto, pass, encoding);
}
#else
template <class Name, class LikelyRow, bool medidaAsked>
CALCULOSVARIOS_HOT_INLINE RowEnd RowPass::judge(PyObject* row, const Name& medida,
                                                const Name& conjunto, Pass& pass,
                                                DefaultEncoding& encoding)
{
    PyObject* const* items;
    if (!sixItemsOf<LikelyRow>(row, items)) {
        return RowEnd::needsSteps;
    }
    return judgeItems<Name, medidaAsked>(items, medida, conjunto, pass, encoding);
}
#endif

// The rules of judge, on the six items read in place: they run nothing and
// call nothing that could let another thread in, but for a failed entry of a
// recursion level (ComparisonGate::enter), whose exception may run caller
// code, and after which nothing more is read.  With medidaAsked the pass
// has asked about nombreMedida already (askMedida).
template <class Name, bool medidaAsked>
CALCULOSVARIOS_HOT_INLINE RowEnd RowPass::judgeItems(PyObject* const* items, const Name& medida,
                                                     const Name& conjunto, Pass& pass,
                                                     DefaultEncoding& encoding)
{
    // The rule that does not fit the row kind stops at its first test.
    PyObject* const kind = items[2];
    bool installations = false;
    if (!isKept(pass.otherKind, kind)) {
        installations = isKept(pass.installationsKind, kind);
        if (!installations) {
            TextAnswer answer = kindIsInstalaciones(kind, encoding);
            if (answer == TextAnswer::notInline) {
                return RowEnd::needsSteps;
            }
            installations = answer == TextAnswer::equal;
            if (installations) {
                keepKind(pass.installationsKind, kind);
            } else {
                keepKind(pass.otherKind, kind);
            }
        }
    }
    if (installations) {
        if (!medidaAsked) {
            askMedida(medida, pass, encoding);
        }
        if (pass.medidaIsNuevaDefinicion != TextAnswer::equal) {
            return pass.medidaIsNuevaDefinicion == TextAnswer::unequal ? RowEnd::missed
                                                                       : RowEnd::needsSteps;
        }
    } else {
        TextAnswer name = searchedEquals(medida, items[0], encoding);
        if (name == TextAnswer::notInline) {
            return RowEnd::needsSteps;
        }
        if (!ComparisonGate::enter()) {
            return RowEnd::firstRuleFailed;
        }
        if (name == TextAnswer::unequal) {
            return RowEnd::missed;
        }
    }
    TextAnswer set = searchedEquals(conjunto, items[1], encoding);
    if (set == TextAnswer::notInline) {
        return RowEnd::needsSteps;
    }
    if (!ComparisonGate::enter()) {
        return installations ? RowEnd::secondRuleFailed : RowEnd::firstRuleFailed;
    }
    return set == TextAnswer::equal ? RowEnd::matched : RowEnd::missed;
}

// The rows after the first one judged, apart from the walk, so that the loop
// has the registers to itself; the type of the first row judged is the one
// asked for first.  The names are read once, for passNamedRows.
template <class LikelyRow>
CALCULOSVARIOS_NOINLINE PassStop RowPass::passRest(PyObject* sequence, Py_ssize_t from, Pass pass,
                                                   DefaultEncoding& encoding) const
{
    const SearchedName medida(nombreMedida_);
    const SearchedName conjunto(nombreConjunto_);
    askMedida(medida, pass, encoding);
    return passNamedRows<LikelyRow>(sequence, from, pass, encoding, medida, conjunto);
}

// Where missesAtOnce tells the rows of a table, under the interpreter's lock,
// two texts or two byte strings of a word or more get a loop of their own
// (WordName).  Where every comparison probes the stack (USE_STACKCHECK), each
// one is made (judge); on the free-threaded build a list row's items are read
// while judge holds the row, and loops of their own for tables of tuples
// would leave the walk less of the compiler's inlining than they save: there
// every row is judge's.
#if defined(USE_STACKCHECK) || defined(Py_GIL_DISABLED)
template <class LikelyRow>
CALCULOSVARIOS_HOT_INLINE PassStop RowPass::passNamedRows(PyObject* sequence, Py_ssize_t from,
                                                          Pass& pass, DefaultEncoding& encoding,
                                                          const SearchedName& medida,
                                                          const SearchedName& conjunto)
{
    return passRowsHere<LikelyRow>(sequence, from, pass, encoding, medida, conjunto);
}
#else
template <class LikelyRow>
CALCULOSVARIOS_HOT_INLINE PassStop RowPass::passNamedRows(PyObject* sequence, Py_ssize_t from,
                                                          Pass& pass, DefaultEncoding& encoding,
                                                          const SearchedName& medida,
                                                          const SearchedName& conjunto)
{
    if (medida.textType != nullptr && conjunto.textType != nullptr && medida.text.wordOrMore()
        && conjunto.text.wordOrMore()) {
        return passRows<LikelyRow>(sequence, from, std::move(pass), encoding,
                                   WordName<SearchedText>(medida.object, medida.text),
                                   WordName<SearchedText>(conjunto.object, conjunto.text));
    }
    if (medida.isBytes && conjunto.isBytes && medida.bytes.wordOrMore()
        && conjunto.bytes.wordOrMore()) {
        return passRows<LikelyRow>(sequence, from, std::move(pass), encoding,
                                   WordName<SearchedBytes>(medida.object, medida.bytes),
                                   WordName<SearchedBytes>(conjunto.object, conjunto.bytes));
    }
    return passRowsHere<LikelyRow>(sequence, from, pass, encoding, medida, conjunto);
}
#endif

// The names are the loop's own copies, which it reads where they stand in its
// frame.
template <class LikelyRow, class Name>
CALCULOSVARIOS_NOINLINE PassStop RowPass::passRows(PyObject* sequence, Py_ssize_t from, Pass pass,
                                                   DefaultEncoding& encoding, Name medida,
                                                   Name conjunto)
{
    return passRowsHere<LikelyRow>(sequence, from, pass, encoding, medida, conjunto);
}

template <class LikelyRow, class Name>
CALCULOSVARIOS_HOT_INLINE PassStop RowPass::passRowsHere(PyObject* sequence, Py_ssize_t from,
                                                         Pass& pass, DefaultEncoding& encoding,
                                                         const Name& medida, const Name& conjunto)
{
    PyObject* const* rows = PyList_CheckExact(sequence)
        ? reinterpret_cast<PyListObject*>(sequence)->ob_item
        : reinterpret_cast<PyTupleObject*>(sequence)->ob_item;
    PyObject* const* const end = rows + rowCount(sequence);
    PyObject* const* row = rows + from;
    for (;;) {
        // The rows that miss on the common path, in a loop that calls
        // nothing (on 2.x but the default encoding's name, once), so that it
        // keeps what it reads in registers; the others are judge's.
        while (row != end && missesAtOnce<LikelyRow>(*row, medida, conjunto, pass, encoding)) {
            ++row;
        }
        if (row == end) {
            return {RowEnd::passedEnd, end - rows, RowAtStop()};
        }
        RowEnd verdict = judge<Name, LikelyRow, true>(*row, medida, conjunto, pass, encoding);
        if (verdict != RowEnd::missed) {
            return {verdict, row - rows, RowAtStop()};
        }
        ++row;
    }
}

// A row that judge finds missed, told without a call (false says nothing):
// an exact list or tuple of six items or more, of a kind that the pass keeps,
// whose rule stops at a name that is surely unequal (WordName) or, for
// u"Instalaciones", at nombreMedida's answer.  The general names
// (SearchedName) leave every row to judge.
template <class LikelyRow, class Name>
CALCULOSVARIOS_HOT_INLINE bool RowPass::missesAtOnce(PyObject* row, const Name& medida,
                                                     const Name& conjunto, const Pass& pass,
                                                     DefaultEncoding& encoding)
{
    if constexpr (std::is_same<Name, SearchedName>::value) {
        (void)row, (void)medida, (void)conjunto, (void)pass, (void)encoding;
        return false;
    } else {
        PyObject* const* items;
        if (!sixItemsOf<LikelyRow>(row, items)) {
            return false;
        }
        PyObject* const kind = items[2];
        if (isKept(pass.otherKind, kind)) {
            return medida.surelyUnequal(items[0], encoding);
        }
        if (isKept(pass.installationsKind, kind)) {
            if (pass.medidaIsNuevaDefinicion == TextAnswer::equal) {
                return conjunto.surelyUnequal(items[1], encoding);
            }
            return pass.medidaIsNuevaDefinicion == TextAnswer::unequal;
        }
        return false;
    }
}

// The row at `from` judged here, inline in the walk, so that a table whose
// first row stops the pass pays for none of the loop's set-up; the rows after
// it apart.
CALCULOSVARIOS_HOT_INLINE PassStop RowPass::passOver(PyObject* sequence, Py_ssize_t from,
                                                     const LocalObjects& held) const
{
    // Another thread's changes to a list table wait while the pass reads it.
    const CriticalSection tableHeld(sharedList(sequence));
    if (from >= rowCount(sequence)) {
        return {RowEnd::passedEnd, rowCount(sequence), RowAtStop()};
    }
    // Before the first row the locals hold nothing; afterwards mm is set.
    if (!ComparisonGate::passable() || (held.objects[0] != nullptr && !releasesNothing(held))) {
        return withRow({RowEnd::needsSteps, from, RowAtStop()}, sequence, false);
    }
    Pass pass;
    DefaultEncoding encoding;
    PyObject* const first = rowAt(sequence, from);
    RowEnd verdict =
        judge(first, FirstName(nombreMedida_), FirstName(nombreConjunto_), pass, encoding);
    if (verdict != RowEnd::missed) {
        return withRow({verdict, from, RowAtStop()}, sequence, held.objects[0] == nullptr);
    }
    return withRow(PyTuple_CheckExact(first)
                       ? passRest<PyTupleObject>(sequence, from + 1, std::move(pass), encoding)
                       : passRest<PyListObject>(sequence, from + 1, std::move(pass), encoding),
                   sequence, held.objects[0] == nullptr);
}

CALCULOSVARIOS_HOT_INLINE PassStop RowPass::judgeRow(PyObject* row) const
{
    if (!ComparisonGate::passable()) {
        return {RowEnd::needsSteps, 0, RowAtStop()};
    }
    Pass pass;
    DefaultEncoding encoding;
    const RowEnd verdict =
        judge(row, FirstName(nombreMedida_), FirstName(nombreConjunto_), pass, encoding);
    // The values are the walk's already: the match stands.
    letGoMatchedRow(row, verdict == RowEnd::matched);
    return {verdict, 0, RowAtStop()};
}

} // namespace lookup
} // namespace calculosVarios
