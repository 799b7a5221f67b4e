// The source lines that the module's traceback entries report, each with the
// statement that stands at that line of functions/calculosVarios.listing.py,
// the module written as plain Python.  Each function's lines stand with the
// function (functions/lookup/sourceLines.h, functions/check/sourceLines.h);
// here is what they share and the lines of the module as a whole.
// tests/test_listing.py holds them together with the listing; the tests read
// their line numbers from these headers.
#pragma once

namespace calculosVarios {

struct SourceLine {
    int number;
    const char* statement; // as the listing has it, less its indentation
};

// The module as a whole: initialisation up to the module's constants, and
// __test__.
constexpr SourceLine moduleLine{
    1, "\"\"\"calculosVarios, as plain Python: the lines its traceback entries name."};

// Every reported line is below this: the traceback entries keep their code
// objects in tables of this many lines.
constexpr int listingLineLimit = 64;

} // namespace calculosVarios
