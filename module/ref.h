// The owning reference to an interpreter object, which every unit uses.
#pragma once

#include "module/python.h"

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

} // namespace calculosVarios
