// Argument binding of the two exposed functions and their call errors.
#pragma once

#include "module/ref.h"

namespace calculosVarios {

// The three parameters of getDatosEconomicosMedidas as bound for one call.
// The call holds a reference of its own to each: a caller that passes its
// own dictionary with ** can drop a value from it while the body still uses it.
struct LookupArguments {
    Ref datosEconomicosMMCex;
    Ref nombreMedida;
    Ref nombreConjunto;
};

// Binds getDatosEconomicosMedidas(datosEconomicosMMCex=[], nombreMedida=u'',
// nombreConjunto=u'') from positions and keywords.  On failure the exception
// is set and the caller adds the traceback entry of the definition line.
bool bindLookupArguments(PyObject* args, PyObject* kwds, LookupArguments& bound);

// Collects the keyword arguments of comprobacionArgumentosBoolean(**kwargs) into
// a dictionary of the call's own; nullptr with the exception set on failure.
// `plainKeys` tells whether every key is an exact str.
Ref collectCheckKeywords(PyObject* args, PyObject* kwds, bool& plainKeys);

} // namespace calculosVarios
