// How the lookup reads the rows of a table and their items: mm[k] as Python
// gives it, and the items of an exact list or tuple read in place, which the
// row pass judges.
#pragma once

#include "functions/lookup/textCompare.h"
#include "module/ref.h"

namespace calculosVarios {
namespace lookup {

// Row `position` of an exact list or tuple that has it, borrowed.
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

// mm[k] as Python gives it; exact lists and tuples long enough in place.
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

// The item array of an exact list or tuple of six items or more, read in
// place; false for every other row.  Reading items 0 to 5 of such a row runs
// nothing and cannot fail.
CALCULOSVARIOS_HOT_INLINE bool sixItemsOf(PyObject* row, PyObject* const*& items)
{
    if (PyList_CheckExact(row)) {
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
