// The interpreter's headers, included the one way every unit of the module
// needs them.
#pragma once

// Python.h first: it sets feature macros that the C library headers read.
#include <Python.h>
#include <frameobject.h>
