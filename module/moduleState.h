// The module state: the module-level references of the frame, which
// initialisation makes and every call only reads, and how initialisation
// makes the constant texts that the module keeps.
#pragma once

#include "module/ref.h"

#include <cstddef>

namespace calculosVarios {

struct ModuleState {
    KeptRef module;
    KeptRef moduleDict; // the globals of the traceback entries' frames
    KeptRef valuesName; // "values", interned: the method of dictionary.values()
};

extern ModuleState moduleState;

// A constant text of the module, made at initialisation: a unicode text
// (which the functions compare with and bind as defaults) or a name as an
// interned str (parameter names, which find keyword entries by identity, and
// the names that initialisation registers and stores).
enum class TextKind { unicode, internedStr };

struct ConstantText {
    template <std::size_t size>
    constexpr ConstantText(KeptRef& target, const char (&text)[size], TextKind kind)
        : target(&target), text(text), size(size - 1), kind(kind)
    {
    }

    KeptRef* target;
    const char* text; // UTF-8
    Py_ssize_t size;  // bytes
    TextKind kind;
};

// Makes each text in the order given, each hashed once here so that no call
// hashes a constant, and keeps it in its target.  False, with the exception
// set, when one cannot be made.
bool makeConstantTexts(const ConstantText* texts, std::size_t count);

template <std::size_t count>
bool makeConstantTexts(const ConstantText (&texts)[count])
{
    return makeConstantTexts(texts, count);
}

} // namespace calculosVarios
