// What the module frame offers the functions: the module state made at
// initialisation, the error location and the traceback entries.
#pragma once

#include "module/ref.h"

namespace calculosVarios {

// Module-level references.  Initialisation fills them; calls only read them.
// Each holds a reference of its own, kept until the process ends.
struct ModuleState {
    PyObject* module;
    PyObject* moduleDict;
    PyObject* builtins;
    PyObject* emptyTuple;
    PyObject* emptyStr;

    // The interned name table, in its order.
    PyObject* textInstalaciones;       // u"Instalaciones"
    PyObject* textNuevaDefinicion;     // u"Nueva definición de las instalaciones"
    PyObject* textEmpty;               // u""
    PyObject* nameComprobacionArgumentosBoolean;
    PyObject* nameDatosEconomicosMMCex;
    PyObject* nameGetDatosEconomicosMedidas;
    PyObject* nameNombreConjunto;
    PyObject* nameNombreMedida;
    PyObject* nameQualifiedModule;
    PyObject* nameTest;

    PyObject* noMatchTriple;       // (None, None, None), returned by every lookup without a match
    PyObject* defaultMeasureList;  // [], the default of datosEconomicosMMCex
};

extern ModuleState moduleState;

// The place of the most recent failure, shared by every function and thread.
struct ErrorLocation {
    const char* sourcePath;
    int sourceLine;
};

extern ErrorLocation errorLocation;

// The file name of every traceback entry of the module.
extern const char sourcePath[];

// Records the failure at `sourceLine` and adds the traceback entry for it, under
// `entryName`, to the exception being raised.  The line is passed through
// rather than read back from the error location: releasing objects on the way
// out can run caller code that fails elsewhere in the module and moves it.
// Always returns nullptr, so a failure point reads `return failAt(...)`.
PyObject* failAt(const char* entryName, int sourceLine);

// Adds one frame for `sourceLine` to the traceback of the pending exception.
// Reports no failure of its own: when memory runs out the error of the failed
// step takes the place of the exception.
void addTracebackEntry(const char* entryName, int sourceLine);

} // namespace calculosVarios
