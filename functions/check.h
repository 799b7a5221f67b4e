// comprobacionArgumentosBoolean: does any keyword value equal False or True?
#pragma once

#include "module/ref.h"
#include "module/sourceLines.h"

namespace calculosVarios {

// The method record that initialisation registers second, and the line that
// its failed registration reports.  The check keeps no state of its own.
extern PyMethodDef comprobacionArgumentosBooleanRecord;
extern const SourceLine comprobacionArgumentosBooleanDefinitionLine;

} // namespace calculosVarios
