// getDatosEconomicosMedidas: the economic data of the first matching measure row.
#pragma once

#include "module/ref.h"

namespace calculosVarios {

// The method record that initialisation registers first.
extern PyMethodDef getDatosEconomicosMedidasRecord;

// The source line of the function's definition, reported when its
// registration or its argument binding fails.
constexpr int getDatosEconomicosMedidasDefinitionLine = 10;

// The source line where the function gives back the no-match triple, reported
// when initialisation cannot make that triple.
constexpr int getDatosEconomicosMedidasNoMatchLine = 44;

} // namespace calculosVarios
