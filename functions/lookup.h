// getDatosEconomicosMedidas: the economic data of the first matching measure row.
#pragma once

#include "module/ref.h"

namespace calculosVarios {

// The method record that initialisation registers first.
extern PyMethodDef getDatosEconomicosMedidasRecord;

} // namespace calculosVarios
