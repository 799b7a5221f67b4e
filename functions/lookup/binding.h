// The argument binding of getDatosEconomicosMedidas(datosEconomicosMMCex=[],
// nombreMedida=u'', nombreConjunto=u''): its general way, and the inline
// keyword lookups of its common calls.
#pragma once

#include "functions/lookup/lookupState.h"
#include "module/binding.h"
#include "module/ref.h"

namespace calculosVarios {
namespace lookup {

// The three parameters as bound for one call.  A value from the argument
// tuple, or a default, is borrowed: the caller's tuple and the module state
// keep it alive for the whole call.  A value that a keyword dictionary lends
// is held: caller code that runs during the call may drop it from a
// dictionary the caller passed with **.
class LookupArguments {
public:
    PyObject* datosEconomicosMMCex() const { return values_[0]; }
    PyObject* nombreMedida() const { return values_[1]; }
    PyObject* nombreConjunto() const { return values_[2]; }

    void bindBorrowed(Py_ssize_t position, PyObject* value) { values_[position] = value; }
    void bindLent(Py_ssize_t position, Ref value)
    {
        values_[position] = value.get();
        lent_[position] = std::move(value);
    }
    ArgumentSlots slots() { return {values_, lent_}; }

private:
    PyObject* values_[3] = {nullptr, nullptr, nullptr};
    Ref lent_[3];
};

// Binds the call from positions and keywords.  On failure the exception is
// set and the caller adds the traceback entry of the definition line.
bool bindLookupArguments(PyObject* args, PyObject* kwds, LookupArguments& bound);

// PyDict_GetItem of an interned parameter name in an exact dictionary, as far
// as the module can take it itself: the dictionary's own probe sequence over
// its slots, read in place, the name found by identity, as the interpreter's
// own keywords spell it.  Where the dictionary would compare a key with the
// name (another key of the same hash: its equality may run caller code, and
// it enters a recursion level), the dictionary is asked instead.
enum class KeywordProbe { settled, askTheDictionary };

inline KeywordProbe probeKeyword(PyObject* kwds, PyObject* name, PyObject*& value)
{
    const PyDictObject* dict = reinterpret_cast<const PyDictObject*>(kwds);
    const long hash = reinterpret_cast<const PyStringObject*>(name)->ob_shash;
    const size_t mask = static_cast<size_t>(dict->ma_mask);
    size_t i = static_cast<size_t>(hash) & mask;
    for (size_t perturb = static_cast<size_t>(hash);; perturb >>= 5) {
        const PyDictEntry& entry = dict->ma_table[i & mask];
        // A deleted entry keeps a dummy key, never the name.
        if (entry.me_key == name) {
            value = entry.me_value;
            return KeywordProbe::settled;
        }
        if (entry.me_key == nullptr) {
            value = nullptr;
            return KeywordProbe::settled;
        }
        // A slot with a key and no value is a deleted entry: the probe goes on.
        if (entry.me_value != nullptr && entry.me_hash == hash) {
            return KeywordProbe::askTheDictionary;
        }
        i = (i << 2) + i + perturb + 1;
    }
}

// The name is there, and the probe settled it without the dictionary.
inline bool foundByProbe(PyObject* kwds, PyObject* name, PyObject*& value)
{
    return probeKeyword(kwds, name, value) == KeywordProbe::settled && value != nullptr;
}

// The common keyword call: no position, and an exact dictionary of the three
// argument names and nothing else, each found in place by identity.  Then
// `values` are the dictionary's, borrowed, in the parameters' order, and no
// caller code has run.  False for every other call, which
// bindLookupArguments takes.
inline bool findLookupKeywords(PyObject* args, PyObject* kwds, PyObject* (&values)[3])
{
    if (PyTuple_GET_SIZE(args) != 0 || !PyDict_CheckExact(kwds)
        || reinterpret_cast<PyDictObject*>(kwds)->ma_used != 3) {
        return false;
    }
    return foundByProbe(kwds, lookupState.nameDatosEconomicosMMCex, values[0])
        && foundByProbe(kwds, lookupState.nameNombreMedida, values[1])
        && foundByProbe(kwds, lookupState.nameNombreConjunto, values[2]);
}

} // namespace lookup
} // namespace calculosVarios
