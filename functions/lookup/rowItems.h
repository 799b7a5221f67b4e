// How the lookup reads the rows of a table and their items: mm[k] as Python
// gives it, and the items of an exact list or tuple read in place, which the
// row pass judges.  On the free-threaded build another thread may change a
// list between two reads: a row or an item is taken at one moment with a
// reference of the walk's own, and a list's items are read in place only
// while they are held still (module/threads.h).
#pragma once

#include "module/compiler.h"
#include "module/generation.h"
#include "module/ref.h"
#include "module/threads.h"

namespace calculosVarios {
namespace lookup {

// The number of rows of an exact list or tuple, read at one moment.
CALCULOSVARIOS_HOT_INLINE Py_ssize_t rowCount(PyObject* sequence)
{
    return PyList_CheckExact(sequence) ? PyList_GET_SIZE(sequence) : PyTuple_GET_SIZE(sequence);
}

// Row `position` of an exact list or tuple that has it, borrowed: under the
// interpreter's lock, or while the table is held.
CALCULOSVARIOS_HOT_INLINE PyObject* rowAt(PyObject* sequence, Py_ssize_t position)
{
    return PyList_CheckExact(sequence) ? PyList_GET_ITEM(sequence, position)
                                       : PyTuple_GET_ITEM(sequence, position);
}

// mm[k] of a row that is not an exact list or tuple long enough: general
// subscription, as the interpreter runs mm[k] (a type's mapping operation
// before its item operation, which may answer otherwise), which raises the
// interpreter's own IndexError for a list or tuple too short.
inline Ref readOtherItem(PyObject* row, Py_ssize_t k)
{
    Ref index = Ref::steal(newIndex(k));
    if (!index) {
        return Ref();
    }
    return Ref::steal(PyObject_GetItem(row, index.get()));
}

// mm[k] as Python gives it; exact lists and tuples long enough in place.  On
// the free-threaded build an exact list's item is taken at one moment, with
// the interpreter's own strong reference, or its IndexError of a list too
// short, the one that subscription raises.
#ifdef Py_GIL_DISABLED
CALCULOSVARIOS_HOT_INLINE Ref readItem(PyObject* row, Py_ssize_t k)
{
    if (PyList_CheckExact(row)) {
        return Ref::steal(PyList_GetItemRef(row, k));
    }
    if (PyTuple_CheckExact(row) && k < PyTuple_GET_SIZE(row)) {
        return Ref::borrow(PyTuple_GET_ITEM(row, k));
    }
    return readOtherItem(row, k);
}
#else
CALCULOSVARIOS_HOT_INLINE Ref readItem(PyObject* row, Py_ssize_t k)
{
    if (PyList_CheckExact(row) && k < PyList_GET_SIZE(row)) {
        return Ref::borrow(PyList_GET_ITEM(row, k));
    }
    if (PyTuple_CheckExact(row) && k < PyTuple_GET_SIZE(row)) {
        return Ref::borrow(PyTuple_GET_ITEM(row, k));
    }
    return readOtherItem(row, k);
}
#endif

// The item array of an exact list or tuple of six items or more, read in
// place; false for every other row.  Reading items 0 to 5 of such a row runs
// nothing and cannot fail.  On the free-threaded build only a tuple's: a
// list's items are read in place only while the list is held still
// (module/threads.h).
CALCULOSVARIOS_HOT_INLINE bool sixItemsOf(PyObject* row, PyObject* const*& items)
{
    if (isListReadInPlace(row)) {
        if (PyList_GET_SIZE(row) < 6) {
            return false;
        }
        items = reinterpret_cast<PyListObject*>(row)->ob_item;
        return true;
    }
    if (PyTuple_CheckExact(row)) {
        if (PyTuple_GET_SIZE(row) < 6) {
            return false;
        }
        items = reinterpret_cast<PyTupleObject*>(row)->ob_item;
        return true;
    }
    return false;
}

// The same, asking first whether the row is of the type `Likely` (a list or a
// tuple): the rows of one table tend to be of one type.
template <class Likely>
CALCULOSVARIOS_HOT_INLINE bool sixItemsOf(PyObject* row, PyObject* const*& items);

template <>
CALCULOSVARIOS_HOT_INLINE bool sixItemsOf<PyListObject>(PyObject* row, PyObject* const*& items)
{
    return sixItemsOf(row, items);
}

template <>
CALCULOSVARIOS_HOT_INLINE bool sixItemsOf<PyTupleObject>(PyObject* row, PyObject* const*& items)
{
    if (PyTuple_CheckExact(row)) {
        if (PyTuple_GET_SIZE(row) < 6) {
            return false;
        }
        items = reinterpret_cast<PyTupleObject*>(row)->ob_item;
        return true;
    }
    return sixItemsOf(row, items);
}

} // namespace lookup
} // namespace calculosVarios
