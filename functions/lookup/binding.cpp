#include "functions/lookup/binding.h"

namespace calculosVarios {
namespace lookup {
namespace {

const char functionName[] = "getDatosEconomicosMedidas";

constexpr Py_ssize_t parameterCount = 3;

} // namespace

bool bindLookupArguments(PyObject* args, PyObject* kwds, LookupArguments& bound)
{
    Py_ssize_t positional = PyTuple_GET_SIZE(args);
    if (positional > parameterCount) {
        raiseArgumentCount(functionName, "at most", parameterCount, positional);
        return false;
    }
    PyObject* const defaults[parameterCount] = {lookupState.defaultMeasureList,
                                                lookupState.textEmpty, lookupState.textEmpty};
    for (Py_ssize_t i = 0; i < parameterCount; ++i) {
        bound.bindBorrowed(i, i < positional ? PyTuple_GET_ITEM(args, i) : defaults[i]);
    }
    if (kwds == nullptr) {
        return true;
    }

    // The argument-name list.  The common call spells its keywords as these
    // names, and the interned names find them without visiting the dictionary.
    PyObject* const names[parameterCount] = {
        lookupState.nameDatosEconomicosMMCex,
        lookupState.nameNombreMedida,
        lookupState.nameNombreConjunto,
    };
    // PyDict_Size, read in place for any dictionary.
    Py_ssize_t remaining =
        PyDict_Check(kwds) ? reinterpret_cast<PyDictObject*>(kwds)->ma_used : PyDict_Size(kwds);
    for (Py_ssize_t i = positional; i < parameterCount && remaining > 0; ++i) {
        PyObject* value = nullptr;
        if (!PyDict_CheckExact(kwds)
            || probeKeyword(kwds, names[i], value) == KeywordProbe::askTheDictionary) {
            value = PyDict_GetItem(kwds, names[i]);
        }
        if (value != nullptr) {
            bound.bindLent(i, Ref::borrow(value));
            --remaining;
        }
    }
    if (remaining > 0) {
        return scanKeywords({functionName, names, parameterCount}, kwds, positional, bound.slots());
    }
    return true;
}

} // namespace lookup
} // namespace calculosVarios
