/*
 * Finds a keyword by its text and builds a keyword dictionary from the call's arrays, in which the
 * value of name `i` stands at `positional_ + i`.
 */
#include "module/call.h"

#include "module/generation.h"

namespace calculosVarios {

#if PY_MAJOR_VERSION >= 3

int CallArguments::keywordNamed(PyObject* name, PyObject*& value) const
{
    value = nullptr;
    for (Py_ssize_t i = 0; i < keywords_; ++i) {
        int same = sameName(name, PyTuple_GET_ITEM(names_, i));
        if (same < 0) {
            return -1;
        }
        if (same) {
            value = values_[positional_ + i];
        }
    }
    return 0;
}

Ref CallArguments::newKeywordDictionary() const
{
    Ref dictionary = Ref::steal(PyDict_New());
    for (Py_ssize_t i = 0; dictionary && i < keywords_; ++i) {
        if (PyDict_SetItem(dictionary.get(), PyTuple_GET_ITEM(names_, i), values_[positional_ + i])
            < 0) {
            // Dropping the half-filled dictionary also ends the loop, and the caller gets an empty
            // Ref.
            dictionary.reset();
        }
    }
    return dictionary;
}

#endif

} // namespace calculosVarios
