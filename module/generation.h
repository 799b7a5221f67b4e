// What differs between the two generations of the interpreter that the module
// is built for (2.7, and 3.8 to 3.15), and between their versions, in the
// words the rest of the module uses: dictionaries, the names of parameters,
// integers, the handled exception, the recursion level of a comparison, the
// order in which a frame releases its locals and the module's creation (texts
// and byte strings are module/texts.h's).
//
// How a difference between interpreters is written, everywhere in the module.
// The module is built for 2.7, 3.8 to 3.15, the free-threaded build
// (Py_GIL_DISABLED) and interpreters that probe the stack (USE_STACKCHECK).
// Each difference among them is a name, in the module's own words for what
// differs: a function, a type or a constant whose definition alone tests the
// interpreter's macros (PY_MAJOR_VERSION, PY_VERSION_HEX, Py_GIL_DISABLED,
// USE_STACKCHECK), with a comment that says what it is on each.  A name may
// choose the statements of its body where only they differ (textUnitsOf,
// SearchedText), or have one whole definition for each interpreter, each of
// which reads straight (CallArguments, readItem, RowPass::judge).  A function
// that does more than hide a difference tests nothing: what differs in it is a
// name of its own (sharedList in the row pass, decodesWhenCompared in the
// story).  So all other code uses the names and reads the same for every
// interpreter: it tests no macro, and nothing in it asks which interpreter it
// is built for (no flag of a generation or a build steers an if).  The frame's
// names are in this header, module/texts.h (texts and byte strings),
// module/call.h (the calling convention), module/threads.h (other threads) and
// module/comparison.h (recursion levels); module/python.h includes the
// interpreter's headers as each version needs them.  A difference that only
// one function's speed machinery has is a name of that machinery's own file,
// beside the code that uses it (rowPass.h: RowAtStop, KeptKind, FirstName).
// The functions' stories use names alone.  A new interpreter changes the
// definitions of names, or adds a name.
#pragma once

#include "module/compiler.h"
#include "module/moduleState.h"
#include "module/ref.h"
#include "module/texts.h"

namespace calculosVarios {

// ---------------------------------------------------------------------------
// Dictionaries.

// dictionary.values() of an exact dictionary: on 2.x a new list of the
// values, on 3.x the dictionary's live view, which a search iterates.  The
// method is found by its interned name, as a function's own attribute
// lookups find it: 3.14's free-threaded build releases a name made afresh
// for each lookup only some thousands of lookups later, which its debug
// build's total reference count shows.
inline Ref valuesOf(PyObject* dictionary)
{
#if PY_MAJOR_VERSION >= 3
    return Ref::steal(
        PyObject_CallMethodObjArgs(dictionary, moduleState.valuesName.get(), nullptr));
#else
    return Ref::steal(PyDict_Values(dictionary));
#endif
}

// ---------------------------------------------------------------------------
// Names: parameter and attribute names, as the interpreter's own keywords
// spell them (an interned str on both generations).

inline PyObject* newInternedName(const char* text)
{
#if PY_MAJOR_VERSION >= 3
    return PyUnicode_InternFromString(text);
#else
    return PyString_InternFromString(text);
#endif
}

// A keyword key that binding takes as a string: a str or unicode on 2.x, a
// str on 3.x.
inline bool isNameKey(PyObject* key)
{
#if PY_MAJOR_VERSION >= 3
    return PyUnicode_Check(key);
#else
    return PyString_Check(key) || PyUnicode_Check(key);
#endif
}

// A key of exactly a type that isNameKey takes, which compares with another
// of its type and hashes without running caller code.
inline bool isExactNameKey(PyObject* key)
{
#if PY_MAJOR_VERSION >= 3
    return isExactText(key);
#else
    return isExactText(key) || isExactBytes(key);
#endif
}

// The one type of the keys that isExactNameKey takes, where there is one: str
// on 3.x; null on 2.x, where they are a str or a unicode.
inline PyTypeObject* onlyExactNameKeyType()
{
#if PY_MAJOR_VERSION >= 3
    return &PyUnicode_Type;
#else
    return nullptr;
#endif
}

// A key (isNameKey) with the text of a parameter name: 1, 0, or -1 when
// comparing failed (on 2.x a unicode key compares with a str name through the
// default codec).  The key's own equality is not asked.
int sameName(PyObject* name, PyObject* key);

// The bytes that a call error shows of a key (isNameKey), which the message
// cuts at a NUL (and the unexpected keyword's at 200 bytes): on 2.x a str's
// own bytes and a unicode's default encoding, on 3.x the text's UTF-8; a text
// that the encoding cannot hold shows ASCII with backslash escapes instead.
// Empty, with the exception set, when even that cannot be made.
Ref keyShownBytes(PyObject* key);

// ---------------------------------------------------------------------------
// Integers.

// The int object of an index, as the interpreter makes one.
inline PyObject* newIndex(Py_ssize_t index)
{
#if PY_MAJOR_VERSION >= 3
    return PyLong_FromSsize_t(index);
#else
    return PyInt_FromSsize_t(index);
#endif
}

// An object of exactly the int type (2.x: int, not long), read in place.
enum class IntReading { notInt, small, large };

// small: `value` is the int's value; large: the int is beyond what is read
// in place (3.x ints of more than one digit), so it is neither 0 nor 1.
inline IntReading readExactInt(PyObject* object, long& value)
{
#if PY_MAJOR_VERSION >= 3
    if (!PyLong_CheckExact(object)) {
        return IntReading::notInt;
    }
    PyLongObject* number = reinterpret_cast<PyLongObject*>(object);
#if PY_VERSION_HEX >= 0x030C0000
    if (!PyUnstable_Long_IsCompact(number)) {
        return IntReading::large;
    }
    value = static_cast<long>(PyUnstable_Long_CompactValue(number));
#else
    Py_ssize_t size = Py_SIZE(object);
    if (size < -1 || size > 1) {
        return IntReading::large;
    }
    value = static_cast<long>(size) * static_cast<long>(number->ob_digit[0]);
#endif
    return IntReading::small;
#else
    if (!PyInt_CheckExact(object)) {
        return IntReading::notInt;
    }
    value = PyInt_AS_LONG(object);
    return IntReading::small;
#endif
}

// ---------------------------------------------------------------------------
// The thread's handled exception, the one that sys.exc_info() reports: the
// top entry of the thread's exception state, read and written as the
// interpreter's own except clauses do.  From 3.11 on the interpreter keeps the
// exception alone (its type and traceback follow from it): `type` and
// `traceback` are then not kept.

struct HandledException {
    Ref type;
    Ref value;
    Ref traceback;
};

HandledException handledException();

// Makes `exception` the thread's handled exception, and releases the one it
// replaces after.
void setHandledException(const HandledException& exception);

// Takes the pending exception as an except clause does: fetched and
// normalised (and on 3.x given its traceback).  Making the instance may raise;
// normalising then takes that exception in the caught one's place.  False in
// the one case where normalising leaves an exception pending (a class check
// that raises).
bool takeException(HandledException& caught);

// ---------------------------------------------------------------------------
// Recursion levels.

// The text of the RecursionError (RuntimeError on 2.x) that a comparison
// raises at the limit.
#if PY_MAJOR_VERSION >= 3
constexpr const char comparisonRecursionWhere[] = " in comparison";
#else
constexpr const char comparisonRecursionWhere[] = " in cmp";
#endif

#if PY_VERSION_HEX >= 0x030F0000
// 3.15 keeps the declaration among its internal headers; the function is
// exported as on 3.14, whose public headers declare it.
extern "C" PyAPI_FUNC(int)
    _Py_ReachedRecursionLimitWithMargin(PyThreadState* threadState, int marginCount);
#endif

// Whether entering one recursion level would succeed now: true only when it
// surely would (below the limit, by the interpreter's own count).  From 3.14
// on the interpreter counts no levels of C calls: Py_EnterRecursiveCall fails
// where the machine stack comes near its end.  Then true when the stack
// keeps one of the interpreter's margins (16 KiB on 64-bit) besides what
// it needs before failing, far more than a stretch of the module's own
// comparisons goes deeper than this test.
inline bool belowRecursionLimit()
{
#if PY_MAJOR_VERSION >= 3
    // The calling thread's own state, which a call of the module always has:
    // from 3.13 on read without the test for none.
#if PY_VERSION_HEX >= 0x030D0000
    PyThreadState* threadState = PyThreadState_GetUnchecked();
#else
    PyThreadState* threadState = PyThreadState_Get();
#endif
#if PY_VERSION_HEX >= 0x030E0000
    return !_Py_ReachedRecursionLimitWithMargin(threadState, 1);
#elif PY_VERSION_HEX >= 0x030C0000
    return threadState->c_recursion_remaining > 0;
#elif PY_VERSION_HEX >= 0x030B0000
    return threadState->recursion_remaining > 0;
#elif PY_VERSION_HEX >= 0x03090000
    return threadState->recursion_depth < Py_GetRecursionLimit();
#else
    return threadState->recursion_depth < _Py_CheckRecursionLimit;
#endif
#else
    return _PyThreadState_Current->recursion_depth < _Py_CheckRecursionLimit;
#endif
}

// ---------------------------------------------------------------------------
// A function's frame.

// The destructors are forced inline: a walk's locals then cost what their
// own releases do.
template <class... Variables>
struct LocalsFirstToLast {
};
template <class First, class... Later>
struct LocalsFirstToLast<First, Later...> : LocalsFirstToLast<Later...>, First {
    LocalsFirstToLast() = default;
    LocalsFirstToLast(LocalsFirstToLast&&) = default;
    CALCULOSVARIOS_HOT_INLINE ~LocalsFirstToLast() {}
};
template <class... Variables>
struct LocalsLastToFirst {
};
template <class First, class... Later>
struct LocalsLastToFirst<First, Later...> : First, LocalsLastToFirst<Later...> {
    LocalsLastToFirst() = default;
    LocalsLastToFirst(LocalsLastToFirst&&) = default;
    CALCULOSVARIOS_HOT_INLINE ~LocalsLastToFirst() {}
};

// A function's locals: `Variables` are holders of one local each, given in
// the order of the function's variables, and laid out here so that they are
// released as the interpreter's frame releases them when the function
// returns (a class's bases go from the last one to the first): in the order
// of its variables on 2.x and up to 3.13, from the last to the first from
// 3.14 on.
#if PY_VERSION_HEX >= 0x030E0000
template <class... Variables>
using FrameLocals = LocalsLastToFirst<Variables...>;
#else
template <class... Variables>
using FrameLocals = LocalsFirstToLast<Variables...>;
#endif

// ---------------------------------------------------------------------------
// The module.

// The name of the interpreter's builtins module.
#if PY_MAJOR_VERSION >= 3
constexpr const char* builtinsModuleName = "builtins";
#else
constexpr const char* builtinsModuleName = "__builtin__";
#endif

// Creates the module object, a new reference: on 2.x the one that
// Py_InitModule4 puts in sys.modules, on 3.x one made from a single-phase
// definition, which the import machinery keeps, and which on the
// free-threaded build says that it runs without the interpreter's lock.
// Empty with the exception set.
Ref createModule(const char* name, const char* doc, PyMethodDef* methods);

// Answers a module built for another major and minor version than the
// running interpreter's, with `message`: on 2.x a warning, which the warning
// filters may turn into an error; on 3.x an ImportError, since there each
// minor version lays out the objects that the module reads in place in its
// own way.  False when the import is to fail, the exception set.
bool answerVersionMismatch(const char* message);

// What the exported entry gives back to the import machinery: nothing on
// 2.x, the new module (or null on failure) on 3.x.
#if PY_MAJOR_VERSION >= 3
using ModuleEntryResult = PyObject*;
inline ModuleEntryResult moduleEntryResult(Ref module)
{
    return module.release();
}
#define CALCULOSVARIOS_MODULE_ENTRY(name) PyInit_##name
#else
using ModuleEntryResult = void;
inline ModuleEntryResult moduleEntryResult(Ref)
{
}
#define CALCULOSVARIOS_MODULE_ENTRY(name) init##name
#endif

} // namespace calculosVarios
