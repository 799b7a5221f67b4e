// The owning references to interpreter objects, which every unit uses: Ref
// for a reference held for a while, KeptRef for one kept as long as the
// module.  A bare PyObject* that the module holds always borrows.
#pragma once

#include "module/python.h"
#include "module/threads.h"

#include <type_traits>
#include <utility>

namespace calculosVarios {

// One owned reference to an interpreter object, released when the holder goes
// out of scope.  The only ways in are steal() (the API handed us a new
// reference) and borrow() (we take one of our own), so each call site says
// what it got.  Move-only: a copy would be a hidden incref.
class Ref {
public:
    Ref() noexcept = default;
    Ref(Ref&& other) noexcept : object_(other.release()) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Py_XDECREF(object_); }

    Ref& operator=(Ref&& other) noexcept
    {
        replace(other.release());
        return *this;
    }

    static Ref steal(PyObject* object) noexcept { return Ref(object); }
    static Ref borrow(PyObject* object) noexcept
    {
        Py_XINCREF(object);
        return Ref(object);
    }

    PyObject* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // Gives the reference away; the holder is empty afterwards.
    PyObject* release() noexcept
    {
        PyObject* object = object_;
        object_ = nullptr;
        return object;
    }

    void reset() noexcept { replace(nullptr); }

private:
    explicit Ref(PyObject* object) noexcept : object_(object) {}

    // The old object is dropped last: its release can run caller code that
    // looks at this holder, which must already show the new value.
    void replace(PyObject* object) noexcept
    {
        PyObject* old = object_;
        object_ = object;
        Py_XDECREF(old);
    }

    PyObject* object_ = nullptr;
};

// One reference that the module keeps as long as it is loaded: the module
// state's objects, each function's constants and the traceback entries' code
// objects.  The module is never unloaded (2.7 keeps every extension module
// for good; on 3.x its single-phase initialisation ties it to the process),
// so a KeptRef has no destructor: a static one has nothing to run at exit,
// when the interpreter may be finalised already.  Its object is released
// only where the module lets it go: by keep(), which replaces what an
// earlier, failed initialisation left, and by reset().
//
// get() is the one plain load that a bare pointer's read is, for the fast
// paths' loops; it borrows.  An object made at its first use, which threads
// without the interpreter's lock may make at the same time, is read with
// getFirst() and kept with keepFirst() (module/threads.h) instead.
class KeptRef {
public:
    constexpr KeptRef() noexcept = default;
    KeptRef(const KeptRef&) = delete;
    KeptRef& operator=(const KeptRef&) = delete;

    PyObject* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // Keeps `object` from now on (reset(): nothing).  The old object is
    // dropped last, as Ref drops it.
    void keep(Ref object) noexcept
    {
        PyObject* old = object_;
        object_ = object.release();
        Py_XDECREF(old);
    }

    void reset() noexcept { keep(Ref()); }

    // The object kept, as its maker wrote it; null until one is kept.
    PyObject* getFirst() const noexcept { return loadFirst(&object_); }

    // Keeps `object` unless another is kept already: then the one kept
    // stays, and `object`'s reference is dropped here.
    void keepFirst(Ref object) noexcept
    {
        if (storeFirst(&object_, object.get())) {
            object.release();
        }
    }

private:
    PyObject* object_ = nullptr;
};

static_assert(std::is_trivially_destructible<KeptRef>::value,
              "a static KeptRef must have nothing to run at exit");
static_assert(sizeof(KeptRef) == sizeof(PyObject*), "a KeptRef is its pointer");

} // namespace calculosVarios
