// Text comparisons of the lookup that the module settles itself, for the
// operand types whose answer it knows: they run no caller code, own nothing
// and allocate nothing.  Where only the interpreter's own operation knows the
// answer (it may run caller code, warn, or fail) they answer notInline.
//
// Only lookup.cpp includes this (itself and through rowPass.h), so that the
// row pass and the comparisons it calls stay in one unit and are inlined.
#pragma once

#include "module/compiler.h"
#include "module/ref.h"

#include <cstdint>
#include <cstring>

namespace calculosVarios {
namespace lookup {

enum class TextAnswer { unequal, equal, notInline };

CALCULOSVARIOS_HOT_INLINE TextAnswer answerOf(bool equal)
{
    return equal ? TextAnswer::equal : TextAnswer::unequal;
}

CALCULOSVARIOS_HOT_INLINE bool isExactUnicode(PyObject* object)
{
    return Py_TYPE(object) == &PyUnicode_Type;
}

CALCULOSVARIOS_HOT_INLINE bool isExactStr(PyObject* object)
{
    return Py_TYPE(object) == &PyString_Type;
}

// Byte strings decode into unicode through the interpreter's own ASCII decoder
// when that is the default encoding; any other codec may be Python code.
inline bool defaultEncodingIsAscii()
{
    const char* encoding = PyUnicode_GetDefaultEncoding();
    return std::strcmp(encoding, "ascii") == 0;
}

// Whether the default encoding is ASCII, asked of the interpreter only when a
// byte string meets a unicode text, and then once: it holds for as long as
// nothing but the module's own code runs.  The comparisons below take either
// this or the answer itself, which the row pass asks for once, before its
// loop; both go by value.
class DefaultEncoding {
public:
    bool isAscii()
    {
        if (known_ < 0) {
            known_ = defaultEncodingIsAscii() ? 1 : 0;
        }
        return known_ != 0;
    }

private:
    signed char known_ = -1;
};

// The answer itself, where it was asked for before.
CALCULOSVARIOS_HOT_INLINE bool isAscii(bool asciiDefault)
{
    return asciiDefault;
}

CALCULOSVARIOS_HOT_INLINE bool isAscii(DefaultEncoding encoding)
{
    return encoding.isAscii();
}

// Under the ASCII default encoding, a byte string whose bytes are all below
// 128 decodes into the code units of the same values.
template <class Encoding>
CALCULOSVARIOS_HOT_INLINE bool decodesAsAscii(PyObject* str, Encoding encoding)
{
    if (!isAscii(encoding)) {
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
CALCULOSVARIOS_HOT_INLINE bool sameUnits(const Py_UNICODE* a, const Py_UNICODE* b,
                                         Py_ssize_t length)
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
CALCULOSVARIOS_HOT_INLINE bool sameUnicodeText(PyObject* a, PyObject* b)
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
    return sameUnits(PyUnicode_AS_UNICODE(a), PyUnicode_AS_UNICODE(b), length);
}

// An exact unicode against an ASCII byte string, as decoding the bytes and
// comparing the texts would answer.
CALCULOSVARIOS_HOT_INLINE bool unicodeEqualsAscii(PyObject* text, PyObject* ascii)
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

CALCULOSVARIOS_HOT_INLINE bool sameBytes(PyObject* a, PyObject* b)
{
    Py_ssize_t size = PyString_GET_SIZE(a);
    return size == PyString_GET_SIZE(b)
        && (size == 0
            || (PyString_AS_STRING(a)[0] == PyString_AS_STRING(b)[0]
                && std::memcmp(PyString_AS_STRING(a), PyString_AS_STRING(b),
                               static_cast<size_t>(size)) == 0));
}

// `a == b` as the interpreter's rich comparison answers it for exact unicode
// and exact str operands, leaving out the recursion level that the comparison
// enters, which the caller accounts for.
template <class Encoding>
CALCULOSVARIOS_HOT_INLINE TextAnswer inlineTextEquals(PyObject* a, PyObject* b, Encoding encoding)
{
    if (isExactUnicode(a)) {
        if (isExactUnicode(b)) {
            return answerOf(sameUnicodeText(a, b));
        }
        if (isExactStr(b) && decodesAsAscii(b, encoding)) {
            return answerOf(unicodeEqualsAscii(a, b));
        }
    } else if (isExactStr(a)) {
        if (isExactStr(b)) {
            return answerOf(sameBytes(a, b));
        }
        if (isExactUnicode(b) && decodesAsAscii(a, encoding)) {
            return answerOf(unicodeEqualsAscii(b, a));
        }
    }
    return TextAnswer::notInline;
}

// The module's text test of `text` against one of its constants (an exact
// unicode whose hash is computed), for the kinds of text it settles itself:
// the constant itself, exact unicode, ASCII byte strings and None.
template <class Encoding>
CALCULOSVARIOS_HOT_INLINE TextAnswer inlineConstantEquals(PyObject* text, PyObject* constant,
                                                          Encoding encoding)
{
    if (text == constant) {
        return TextAnswer::equal;
    }
    if (isExactUnicode(text)) {
        return answerOf(sameUnicodeText(text, constant));
    }
    if (isExactStr(text) && decodesAsAscii(text, encoding)) {
        return answerOf(unicodeEqualsAscii(constant, text));
    }
    if (text == Py_None) {
        return TextAnswer::unequal;
    }
    return TextAnswer::notInline;
}

// The item array of an exact list or tuple of six items or more, read in
// place; nullptr for every other row.
CALCULOSVARIOS_HOT_INLINE PyObject* const* sixItemsOf(PyObject* row)
{
    if (PyList_CheckExact(row)) {
        return PyList_GET_SIZE(row) >= 6 ? reinterpret_cast<PyListObject*>(row)->ob_item
                                         : nullptr;
    }
    if (PyTuple_CheckExact(row)) {
        return PyTuple_GET_SIZE(row) >= 6 ? reinterpret_cast<PyTupleObject*>(row)->ob_item
                                          : nullptr;
    }
    return nullptr;
}

} // namespace lookup
} // namespace calculosVarios
