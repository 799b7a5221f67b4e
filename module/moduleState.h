// The module state: module-level references that initialisation makes and
// every call only reads.
#pragma once

#include "module/ref.h"

namespace calculosVarios {

// Each holds a reference of its own, kept until the process ends.
struct ModuleState {
    PyObject* module;
    PyObject* moduleDict;  // the globals of the traceback entries' frames
    PyObject* emptyTuple;
    PyObject* emptyStr;

    // The constant texts, in the order of their table (calculosVarios.cpp):
    // unicode texts, then interned str names.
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

} // namespace calculosVarios
