#include "module/binding.h"

#include "module/generation.h"

namespace calculosVarios {
namespace {

// The call-error messages, in the interpreter's own wording.
const char argumentCountFormat[] = "%.200s() takes %.8s %zd positional argument%.1s (%zd given)";
const char doubleKeywordFormat[] = "%s() got multiple values for keyword argument '%s'";
const char keywordTypeFormat[] = "%.200s() keywords must be strings";
const char unexpectedKeywordFormat[] = "%.200s() got an unexpected keyword argument '%.200s'";

// A call error that names the key: "got an unexpected keyword argument", or
// "got multiple values" for a key that equals a parameter name bound by
// position.
void raiseKeywordError(const char* format, const char* function, PyObject* key)
{
    Ref shown = keyShownBytes(key);
    if (shown) {
        PyErr_Format(PyExc_TypeError, format, function, bytesData(shown.get()));
    }
}

} // namespace

void raiseArgumentCount(const char* function, const char* bound, Py_ssize_t expected,
                        Py_ssize_t given)
{
    PyErr_Format(PyExc_TypeError, argumentCountFormat, function, bound, expected, "s", given);
}

void raiseKeywordType(const char* function)
{
    PyErr_Format(PyExc_TypeError, keywordTypeFormat, function);
}

// Each key and value is held while it is compared: on 2.x comparing a name
// with a unicode key runs the default codec, which may be Python code that
// empties the caller's dictionary.
bool scanKeywords(const Parameters& parameters, const CallArguments& call, ArgumentSlots bound)
{
    PyObject* const* names = parameters.names;
    const Py_ssize_t count = parameters.count;
    const Py_ssize_t positional = call.positionalCount();
    Py_ssize_t position = 0;
    PyObject* nextKey;
    PyObject* nextValue;
    while (call.nextKeyword(position, nextKey, nextValue)) {
        Ref key = Ref::borrow(nextKey);
        Ref value = Ref::borrow(nextValue);
        Py_ssize_t slot = -1;
        for (Py_ssize_t i = positional; i < count && slot < 0; ++i) {
            if (key.get() == names[i]) {
                slot = i;
            }
        }
        if (slot < 0) {
            if (!isNameKey(key.get())) {
                raiseKeywordType(parameters.function);
                return false;
            }
            for (Py_ssize_t i = positional; i < count && slot < 0; ++i) {
                int same = sameName(names[i], key.get());
                if (same < 0) {
                    return false;
                }
                if (same) {
                    slot = i;
                }
            }
            if (slot < 0) {
                for (Py_ssize_t i = 0; i < positional; ++i) {
                    int same = sameName(names[i], key.get());
                    if (same < 0) {
                        return false;
                    }
                    if (same) {
                        raiseKeywordError(doubleKeywordFormat, parameters.function, key.get());
                        return false;
                    }
                }
                raiseKeywordError(unexpectedKeywordFormat, parameters.function, key.get());
                return false;
            }
        }
        bound.values[slot] = value.get();
        bound.lent[slot] = std::move(value);
    }
    return true;
}

} // namespace calculosVarios
