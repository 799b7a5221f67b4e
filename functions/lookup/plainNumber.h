// float() of plain numbers for the lookup's conversions, without float()
// itself: its speed, apart from the story's guarded float(value)
// (lookup.cpp).
//
// Contract: both readings below look at one value in place, leave no
// exception set, and answer
//   isFloat    an exact float, which is its own float;
//   number     with `number` the double that float(value) gives: an exact int
//              read in place (readExactInt: on 3.x one of at most one digit),
//              an exact text of 1 to 15 ASCII digits alone, or (plainNumber
//              only) an exact text of up to 63 printable ASCII characters, no
//              blank among them, that begins as a number does and that the
//              interpreter's own parser, the one float() uses, takes whole;
//   notPlain   anything else, left to float() itself, whether float() takes it
//              (other texts, larger ints) or not.
// plainNumberInPlace calls nothing of the interpreter's, and may read a value
// that only a container holds.  plainNumber hands the parser only texts that
// begin as a number does, which it never refuses (a refusal raises, and on 3.8
// to 3.11 a raise inside an except clause allocates, which may run caller
// code); the parser can still run out of memory in its own arithmetic: it then
// raises MemoryError, whose making may run caller code, and plainNumber clears
// it and answers notPlain.  So plainNumber's caller owns the value and reads
// nothing else in place across the call.  Making the float of a number is left
// to the caller: it may run out of memory.
#pragma once

#include "module/compiler.h"
#include "module/generation.h"
#include "module/texts.h"

#include <cstdint>

namespace calculosVarios {
namespace lookup {

enum class PlainNumber { isFloat, number, notPlain };

// Whether a text that is not a short run of digits goes to the parser.
enum class Parsing { digitsAlone, byTheParser };

// A sign or none, then a digit, or a point and a digit: the parser takes at
// least that much of the text.  Anything else (inf and nan among them) is
// left to float().
template <class Unit>
inline bool beginsAsNumber(const Unit* units, Py_ssize_t length)
{
    Py_ssize_t i = units[0] == '+' || units[0] == '-' ? 1 : 0;
    if (i < length && units[i] == '.') {
        ++i;
    }
    return i < length && units[i] >= '0' && units[i] <= '9';
}

// A text of up to 63 printable ASCII characters that begins as a number: the
// interpreter turns it into the same bytes and parses them with this same
// function.
template <class Unit>
inline PlainNumber parsedByTheInterpreter(const Unit* units, Py_ssize_t length, double& number)
{
    char text[64];
    if (length >= static_cast<Py_ssize_t>(sizeof text) || !beginsAsNumber(units, length)) {
        return PlainNumber::notPlain;
    }
    for (Py_ssize_t i = 0; i < length; ++i) {
        // Blanks, NUL and all that is not ASCII get the interpreter's own
        // treatment.
        if (units[i] <= ' ' || units[i] >= 0x7f) {
            return PlainNumber::notPlain;
        }
        text[i] = static_cast<char>(units[i]);
    }
    text[length] = '\0';
    char* end = nullptr;
    number = PyOS_string_to_double(text, &end, nullptr);
    if (number == -1.0 && PyErr_Occurred()) {
        // Out of memory in our own parse; float() meets the caller's own
        // shortage.
        PyErr_Clear();
        return PlainNumber::notPlain;
    }
    // An underscore, which float() takes between digits on 3.x, stops the
    // parse here, and float() decides.
    return end == text + length ? PlainNumber::number : PlainNumber::notPlain;
}

// A text of 1 to 15 ASCII digits alone is a whole number below 2^53, which
// every double holds exactly, so it needs no parser.
template <Parsing parsing, class Unit>
CALCULOSVARIOS_HOT_INLINE PlainNumber parsedUnits(const Unit* units, Py_ssize_t length,
                                                  double& number)
{
    if (length <= 15) {
        std::int64_t whole = 0;
        Py_ssize_t i = 0;
        while (i < length && units[i] >= '0' && units[i] <= '9') {
            whole = whole * 10 + (units[i] - '0');
            ++i;
        }
        if (i == length) {
            number = static_cast<double>(whole);
            return PlainNumber::number;
        }
    }
    if (parsing == Parsing::digitsAlone) {
        return PlainNumber::notPlain;
    }
    return parsedByTheInterpreter(units, length, number);
}

// The code units of a text, by their width.
template <Parsing parsing>
CALCULOSVARIOS_HOT_INLINE PlainNumber parsedText(const TextUnits& text, double& number)
{
    switch (text.width) {
    case 1:
        return parsedUnits<parsing>(static_cast<const std::uint8_t*>(text.data), text.length,
                                    number);
    case 2:
        return parsedUnits<parsing>(static_cast<const std::uint16_t*>(text.data), text.length,
                                    number);
    default:
        return parsedUnits<parsing>(static_cast<const std::uint32_t*>(text.data), text.length,
                                    number);
    }
}

template <Parsing parsing>
CALCULOSVARIOS_HOT_INLINE PlainNumber plainNumberOf(PyObject* value, double& number)
{
    if (PyFloat_CheckExact(value)) {
        return PlainNumber::isFloat;
    }
    long whole;
    switch (readExactInt(value, whole)) {
    case IntReading::small:
        number = static_cast<double>(whole);
        return PlainNumber::number;
    case IntReading::large:
        return PlainNumber::notPlain;
    case IntReading::notInt:
        break;
    }
    TextUnits units;
    if (!isExactText(value) || !textUnitsOf(value, units) || units.length == 0) {
        return PlainNumber::notPlain;
    }
    return parsedText<parsing>(units, number);
}

CALCULOSVARIOS_HOT_INLINE PlainNumber plainNumber(PyObject* value, double& number)
{
    return plainNumberOf<Parsing::byTheParser>(value, number);
}

CALCULOSVARIOS_HOT_INLINE PlainNumber plainNumberInPlace(PyObject* value, double& number)
{
    return plainNumberOf<Parsing::digitsAlone>(value, number);
}

} // namespace lookup
} // namespace calculosVarios
