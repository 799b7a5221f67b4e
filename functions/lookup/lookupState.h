// The lookup's own module-level references, which initialisation makes and
// every call only reads.
#pragma once

#include "module/ref.h"

namespace calculosVarios {
namespace lookup {

// The row kind of installation rows, which the rules compare with.  The row
// pass tells other kinds apart by their length.
constexpr char instalacionesText[] = "Instalaciones";
constexpr Py_ssize_t instalacionesLength = sizeof instalacionesText - 1;

// Each holds a reference of its own, kept until the process ends.
struct LookupState {
    PyObject* textInstalaciones;   // u"Instalaciones" (instalacionesText)
    PyObject* textNuevaDefinicion; // u"Nueva definición de las instalaciones"
    PyObject* textEmpty;           // u"", the default of both names
    // The parameter names, interned str, as the interpreter's own keywords
    // spell them.
    PyObject* nameDatosEconomicosMMCex;
    PyObject* nameNombreConjunto;
    PyObject* nameNombreMedida;

    PyObject* noMatchTriple;      // (None, None, None), returned by every lookup without a match
    PyObject* defaultMeasureList; // [], the default of datosEconomicosMMCex
};

extern LookupState lookupState;

} // namespace lookup
} // namespace calculosVarios
