#include "module/binding.h"

namespace calculosVarios {
namespace {

// The call-error messages, in the interpreter's own wording.
const char argumentCountFormat[] = "%.200s() takes %.8s %zd positional argument%.1s (%zd given)";
const char doubleKeywordFormat[] = "%s() got multiple values for keyword argument '%s'";
const char keywordTypeFormat[] = "%.200s() keywords must be strings";
const char unexpectedKeywordFormat[] = "%.200s() got an unexpected keyword argument '%.200s'";

// The key's text as PyString_AsString gives it: a str's own bytes, a
// unicode's encoding in the default encoding.  A unicode key that the default
// encoding cannot hold is shown with ASCII backslash escapes instead, which
// every codec's text allows, rather than failing inside the message.  Empty,
// with the exception set, when even that cannot be made or the codec fails
// otherwise.
Ref keywordText(PyObject* key)
{
    if (PyString_Check(key)) {
        return Ref::borrow(key);
    }
    Ref text = Ref::steal(PyUnicode_AsEncodedString(key, PyUnicode_GetDefaultEncoding(), "strict"));
    if (text || !PyErr_ExceptionMatches(PyExc_UnicodeError)) {
        return text;
    }
    // Our own encoding's error: the message shows the key escaped instead.
    PyErr_Clear();
    return Ref::steal(PyUnicode_EncodeASCII(PyUnicode_AS_UNICODE(key), PyUnicode_GET_SIZE(key),
                                            "backslashreplace"));
}

// A call error that names the key: "got an unexpected keyword argument", or
// "got multiple values" for a key that equals a parameter name bound by
// position.
void raiseKeywordError(const char* format, const char* function, PyObject* key)
{
    Ref text = keywordText(key);
    if (text) {
        PyErr_Format(PyExc_TypeError, format, function, PyString_AS_STRING(text.get()));
    }
}

bool sameStr(PyObject* name, PyObject* key)
{
    return name == key
        || (PyString_GET_SIZE(name) == PyString_GET_SIZE(key) && _PyString_Eq(name, key));
}

// 1 when equal, 0 when not, -1 when the comparison itself failed.
int sameUnicode(PyObject* name, PyObject* key)
{
    if (name == key) {
        return 1;
    }
    int order = PyUnicode_Compare(name, key);
    if (order < 0 && PyErr_Occurred()) {
        return -1;
    }
    return order == 0;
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

// Each key and value is held while it is compared: decoding a name for a
// unicode key runs the default codec, which may be Python code that empties
// the caller's dictionary.
bool scanKeywords(const Parameters& parameters, PyObject* kwds, Py_ssize_t positional,
                  ArgumentSlots bound)
{
    PyObject* const* names = parameters.names;
    const Py_ssize_t count = parameters.count;
    Py_ssize_t pos = 0;
    PyObject* nextKey;
    PyObject* nextValue;
    while (PyDict_Next(kwds, &pos, &nextKey, &nextValue)) {
        Ref key = Ref::borrow(nextKey);
        Ref value = Ref::borrow(nextValue);
        Py_ssize_t slot = -1;
        for (Py_ssize_t i = positional; i < count && slot < 0; ++i) {
            if (key.get() == names[i]) {
                slot = i;
            }
        }
        if (slot < 0) {
            bool isStr = PyString_Check(key.get());
            if (!isStr && !PyUnicode_Check(key.get())) {
                raiseKeywordType(parameters.function);
                return false;
            }
            for (Py_ssize_t i = positional; i < count && slot < 0; ++i) {
                int same = isStr ? sameStr(names[i], key.get()) : sameUnicode(names[i], key.get());
                if (same < 0) {
                    return false;
                }
                if (same) {
                    slot = i;
                }
            }
            if (slot < 0) {
                for (Py_ssize_t i = 0; i < positional; ++i) {
                    int same =
                        isStr ? sameStr(names[i], key.get()) : sameUnicode(names[i], key.get());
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
