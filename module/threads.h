// What other threads may do between two of the module's reads, and the
// interpreter's tools for it.  Under the interpreter's lock (2.7, and every
// 3.x but the free-threaded build) nothing: the module's code runs alone until
// it calls something that may run Python code, and these cost nothing.  On
// the free-threaded build (Py_GIL_DISABLED) another thread may resize a list,
// replace its items or drop a reference at any moment: a list is read under
// its critical section, or with strong references, as the interpreter's own
// list code reads it.
#pragma once

#include "module/ref.h"

namespace calculosVarios {

#ifdef Py_GIL_DISABLED
constexpr bool threadsRunFree = true;
#else
constexpr bool threadsRunFree = false;
#endif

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
    explicit CriticalSection(PyObject*) {}
#endif
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

private:
#ifdef Py_GIL_DISABLED
    PyObject* object_;
    PyCriticalSection section_;
#endif
};

// An exact list's items held still for a scope, if that needs no wait: on
// the free-threaded build the list's own lock (the one its critical sections
// take), taken only when it is free at once and given back at the scope's
// end, so that a thread already inside a critical section never waits here
// and never has that section let go.  held() false: another thread has the
// list, and nothing was read.  Under the interpreter's lock always held.
// A null list holds nothing and is held.
class ItemsHeldWithoutWaiting {
public:
#ifdef Py_GIL_DISABLED
    explicit ItemsHeldWithoutWaiting(PyObject* list)
    {
        if (list != nullptr) {
            // The first step of PyMutex_Lock, without the wait that follows.
            PyMutex* mutex = &list->ob_mutex;
            uint8_t unlocked = _Py_UNLOCKED;
            held_ = _Py_atomic_compare_exchange_uint8(&mutex->_bits, &unlocked, _Py_LOCKED);
            mutex_ = held_ ? mutex : nullptr;
        }
    }
    ~ItemsHeldWithoutWaiting()
    {
        if (mutex_ != nullptr) {
            PyMutex_Unlock(mutex_);
        }
    }
    bool held() const { return held_; }
#else
    explicit ItemsHeldWithoutWaiting(PyObject*) {}
    bool held() const { return true; }
#endif
    ItemsHeldWithoutWaiting(const ItemsHeldWithoutWaiting&) = delete;
    ItemsHeldWithoutWaiting& operator=(const ItemsHeldWithoutWaiting&) = delete;

private:
#ifdef Py_GIL_DISABLED
    PyMutex* mutex_ = nullptr;
    bool held_ = true;
#endif
};

// Whether an object stays alive, at the address it has, whatever other
// threads do: under the interpreter's lock every object that the module's
// own code reads while it calls nothing; on the free-threaded build only an
// immortal one (None, the small ints, interned texts...), since another
// thread may drop the last reference to any other between two reads.
inline bool staysWhileModuleReads(PyObject* object)
{
#ifdef Py_GIL_DISABLED
    return _Py_IsImmortal(object);
#else
    (void)object;
    return true;
#endif
}

} // namespace calculosVarios
