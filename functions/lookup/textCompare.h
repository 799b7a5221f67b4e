// The lookup's comparisons of texts that the module settles itself: `==` of
// exact texts and byte strings, and the text tests against the module's
// constants, for the operand types whose answer it knows.  They run no caller
// code, own nothing and allocate nothing; where only the interpreter's own
// operation knows the answer (it may run caller code, warn, or fail) they
// answer notInline.  What they read of a text (its units, layout and cached
// hash, and how a byte string decodes) is module/texts.h's; here are the
// comparisons alone: runs of bytes a word at a time (sameRun), two texts
// (sameText), a text and a byte string searched for in many rows, each read
// once (SearchedText, SearchedBytes), a text against a byte string
// (textAgainstBytes), two byte strings (sameBytes), and the whole answers of
// `==` (inlineTextEquals) and of a text test against a constant
// (inlineConstantEquals).
//
// Only lookup.cpp's unit includes this (lookup.cpp itself and rowPass.h), so
// that the row pass and the comparisons it calls stay in one unit and are
// inlined.
#pragma once

#include "module/compiler.h"
#include "module/texts.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace calculosVarios {
namespace lookup {

enum class TextAnswer { unequal, equal, notInline };

CALCULOSVARIOS_HOT_INLINE TextAnswer answerOf(bool equal)
{
    return equal ? TextAnswer::equal : TextAnswer::unequal;
}

// The same `length` bytes.  Names in one table tend to share their
// beginnings: the last word first (it holds the last code unit of every
// width).  A run of up to 32 bytes, as names mostly are, is read in words
// that may overlap.
CALCULOSVARIOS_HOT_INLINE bool sameRun(const char* a, const char* b, std::size_t length)
{
    if (length >= 8) {
        std::uint64_t lastA, lastB;
        std::memcpy(&lastA, a + length - 8, sizeof lastA);
        std::memcpy(&lastB, b + length - 8, sizeof lastB);
        if (lastA != lastB) {
            return false;
        }
        if (length > 32) {
            return std::memcmp(a, b, length - 8) == 0;
        }
        std::uint64_t firstA, firstB;
        std::memcpy(&firstA, a, sizeof firstA);
        std::memcpy(&firstB, b, sizeof firstB);
        if (length <= 16) {
            return firstA == firstB;
        }
        // 17 to 32 bytes (a name of up to 8 wide code units): four words.
        std::uint64_t secondA, secondB, thirdA, thirdB;
        std::memcpy(&secondA, a + 8, sizeof secondA);
        std::memcpy(&secondB, b + 8, sizeof secondB);
        std::memcpy(&thirdA, a + length - 16, sizeof thirdA);
        std::memcpy(&thirdB, b + length - 16, sizeof thirdB);
        return ((firstA ^ firstB) | (secondA ^ secondB) | (thirdA ^ thirdB)) == 0;
    }
    if (length >= 4) {
        std::uint32_t lastA, lastB, firstA, firstB;
        std::memcpy(&lastA, a + length - 4, sizeof lastA);
        std::memcpy(&lastB, b + length - 4, sizeof lastB);
        std::memcpy(&firstA, a, sizeof firstA);
        std::memcpy(&firstB, b, sizeof firstB);
        return lastA == lastB && firstA == firstB;
    }
    for (std::size_t i = length; i > 0; --i) {
        if (a[i - 1] != b[i - 1]) {
            return false;
        }
    }
    return true;
}

// Two texts' code units, the same: of one length and width, and the same
// bytes.
CALCULOSVARIOS_HOT_INLINE bool sameUnits(const TextUnits& a, const TextUnits& b)
{
    return a.length == b.length && a.width == b.width
        && sameRun(static_cast<const char*>(a.data), static_cast<const char*>(b.data),
                   static_cast<std::size_t>(a.length) * static_cast<std::size_t>(a.width));
}

// Two exact texts, equal as `==` finds them.  The cached hashes (where both
// are known) settle most unequal pairs before the units.
CALCULOSVARIOS_HOT_INLINE TextAnswer sameText(PyObject* a, PyObject* b)
{
    TextUnits unitsA;
    TextUnits unitsB;
    if (!textUnitsOf(a, unitsA) || !textUnitsOf(b, unitsB)) {
        return TextAnswer::notInline;
    }
    if (unitsA.length != unitsB.length) {
        return TextAnswer::unequal;
    }
    auto hashA = cachedTextHash(a);
    auto hashB = cachedTextHash(b);
    if (hashA != -1 && hashB != -1 && hashA != hashB) {
        return TextAnswer::unequal;
    }
    return answerOf(sameUnits(unitsA, unitsB));
}

// A text searched for in many rows, read once (an exact text cannot change)
// and compared with items of the text type on the spot.
//
// Contract: equals(item), for an exact text item, answers as sameText does and
// runs nothing; it answers notInline for an item whose units are not where a
// compact text keeps them (on 3.x a text not ready yet, or not compact), and
// the caller then compares it otherwise.  It reads the item's length, then (of
// the name's length, or on 3.8 to 3.11 of length 0, which a text not ready yet
// keeps there) its state word, and its units only once they are known to be
// where the name keeps its own, none of them written by another thread.
// equals<true> is the same for a name whose units are a word or more
// (wordOrMore(), which its caller asks once): it leaves out the test.
// read(name) is false for a name it cannot take this way.
class SearchedText {
public:
#if PY_MAJOR_VERSION >= 3
    bool read(PyObject* name)
    {
        // A compact text is ready, and keeps its units right after its head.
        if (!isExactText(name) || (textStateWord(name) & compactBit()) == 0) {
            return false;
        }
        layout_ = textStateWord(name) & textLayoutBits();
        length_ = textLength(name);
        offset_ = compactUnitsOffset(name);
        units_ = reinterpret_cast<const char*>(name) + offset_;
        bytes_ = static_cast<std::size_t>(length_) * textWidth(name);
        // The last word of the units, which an item of the same layout and
        // length keeps at the same place (the units of 8 bytes or more).
        if (bytes_ >= sizeof lastWord_) {
            lastOffset_ = offset_ + bytes_ - sizeof lastWord_;
            std::memcpy(&lastWord_, units_ + bytes_ - sizeof lastWord_, sizeof lastWord_);
        }
        return true;
    }

    // The name's units are a word or more: lastWord_ holds their last word.
    bool wordOrMore() const
    {
        return bytes_ >= sizeof lastWord_;
    }

    template <bool nameIsWordOrMore = false>
    CALCULOSVARIOS_HOT_INLINE TextAnswer equals(PyObject* item) const
    {
        // The length first: a ready text's is its own.
        const Py_ssize_t length = textLength(item);
        if (length != length_) {
#if PY_VERSION_HEX < 0x030C0000
            // A text not ready yet (3.8 to 3.11) keeps 0 there, its length
            // elsewhere; a compact text is ready.
            if (length == 0 && (textStateWord(item) & compactBit()) == 0) {
                return TextAnswer::notInline;
            }
#endif
            return TextAnswer::unequal;
        }
        // Equal texts are of one kind and both ASCII or neither: their
        // narrowest form, which every ready text has.  A compact text is
        // ready (the name is compact: an item whose compact bit differs is
        // not).
        const std::uint32_t differs = textStateWord(item) ^ layout_;
        if ((differs & textLayoutBits()) != 0) {
            return (differs & compactBit()) == 0 ? TextAnswer::unequal : TextAnswer::notInline;
        }
        // Of the name's layout and length, the item keeps its units where the
        // name does: its last word first.
        const char* const units = reinterpret_cast<const char*>(item);
        if (nameIsWordOrMore || bytes_ >= sizeof lastWord_) {
            std::uint64_t last;
            std::memcpy(&last, units + lastOffset_, sizeof last);
            if (last != lastWord_) {
                return TextAnswer::unequal;
            }
        }
        return answerOf(sameRun(units_, units + offset_, bytes_));
    }

private:
    std::uint32_t layout_ = 0;
    std::size_t offset_ = 0;
    std::size_t lastOffset_ = 0;
    std::uint64_t lastWord_ = 0;
#else
    bool read(PyObject* name)
    {
        if (!isExactText(name)) {
            return false;
        }
        length_ = textLength(name);
        units_ = reinterpret_cast<const char*>(unicodeUnits(name));
        bytes_ = static_cast<std::size_t>(length_) * textWidth(name);
        return true;
    }

    bool wordOrMore() const
    {
        return bytes_ >= sizeof(std::uint64_t);
    }

    template <bool nameIsWordOrMore = false>
    CALCULOSVARIOS_HOT_INLINE TextAnswer equals(PyObject* item) const
    {
        if (textLength(item) != length_) {
            return TextAnswer::unequal;
        }
        return answerOf(sameRun(units_, reinterpret_cast<const char*>(unicodeUnits(item)), bytes_));
    }

private:
#endif
    Py_ssize_t length_ = 0;
    const char* units_ = nullptr;
    std::size_t bytes_ = 0;
};

// A byte string searched for in many rows, read once (it cannot change) and
// compared with exact byte-string items on the spot.
//
// Contract: equals(item), for an exact byte-string item, answers as
// sameBytes does, and runs nothing; equals<true> likewise for a name of a word
// or more (wordOrMore()).  read(name) is false for a name that is no exact
// byte string.
class SearchedBytes {
public:
    bool read(PyObject* name)
    {
        if (!isExactBytes(name)) {
            return false;
        }
        size_ = bytesSize(name);
        data_ = bytesData(name);
        // The last word of the bytes, which an item of the same size keeps
        // at the same place (the byte strings of 8 bytes or more).
        if (size_ >= static_cast<Py_ssize_t>(sizeof lastWord_)) {
            lastOffset_ = static_cast<std::size_t>(data_ - reinterpret_cast<const char*>(name))
                + static_cast<std::size_t>(size_) - sizeof lastWord_;
            std::memcpy(&lastWord_, data_ + size_ - sizeof lastWord_, sizeof lastWord_);
        }
        return true;
    }

    // As SearchedText's.
    bool wordOrMore() const { return size_ >= static_cast<Py_ssize_t>(sizeof lastWord_); }

    template <bool nameIsWordOrMore = false>
    CALCULOSVARIOS_HOT_INLINE TextAnswer equals(PyObject* item) const
    {
        if (bytesSize(item) != size_) {
            return TextAnswer::unequal;
        }
        if (nameIsWordOrMore || size_ >= static_cast<Py_ssize_t>(sizeof lastWord_)) {
            std::uint64_t last;
            std::memcpy(&last, reinterpret_cast<const char*>(item) + lastOffset_, sizeof last);
            if (last != lastWord_) {
                return TextAnswer::unequal;
            }
        }
        return answerOf(sameRun(data_, bytesData(item), static_cast<std::size_t>(size_)));
    }

private:
    Py_ssize_t size_ = 0;
    const char* data_ = nullptr;
    std::size_t lastOffset_ = 0;
    std::uint64_t lastWord_ = 0;
};

#if PY_MAJOR_VERSION < 3
// An exact unicode against an ASCII byte string, as decoding the bytes and
// comparing the texts would answer.
CALCULOSVARIOS_HOT_INLINE bool unicodeEqualsAscii(PyObject* text, PyObject* ascii)
{
    Py_ssize_t length = textLength(text);
    if (length != bytesSize(ascii)) {
        return false;
    }
    const Py_UNICODE* units = unicodeUnits(text);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(bytesData(ascii));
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
#endif

// An exact text against an exact byte string, as `==` answers it.  On 2.x
// the bytes decode with the default encoding: settled here when they are
// ASCII under the ASCII default.  On 3.x they never equal a text: settled
// here unless the comparison warns (-b), which only the interpreter's own
// comparison does.
CALCULOSVARIOS_HOT_INLINE TextAnswer textAgainstBytes(PyObject* text, PyObject* bytes,
                                                      DefaultEncoding& encoding)
{
#if PY_MAJOR_VERSION >= 3
    (void)text;
    (void)bytes;
    (void)encoding;
    return bytesWarnings() ? TextAnswer::notInline : TextAnswer::unequal;
#else
    if (!decodesAsAscii(bytes, encoding)) {
        return TextAnswer::notInline;
    }
    return answerOf(unicodeEqualsAscii(text, bytes));
#endif
}

// Two byte strings with the same bytes, the last one first, as for texts.
CALCULOSVARIOS_HOT_INLINE bool sameBytes(PyObject* a, PyObject* b)
{
    Py_ssize_t size = bytesSize(a);
    return size == bytesSize(b)
        && sameRun(bytesData(a), bytesData(b), static_cast<std::size_t>(size));
}

// `a == b` as the interpreter's rich comparison answers it for exact text and
// exact byte-string operands, leaving out the recursion level that the
// comparison enters, which the caller accounts for.
CALCULOSVARIOS_HOT_INLINE TextAnswer inlineTextEquals(PyObject* a, PyObject* b,
                                                      DefaultEncoding& encoding)
{
    if (isExactText(a)) {
        if (isExactText(b)) {
            return sameText(a, b);
        }
        if (isExactBytes(b)) {
            return textAgainstBytes(a, b, encoding);
        }
    } else if (isExactBytes(a)) {
        if (isExactBytes(b)) {
            return answerOf(sameBytes(a, b));
        }
        if (isExactText(b)) {
            return textAgainstBytes(b, a, encoding);
        }
    }
    return TextAnswer::notInline;
}

// The module's text test of `text` against one of its constants (an exact
// text whose hash is computed), for the kinds of text it settles itself: the
// constant itself, exact texts, the byte strings that textAgainstBytes
// settles, and None.
CALCULOSVARIOS_HOT_INLINE TextAnswer inlineConstantEquals(PyObject* text, PyObject* constant,
                                                          DefaultEncoding& encoding)
{
    if (text == constant) {
        return TextAnswer::equal;
    }
    if (isExactText(text)) {
        return sameText(text, constant);
    }
    if (isExactBytes(text)) {
        return textAgainstBytes(constant, text, encoding);
    }
    if (text == Py_None) {
        return TextAnswer::unequal;
    }
    return TextAnswer::notInline;
}

} // namespace lookup
} // namespace calculosVarios
