// getDatosEconomicosMedidas: the economic data of the first matching measure row.
#pragma once

#include "module/ref.h"
#include "module/sourceLines.h"

namespace calculosVarios {

// The method record that initialisation registers first, and the line that
// its failed registration reports.
extern PyMethodDef getDatosEconomicosMedidasRecord;
extern const SourceLine getDatosEconomicosMedidasDefinitionLine;

namespace lookup {

// Makes the lookup's constants (functions/lookup/lookupState.h), at
// initialisation, before the record is registered.  False, with the
// exception set, when one cannot be made: `failedLine` is then the line that
// initialisation's traceback entry reports.
bool makeState(int& failedLine);

} // namespace lookup
} // namespace calculosVarios
