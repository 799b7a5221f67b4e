// What the functions' argument bindings share: the call errors, in the
// interpreter's own wording, and the scan that matches keywords with the
// names of a function's parameters.
#pragma once

#include "module/call.h"

namespace calculosVarios {

// "f() takes `bound` `expected` positional arguments (`given` given)", with
// `bound` "at most" or "exactly".
void raiseArgumentCount(const char* function, const char* bound, Py_ssize_t expected,
                        Py_ssize_t given);

// "f() keywords must be strings".
void raiseKeywordType(const char* function);

// A function's named parameters, as its binding and its call errors name them.
struct Parameters {
    const char* function;   // the function's name in the call errors
    PyObject* const* names; // interned str, in the parameters' order
    Py_ssize_t count;
};

// Where a binding puts the values of its parameters, in their order: each
// value, and beside it the hold on a value bound from a keyword.
struct ArgumentSlots {
    PyObject** values;
    Ref* lent;
};

// Binds the keywords of the call that the function's own lookups left over:
// each keyword in the caller's order, the ones already bound included, against
// the names not bound by position.  False with the call error set for a key
// that is not a string, that names a parameter bound by position ("got
// multiple values") or no parameter ("unexpected keyword argument"), or when
// comparing a key with a name failed.
bool scanKeywords(const Parameters& parameters, const CallArguments& call, ArgumentSlots bound);

} // namespace calculosVarios
