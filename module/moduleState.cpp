/*
 * Builds the module's constant texts row by row into their targets; a failure stops the loop and
 * leaves the earlier rows kept.
 */
#include "module/moduleState.h"

#include "module/generation.h"

namespace calculosVarios {

ModuleState moduleState;

bool makeConstantTexts(const ConstantText* texts, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const ConstantText& row = texts[i];
        Ref object = Ref::steal(row.kind == TextKind::unicode ? newText(row.text, row.size)
                                                              : newInternedName(row.text));
        if (!object) {
            return false;
        }
        // Borrowed: the move below empties `object`, and the target's reference then keeps the
        // text alive for hashing.
        PyObject* kept = object.get();
        row.target->keep(std::move(object));
        if (PyObject_Hash(kept) == -1) {
            return false;
        }
    }
    return true;
}

} // namespace calculosVarios
