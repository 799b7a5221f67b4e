#include "module/binding.h"

#include "module/calculosVarios.h"

namespace calculosVarios {
namespace {

// The call-error messages, in the interpreter's own wording.
const char argumentCountFormat[] = "%.200s() takes %.8s %zd positional argument%.1s (%zd given)";
const char doubleKeywordFormat[] = "%s() got multiple values for keyword argument '%s'";
const char keywordTypeFormat[] = "%.200s() keywords must be strings";
const char unexpectedKeywordFormat[] = "%.200s() got an unexpected keyword argument '%.200s'";

const char lookupName[] = "getDatosEconomicosMedidas";
const char checkName[] = "comprobacionArgumentosBoolean";

constexpr Py_ssize_t lookupParameterCount = 3;

Ref& slotOf(LookupArguments& bound, Py_ssize_t position)
{
    switch (position) {
    case 0:
        return bound.datosEconomicosMMCex;
    case 1:
        return bound.nombreMedida;
    default:
        return bound.nombreConjunto;
    }
}

void raiseArgumentCount(const char* function, const char* bound, Py_ssize_t expected,
                        Py_ssize_t given)
{
    PyErr_Format(PyExc_TypeError, argumentCountFormat, function, bound, expected, "s", given);
}

// The key's text as PyString_AsString gives it.  A unicode key that the
// default encoding cannot hold is shown with backslash escapes instead of
// failing inside the message.
void raiseUnexpectedKeyword(PyObject* key)
{
    if (PyString_Check(key)) {
        PyErr_Format(PyExc_TypeError, unexpectedKeywordFormat, lookupName, PyString_AS_STRING(key));
        return;
    }
    // The encoder's result is a str: the interpreter checks that itself.
    Ref text = Ref::steal(
        PyUnicode_AsEncodedString(key, PyUnicode_GetDefaultEncoding(), "backslashreplace"));
    if (!text) {
        return;
    }
    PyErr_Format(PyExc_TypeError, unexpectedKeywordFormat, lookupName,
                 PyString_AS_STRING(text.get()));
}

void raiseDoubleKeyword(PyObject* key)
{
    // The key equals a parameter name, so its default-encoded form exists.
    const char* text = PyString_AsString(key);
    if (text != nullptr) {
        PyErr_Format(PyExc_TypeError, doubleKeywordFormat, lookupName, text);
    }
}

bool sameStr(PyObject* name, PyObject* key)
{
    return name == key
        || (PyString_GET_SIZE(name) == PyString_GET_SIZE(key) && _PyString_Eq(name, key));
}

// 1 when equal, 0 when not, -1 when the comparison itself failed.
int sameUnicode(PyObject* name, PyObject* key)
{
    if (name == key) {
        return 1;
    }
    int order = PyUnicode_Compare(name, key);
    if (order < 0 && PyErr_Occurred()) {
        return -1;
    }
    return order == 0;
}

// The keys left over after the direct lookups: each entry in the dictionary's
// order, the ones already bound included, against the open names.
bool scanKeywords(PyObject* kwds, Py_ssize_t positional, PyObject* const* names,
                  LookupArguments& bound)
{
    Py_ssize_t pos = 0;
    PyObject* key;
    PyObject* value;
    while (PyDict_Next(kwds, &pos, &key, &value)) {
        Py_ssize_t slot = -1;
        for (Py_ssize_t i = positional; i < lookupParameterCount && slot < 0; ++i) {
            if (key == names[i]) {
                slot = i;
            }
        }
        if (slot < 0) {
            bool isStr = PyString_Check(key);
            if (!isStr && !PyUnicode_Check(key)) {
                PyErr_Format(PyExc_TypeError, keywordTypeFormat, lookupName);
                return false;
            }
            for (Py_ssize_t i = positional; i < lookupParameterCount && slot < 0; ++i) {
                int same = isStr ? sameStr(names[i], key) : sameUnicode(names[i], key);
                if (same < 0) {
                    return false;
                }
                if (same) {
                    slot = i;
                }
            }
            if (slot < 0) {
                for (Py_ssize_t i = 0; i < positional; ++i) {
                    int same = isStr ? sameStr(names[i], key) : sameUnicode(names[i], key);
                    if (same < 0) {
                        return false;
                    }
                    if (same) {
                        raiseDoubleKeyword(key);
                        return false;
                    }
                }
                raiseUnexpectedKeyword(key);
                return false;
            }
        }
        slotOf(bound, slot) = Ref::borrow(value);
    }
    return true;
}

// Whether PyDict_Copy would lay `dict` out again as it is: a table of the
// smallest size that the copy keeps (at most five entries), no deleted
// entries, and every key at its home slot, where the copy puts it without
// probing.
bool copyKeepsLayout(PyObject* dict)
{
    PyDictObject* object = reinterpret_cast<PyDictObject*>(dict);
    if (object->ma_mask != PyDict_MINSIZE - 1 || object->ma_used > 5
        || object->ma_fill != object->ma_used) {
        return false;
    }
    for (Py_ssize_t slot = 0; slot <= object->ma_mask; ++slot) {
        const PyDictEntry& entry = object->ma_table[slot];
        if (entry.me_value != nullptr
            && (static_cast<size_t>(entry.me_hash) & static_cast<size_t>(object->ma_mask))
                != static_cast<size_t>(slot)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool bindLookupArguments(PyObject* args, PyObject* kwds, LookupArguments& bound)
{
    bound.datosEconomicosMMCex = Ref::borrow(moduleState.defaultMeasureList);
    bound.nombreMedida = Ref::borrow(moduleState.textEmpty);
    bound.nombreConjunto = Ref::borrow(moduleState.textEmpty);

    Py_ssize_t positional = PyTuple_GET_SIZE(args);
    if (positional > lookupParameterCount) {
        raiseArgumentCount(lookupName, "at most", lookupParameterCount, positional);
        return false;
    }
    for (Py_ssize_t i = 0; i < positional; ++i) {
        slotOf(bound, i) = Ref::borrow(PyTuple_GET_ITEM(args, i));
    }
    if (kwds == nullptr) {
        return true;
    }

    // The argument-name list.  The common call spells its keywords as these
    // names, and the interned names find them without visiting the dictionary.
    PyObject* const names[lookupParameterCount] = {
        moduleState.nameDatosEconomicosMMCex,
        moduleState.nameNombreMedida,
        moduleState.nameNombreConjunto,
    };
    Py_ssize_t remaining = PyDict_Size(kwds);
    for (Py_ssize_t i = positional; i < lookupParameterCount && remaining > 0; ++i) {
        PyObject* value = PyDict_GetItem(kwds, names[i]);
        if (value != nullptr) {
            slotOf(bound, i) = Ref::borrow(value);
            --remaining;
        }
    }
    if (remaining > 0) {
        return scanKeywords(kwds, positional, names, bound);
    }
    return true;
}

Ref collectCheckKeywords(PyObject* args, PyObject* kwds, bool& plainKeys)
{
    plainKeys = true;
    Py_ssize_t positional = PyTuple_GET_SIZE(args);
    if (positional != 0) {
        raiseArgumentCount(checkName, "exactly", 0, positional);
        return Ref();
    }
    if (kwds == nullptr) {
        return Ref::steal(PyDict_New());
    }
    Py_ssize_t pos = 0;
    PyObject* key;
    PyObject* value;
    while (nextDictEntry(kwds, pos, key, value)) {
        if (!PyString_Check(key) && !PyUnicode_Check(key)) {
            PyErr_Format(PyExc_TypeError, keywordTypeFormat, checkName);
            return Ref();
        }
        plainKeys = plainKeys && PyString_CheckExact(key);
    }
    // The interpreter hands over a dictionary of its own for explicit
    // keywords, which nothing else holds, and which the body never changes.
    // Where its copy would come out the same (the same table size, every key
    // at the slot its hash gives it, so the same order and no comparison of
    // keys on the way), the body may use it in place of the copy.
    if (Py_REFCNT(kwds) == 1 && PyDict_CheckExact(kwds) && copyKeepsLayout(kwds)) {
        return Ref::borrow(kwds);
    }
    return Ref::steal(PyDict_Copy(kwds));
}

} // namespace calculosVarios
