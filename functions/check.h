// comprobacionArgumentosBoolean: does any keyword value equal False or True?
#pragma once

#include "module/ref.h"

namespace calculosVarios {

// The method record that initialisation registers second.
extern PyMethodDef comprobacionArgumentosBooleanRecord;

} // namespace calculosVarios
