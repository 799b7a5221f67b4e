// The interpreter's headers, included the one way every unit of the module
// needs them.
#pragma once

#if defined(_WIN32) && !defined(_MSC_VER)
// Windows builds with GCC (MinGW).  The Windows pyconfig.h sets MS_WIN64 only
// under MSVC: without it a 64-bit build would silently get a 4-byte
// Py_ssize_t, the 32-bit struct layouts and the 32-bit Py_InitModule4.
#if defined(_WIN64) && !defined(MS_WIN64)
#define MS_WIN64
#endif
// The same header defines hypot as _hypot for GCC, which breaks <cmath> when
// it comes later; with <math.h> (and so <cmath>) already read it does not.
#include <math.h>
#endif

// Elsewhere Python.h first: it sets feature macros that the C library headers
// read.
#include <Python.h>
#include <frameobject.h>
#if PY_MAJOR_VERSION >= 3 && PY_VERSION_HEX < 0x030B0000
// The digits of an int, which 3.11 and later include with Python.h.
#include <longintrepr.h>
#endif

// A configuration header that does not match the target (a 64-bit Windows
// build without MS_WIN64, a Linux pyconfig.h of the other word size) gives
// the interpreter's structs another layout: stop here rather than at run time.
static_assert(sizeof(Py_ssize_t) == sizeof(void*),
              "pyconfig.h does not describe this target: Py_ssize_t is not pointer-sized");
