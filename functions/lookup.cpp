// getDatosEconomicosMedidas: walks a price list of measure rows and gives the
// economic data of the first row of the measure and set searched for.

#include "functions/lookup.h"

#include "module/binding.h"
#include "module/calculosVarios.h"
#include "module/sourceLines.h"

#include <cstdint>
#include <cstring>


namespace calculosVarios {
namespace {

const char entryName[] = "pyx.Brenoxa.librerias.enlaceDatos_v4710.calculosVarios.getDatosEconomicosMedidas";

// Each guarded conversion: the line of float(value) and of its except clause.
struct Conversion {
    SourceLine line;
    SourceLine exceptLine;
};
constexpr Conversion vidaUtilConversion = {vidaUtilConversionLine, vidaUtilExceptLine};
constexpr Conversion inversionConversion = {inversionConversionLine, inversionExceptLine};
constexpr Conversion costeConversion = {costeMantenimientoConversionLine,
                                        costeMantenimientoExceptLine};

PyObject* fail(SourceLine line)
{
    return failAt(entryName, line.number);
}

// ---------------------------------------------------------------------------
// Text comparisons the module settles without calling the interpreter's.
// Each gives the very answer of the general operation, or `notInline` where
// only the general operation knows it (it may run caller code, warn, or fail).

constexpr int notInline = 2;

// The comparisons of the walk's hot loop are worth inlining whatever the
// compiler's own estimate.
#if defined(_MSC_VER)
#define HOT_INLINE __forceinline
#else
#define HOT_INLINE inline __attribute__((always_inline))
#endif

HOT_INLINE bool isExactUnicode(PyObject* object)
{
    return Py_TYPE(object) == &PyUnicode_Type;
}

HOT_INLINE bool isExactStr(PyObject* object)
{
    return Py_TYPE(object) == &PyString_Type;
}

// Byte strings decode into unicode through the interpreter's own ASCII decoder
// when that is the default encoding; any other codec is the general path's.
bool defaultEncodingIsAscii()
{
    const char* encoding = PyUnicode_GetDefaultEncoding();
    return encoding[0] == 'a' && encoding[1] == 's' && encoding[2] == 'c' && encoding[3] == 'i'
        && encoding[4] == 'i' && encoding[5] == '\0';
}

// Under the ASCII default encoding, a byte string whose bytes are all below
// 128 decodes into the code units of the same values.
HOT_INLINE bool decodesAsAscii(PyObject* str, bool asciiDefault)
{
    if (!asciiDefault) {
        return false;
    }
    const char* bytes = PyString_AS_STRING(str);
    Py_ssize_t size = PyString_GET_SIZE(str);
    // Eight bytes at a time: the high bits of all of them at once.
    std::uint64_t seen = 0;
    Py_ssize_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        seen |= word;
    }
    for (; i < size; ++i) {
        seen |= static_cast<unsigned char>(bytes[i]);
    }
    return (seen & UINT64_C(0x8080808080808080)) == 0;
}

// Two runs of `length` code units, the same.  Names in one table tend to share
// their beginnings: the last unit first.
HOT_INLINE bool sameUnitsOfLength(const Py_UNICODE* a, const Py_UNICODE* b, Py_ssize_t length)
{
    if (length == 0) {
        return true;
    }
    if (a[length - 1] != b[length - 1]) {
        return false;
    }
    return std::memcmp(a, b, static_cast<size_t>(length - 1) * sizeof(Py_UNICODE)) == 0;
}

// Two exact unicode texts with equal code units.  The length and the cached
// hashes (where both are known) settle most pairs before the units.
HOT_INLINE bool sameUnicodeText(PyObject* a, PyObject* b)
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
    return sameUnitsOfLength(PyUnicode_AS_UNICODE(a), PyUnicode_AS_UNICODE(b), length);
}

// An exact unicode against an ASCII byte string, as decoding the bytes and
// comparing the texts would answer.
HOT_INLINE bool unicodeEqualsAscii(PyObject* text, PyObject* ascii)
{
    Py_ssize_t length = PyUnicode_GET_SIZE(text);
    if (length != PyString_GET_SIZE(ascii)) {
        return false;
    }
    const Py_UNICODE* units = PyUnicode_AS_UNICODE(text);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(PyString_AS_STRING(ascii));
    for (Py_ssize_t i = 0; i < length; ++i) {
        if (units[i] != bytes[i]) {
            return false;
        }
    }
    return true;
}

HOT_INLINE bool sameBytes(PyObject* a, PyObject* b)
{
    Py_ssize_t size = PyString_GET_SIZE(a);
    return size == PyString_GET_SIZE(b)
        && (size == 0 || (PyString_AS_STRING(a)[0] == PyString_AS_STRING(b)[0]
                          && std::memcmp(PyString_AS_STRING(a), PyString_AS_STRING(b),
                                         static_cast<size_t>(size)) == 0));
}

// `a == b` as the interpreter's rich comparison answers it for exact unicode
// and exact str operands, leaving out the recursion level that the
// comparison enters (enterComparison); notInline for anything else.
HOT_INLINE int inlineTextEquals(PyObject* a, PyObject* b, bool asciiDefault)
{
    if (isExactUnicode(a)) {
        if (isExactUnicode(b)) {
            return sameUnicodeText(a, b);
        }
        if (isExactStr(b) && decodesAsAscii(b, asciiDefault)) {
            return unicodeEqualsAscii(a, b);
        }
    } else if (isExactStr(a)) {
        if (isExactStr(b)) {
            return sameBytes(a, b);
        }
        if (isExactUnicode(b) && decodesAsAscii(a, asciiDefault)) {
            return unicodeEqualsAscii(b, a);
        }
    }
    return notInline;
}

// enterComparison() within one pass of skipMissingRows, in which nothing
// changes the recursion depth or limit: entering and leaving a level answers
// the same every time, so a pass is only made when it would succeed, and then
// needs no entry of its own.  Where the interpreter checks the stack on the
// way (USE_STACKCHECK), every entry counts, and each one is made.
struct ComparisonGate {
#ifdef USE_STACKCHECK
    static bool passable() { return true; }
    static bool enter() { return enterComparison(); }
#else
    static bool passable()
    {
        return _PyThreadState_Current->recursion_depth < _Py_CheckRecursionLimit;
    }
    static bool enter() { return true; }
#endif
};

// The truth of `a == b`, inline: 1, 0, -1 at the recursion limit, or notInline.
int inlineEquals(PyObject* a, PyObject* b, bool asciiDefault)
{
    int equal = inlineTextEquals(a, b, asciiDefault);
    if (equal == notInline) {
        return notInline;
    }
    return enterComparison() ? equal : -1;
}

// The module's text equality test of `text` against one of its constants (an
// exact unicode with its hash computed), for op Py_EQ or Py_NE.  Identity,
// exact unicode, ASCII byte strings and None are settled here.
HOT_INLINE int inlineConstantTest(PyObject* text, PyObject* constant, int op, bool asciiDefault)
{
    int equal;
    if (text == constant) {
        equal = 1;
    } else if (isExactUnicode(text)) {
        equal = sameUnicodeText(text, constant);
    } else if (isExactStr(text) && decodesAsAscii(text, asciiDefault)) {
        equal = unicodeEqualsAscii(constant, text);
    } else if (text == Py_None) {
        equal = 0;
    } else {
        return notInline;
    }
    return op == Py_EQ ? equal : !equal;
}

// The general form of the same test.  A byte string is decoded with the
// default encoding, as unicode(s) does, and a decoding error fails the test
// instead of counting as a difference.
int generalConstantTest(PyObject* text, PyObject* constant, int op)
{
    if (isExactStr(text)) {
        Ref decoded = Ref::steal(PyUnicode_FromEncodedObject(text, nullptr, "strict"));
        if (!decoded) {
            return -1;
        }
        bool equal = sameUnicodeText(decoded.get(), constant);
        return op == Py_EQ ? equal : !equal;
    }
    Ref result = Ref::steal(PyObject_RichCompare(text, constant, op));
    if (!result) {
        return -1;
    }
    return truthOf(result.get());
}

// ---------------------------------------------------------------------------
// Item reads.

// mm[k] of an exact list or tuple long enough, read in place; nullptr for
// every other row.
HOT_INLINE PyObject* itemInPlace(PyObject* row, Py_ssize_t k)
{
    if (PyList_CheckExact(row)) {
        return k < PyList_GET_SIZE(row) ? PyList_GET_ITEM(row, k) : nullptr;
    }
    if (PyTuple_CheckExact(row)) {
        return k < PyTuple_GET_SIZE(row) ? PyTuple_GET_ITEM(row, k) : nullptr;
    }
    return nullptr;
}

// The item array of an exact list or tuple of six items or more; nullptr for
// every other row.
HOT_INLINE PyObject* const* sixItemsOf(PyObject* row)
{
    if (PyList_CheckExact(row)) {
        return PyList_GET_SIZE(row) >= 6 ? reinterpret_cast<PyListObject*>(row)->ob_item : nullptr;
    }
    if (PyTuple_CheckExact(row)) {
        return PyTuple_GET_SIZE(row) >= 6 ? reinterpret_cast<PyTupleObject*>(row)->ob_item
                                          : nullptr;
    }
    return nullptr;
}

// mm[k] as Python gives it for the rows that itemInPlace leaves: other
// sequences through their item operation with the plain index; anything
// else, and a list or tuple too short, through general subscription, which
// raises the interpreter's own IndexError.
Ref readItem(PyObject* row, Py_ssize_t k)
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

// `name == item`, the argument being the left operand: 1, 0 or -1.
int nameEquals(PyObject* name, Ref item)
{
    int equal = inlineEquals(name, item.get(), defaultEncodingIsAscii());
    if (equal != notInline) {
        return equal;
    }
    Ref result = Ref::steal(PyObject_RichCompare(name, item.get(), Py_EQ));
    item.reset();
    if (!result) {
        return -1;
    }
    return truthOf(result.get());
}

// The text equality test, inline where it can be.
int constantTest(PyObject* text, PyObject* constant, int op)
{
    int answer = inlineConstantTest(text, constant, op, defaultEncodingIsAscii());
    return answer != notInline ? answer : generalConstantTest(text, constant, op);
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

// Normalising an exception keeps the class raised, or takes the class of the
// value when that was an instance already.  When creating the instance fails,
// the interpreter hands back the exception that the creation raised instead,
// with the error indicator clear: its class is neither of the two.
bool normalisingRaised(PyObject* raisedType, PyObject* raisedClass, PyObject* normalizedType)
{
    return normalizedType != raisedType && normalizedType != raisedClass;
}

struct ExceptionTriple {
    Ref type;
    Ref value;
    Ref traceback;
};

// float(value) for the values it cannot fail on and that run no caller code:
// an exact int, and an exact unicode text of up to 63 printable ASCII
// characters that parses as a whole.  The interpreter turns such a text into
// the same bytes and parses them with the same function.  `plain` tells
// whether the value was one of these: then nullptr means that the float could
// not be made, with the error set; otherwise nullptr leaves the value to
// PyNumber_Float, with nothing set.
PyObject* floatOfPlainNumber(PyObject* value, bool& plain)
{
    plain = false;
    if (PyInt_CheckExact(value)) {
        plain = true;
        return PyFloat_FromDouble(static_cast<double>(PyInt_AS_LONG(value)));
    }
    if (!isExactUnicode(value)) {
        return nullptr;
    }
    Py_ssize_t length = PyUnicode_GET_SIZE(value);
    char text[64];
    if (length == 0 || length >= static_cast<Py_ssize_t>(sizeof text)) {
        return nullptr;
    }
    const Py_UNICODE* units = PyUnicode_AS_UNICODE(value);
    for (Py_ssize_t i = 0; i < length; ++i) {
        // Blanks, NUL and all that is not ASCII get the interpreter's own
        // treatment.
        if (units[i] <= ' ' || units[i] >= 0x7f) {
            return nullptr;
        }
        text[i] = static_cast<char>(units[i]);
    }
    text[length] = '\0';
    char* end = nullptr;
    double number = PyOS_string_to_double(text, &end, nullptr);
    if (number == -1.0 && PyErr_Occurred()) {
        // Our own parse failed; PyNumber_Float raises the caller's error.
        PyErr_Clear();
        return nullptr;
    }
    if (end != text + length) {
        return nullptr;
    }
    plain = true;
    return PyFloat_FromDouble(number);
}

// ---------------------------------------------------------------------------
// The walk.

// The body's locals.  While no caller code can run, a local may point at an
// object that something we hold keeps alive (the walked list, the current
// row) without a reference of its own.  Before anything that may run caller
// code, holdAll() gives every local its own reference, so each object lives
// exactly as long, and shows the same reference count, as under locals that
// always own what they point at.
class Local {
public:
    Local() = default;
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;
    ~Local()
    {
        if (owned_) {
            Py_DECREF(object_);
        }
    }

    PyObject* get() const { return object_; }
    bool owned() const { return owned_; }

    void hold()
    {
        if (!owned_ && object_ != nullptr) {
            Py_INCREF(object_);
            owned_ = true;
        }
    }

    // Releasing the current object runs caller code only when ours is its
    // last reference.
    bool releaseMayRunCode() const { return owned_ && Py_REFCNT(object_) == 1; }

    // Points at `value` without a reference of its own.  Only when the
    // object it replaces can be released without running any code.
    void lend(PyObject* value)
    {
        PyObject* old = owned_ ? object_ : nullptr;
        object_ = value;
        owned_ = false;
        Py_XDECREF(old);
    }

    // Takes `value`, a reference of its own, and releases the old object
    // after the new one is in place.
    void take(PyObject* value)
    {
        PyObject* old = owned_ ? object_ : nullptr;
        object_ = value;
        owned_ = true;
        Py_XDECREF(old);
    }

private:
    PyObject* object_ = nullptr;
    bool owned_ = false;
};

class Walk {
public:
    Walk(PyObject* nombreMedida, PyObject* nombreConjunto)
        : nombreMedida_(nombreMedida),
          nombreConjunto_(nombreConjunto),
          medidaLength_(isExactUnicode(nombreMedida) ? PyUnicode_GET_SIZE(nombreMedida) : -1)
    {
    }

    PyObject* run(PyObject* datosEconomicosMMCex);

private:
    enum class Verdict { misses, matches, examine, firstRuleFails, secondRuleFails };

    struct SkipRun;
    Verdict judgeInPlace(PyObject* row, SkipRun& run);
    int inlineMedidaIsNuevaDefinicion(bool asciiDefault);
    bool releasingLocalsRunsNoCode() const;
    bool releasingValuesRunsNoCode() const;
    Verdict skipMissingRows();
    bool startRun(SkipRun& run);
    void lendValuesOf(PyObject* row);
    void noteFailure(Verdict verdict);
    Verdict judgeTakenRow();
    bool nextRow();
    bool readValue(Local& local, Py_ssize_t k);
    int itemMatches(PyObject* name, Py_ssize_t k);
    int rowKindIs(int op);
    int medidaIsNuevaDefinicion();
    int firstRule();
    int secondRule();
    int convertGuarded(Local& local, const Conversion& conversion);
    PyObject* matched();

    // Everything that may run caller code comes after this.
    void holdAll()
    {
        walked_.hold();
        mm_.hold();
        vidaUtil_.hold();
        inversion_.hold();
        costeMantenimiento_.hold();
    }

    // `local` takes `value`, which what we hold keeps alive.
    void assign(Local& local, PyObject* value)
    {
        if (local.releaseMayRunCode()) {
            holdAll();
            Py_INCREF(value);
            local.take(value);
        } else {
            local.lend(value);
        }
    }

    // `local` takes `value`, a new reference.
    void assignNew(Local& local, PyObject* value)
    {
        if (local.releaseMayRunCode()) {
            holdAll();
        }
        local.take(value);
    }

    PyObject* const nombreMedida_;
    PyObject* const nombreConjunto_;
    // An exact unicode nombreMedida cannot change: its length, and its answer
    // against u"Nueva definición de las instalaciones", hold for the walk.
    const Py_ssize_t medidaLength_;
    int medidaIsNuevaDefinicion_ = notInline;
    SourceLine failedLine_ = firstRuleLine;

    // Released in the reverse order: the list or iterator first, then mm,
    // vidaUtil, inversion and costeMantenimiento.
    Local costeMantenimiento_;
    Local inversion_;
    Local vidaUtil_;
    Local mm_;
    Local walked_;
    bool byPosition_ = false;
    Py_ssize_t position_ = 0;
};

// What holds for one pass of skipMissingRows, in which only the module's own
// code runs: the default encoding, the recursion gate, and the answer for the
// row kind last seen (an object cannot be freed, nor its address reused,
// while nothing runs).
struct Walk::SkipRun {
    bool asciiDefault = defaultEncodingIsAscii();
    PyObject* lastKind = nullptr;
    int lastKindIsInstalaciones = 0;
    // nombreMedida's answer against u"Nueva definición de las instalaciones",
    // and its length and code units when it is an exact unicode (length -1
    // otherwise).
    int medidaIsNuevaDefinicion = 0;
    Py_ssize_t medidaLength = -1;
    const Py_UNICODE* medidaUnits = nullptr;
};

// nombreMedida against u"Nueva definición de las instalaciones", inline or
// notInline.  An exact unicode cannot change, so its answer holds for the
// whole walk.
int Walk::inlineMedidaIsNuevaDefinicion(bool asciiDefault)
{
    if (medidaIsNuevaDefinicion_ != notInline) {
        return medidaIsNuevaDefinicion_;
    }
    int answer = inlineConstantTest(nombreMedida_, moduleState.textNuevaDefinicion, Py_EQ,
                                    asciiDefault);
    if (isExactUnicode(nombreMedida_) || nombreMedida_ == Py_None) {
        medidaIsNuevaDefinicion_ = answer;
    }
    return answer;
}

// Both rules for a row whose items can be read in place and compared inline,
// which runs no caller code: the row misses, or fails a rule with the
// exception set; `examine` sends every other row, and a match, through the
// step-by-step evaluation.
HOT_INLINE Walk::Verdict Walk::judgeInPlace(PyObject* row, SkipRun& run)
{
    PyObject* const* items = sixItemsOf(row);
    if (items == nullptr) {
        return Verdict::examine;
    }
    // Tables tend to share one object for each row kind.
    PyObject* kind = items[2];
    if (kind != run.lastKind) {
        int installations = inlineConstantTest(kind, moduleState.textInstalaciones, Py_EQ,
                                               run.asciiDefault);
        if (installations == notInline) {
            return Verdict::examine;
        }
        run.lastKind = kind;
        run.lastKindIsInstalaciones = installations;
    }
    // Each rule stops at its first false test; the rule that does not fit the
    // row kind stops at that test.
    if (run.lastKindIsInstalaciones) {
        if (!run.medidaIsNuevaDefinicion) {
            return Verdict::misses;
        }
    } else {
        PyObject* name = items[0];
        int equal;
        if (run.medidaLength >= 0 && isExactUnicode(name)) {
            equal = PyUnicode_GET_SIZE(name) == run.medidaLength
                && sameUnitsOfLength(run.medidaUnits, PyUnicode_AS_UNICODE(name),
                                     run.medidaLength);
        } else {
            equal = inlineTextEquals(nombreMedida_, name, run.asciiDefault);
            if (equal == notInline) {
                return Verdict::examine;
            }
        }
        if (!ComparisonGate::enter()) {
            return Verdict::firstRuleFails;
        }
        if (!equal) {
            return Verdict::misses;
        }
    }
    int equal = inlineTextEquals(nombreConjunto_, items[1], run.asciiDefault);
    if (equal == notInline) {
        return Verdict::examine;
    }
    if (!ComparisonGate::enter()) {
        return run.lastKindIsInstalaciones ? Verdict::secondRuleFails : Verdict::firstRuleFails;
    }
    return equal ? Verdict::matches : Verdict::misses;
}

// Whether the given locals can let go of what they own without any object
// reaching its last reference (a local may share its object with another).
template <size_t count>
bool releaseRunsNoCode(const Local* const (&locals)[count])
{
    for (const Local* local : locals) {
        // More references than the locals can hold between them settle it
        // without counting.
        if (!local->owned() || Py_REFCNT(local->get()) > static_cast<Py_ssize_t>(count)) {
            continue;
        }
        Py_ssize_t ours = 0;
        for (const Local* other : locals) {
            ours += other->owned() && other->get() == local->get();
        }
        if (Py_REFCNT(local->get()) <= ours) {
            return false;
        }
    }
    return true;
}

bool Walk::releasingLocalsRunsNoCode() const
{
    const Local* const locals[] = {&mm_, &vidaUtil_, &inversion_, &costeMantenimiento_};
    return releaseRunsNoCode(locals);
}

bool Walk::releasingValuesRunsNoCode() const
{
    const Local* const values[] = {&vidaUtil_, &inversion_, &costeMantenimiento_};
    return releaseRunsNoCode(values);
}

// Passes over the rows from position_ on that surely miss, without touching
// their values: while nothing runs but the module's own code, the locals can
// stand for the last row passed over without references of their own.  The
// pass stops at a row that needs the step-by-step evaluation (examine, with
// position_ at it), at a matching row (matches, the row taken into the
// locals), or at a row that fails a rule (failed, the exception set and its
// source line in failedLine_).
Walk::Verdict Walk::skipMissingRows()
{
    PyObject* sequence = walked_.get();
    Py_ssize_t size = Py_SIZE(sequence);
    SkipRun run;
    if (position_ >= size || !releasingLocalsRunsNoCode() || !startRun(run)) {
        return Verdict::examine;
    }
    PyObject* const* rows = PyList_CheckExact(sequence)
        ? reinterpret_cast<PyListObject*>(sequence)->ob_item
        : reinterpret_cast<PyTupleObject*>(sequence)->ob_item;
    Py_ssize_t start = position_;
    Py_ssize_t position = start;
    Verdict verdict = Verdict::examine;
    while (position < size) {
        verdict = judgeInPlace(rows[position], run);
        if (verdict != Verdict::misses) {
            break;
        }
        ++position;
    }
    // The row the locals stand for: the one judged last, unless it is left
    // for the step-by-step evaluation.
    Py_ssize_t current = position;
    if (verdict == Verdict::misses || verdict == Verdict::examine) {
        current = position - 1;
        position_ = position;
    } else {
        position_ = position + 1;
    }
    if (current >= start) {
        mm_.lend(rows[current]);
        lendValuesOf(rows[current]);
    }
    noteFailure(verdict);
    return verdict == Verdict::misses ? Verdict::examine : verdict;
}

// Before a pass in which only the module's own code runs: false when the
// pass cannot be made (at the recursion limit).  The caller makes sure that
// the locals the pass replaces can be released without running code.
HOT_INLINE bool Walk::startRun(SkipRun& run)
{
    if (!ComparisonGate::passable()) {
        return false;
    }
    run.medidaIsNuevaDefinicion = inlineMedidaIsNuevaDefinicion(run.asciiDefault);
    if (run.medidaIsNuevaDefinicion == notInline) {
        return false;
    }
    run.medidaLength = medidaLength_;
    if (medidaLength_ >= 0) {
        run.medidaUnits = PyUnicode_AS_UNICODE(nombreMedida_);
    }
    return true;
}

// vidaUtil, inversion and costeMantenimiento = mm[3], mm[4], mm[5] of a row
// of six items or more, in place.
HOT_INLINE void Walk::lendValuesOf(PyObject* row)
{
    PyObject* const* items = sixItemsOf(row);
    vidaUtil_.lend(items[3]);
    inversion_.lend(items[4]);
    costeMantenimiento_.lend(items[5]);
}

void Walk::noteFailure(Verdict verdict)
{
    if (verdict == Verdict::firstRuleFails) {
        failedLine_ = firstRuleLine;
    } else if (verdict == Verdict::secondRuleFails) {
        failedLine_ = secondRuleLine;
    }
}

// The row just taken from an iterator, judged in place where it can be.
Walk::Verdict Walk::judgeTakenRow()
{
    SkipRun run;
    PyObject* row = mm_.get();
    if (sixItemsOf(row) == nullptr || !releasingValuesRunsNoCode() || !startRun(run)) {
        return Verdict::examine;
    }
    Verdict verdict = judgeInPlace(row, run);
    if (verdict != Verdict::examine) {
        lendValuesOf(row);
        noteFailure(verdict);
    }
    return verdict;
}

// Takes the next row into mm_: false at the end of the walk, or on failure
// with the exception set.
bool Walk::nextRow()
{
    PyObject* sequence = walked_.get();
    if (byPosition_) {
        // Caller code run by a comparison may have grown or shrunk the list:
        // its length is read again before every step.
        if (position_ >= Py_SIZE(sequence)) {
            return false;
        }
        PyObject* row = PyList_CheckExact(sequence) ? PyList_GET_ITEM(sequence, position_)
                                                    : PyTuple_GET_ITEM(sequence, position_);
        ++position_;
        assign(mm_, row);
        return true;
    }
    // The iterator and every row taken from it are held already; the values
    // may be lent by the row.
    vidaUtil_.hold();
    inversion_.hold();
    costeMantenimiento_.hold();
    PyObject* row = Py_TYPE(sequence)->tp_iternext(sequence);
    if (row == nullptr) {
        return false;
    }
    assignNew(mm_, row);
    return true;
}

// local = mm[k], in place where the row allows it.
bool Walk::readValue(Local& local, Py_ssize_t k)
{
    PyObject* item = itemInPlace(mm_.get(), k);
    if (item != nullptr) {
        assign(local, item);
        return true;
    }
    holdAll();
    Ref read = readItem(mm_.get(), k);
    if (!read) {
        return false;
    }
    assignNew(local, read.release());
    return true;
}

// `name == mm[k]`: 1, 0 or -1.
int Walk::itemMatches(PyObject* name, Py_ssize_t k)
{
    PyObject* item = itemInPlace(mm_.get(), k);
    if (item != nullptr) {
        int equal = inlineEquals(name, item, defaultEncodingIsAscii());
        if (equal != notInline) {
            return equal;
        }
        holdAll();
        return nameEquals(name, Ref::borrow(item));
    }
    holdAll();
    Ref read = readItem(mm_.get(), k);
    if (!read) {
        return -1;
    }
    return nameEquals(name, std::move(read));
}

// mm[2] against u"Instalaciones" for `op`: 1, 0 or -1.
int Walk::rowKindIs(int op)
{
    PyObject* constant = moduleState.textInstalaciones;
    PyObject* kind = itemInPlace(mm_.get(), 2);
    if (kind != nullptr) {
        int answer = inlineConstantTest(kind, constant, op, defaultEncodingIsAscii());
        if (answer != notInline) {
            return answer;
        }
        holdAll();
        Ref held = Ref::borrow(kind);
        return generalConstantTest(held.get(), constant, op);
    }
    holdAll();
    Ref read = readItem(mm_.get(), 2);
    if (!read) {
        return -1;
    }
    return constantTest(read.get(), constant, op);
}

// nombreMedida against u"Nueva definición de las instalaciones": 1, 0 or -1.
int Walk::medidaIsNuevaDefinicion()
{
    int answer = inlineMedidaIsNuevaDefinicion(defaultEncodingIsAscii());
    if (answer != notInline) {
        return answer;
    }
    holdAll();
    return generalConstantTest(nombreMedida_, moduleState.textNuevaDefinicion, Py_EQ);
}

// mm[2] != u'Instalaciones' and nombreMedida == mm[0] and nombreConjunto == mm[1]
int Walk::firstRule()
{
    int holds = rowKindIs(Py_NE);
    if (holds > 0) {
        holds = itemMatches(nombreMedida_, 0);
    }
    if (holds > 0) {
        holds = itemMatches(nombreConjunto_, 1);
    }
    return holds;
}

// mm[2] == u'Instalaciones' and nombreMedida == u'Nueva definición de las
// instalaciones' and nombreConjunto == mm[1]
int Walk::secondRule()
{
    int holds = rowKindIs(Py_EQ);
    if (holds > 0) {
        holds = medidaIsNuevaDefinicion();
    }
    if (holds > 0) {
        holds = itemMatches(nombreConjunto_, 1);
    }
    return holds;
}

// try: local = float(local)
// except: local = None
// The caller's handled exception is the same afterwards.  0, or -1 when the
// caught exception cannot be taken and the call fails.
int Walk::convertGuarded(Local& local, const Conversion& conversion)
{
    if (PyFloat_CheckExact(local.get())) {
        return 0;
    }
    bool plain = false;
    PyObject* converted = floatOfPlainNumber(local.get(), plain);
    if (converted != nullptr) {
        assignNew(local, converted);
        return 0;
    }
    holdAll();
    PyThreadState* threadState = _PyThreadState_Current;
    ExceptionTriple saved{Ref::borrow(threadState->exc_type), Ref::borrow(threadState->exc_value),
                          Ref::borrow(threadState->exc_traceback)};
    // A plain number whose float could not be made has its MemoryError set:
    // the except clause takes it like any other.
    if (!plain) {
        converted = PyNumber_Float(local.get());
        if (converted != nullptr) {
            assignNew(local, converted);
            return 0;
        }
    }

    // The bare except catches every exception, after its traceback entry.
    failAt(entryName, conversion.line.number);
    PyObject* type;
    PyObject* value;
    PyObject* traceback;
    PyErr_Fetch(&type, &value, &traceback);
    Ref raisedType = Ref::borrow(type);
    Ref raisedClass = Ref::borrow(value != nullptr && PyExceptionInstance_Check(value)
                                      ? PyExceptionInstance_Class(value)
                                      : nullptr);
    PyErr_NormalizeException(&type, &value, &traceback);
    ExceptionTriple caught{Ref::steal(type), Ref::steal(value), Ref::steal(traceback)};
    bool newException = normalisingRaised(raisedType.get(), raisedClass.get(), caught.type.get());
    if (newException || PyErr_Occurred()) {
        setHandledException(threadState, saved.type.get(), saved.value.get(),
                            saved.traceback.get());
        if (newException && !PyErr_Occurred()) {
            PyErr_Restore(caught.type.release(), caught.value.release(),
                          caught.traceback.release());
        }
        fail(conversion.exceptLine);
        return -1;
    }
    setHandledException(threadState, caught.type.get(), caught.value.get(),
                        caught.traceback.get());
    Py_INCREF(Py_None);
    assignNew(local, Py_None);
    caught = ExceptionTriple();
    setHandledException(threadState, saved.type.get(), saved.value.get(), saved.traceback.get());
    return 0;
}

PyObject* Walk::matched()
{
    if (convertGuarded(vidaUtil_, vidaUtilConversion) < 0
        || convertGuarded(inversion_, inversionConversion) < 0
        || convertGuarded(costeMantenimiento_, costeConversion) < 0) {
        return nullptr;  // the conversion has added its traceback entry
    }
    PyObject* result =
        PyTuple_Pack(3, vidaUtil_.get(), inversion_.get(), costeMantenimiento_.get());
    if (result == nullptr) {
        return fail(resultLine);
    }
    return result;
}

PyObject* Walk::run(PyObject* datosEconomicosMMCex)
{
    // Exact lists and tuples are walked by position; the entry's own
    // reference keeps them alive.  Anything else through its iterator.
    byPosition_ = PyList_CheckExact(datosEconomicosMMCex)
        || PyTuple_CheckExact(datosEconomicosMMCex);
    if (byPosition_) {
        walked_.lend(datosEconomicosMMCex);
    } else {
        PyObject* iterator = PyObject_GetIter(datosEconomicosMMCex);
        if (iterator == nullptr) {
            return fail(walkLine);
        }
        walked_.take(iterator);
    }

    for (;;) {
        if (byPosition_) {
            Verdict verdict = skipMissingRows();
            if (verdict == Verdict::matches) {
                return matched();
            }
            if (verdict != Verdict::examine) {
                return fail(failedLine_);
            }
        }
        if (!nextRow()) {
            if (PyErr_Occurred()) {
                if (!PyErr_ExceptionMatches(PyExc_StopIteration)) {
                    return fail(walkLine);
                }
                PyErr_Clear();
            }
            break;
        }
        if (!byPosition_) {
            Verdict verdict = judgeTakenRow();
            if (verdict == Verdict::misses) {
                continue;
            }
            if (verdict == Verdict::matches) {
                return matched();
            }
            if (verdict != Verdict::examine) {
                return fail(failedLine_);
            }
        }
        if (!readValue(vidaUtil_, 3)) {
            return fail(vidaUtilLine);
        }
        if (!readValue(inversion_, 4)) {
            return fail(inversionLine);
        }
        if (!readValue(costeMantenimiento_, 5)) {
            return fail(costeMantenimientoLine);
        }
        int matches = firstRule();
        if (matches < 0) {
            return fail(firstRuleLine);
        }
        if (matches == 0) {
            matches = secondRule();
            if (matches < 0) {
                return fail(secondRuleLine);
            }
        }
        if (matches > 0) {
            return matched();
        }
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
        return fail(lookupDefinitionLine);
    }
    Walk walk(bound.nombreMedida.get(), bound.nombreConjunto.get());
    return walk.run(bound.datosEconomicosMMCex.get());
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
