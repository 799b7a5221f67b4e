// comprobacionArgumentosBoolean: does any keyword value equal False or True?
#pragma once

#include "module/ref.h"

namespace calculosVarios {

// The method record that initialisation registers second.
extern PyMethodDef comprobacionArgumentosBooleanRecord;

// The source line of the function's definition, reported when its
// registration fails.
constexpr int comprobacionArgumentosBooleanDefinitionLine = 48;

} // namespace calculosVarios
