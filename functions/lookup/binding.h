// The argument binding of getDatosEconomicosMedidas(datosEconomicosMMCex=[],
// nombreMedida=u'', nombreConjunto=u''): its general way, and the inline
// keyword lookups of its common calls.
#pragma once

#include "functions/lookup/lookupState.h"
#include "module/binding.h"
#include "module/call.h"
#include "module/ref.h"

namespace calculosVarios {
namespace lookup {

// The three parameters as bound for one call.  A value from the call's
// positions, or a default, is borrowed: the caller keeps its arguments alive
// for the whole call, and the lookup state its defaults.  A value bound from
// a keyword is held: on 2.x caller code that runs during the call may drop it
// from a dictionary the caller passed with **.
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
bool bindLookupArguments(const CallArguments& call, LookupArguments& bound);

// The common keyword call: no position, and the three argument names as the
// only keywords, each found in place by identity.  Then `values` are the
// call's, borrowed, in the parameters' order, and no caller code has run.
// False for every other call, which bindLookupArguments takes.
inline bool findLookupKeywords(const CallArguments& call, PyObject* (&values)[3])
{
    PyObject* const names[3] = {lookupState.nameDatosEconomicosMMCex.get(),
                                lookupState.nameNombreMedida.get(),
                                lookupState.nameNombreConjunto.get()};
    return call.keywordsAreNames(names, values);
}

} // namespace lookup
} // namespace calculosVarios
