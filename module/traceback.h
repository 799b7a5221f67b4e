// Traceback entries: an error that passes through one of the module's
// functions shows an entry naming the module's source path, the line of the
// failing statement (module/sourceLines.h) and the function's qualified name.
#pragma once

#include "module/ref.h"
#include "module/sourceLines.h"

namespace calculosVarios {

// The file name of every traceback entry of the module.
extern const char sourcePath[];

// Adds one frame for `sourceLine` under `entryName` to the traceback of the
// pending exception.  Reports no failure of its own: when memory runs out the
// error of the failed step takes the place of the exception.
void addTracebackEntry(const char* entryName, int sourceLine);

// The entry of a failure point, so that one reads `return failAt(name, line)`:
// always nullptr.
inline PyObject* failAt(const char* entryName, SourceLine line)
{
    addTracebackEntry(entryName, line.number);
    return nullptr;
}

} // namespace calculosVarios
