// The argument binding of comprobacionArgumentosBoolean(**kwargs) and the
// body's own copy of the keywords.
#pragma once

#include "module/ref.h"

namespace calculosVarios {

// No positional argument, every keyword a str or unicode.  False with the
// exception set.
bool acceptCheckArguments(PyObject* args, PyObject* kwds);

// The body's own copy of the keywords (a new empty dictionary when the call
// has none); empty with the exception set when it cannot be made.
Ref copyCheckKeywords(PyObject* kwds);

} // namespace calculosVarios
