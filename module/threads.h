// What other threads may do between two of the module's reads, and the
// interpreter's tools for it.  Under the interpreter's lock (2.7, and every
// 3.x but the free-threaded build) nothing: the module's code runs alone until
// it calls something that may run Python code, and these cost nothing.  On
// the free-threaded build (Py_GIL_DISABLED) another thread may resize a list,
// replace its items or drop a reference at any moment: a list is read under
// its critical section, or with strong references, as the interpreter's own
// list code reads it.
#pragma once

#include "module/compiler.h"
#include "module/python.h"

namespace calculosVarios {

// Whether `object` is an exact list whose items the module may read in place
// as they stand, without holding the list: every exact list under the
// interpreter's lock; none on the free-threaded build, whose lists are read
// in place only while held (holdWithoutWaiting, CriticalSection).
CALCULOSVARIOS_HOT_INLINE bool isListReadInPlace(PyObject* object)
{
#ifdef Py_GIL_DISABLED
    (void)object;
    return false;
#else
    return PyList_CheckExact(object);
#endif
}

// `object` where it is an exact list that other threads may change
// meanwhile (the free-threaded build), for a CriticalSection to hold; else
// null.
CALCULOSVARIOS_HOT_INLINE PyObject* sharedList(PyObject* object)
{
#ifdef Py_GIL_DISABLED
    return PyList_CheckExact(object) ? object : nullptr;
#else
    (void)object;
    return nullptr;
#endif
}

// A critical section on one object for a scope (none for a null object):
// other threads' changes to it wait until the scope ends.  The interpreter
// lets it go while the thread waits for another lock or runs code that
// blocks, so nothing that may run caller code is called under it.
class CriticalSection {
public:
#ifdef Py_GIL_DISABLED
    explicit CriticalSection(PyObject* object) : object_(object)
    {
        if (object_ != nullptr) {
            PyCriticalSection_Begin(&section_, object_);
        }
    }
    ~CriticalSection()
    {
        if (object_ != nullptr) {
            PyCriticalSection_End(&section_);
        }
    }
#else
    explicit CriticalSection(PyObject*)
    {
    }
#endif
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

private:
#ifdef Py_GIL_DISABLED
    PyObject* object_;
    PyCriticalSection section_;
#endif
};

// A slot that holds an object made at its first use, which threads that
// fail at once may make together (KeptRef::keepFirst): loadFirst() reads it
// with acquire ordering, so that the object's fields, written by the thread
// that made it, are seen; storeFirst() fills it only while it is empty, so
// that it keeps the first object put in it, and says whether it took this
// one.  Under the interpreter's lock no other thread runs between the test
// and the store.
inline PyObject* loadFirst(PyObject* const* slot)
{
#ifdef Py_GIL_DISABLED
    return static_cast<PyObject*>(_Py_atomic_load_ptr_acquire(slot));
#else
    return *slot;
#endif
}

inline bool storeFirst(PyObject** slot, PyObject* object)
{
#ifdef Py_GIL_DISABLED
    void* empty = nullptr;
    return _Py_atomic_compare_exchange_ptr(slot, &empty, object) != 0;
#else
    if (*slot != nullptr) {
        return false;
    }
    *slot = object;
    return true;
#endif
}

#ifdef Py_GIL_DISABLED
// An exact list's items held still where that needs no wait: the list's own
// lock (the one its critical sections take), taken only when it is free at
// once, so that a thread already inside a critical section never waits here
// and never has that section let go.  False: another thread has the list,
// which must not be read in place.  Held, the list is let go (letGo) before
// anything that might run caller code, block or wait for another lock.
inline bool holdWithoutWaiting(PyObject* list)
{
    // The first step of PyMutex_Lock, without the wait that may follow.
    uint8_t unlocked = _Py_UNLOCKED;
    return _Py_atomic_compare_exchange_uint8(&list->ob_mutex._bits, &unlocked, _Py_LOCKED);
}

inline void letGo(PyObject* list)
{
    PyMutex_Unlock(&list->ob_mutex);
}
#endif

} // namespace calculosVarios
