// The interpreter's headers, the owning reference every unit uses, and the
// few small interpreter helpers that more than one unit needs.
#pragma once

#include "module/python.h"

#include <utility>

// Keeps a slow path out of the function that calls it, so that the fast one
// around it stays small.
#if defined(_MSC_VER)
#define CALCULOSVARIOS_NOINLINE __declspec(noinline)
#else
#define CALCULOSVARIOS_NOINLINE __attribute__((noinline))
#endif

namespace calculosVarios {

// One owned reference to an interpreter object, released when the holder goes
// out of scope.  The only ways in are steal() (the API handed us a new
// reference) and borrow() (we take one of our own), so each call site says
// what it got.  Move-only: a copy would be a hidden incref.
class Ref {
public:
    Ref() noexcept = default;
    Ref(Ref&& other) noexcept : object_(other.release()) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Py_XDECREF(object_); }

    Ref& operator=(Ref&& other) noexcept
    {
        replace(other.release());
        return *this;
    }

    static Ref steal(PyObject* object) noexcept { return Ref(object); }
    static Ref borrow(PyObject* object) noexcept
    {
        Py_XINCREF(object);
        return Ref(object);
    }

    PyObject* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // Gives the reference away; the holder is empty afterwards.
    PyObject* release() noexcept
    {
        PyObject* object = object_;
        object_ = nullptr;
        return object;
    }

    void reset() noexcept { replace(nullptr); }

private:
    explicit Ref(PyObject* object) noexcept : object_(object) {}

    // The old object is dropped last: its release can run caller code that
    // looks at this holder, which must already show the new value.
    void replace(PyObject* object) noexcept
    {
        PyObject* old = object_;
        object_ = object;
        Py_XDECREF(old);
    }

    PyObject* object_ = nullptr;
};

// Truth of a comparison's result: the three singletons without a call, any
// other object through its own truth operation (which may fail: -1).
inline int truthOf(PyObject* object)
{
    if (object == Py_True) {
        return 1;
    }
    if (object == Py_False || object == Py_None) {
        return 0;
    }
    return PyObject_IsTrue(object);
}

// The interpreter's rich comparison enters a recursion level, and fails with
// RuntimeError at the limit, whatever the operands: so do the module's inline
// comparisons, through this.
inline bool enterComparison()
{
    if (Py_EnterRecursiveCall(" in cmp")) {
        return false;
    }
    Py_LeaveRecursiveCall();
    return true;
}

// The recursion levels of the comparisons in a stretch of the module's own
// code, in which no caller code runs.  Nothing there changes the depth or the
// limit, so entering and leaving a level answers the same every time: such a
// stretch is only started when it would succeed (passable), and then needs no
// entry of its own.  Where the interpreter checks the stack on the way
// (USE_STACKCHECK), every entry counts, and each one is made.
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

// PyDict_Next without the call: the same walk over the same table, read
// afresh at every step, so it follows a dictionary that caller code resized.
inline bool nextDictEntry(PyObject* dict, Py_ssize_t& position, PyObject*& key, PyObject*& value)
{
    PyDictObject* object = reinterpret_cast<PyDictObject*>(dict);
    Py_ssize_t i = position;
    if (i < 0) {
        return false;
    }
    PyDictEntry* table = object->ma_table;
    Py_ssize_t mask = object->ma_mask;
    while (i <= mask && table[i].me_value == nullptr) {
        ++i;
    }
    position = i + 1;
    if (i > mask) {
        return false;
    }
    key = table[i].me_key;
    value = table[i].me_value;
    return true;
}

} // namespace calculosVarios
