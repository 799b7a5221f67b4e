// Texts and byte strings as the module reads them in place: which objects are
// exact texts and byte strings, where a text keeps its code units and how wide
// they are, the hash it keeps, and how a byte string meets a text.  On 3.x a
// text (str) keeps its units in its narrowest kind (1, 2 or 4 bytes each),
// after its head where it is compact, and a state word whose bits say which;
// on 2.x a unicode keeps them behind a pointer, each of the width of the
// build's Py_UNICODE, and a byte string (str) is a text too where texts are
// compared: it decodes with the default encoding.
#pragma once

#include "module/compiler.h"
#include "module/ref.h"

#include <cstdint>
#include <cstring>

namespace calculosVarios {

// ---------------------------------------------------------------------------
// Exact texts and byte strings.  A text is a unicode object on 2.x and a str
// on 3.x: the same type object under both names.

inline bool isExactText(PyObject* object)
{
    return Py_TYPE(object) == &PyUnicode_Type;
}

// The byte-string API: PyBytes_* on 3.x, PyString_* on 2.x.
#if PY_MAJOR_VERSION >= 3
#define CALCULOSVARIOS_BYTES(name) PyBytes_##name
#else
#define CALCULOSVARIOS_BYTES(name) PyString_##name
#endif

inline bool isExactBytes(PyObject* object)
{
    return Py_TYPE(object) == &CALCULOSVARIOS_BYTES(Type);
}
inline const char* bytesData(PyObject* bytes)
{
    return CALCULOSVARIOS_BYTES(AS_STRING)(bytes);
}
inline Py_ssize_t bytesSize(PyObject* bytes)
{
    return CALCULOSVARIOS_BYTES(GET_SIZE)(bytes);
}

// ---------------------------------------------------------------------------
// Code units.

// The code units of an exact text, read in place: `length` units of `width`
// bytes each.  On 3.x a text is kept in its narrowest kind (1, 2 or 4 bytes a
// character), so two texts are equal exactly when their lengths, widths and
// bytes are; on 2.x every text has the width of the build's Py_UNICODE.
struct TextUnits {
    const void* data;
    Py_ssize_t length;
    int width;
};

#if PY_MAJOR_VERSION >= 3
// A text's state word, read whole: its bit fields say where its units are
// and how wide they are (kind, compact, ascii).
static_assert(sizeof(PyASCIIObject::state) == sizeof(std::uint32_t),
              "a text's state is one 32-bit word");
inline std::uint32_t textStateWord(PyObject* text)
{
#ifdef Py_GIL_DISABLED
    // Its interned byte may be written by another thread meanwhile, as the
    // interpreter writes it: atomically.  The bits read here never change.
    return _Py_atomic_load_uint32_relaxed(
        reinterpret_cast<const std::uint32_t*>(&reinterpret_cast<PyASCIIObject*>(text)->state));
#else
    std::uint32_t word;
    std::memcpy(&word, &reinterpret_cast<PyASCIIObject*>(text)->state, sizeof word);
    return word;
#endif
}

// The state word with these kind, compact and ascii bits and no others, made
// through the header's own bit fields (the compiler folds it into a constant).
inline std::uint32_t textStateBits(unsigned kind, unsigned compact, unsigned ascii)
{
    decltype(PyASCIIObject::state) probe{};
    probe.kind = kind;
    probe.compact = compact;
    probe.ascii = ascii;
    std::uint32_t word;
    std::memcpy(&word, &probe, sizeof word);
    return word;
}
inline std::uint32_t textLayoutBits()
{
    return textStateBits(7, 1, 1);
}
inline std::uint32_t compactAsciiBits()
{
    return textStateBits(0, 1, 1);
}
inline std::uint32_t compactBit()
{
    return textStateBits(0, 1, 0);
}

// The length that a text's head keeps: its own wherever the text is ready
// (every text from 3.12 on; on 3.8 to 3.11 every compact one).
CALCULOSVARIOS_HOT_INLINE Py_ssize_t textLength(PyObject* text)
{
    return reinterpret_cast<const PyASCIIObject*>(text)->length;
}

// Where a compact text's units begin, counted from its head: after the head
// of an ASCII text, or after the longer head of any other.
CALCULOSVARIOS_HOT_INLINE std::size_t compactUnitsOffset(PyObject* text)
{
    return reinterpret_cast<const PyASCIIObject*>(text)->state.ascii
        ? sizeof(PyASCIIObject)
        : sizeof(PyCompactUnicodeObject);
}

// The bytes of one of a ready text's units (its kind).
CALCULOSVARIOS_HOT_INLINE unsigned textWidth(PyObject* text)
{
    return reinterpret_cast<const PyASCIIObject*>(text)->state.kind;
}
#else
// What 2.x's unicode has instead: every text is ready, its length is its
// own, and its units, of the build's one width, sit behind a pointer.
CALCULOSVARIOS_HOT_INLINE Py_ssize_t textLength(PyObject* text)
{
    return PyUnicode_GET_SIZE(text);
}

CALCULOSVARIOS_HOT_INLINE const Py_UNICODE* unicodeUnits(PyObject* text)
{
    return PyUnicode_AS_UNICODE(text);
}

CALCULOSVARIOS_HOT_INLINE unsigned textWidth(PyObject*)
{
    return static_cast<unsigned>(sizeof(Py_UNICODE));
}
#endif

// False where the text cannot be read in place: on 3.8 to 3.11, a text made
// through the legacy API and not yet made ready.
inline bool textUnitsOf(PyObject* text, TextUnits& units)
{
#if PY_MAJOR_VERSION >= 3
    // Most texts are compact and ASCII: their units follow the head.
    if ((textStateWord(text) & compactAsciiBits()) == compactAsciiBits()) {
        units.data = reinterpret_cast<PyASCIIObject*>(text) + 1;
        units.length = reinterpret_cast<PyASCIIObject*>(text)->length;
        units.width = 1;
        return true;
    }
#if PY_VERSION_HEX < 0x030C0000
    if (!PyUnicode_IS_READY(text)) {
        return false;
    }
#endif
    units.data = PyUnicode_DATA(text);
    units.length = PyUnicode_GET_LENGTH(text);
    units.width = static_cast<int>(PyUnicode_KIND(text));
#else
    units.data = PyUnicode_AS_UNICODE(text);
    units.length = PyUnicode_GET_SIZE(text);
    units.width = static_cast<int>(sizeof(Py_UNICODE));
#endif
    return true;
}

// ---------------------------------------------------------------------------
// Cached hashes.

// The hash that an exact text keeps, or -1 while none is computed (on the
// free-threaded build another thread may store it meanwhile, atomically).
inline auto cachedTextHash(PyObject* text)
{
#ifdef Py_GIL_DISABLED
    return _Py_atomic_load_ssize_relaxed(&reinterpret_cast<PyASCIIObject*>(text)->hash);
#elif PY_MAJOR_VERSION >= 3
    return reinterpret_cast<PyASCIIObject*>(text)->hash;
#else
    return reinterpret_cast<PyUnicodeObject*>(text)->hash;
#endif
}

// ---------------------------------------------------------------------------
// Byte strings met as texts.

// Whether `object` is a byte string that a comparison with a text decodes
// first, as unicode(object) does (bytesDecoded): on 2.x an exact byte string;
// on 3.x none, since there a byte string never equals a text.
CALCULOSVARIOS_HOT_INLINE bool decodesWhenCompared(PyObject* object)
{
#if PY_MAJOR_VERSION >= 3
    (void)object;
    return false;
#else
    return isExactBytes(object);
#endif
}

// `bytes` decoded strictly with the default encoding, as unicode(bytes) does
// on 2.x.  Only asked where decodesWhenCompared.
inline Ref bytesDecoded(PyObject* bytes)
{
    return Ref::steal(PyUnicode_FromEncodedObject(bytes, nullptr, "strict"));
}

// Whether comparing a byte string with a text warns (3.x under -b or -bb,
// which sys.flags.bytes_warning shows): then only the interpreter's own
// comparison may answer.  Never on 2.x, whose byte strings decode instead.
inline bool bytesWarnings()
{
#if PY_MAJOR_VERSION >= 3
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4996)
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    // The interpreter sets it from its configuration at start-up, on every
    // 3.x (deprecated as an API from 3.12 on, still set).
    return Py_BytesWarningFlag != 0;
#if defined(_MSC_VER)
#pragma warning(pop)
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#else
    return false;
#endif
}

// Byte strings decode into unicode (2.x) through the interpreter's own ASCII
// decoder when that is the default encoding; any other codec may be Python
// code.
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
CALCULOSVARIOS_HOT_INLINE bool decodesAsAscii(PyObject* bytes, DefaultEncoding& encoding)
{
    return bytesAreAscii(bytesData(bytes), bytesSize(bytes)) && encoding.isAscii();
}

// ---------------------------------------------------------------------------
// The module's own texts.

// A text of the module's constants, from UTF-8.
inline PyObject* newText(const char* utf8, Py_ssize_t size)
{
    return PyUnicode_DecodeUTF8(utf8, size, "strict");
}

} // namespace calculosVarios
