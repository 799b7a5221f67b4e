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

// Whether the default encoding is ASCII, asked of the interpreter the first
// time a byte string meets a unicode text, and then known for as long as
// nothing but the module's own code runs: one comparison, or one pass over
// rows.  Taken by reference, so that what it learnt stays learnt.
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

// `size` bytes all below 128, read a word at a time; the words of a short run
// overlap, so that a name of 4 to 16 bytes costs two reads.
CALCULOSVARIOS_HOT_INLINE bool bytesAreAscii(const char* bytes, Py_ssize_t size)
{
    constexpr std::uint64_t high64 = UINT64_C(0x8080808080808080);
    constexpr std::uint32_t high32 = 0x80808080u;
    if (size >= 8) {
        std::uint64_t seen = 0;
        Py_ssize_t i = 0;
        for (; i + 8 < size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            seen |= word;
        }
        std::uint64_t last;
        std::memcpy(&last, bytes + size - 8, sizeof last);
        return ((seen | last) & high64) == 0;
    }
    if (size >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, bytes, sizeof first);
        std::memcpy(&last, bytes + size - 4, sizeof last);
        return ((first | last) & high32) == 0;
    }
    unsigned seen = 0;
    for (Py_ssize_t i = 0; i < size; ++i) {
        seen |= static_cast<unsigned char>(bytes[i]);
    }
    return (seen & 0x80u) == 0;
}

// Under the ASCII default encoding, a byte string whose bytes are all below
// 128 decodes into the code units of the same values.
CALCULOSVARIOS_HOT_INLINE bool decodesAsAscii(PyObject* str, DefaultEncoding& encoding)
{
    return bytesAreAscii(PyString_AS_STRING(str), PyString_GET_SIZE(str)) && encoding.isAscii();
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
    // Names in one table tend to share their beginnings: the last unit first.
    if (length > 0 && units[length - 1] != bytes[length - 1]) {
        return false;
    }
    for (Py_ssize_t i = 0; i < length; ++i) {
        if (units[i] != bytes[i]) {
            return false;
        }
    }
    return true;
}

// Two byte strings with the same bytes, the last one first, as for code units.
CALCULOSVARIOS_HOT_INLINE bool sameBytes(PyObject* a, PyObject* b)
{
    Py_ssize_t size = PyString_GET_SIZE(a);
    if (size != PyString_GET_SIZE(b)) {
        return false;
    }
    const char* bytesA = PyString_AS_STRING(a);
    const char* bytesB = PyString_AS_STRING(b);
    return size == 0
        || (bytesA[size - 1] == bytesB[size - 1]
            && std::memcmp(bytesA, bytesB, static_cast<size_t>(size - 1)) == 0);
}

// `a == b` as the interpreter's rich comparison answers it for exact unicode
// and exact str operands, leaving out the recursion level that the comparison
// enters, which the caller accounts for.
CALCULOSVARIOS_HOT_INLINE TextAnswer inlineTextEquals(PyObject* a, PyObject* b,
                                                      DefaultEncoding& encoding)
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
CALCULOSVARIOS_HOT_INLINE TextAnswer inlineConstantEquals(PyObject* text, PyObject* constant,
                                                          DefaultEncoding& encoding)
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

} // namespace lookup
} // namespace calculosVarios
