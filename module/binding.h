// Argument binding of the two exposed functions and their call errors.
#pragma once

#include "module/ref.h"

namespace calculosVarios {

// The three parameters of getDatosEconomicosMedidas as bound for one call.
// A value from the argument tuple, or a default, is borrowed: the caller's
// tuple and the module state keep it alive for the whole call.  A value that
// a keyword dictionary lends is held: caller code that runs during the call
// may drop it from a dictionary the caller passed with **.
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

private:
    PyObject* values_[3] = {nullptr, nullptr, nullptr};
    Ref lent_[3];
};

// Binds getDatosEconomicosMedidas(datosEconomicosMMCex=[], nombreMedida=u'',
// nombreConjunto=u'') from positions and keywords.  On failure the exception
// is set and the caller adds the traceback entry of the definition line.
bool bindLookupArguments(PyObject* args, PyObject* kwds, LookupArguments& bound);

// The binding of comprobacionArgumentosBoolean(**kwargs): no positional
// argument, every keyword a str or unicode.  False with the exception set.
bool acceptCheckArguments(PyObject* args, PyObject* kwds);

// The body's own copy of the keywords (a new empty dictionary when the call
// has none); empty with the exception set when it cannot be made.
Ref copyCheckKeywords(PyObject* kwds);

} // namespace calculosVarios
