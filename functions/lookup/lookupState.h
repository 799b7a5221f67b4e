// The lookup's own module-level references, which initialisation makes
// (makeState(), functions/lookup.h) and every call only reads.
#pragma once

#include "module/ref.h"

namespace calculosVarios {
namespace lookup {

// The row kind of installation rows, which the rules compare with.  The row
// pass tells other kinds apart by their length.
constexpr char instalacionesText[] = "Instalaciones";
constexpr Py_ssize_t instalacionesLength = sizeof instalacionesText - 1;

struct LookupState {
    KeptRef textInstalaciones;   // u"Instalaciones" (instalacionesText)
    KeptRef textNuevaDefinicion; // u"Nueva definición de las instalaciones"
    KeptRef textEmpty;           // u"", the default of both names
    // The parameter names, interned str, as the interpreter's own keywords
    // spell them.
    KeptRef nameDatosEconomicosMMCex;
    KeptRef nameNombreConjunto;
    KeptRef nameNombreMedida;

    KeptRef noMatchTriple;      // (None, None, None), returned by every lookup without a match
    KeptRef defaultMeasureList; // [], the default of datosEconomicosMMCex
};

extern LookupState lookupState;

} // namespace lookup
} // namespace calculosVarios
