// What the module's own comparisons share with the interpreter's: the truth
// of a comparison's result, and the recursion level that every rich
// comparison enters.
#pragma once

#include "module/generation.h"

namespace calculosVarios {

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

// The interpreter's rich comparison enters a recursion level, and fails at
// the limit (RecursionError, RuntimeError on 2.x) whatever the operands: so do
// the module's inline comparisons, through this.
inline bool enterComparison()
{
    if (Py_EnterRecursiveCall(comparisonRecursionWhere)) {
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
// (USE_STACKCHECK), every entry counts, and each one is made.  A stretch that
// settles its comparisons without making them, by the operands' types alone,
// makes no entry either: it goes only where leaving every entry out cannot be
// seen (passableWithoutEntries), never where every entry counts.
struct ComparisonGate {
#ifdef USE_STACKCHECK
    static bool passable()
    {
        return true;
    }
    static bool passableWithoutEntries()
    {
        return false;
    }
    static bool enter()
    {
        return enterComparison();
    }
#else
    static bool passable()
    {
        return belowRecursionLimit();
    }
    static bool passableWithoutEntries()
    {
        return belowRecursionLimit();
    }
    static bool enter()
    {
        return true;
    }
#endif
};

} // namespace calculosVarios
