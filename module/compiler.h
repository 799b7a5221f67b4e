// The compiler attributes by which the module steers inlining.
#pragma once

// Keeps a slow path out of the function that calls it, so that the fast one
// around it stays small.
#if defined(_MSC_VER)
#define CALCULOSVARIOS_NOINLINE __declspec(noinline)
#else
#define CALCULOSVARIOS_NOINLINE __attribute__((noinline))
#endif

// The small steps of the lookup's hot loops (the row pass, its comparisons,
// the reads and conversions of the walk) are worth inlining whatever the
// compiler's own estimate.
#if defined(_MSC_VER)
#define CALCULOSVARIOS_HOT_INLINE __forceinline
#else
#define CALCULOSVARIOS_HOT_INLINE inline __attribute__((always_inline))
#endif
