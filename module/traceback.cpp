#include "module/traceback.h"

#include "module/moduleState.h"

namespace calculosVarios {

const char sourcePath[] = "Brenoxa\\librerias\\enlaceDatos_v4710\\calculosVarios.py";

void TracebackEntries::add(int line)
{
    // Every reported line has its place in the table (tests/test_listing.py
    // holds them to it); a line past it would still get its entry, with a
    // code object of its own.
    KeptRef* kept = line >= 0 && line < listingLineLimit ? &codes_[line] : nullptr;
    Ref code = Ref::borrow(kept != nullptr ? kept->getFirst() : nullptr);
    if (!code) {
        // Its first line is the line reported: a frame of a code object
        // without a line table reports the first line.
        code =
            Ref::steal(reinterpret_cast<PyObject*>(PyCode_NewEmpty(sourcePath, entryName_, line)));
        if (!code) {
            return;
        }
        // Should caller code run while the code object was made, or another
        // thread make it too, and add an entry of this line, the table keeps
        // the first one; ours holds this one still.
        if (kept != nullptr) {
            kept->keepFirst(Ref::borrow(code.get()));
        }
    }
    PyFrameObject* frame =
        PyFrame_New(PyThreadState_Get(), reinterpret_cast<PyCodeObject*>(code.get()),
                    moduleState.moduleDict.get(), nullptr);
    if (frame == nullptr) {
        return;
    }
    Ref frameHolder = Ref::steal(reinterpret_cast<PyObject*>(frame));
    PyTraceBack_Here(frame);
}

} // namespace calculosVarios
