#include "functions/lookup/binding.h"

namespace calculosVarios {
namespace lookup {
namespace {

const char functionName[] = "getDatosEconomicosMedidas";

constexpr Py_ssize_t parameterCount = 3;

} // namespace

bool bindLookupArguments(const CallArguments& call, LookupArguments& bound)
{
    Py_ssize_t positional = call.positionalCount();
    if (positional > parameterCount) {
        raiseArgumentCount(functionName, "at most", parameterCount, positional);
        return false;
    }
    PyObject* const defaults[parameterCount] = {lookupState.defaultMeasureList.get(),
                                                lookupState.textEmpty.get(),
                                                lookupState.textEmpty.get()};
    for (Py_ssize_t i = 0; i < parameterCount; ++i) {
        bound.bindBorrowed(i, i < positional ? call.positional(i) : defaults[i]);
    }
    if (!call.hasKeywords()) {
        return true;
    }

    // The common call spells its keywords as these names, and the interned
    // names find them without visiting every keyword.
    PyObject* const names[parameterCount] = {
        lookupState.nameDatosEconomicosMMCex.get(),
        lookupState.nameNombreMedida.get(),
        lookupState.nameNombreConjunto.get(),
    };
    Py_ssize_t remaining = call.keywordCount();
    for (Py_ssize_t i = positional; i < parameterCount && remaining > 0; ++i) {
        PyObject* value = nullptr;
        if (call.probe(names[i], value) == KeywordProbe::askTheInterpreter
            && call.keywordNamed(names[i], value) < 0) {
            return false;
        }
        if (value != nullptr) {
            bound.bindLent(i, Ref::borrow(value));
            --remaining;
        }
    }
    if (remaining > 0) {
        return scanKeywords({functionName, names, parameterCount}, call, bound.slots());
    }
    return true;
}

} // namespace lookup
} // namespace calculosVarios
