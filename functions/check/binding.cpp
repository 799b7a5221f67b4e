/*
 * Refuses a call that has positional arguments or a non-string keyword key, and separately builds
 * the dictionary the body will own, which callers request only after acceptance.
 */
#include "functions/check/binding.h"

#include "module/binding.h"
#include "module/generation.h"

namespace calculosVarios {
namespace {

const char functionName[] = "comprobacionArgumentosBoolean";

} // namespace

bool acceptCheckArguments(const CallArguments& call)
{
    Py_ssize_t positional = call.positionalCount();
    if (positional != 0) {
        // With two positional arguments, positional is 2 and the call fails here, its keyword keys
        // unexamined.
        raiseArgumentCount(functionName, "exactly", 0, positional);
        return false;
    }
    Py_ssize_t position = 0;
    PyObject* key;
    PyObject* value;
    // Without keywords the test short-circuits before nextKeyword, and the call is accepted.
    while (call.hasKeywords() && call.nextKeyword(position, key, value)) {
        if (!isNameKey(key)) {
            raiseKeywordType(functionName);
            return false;
        }
    }
    return true;
}

Ref copyCheckKeywords(const CallArguments& call)
{
    return call.newKeywordDictionary();
}

} // namespace calculosVarios
