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

// The binding of comprobacionArgumentosBoolean(**kwargs): no positional
// argument, every keyword a str or unicode.  False with the exception set.
bool acceptCheckArguments(PyObject* args, PyObject* kwds);

// The body's own copy of the keywords (a new empty dictionary when the call
// has none); empty with the exception set when it cannot be made.
Ref copyCheckKeywords(PyObject* kwds);

} // namespace calculosVarios
