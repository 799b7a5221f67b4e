// One call's arguments as the interpreter hands them to the module, and the
// method records that take them.  On 2.x a function gets a tuple of
// positions and a dictionary of keywords (METH_VARARGS | METH_KEYWORDS); on
// 3.x the interpreter's fast convention (METH_FASTCALL | METH_KEYWORDS): an
// array of the values, positions first, and a tuple of the keywords' names.
// CallArguments reads either the same way; its keywords come in the caller's
// order.  It owns nothing: the caller of the function keeps the arguments
// alive for the call (on 2.x a dictionary passed with ** is the caller's own,
// which caller code run during the call may empty: a binding holds what it
// keeps of it).  Its reads are in place and run no caller code, but for the
// two members that say otherwise: keywordNamed and newKeywordDictionary.
#pragma once

#include "module/generation.h"

namespace calculosVarios {

// What looking for a parameter's name among the keywords without running
// anything comes to: settled (found, or absent by identity and cached hashes:
// on 3.x a key whose hash is not computed yet is left to the binding's scan),
// or a key might equal the name only by the interpreter's own comparison.
enum class KeywordProbe { settled, askTheInterpreter };

#if PY_MAJOR_VERSION >= 3

class CallArguments {
public:
    CallArguments(PyObject* const* values, Py_ssize_t positional, PyObject* names)
        : values_(values), positional_(positional), names_(names),
          keywords_(names != nullptr ? PyTuple_GET_SIZE(names) : 0)
    {
    }

    // Written out, so that the class is passed to a function by reference to
    // a copy made where the call is (the rule for a class with a copy
    // constructor of its own), not as four words in memory: an entry that
    // answers a call itself keeps the arguments in registers, and only the
    // way to the function it hands the call on to writes them out.
    CallArguments(const CallArguments& other)
        : values_(other.values_), positional_(other.positional_), names_(other.names_),
          keywords_(other.keywords_)
    {
    }

    Py_ssize_t positionalCount() const { return positional_; }
    PyObject* positional(Py_ssize_t i) const { return values_[i]; }

    bool hasKeywords() const { return keywords_ != 0; }
    Py_ssize_t keywordCount() const { return keywords_; }

    // The keyword at `position`, then the position after it; false past the
    // last.
    bool nextKeyword(Py_ssize_t& position, PyObject*& key, PyObject*& value) const
    {
        if (position >= keywords_) {
            return false;
        }
        key = PyTuple_GET_ITEM(names_, position);
        value = values_[positional_ + position];
        ++position;
        return true;
    }

    // The keyword spelt as `name`, an interned parameter name: found by
    // identity, as the interpreter's compiled keywords spell it.  Another
    // text of the name's hash might be equal to it: the binding asks.  Any
    // call may be probed: it has a tuple of names wherever it has keywords,
    // read in place.
    KeywordProbe probe(PyObject* name, PyObject*& value) const
    {
        const Py_hash_t hash = cachedTextHash(name);
        for (Py_ssize_t i = 0; i < keywords_; ++i) {
            PyObject* key = PyTuple_GET_ITEM(names_, i);
            if (key == name) {
                value = values_[positional_ + i];
                return KeywordProbe::settled;
            }
            // A key that is no exact str (3.8 lets any key through; so do
            // callers of the vectorcall protocol) is for the binding's scan.
            if (!PyUnicode_CheckExact(key)) {
                return KeywordProbe::askTheInterpreter;
            }
            if (cachedTextHash(key) != hash) {
                continue; // another text, or a hash not computed yet: for the scan
            }
            return KeywordProbe::askTheInterpreter;
        }
        value = nullptr;
        return KeywordProbe::settled;
    }

    // Whether the keywords are exactly the `count` interned parameter names,
    // each once, as the interpreter's compiled keywords spell them: found by
    // identity in one scan, `values` then in the names' order.  False for
    // every other call, which the binding takes.
    template <Py_ssize_t count>
    bool keywordsAreNames(PyObject* const (&names)[count], PyObject* (&values)[count]) const
    {
        if (positional_ != 0 || keywords_ != count) {
            return false;
        }
        for (Py_ssize_t k = 0; k < count; ++k) {
            values[k] = nullptr;
        }
        PyObject* const* keys = &PyTuple_GET_ITEM(names_, 0);
        for (Py_ssize_t i = 0; i < count; ++i) {
            Py_ssize_t k = 0;
            while (keys[i] != names[k]) {
                if (++k == count) {
                    return false;
                }
            }
            values[k] = values_[i];
        }
        // A name given twice leaves another one unset.
        for (Py_ssize_t k = 0; k < count; ++k) {
            if (values[k] == nullptr) {
                return false;
            }
        }
        return true;
    }

    // The keyword whose key has the text of `name` (sameName), the last of
    // several; null when none has.  Keys that are no str are left to the
    // binding's scan.  -1 when comparing failed.
    int keywordNamed(PyObject* name, PyObject*& value) const;

    // Visits every keyword, in order, until `visit(key, value)` answers
    // false; false then.
    template <class Visit>
    bool everyKeyword(Visit&& visit) const
    {
        PyObject* const* keys = &PyTuple_GET_ITEM(names_, 0);
        for (Py_ssize_t i = 0; i < keywords_; ++i) {
            if (!visit(keys[i], values_[positional_ + i])) {
                return false;
            }
        }
        return true;
    }

    // A new dictionary of the keywords, made as the interpreter makes a
    // function's **kwargs: key by key, each hashed as it goes in.
    Ref newKeywordDictionary() const;

private:
    PyObject* const* values_;
    Py_ssize_t positional_;
    PyObject* names_;
    Py_ssize_t keywords_;
};

// A keyword's value, held for the rest of the call where caller code could
// take it away.  The call's own array keeps every value alive for the call,
// so here it is the value itself, borrowed.
class HeldKeyword {
public:
    explicit HeldKeyword(PyObject* value) : value_(value) {}
    PyObject* get() const { return value_; }

private:
    PyObject* value_;
};

constexpr int callConvention = METH_FASTCALL | METH_KEYWORDS;

template <PyObject* (*body)(CallArguments)>
PyObject* callEntry(PyObject*, PyObject* const* values, Py_ssize_t positional, PyObject* names)
{
    return body(CallArguments(values, positional, names));
}

#else

class CallArguments {
public:
    CallArguments(PyObject* args, PyObject* kwds) : args_(args), kwds_(kwds) {}

    Py_ssize_t positionalCount() const { return PyTuple_GET_SIZE(args_); }
    PyObject* positional(Py_ssize_t i) const { return PyTuple_GET_ITEM(args_, i); }

    bool hasKeywords() const { return kwds_ != nullptr; }
    // PyDict_Size, read in place for any dictionary.
    Py_ssize_t keywordCount() const
    {
        if (kwds_ == nullptr) {
            return 0;
        }
        return PyDict_Check(kwds_) ? reinterpret_cast<PyDictObject*>(kwds_)->ma_used
                                   : PyDict_Size(kwds_);
    }

    bool nextKeyword(Py_ssize_t& position, PyObject*& key, PyObject*& value) const
    {
        return PyDict_Next(kwds_, &position, &key, &value) != 0;
    }

    // PyDict_GetItem of an interned parameter name, as far as the module can
    // take it itself.  Any call may be probed: one without keywords has none
    // of the name; keywords that are no exact dictionary are the binding's to
    // ask, as are the names that probeTable leaves to it.
    KeywordProbe probe(PyObject* name, PyObject*& value) const
    {
        if (kwds_ == nullptr) {
            value = nullptr;
            return KeywordProbe::settled;
        }
        if (!PyDict_CheckExact(kwds_)) {
            return KeywordProbe::askTheInterpreter;
        }
        return probeTable(name, value);
    }

    // Whether the keywords are exactly the `count` interned parameter names,
    // each found in place by probeTable(): `values` then in the names' order.
    // False for every other call, keywords that are no exact dictionary
    // among them.
    template <Py_ssize_t count>
    bool keywordsAreNames(PyObject* const (&names)[count], PyObject* (&values)[count]) const
    {
        if (PyTuple_GET_SIZE(args_) != 0 || kwds_ == nullptr || !PyDict_CheckExact(kwds_)
            || reinterpret_cast<const PyDictObject*>(kwds_)->ma_used != count) {
            return false;
        }
        return foundByProbe<0>(names, values);
    }

    // The dictionary's own lookup of `name`, which may run caller code and
    // swallows its errors: never -1.
    int keywordNamed(PyObject* name, PyObject*& value) const
    {
        value = PyDict_GetItem(kwds_, name);
        return 0;
    }

    template <class Visit>
    bool everyKeyword(Visit&& visit) const
    {
        const PyDictObject* dict = reinterpret_cast<const PyDictObject*>(kwds_);
        const PyDictEntry* entry = dict->ma_table;
        for (Py_ssize_t left = dict->ma_used; left > 0; ++entry) {
            if (entry->me_value == nullptr) {
                continue;
            }
            --left;
            if (!visit(entry->me_key, entry->me_value)) {
                return false;
            }
        }
        return true;
    }

    // The function's **kwargs as 2.x makes it: a copy of the dictionary.
    Ref newKeywordDictionary() const
    {
        return Ref::steal(kwds_ != nullptr ? PyDict_Copy(kwds_) : PyDict_New());
    }

private:
    // The lookup of probe() in the keywords, an exact dictionary, which the
    // caller has checked: the dictionary's own probe sequence over its slots,
    // read in place, the name found by identity.  Where the dictionary would
    // compare a key with the name (another key of the same hash: its
    // equality may run caller code), the binding asks.
    KeywordProbe probeTable(PyObject* name, PyObject*& value) const
    {
        const PyDictObject* dict = reinterpret_cast<const PyDictObject*>(kwds_);
        const long hash = reinterpret_cast<const PyStringObject*>(name)->ob_shash;
        const size_t mask = static_cast<size_t>(dict->ma_mask);
        size_t i = static_cast<size_t>(hash) & mask;
        for (size_t perturb = static_cast<size_t>(hash);; perturb >>= 5) {
            const PyDictEntry& entry = dict->ma_table[i & mask];
            // A deleted entry keeps a dummy key, never the name.
            if (entry.me_key == name) {
                value = entry.me_value;
                return KeywordProbe::settled;
            }
            if (entry.me_key == nullptr) {
                value = nullptr;
                return KeywordProbe::settled;
            }
            // A slot with a key and no value is a deleted entry: the probe
            // goes on.
            if (entry.me_value != nullptr && entry.me_hash == hash) {
                return KeywordProbe::askTheInterpreter;
            }
            i = (i << 2) + i + perturb + 1;
        }
    }

    template <Py_ssize_t k, Py_ssize_t count>
    bool foundByProbe(PyObject* const (&names)[count], PyObject* (&values)[count]) const
    {
        if (probeTable(names[k], values[k]) != KeywordProbe::settled || values[k] == nullptr) {
            return false;
        }
        if constexpr (k + 1 < count) {
            return foundByProbe<k + 1>(names, values);
        }
        return true;
    }

    PyObject* args_;
    PyObject* kwds_;
};

// A keyword's value, held for the rest of the call where caller code could
// take it away: the keywords may be a dictionary of the caller's own, passed
// with **, which caller code run during the call can empty, so here it is a
// reference of its own.
class HeldKeyword {
public:
    explicit HeldKeyword(PyObject* value) : value_(Ref::borrow(value)) {}
    PyObject* get() const { return value_.get(); }

private:
    Ref value_;
};

constexpr int callConvention = METH_VARARGS | METH_KEYWORDS;

template <PyObject* (*body)(CallArguments)>
PyObject* callEntry(PyObject*, PyObject* args, PyObject* kwds)
{
    return body(CallArguments(args, kwds));
}

#endif

// The method record of a function whose body takes CallArguments.
template <PyObject* (*body)(CallArguments)>
PyMethodDef methodRecord(const char* name, const char* doc)
{
    return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&callEntry<body>)),
            callConvention, doc};
}

} // namespace calculosVarios
