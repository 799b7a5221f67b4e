/*
 * Defines the one state object; both pointers start null, being static.
 */
#include "module/moduleState.h"

namespace calculosVarios {

ModuleState moduleState;

} // namespace calculosVarios
