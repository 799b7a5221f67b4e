// The module state: the module-level references of the frame, which
// initialisation makes and every call only reads.
#pragma once

#include "module/ref.h"

namespace calculosVarios {

// Each holds a reference of its own, kept until the process ends.
struct ModuleState {
    PyObject* module;
    PyObject* moduleDict; // the globals of the traceback entries' frames
    PyObject* valuesName; // "values", interned: the method of dictionary.values()
};

extern ModuleState moduleState;

} // namespace calculosVarios
