#include "module/traceback.h"

#include "module/codeCache.h"
#include "module/moduleState.h"

namespace calculosVarios {

const char sourcePath[] = "Brenoxa\\librerias\\enlaceDatos_v4710\\calculosVarios.py";

namespace {

CodeCache codeCache;

} // namespace

void addTracebackEntry(const char* entryName, int sourceLine)
{
    PyThreadState* threadState = _PyThreadState_Current;
    const CodeCacheKey key{sourceLine, entryName};
    Ref code = Ref::steal(findCachedCode(codeCache, key));
    if (!code) {
        Ref fileName = Ref::steal(PyString_FromString(sourcePath));
        if (!fileName) {
            return;
        }
        Ref name = Ref::steal(PyString_FromString(entryName));
        if (!name) {
            return;
        }
        PyObject* empty = moduleState.emptyTuple;
        code = Ref::steal(reinterpret_cast<PyObject*>(
            PyCode_New(0, 0, 0, 0, moduleState.emptyStr, empty, empty, empty, empty, empty,
                       fileName.get(), name.get(), sourceLine, moduleState.emptyStr)));
        if (!code) {
            return;
        }
        // Nothing since the find could have reached the cache: the strs and
        // the code object are untracked, so making them started no collection.
        insertCachedCode(codeCache, code.get(), key);
    }
    PyFrameObject* frame = PyFrame_New(threadState, reinterpret_cast<PyCodeObject*>(code.get()),
                                       moduleState.moduleDict, nullptr);
    if (frame == nullptr) {
        return;
    }
    Ref frameHolder = Ref::steal(reinterpret_cast<PyObject*>(frame));
    // With an empty line table the entry reports the code object's first line.
    frame->f_lineno = sourceLine;
    PyTraceBack_Here(frame);
}

} // namespace calculosVarios
