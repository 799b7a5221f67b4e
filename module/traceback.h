// Traceback entries: an error that passes through one of the module's
// functions shows an entry naming the module's source path, the line of the
// failing statement (module/sourceLines.h and each function's own) and the
// function's qualified name.
#pragma once

#include "module/ref.h"
#include "module/sourceLines.h"

namespace calculosVarios {

// The file name of every traceback entry of the module.
extern const char sourcePath[];

// The entries under one entry name: a function's qualified name, or the
// initialisation's.  Each keeps the code objects behind its entries, one per
// line, each made at its first use and kept for good.  Line 10 is reported
// both by a failed initialisation and by the binding of
// getDatosEconomicosMedidas, each under its own name: so each name has a
// table of its own.  Threads that fail at once may make the same line's code
// object together (without the interpreter's lock, on the free-threaded
// build): the table keeps the first one put in it (KeptRef::keepFirst).
class TracebackEntries {
public:
    explicit constexpr TracebackEntries(const char* entryName) : entryName_(entryName) {}
    TracebackEntries(const TracebackEntries&) = delete;
    TracebackEntries& operator=(const TracebackEntries&) = delete;

    // Adds one frame for `line` to the traceback of the pending exception.
    // Reports no failure of its own: when memory runs out the error of the
    // failed step takes the place of the exception, and no code object is
    // kept.
    void add(int line);

private:
    const char* entryName_;
    KeptRef codes_[listingLineLimit]; // by line
};

// The entry of a failure point, so that one reads `return failAt(entries,
// line)`: always nullptr.
inline PyObject* failAt(TracebackEntries& entries, SourceLine line)
{
    entries.add(line.number);
    return nullptr;
}

} // namespace calculosVarios
