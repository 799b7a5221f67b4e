#include "module/traceback.h"

#include "module/moduleState.h"

namespace calculosVarios {

const char sourcePath[] = "Brenoxa\\librerias\\enlaceDatos_v4710\\calculosVarios.py";

void TracebackEntries::add(int line)
{
    PyThreadState* threadState = _PyThreadState_Current;
    // Every reported line has its place in the table (tests/test_listing.py
    // holds them to it); a line past it would still get its entry, with a
    // code object of its own.
    PyObject** kept = line >= 0 && line < listingLineLimit ? &codes_[line] : nullptr;
    Ref code = Ref::borrow(kept != nullptr ? *kept : nullptr);
    if (!code) {
        Ref fileName = Ref::steal(PyString_FromString(sourcePath));
        if (!fileName) {
            return;
        }
        Ref name = Ref::steal(PyString_FromString(entryName_));
        if (!name) {
            return;
        }
        PyObject* empty = moduleState.emptyTuple;
        code = Ref::steal(reinterpret_cast<PyObject*>(
            PyCode_New(0, 0, 0, 0, moduleState.emptyStr, empty, empty, empty, empty, empty,
                       fileName.get(), name.get(), line, moduleState.emptyStr)));
        if (!code) {
            return;
        }
        // Nothing since the read of the table could have filled it: the strs
        // and the code object are untracked, so making them started no
        // collection.
        if (kept != nullptr) {
            *kept = Ref::borrow(code.get()).release();
        }
    }
    PyFrameObject* frame = PyFrame_New(threadState, reinterpret_cast<PyCodeObject*>(code.get()),
                                       moduleState.moduleDict, nullptr);
    if (frame == nullptr) {
        return;
    }
    Ref frameHolder = Ref::steal(reinterpret_cast<PyObject*>(frame));
    // With an empty line table the entry reports the code object's first line.
    frame->f_lineno = line;
    PyTraceBack_Here(frame);
}

} // namespace calculosVarios
